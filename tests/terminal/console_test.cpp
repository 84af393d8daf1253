/*
 * Checks Console's printing, input order and mouse limits by scripting a ScriptedTerminal and
 * reading back cells, keys and mouse state.
 */
#include "terminal/console.h"

#include <gtest/gtest.h>

#include "support/scripted_terminal.h"

namespace velmor {
namespace {

TEST(Console, PrintWrapsAndNeverScrolls) {
  ScriptedTerminal term;
  Console con(term);
  con.set_colours(15, 1);
  con.set_cursor(25, 79);
  con.print("ab");
  EXPECT_EQ(con.char_at(25, 79), 'a');
  EXPECT_EQ(con.char_at(25, 80), 'b');
  EXPECT_EQ(con.model().at(25, 80).fg, 15);
  EXPECT_EQ(con.cursor_row(), 25);
}

TEST(Console, KeysAndClicksKeepTheirOrder) {
  ScriptedTerminal term;
  term.click(7, 52).esc();
  Console con(term);
  // The press is first in the queue, so no key is reported until mouse_poll has taken both it and
  // the release.
  EXPECT_FALSE(con.read_key());
  MouseState m = con.mouse_poll();
  EXPECT_TRUE(m.left);
  EXPECT_EQ(m.row, 7);
  EXPECT_FALSE(con.read_key());
  EXPECT_FALSE(con.mouse_poll().left);
  EXPECT_EQ(con.read_key(), Key::character(key::Esc));
  EXPECT_THROW(con.wait_key(), ScriptExhausted);
}

TEST(Console, PressOutsideTheLimitNeverActs) {
  ScriptedTerminal term;
  term.press(8, 10);
  Console con(term);
  con.mouse_limit(7, 52, 23, 56);
  MouseState m = con.mouse_poll();
  EXPECT_FALSE(m.left);
  // Row 8 lies within 7 to 23 and stays; column 10 is raised to the left edge, 52.
  EXPECT_EQ(m.row, 8);
  EXPECT_EQ(m.col, 52);
}

}  // namespace
}  // namespace velmor
