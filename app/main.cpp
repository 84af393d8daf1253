// velmor: business-travel days, their allowances and the papers for the tax office.
#include <csignal>

#include "app/actions.h"
#include "app/program.h"
#include "reports/file_printer.h"

int main() {
  // A printer that went away (a pipe without its reader) and a VELMOR.PRN grown to the
  // file-size limit make a write fail, which is the printer's fault; by default either
  // would end the program at once, without giving the terminal back.
  std::signal(SIGPIPE, SIG_IGN);
  std::signal(SIGXFSZ, SIG_IGN);
  velmor::FilePrinter printer;  // appends to VELMOR.PRN in the current directory
  return velmor::run_program(velmor::program_actions(), printer);
}
