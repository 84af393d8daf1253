// velmor: business-travel days, their allowances and the papers for the tax office.
#include "actions.h"
#include "core/main_screen.h"
#include "core/printer.h"

int main() {
  velmor::MemoryPrinter printer;
  return velmor::run_program(velmor::program_actions(), printer);
}
