#pragma once
#include <gtest/gtest.h>

#include <string>
#include <string_view>

#include "masterdata/masks.h"
#include "support/joined.h"
#include "support/test_app.h"
#include "text/cp437.h"
#include "text/formats.h"
#include "trips/main_screen.h"

namespace velmor::testing {

/// A test application whose screen looks like a busy main screen: every cell differs
/// from its neighbours, so a window that does not restore exactly what it covered shows.
struct MaskHarness {
  TestApp t;
  ScriptedTerminal& term = t.term;

  MaskHarness() {
    for (int r = 1; r <= kRows; ++r)
      for (int c = 1; c <= kCols; ++c)
        t.con.model().at(r, c) = Cell{static_cast<std::uint8_t>('a' + (r * 7 + c) % 26), 15, 1};
    t.con.set_colours(15, 1);
  }

  /// Runs the mask until it returns (true) or its script is used up while it waits (false).
  bool run(void (*mask)(App&)) {
    try {
      mask(t.app);
      return true;
    } catch (const ScriptExhausted&) {
      return false;
    }
  }

  std::string text(int row, int col, int len) const { return t.text_at(row, col, len); }
  /// The code page 437 text of a UTF-8 literal.
  static std::string cp437(std::string_view utf8) { return cp(utf8); }
  /// Where the cursor waits, as (row, column).
  std::pair<int, int> cursor() const { return {t.con.cursor_row(), t.con.cursor_col()}; }
};

/// The text of a screen row as a screen seen at a pause of the script shows it.
inline std::string row_of(const ScreenModel& screen, int row) {
  std::string s;
  for (int c = 1; c <= kCols; ++c) s += static_cast<char>(screen.at(row, c).ch);
  return s;
}

/// True when the screen shows the message box of show_message with this UTF-8 text.
inline bool shows_message(const ScreenModel& screen, std::string_view utf8) {
  return row_of(screen, 9).find(joined(' ', cp(utf8), ' ')) != std::string::npos;
}

/// True when the screen shows no message box (its "< OK >" button sits on row 12).
inline bool shows_no_message(const ScreenModel& screen) {
  return row_of(screen, 12).find("< OK >") == std::string::npos;
}

}  // namespace velmor::testing
