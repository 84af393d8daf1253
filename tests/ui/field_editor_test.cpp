/*
 * Sends keys one at a time through edit_field and checks the cells, the cursor, the beeps and the
 * returned results. The editor is given no text buffer: what was typed is read back from the
 * screen with field_text, so screen and cursor carry the state from one call to the next. The
 * fixture starts each test with a blank field and the cursor on its first column; a test that goes
 * through several rounds has to reset what it needs itself.
 */
#include "ui/field_editor.h"

#include <gtest/gtest.h>

#include "support/scripted_terminal.h"

namespace velmor {
namespace {

// Row 6, columns 18 to 21: 21 is the last column the cursor may reach, and 22 lies outside.
constexpr Field kField{6, 18, 4};

struct FieldEditorTest : ::testing::Test {
  ScriptedTerminal term;
  Console con{term};

  FieldEditorTest() {
    con.set_colours(15, 1);
    con.clear_screen();
    // Set before painting and left current, so that typed characters are expected as 0 on 7.
    con.set_colours(0, 7);
    paint_field(con, kField, "");
    con.set_cursor(kField.row, kField.col);
  }

  /// Each key in turn through the editor; the results of all of them.
  std::vector<EditResult> keys(const FieldRules& rules, std::initializer_list<Key> ks) {
    std::vector<EditResult> results;
    for (Key k : ks) results.push_back(edit_field(con, kField, rules, k));
    return results;
  }
  void type(const FieldRules& rules, std::string_view text) {
    // Taken as unsigned char so that codes such as 0x84 do not turn negative where char is signed.
    for (unsigned char c : text) edit_field(con, kField, rules, Key::character(c));
  }
  std::string shown() { return field_text(con, kField); }
};

Key ch(unsigned char c) {
  return Key::character(c);
}

TEST_F(FieldEditorTest, TypingOverwritesAndAdvances) {
  type({}, "ab");
  EXPECT_EQ(shown(), "ab  ");
  EXPECT_EQ(con.cursor_col(), 20);
  EXPECT_EQ(con.model().at(6, 18), (Cell{'a', 0, 7, false}));  // in the current colours
  con.set_cursor(6, 18);
  type({}, "X");
  EXPECT_EQ(shown(), "Xb  ");
  EXPECT_EQ(term.beeps, 0);
}

TEST_F(FieldEditorTest, DigitsOnlyIgnoresOtherCharactersSilently) {
  FieldRules digits{true, FieldRules::Full::Stay, FieldRules::Edge::Beep};
  // Three of the six characters are stored: the 1, the blank, which digits-only accepts too, and
  // the 9. The others do not move the cursor either.
  type(digits, "1a \x84-9");
  EXPECT_EQ(shown(), "1 9 ");
  EXPECT_EQ(term.beeps, 0);
  con.set_cursor(6, 18);
  type({}, "\x84");  // any code of 32 or more where all characters are accepted
  EXPECT_EQ(shown(), "\x84 9 ");
}

TEST_F(FieldEditorTest, TypingPastTheEnd) {
  struct Case {
    FieldRules::Full full;
    std::string_view text;
    std::string shown;
    int col;
    int beeps;
  };
  // Stay overwrites column 21 with 4, 5 and 6 in turn. StayAndBeep stores the same but beeps for
  // each of these three, the 4 included. Wrap goes back to column 18 after the 4, so 5 and 6
  // replace 1 and 2 and the cursor ends on 20.
  const Case cases[] = {
      {FieldRules::Full::Stay, "123456", "1236", 21, 0},
      {FieldRules::Full::StayAndBeep, "123456", "1236", 21, 3},
      {FieldRules::Full::Wrap, "123456", "5634", 20, 0},
  };
  for (const Case& k : cases) {
    paint_field(con, kField, "");
    con.set_cursor(kField.row, kField.col);
    // The terminal adds up beeps over the whole test, so each case has to start from zero.
    term.beeps = 0;
    type(FieldRules{false, k.full, FieldRules::Edge::Beep}, k.text);
    EXPECT_EQ(shown(), k.shown) << int(k.full);
    EXPECT_EQ(con.cursor_col(), k.col) << int(k.full);
    EXPECT_EQ(con.cursor_row(), 6);
    EXPECT_EQ(term.beeps, k.beeps) << int(k.full);
  }
}

TEST_F(FieldEditorTest, Backspace) {
  type({}, "abc");
  keys({}, {ch(key::Backspace)});
  EXPECT_EQ(shown(), "ab  ");
  EXPECT_EQ(con.cursor_col(), 20);  // on the blank
  con.set_cursor(6, 19);
  keys({}, {ch(key::Backspace)});
  EXPECT_EQ(shown(), " b  ");  // the characters right of it stay
  EXPECT_EQ(con.cursor_col(), 18);
  EXPECT_EQ(term.beeps, 0);
  // On the first column there is nothing to the left to delete: one beep, with text and cursor
  // unchanged.
  keys({}, {ch(key::Backspace)});
  EXPECT_EQ(term.beeps, 1);
  EXPECT_EQ(con.cursor_col(), 18);
  EXPECT_EQ(shown(), " b  ");
}

TEST_F(FieldEditorTest, LeftAndRightAtTheEdges) {
  keys({}, {Key::extended(scan::Right), Key::extended(scan::Right)});
  EXPECT_EQ(con.cursor_col(), 20);
  keys({}, {Key::extended(scan::Left)});
  EXPECT_EQ(con.cursor_col(), 19);
  EXPECT_EQ(term.beeps, 0);
  // From column 19 the first Left reaches 18; only the second one meets the edge and beeps.
  keys({}, {Key::extended(scan::Left), Key::extended(scan::Left)});
  EXPECT_EQ(con.cursor_col(), 18);
  EXPECT_EQ(term.beeps, 1);

  FieldRules to_first{false, FieldRules::Full::Wrap, FieldRules::Edge::BeepToFirst};
  con.set_cursor(6, 21);
  keys({}, {Key::extended(scan::Right)});
  EXPECT_EQ(con.cursor_col(), 21);
  EXPECT_EQ(term.beeps, 2);
  // BeepToFirst beeps as well as jumping. The count goes on from the earlier steps, hence 3.
  keys(to_first, {Key::extended(scan::Right)});
  EXPECT_EQ(con.cursor_col(), 18);
  EXPECT_EQ(term.beeps, 3);
  EXPECT_EQ(shown(), "    ");
}

TEST_F(FieldEditorTest, WhatIsLeftToTheMask) {
  auto results =
      keys({}, {ch(key::Enter), ch(key::Esc), Key::extended(scan::Up), Key::extended(scan::Home),
                Key::extended(scan::F1), Key::extended(scan::PgUp), Key::extended(scan::Unknown)});
  for (EditResult r : results) EXPECT_EQ(r, EditResult::NotEditing);
  EXPECT_EQ(term.beeps, 0);
  // Control characters are editing keys that cannot act: they beep.
  results = keys({true}, {ch(key::Tab), ch(3), ch(26), ch(1)});
  // Edited means that the editor has used up the key, not that anything changed: field and cursor
  // stay as they were.
  for (EditResult r : results) EXPECT_EQ(r, EditResult::Edited);
  EXPECT_EQ(term.beeps, 4);
  EXPECT_EQ(shown(), "    ");
  EXPECT_EQ(con.cursor_col(), 18);
}

TEST_F(FieldEditorTest, FieldTextAndPaintField) {
  con.set_colours(15, 1);
  paint_field(con, kField, "123456");  // cut to the field
  EXPECT_EQ(con.model().at(6, 21), (Cell{'4', 15, 1, false}));
  EXPECT_EQ(con.model().at(6, 22).ch, ' ');
  // Shorter than the text before it, so the old 2, 3 and 4 must be blanked.
  paint_field(con, kField, "7");
  // Switched on first so that the last check proves something: reading the field leaves the cursor
  // hidden.
  con.show_cursor(true);
  EXPECT_EQ(field_text(con, kField), "7   ");  // trailing blanks included
  EXPECT_FALSE(con.model().cursor.visible);
}

}  // namespace
}  // namespace velmor
