#pragma once
#include <functional>

#include "ui/mask_context.h"

namespace velmor {

/// The masks the main screen runs, filled in by main.cpp. An empty action does nothing.
struct MainActions {
  std::function<void(App&)> overviews;   ///< F1
  std::function<void(App&)> print_menu;  ///< F2
  std::function<void(App&)> calculator;  ///< F3
  std::function<void(App&)> employer;    ///< F4
  std::function<void(App&)> rates;       ///< F5
  std::function<void(App&)> employees;   ///< F6
  /// F7: may change the current trip field.
  std::function<void(App&, int& current_field)> last_reading;
  std::function<void(App&)> info;  ///< F8
  /// Enter, Backspace, ordinary characters, Home, End, Up, Down, Left and Right
  /// in the trip entry fields; may change the current trip field. After Enter, Home,
  /// End, Up and Down the main loop puts the cursor on the first column of the current
  /// field; after the other keys the cursor stays where the action left it.
  std::function<void(App&, int& current_field, Key)> trip_entry_key;
};

/// Draws the main screen and runs its input loop until Esc.
void run_main_screen(App& app, const MainActions& actions);

/// Row 3 from column 27: "für " and AGTITEL of the stored employer row, blanked first;
/// left as it is while AGTable is empty. Reads the row into the shared employer record.
void show_employer_line(App& app);

}  // namespace velmor
