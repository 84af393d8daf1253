#pragma once
#include "pty_session.h"

namespace velmor::testing {

/// The main screen as the program draws it on a fresh database, taken from its screen
/// model on the scripted backend: what a terminal must show cell for cell.
const ShownScreen& expected_main_screen();

/// Started, and the whole main screen is shown with the cursor in the first field.
bool wait_for_main_screen(PtySession& s, std::chrono::milliseconds timeout = kPatience);

/// The main screen's legend stands, no window over it.
bool on_main_screen(const PtySession& s);

/// The text stands on some row of the screen.
bool shown_anywhere(const PtySession& s, std::string_view text);

/// Every row of the screen, one after the other, UTF-8.
std::string all_rows(const PtySession& s);

/// F2 on the main screen, then the fixture's May 1993 and Anna Berger typed into the
/// print menu: a report key prints. Fails the test when the menu does not come.
void fill_print_menu(PtySession& s);

/// An empty VELMOR.DAT in the directory, as an earlier start leaves it: a start that
/// makes the file says so when it ends, below the screen it leaves behind.
void put_earlier_database(const std::filesystem::path& directory);

}  // namespace velmor::testing
