/*
 * Renders the reference main screen by running the program's own screen code in-process, and gives
 * the pty tests shared waits, searches and setup steps for the real terminal.
 */
#include "expected_screens.h"

#include <gtest/gtest.h>

#include "store/store.h"
#include "tests/support/test_app.h"
#include "trips/main_screen.h"

namespace velmor::testing {

const ShownScreen& expected_main_screen() {
  static const ShownScreen screen = [] {
    TestApp t;
    // Scripted before the run: the pause records the screen read below, and Esc lets
    // run_main_screen return.
    t.term.pause().esc();
    run_main_screen(t.app, MainActions{});
    return shown_from_model(t.term.shown_at_pause.at(0));
  }();
  return screen;
}

bool wait_for_main_screen(PtySession& s, std::chrono::milliseconds timeout) {
  const ShownScreen& expected = expected_main_screen();
  const PtySession::Cursor in_first_field{6, 18, true, 2};  // an underline
  // The cursor is placed last; only then is the whole screen compared.
  return s.wait_for([&] { return s.cursor() == in_first_field && s.screen() == expected; },
                    timeout);
}

bool on_main_screen(const PtySession& s) {
  return s.text_at(7, 52, 16) == "F1 = Übersichten" && s.text_at(21, 52, 9) == "F8 = Info";
}

bool shown_anywhere(const PtySession& s, std::string_view text) {
  // Each row is searched alone, so text wrapped onto the next row is not found.
  for (int r = 1; r <= s.rows(); ++r)
    if (s.row_text(r).find(text) != std::string::npos) return true;
  return false;
}

void fill_print_menu(PtySession& s) {
  s.key(TermKey::F2);
  // A failed ASSERT leaves only this function; callers must check for the fatal failure
  // themselves.
  ASSERT_TRUE(s.wait_for_text(5, " Drucken ")) << s.dump();
  s.type("010593\r310593\rAnna Berger");
  ASSERT_TRUE(s.wait_for_text(11, "Anna Berger")) << s.dump();
}

std::string all_rows(const PtySession& s) {
  std::string rows;
  // No separator, so a message wrapped at the right edge stays in one piece.
  for (int r = 1; r <= s.rows(); ++r) rows += s.row_text(r);
  return rows;
}

void put_earlier_database(const std::filesystem::path& directory) {
  // The returned store is destroyed at once, so none stays open here when the program starts.
  Store::open_database((directory / "VELMOR.DAT").string());
}

}  // namespace velmor::testing
