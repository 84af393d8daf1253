// velmor: business-travel days, their allowances and the papers for the tax office.
#include "core/main_screen.h"
#include "core/printer.h"
#include "masterdata/masks.h"

int main() {
  velmor::MainActions actions;  // each mask's folder adds its line here
  actions.employer = velmor::employer_mask;
  actions.rates = velmor::rate_mask;
  actions.employees = velmor::employee_mask;
  actions.info = velmor::info_window;
  velmor::MemoryPrinter printer;
  return velmor::run_program(actions, printer);
}
