// velmor: business-travel days, their allowances and the papers for the tax office.
#include "actions.h"
#include "core/main_screen.h"
#include "reports/file_printer.h"

int main() {
  velmor::FilePrinter printer;  // appends to VELMOR.PRN in the current directory
  return velmor::run_program(velmor::program_actions(), printer);
}
