// velmor: business-travel days, their allowances and the papers for the tax office.
#include "core/main_screen.h"
#include "core/printer.h"

int main() {
  velmor::MainActions actions;  // each mask's folder adds its line here
  velmor::MemoryPrinter printer;
  return velmor::run_program(actions, printer);
}
