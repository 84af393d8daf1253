#pragma once
#include "calculator/calculator.h"
#include "masterdata/masks.h"
#include "reports/print_menu.h"
#include "trips/main_screen.h"
#include "trips/trip_entry.h"
#include "trips/trip_overview.h"

namespace velmor {

/// Every mask of the program on its key and legend row: each mask's folder adds its
/// line here. main.cpp and the tests that drive the whole program use this one table.
inline MainActions program_actions() {
  MainActions actions;
  actions.overviews = show_trip_overview;
  actions.calculator = calculator;
  actions.employer = employer_mask;
  actions.rates = rate_mask;
  actions.employees = employee_mask;
  actions.info = info_window;
  actions.print_menu = print_menu;
  bind_trip_entry(actions);
  return actions;
}

}  // namespace velmor
