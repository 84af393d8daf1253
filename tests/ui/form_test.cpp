/*
 * Runs run_form over three fields with scripted keys and checks where the cursor waits, what the
 * callbacks were told and which keys remain unread. FormRun queues all keys in its constructor;
 * run then builds the form, whose callbacks record into FormRun's members for the test to read
 * afterwards. A script without an ending key runs dry inside run_form, and the exception this
 * raises is an expected way out that leaves the screen as the form had it while waiting for input.
 */
#include "ui/form.h"

#include <gtest/gtest.h>

#include <vector>

#include "support/scripted_terminal.h"

namespace velmor {
namespace {

// Three fields, one under the other; the second is left forward only with something in it.
constexpr FieldRules kRules{false, FieldRules::Full::Stay, FieldRules::Edge::Beep};
// Form steps count fields from 1, so field 2 is kFields[1]. The rows must differ, because
// field_at_cursor tells the fields apart by row alone.
const std::vector<FormField> kFields{
    {{5, 10, 4}, kRules}, {{7, 10, 4}, kRules}, {{9, 10, 4}, kRules}};
// Differs from the 0 on 7 set in FormRun's constructor, so the colour checks fail if run_form does
// not set these.
constexpr Colours kFieldColours{15, 0};

/// One form on a scripted terminal, with what its callbacks were told.
struct FormRun {
  ScriptedTerminal term;
  Console con{term};
  std::vector<Leaving> left;
  std::vector<int> taken_in;  ///< the fields F1 was pressed in
  int escapes = 0;

  explicit FormRun(std::initializer_list<Key> keys) {
    con.set_colours(0, 7);
    con.clear_screen();
    for (Key k : keys) term.key(k);
  }

  /// Runs the form from field 1 until it ends or the keys are used up.
  void run(std::span<const MoveKey> moves = kFieldMoves,
           Refused refused = Refused::BeepToFieldStart) {
    const Form form{.fields = kFields,
                    .colours = kFieldColours,
                    .moves = moves,
                    .leave =
                        [this](const Leaving& l) {
                          // Recorded before the check, so a move that is then held back appears in
                          // the list too.
                          left.push_back(l);
                          // Four blanks, the full field length, because field_text keeps trailing
                          // blanks.
                          const bool empty = field_text(con, kFields[1].field) == "    ";
                          // Only Previous may leave the empty field. Last is held back like Next:
                          // Down, then End asks to go from 2 to 3 and gets field 2 again.
                          if (l.from == 2 && l.move != Move::Previous && empty)
                            return FormStep::enter(2);
                          return FormStep::enter(l.to);
                        },
                    .escape = [this] { ++escapes; },
                    .key = [this](int current, Key k) -> std::optional<FormStep> {
                      // An empty result hands the key back to the form, which goes on to treat it
                      // as a move or as editing.
                      if (!k.is_scan(scan::F1)) return std::nullopt;
                      taken_in.push_back(current);
                      return FormStep::close();
                    },
                    .refused = refused};
    try {
      // Returns normally only after Esc or F1; otherwise the exhausted script ends it.
      run_form(con, form);
    } catch (const ScriptExhausted&) {
    }
  }

  /// The field whose row the cursor is on, or 0.
  int field_at_cursor() const {
    for (int n = 1; n <= 3; ++n)
      if (con.cursor_row() == kFields[n - 1].field.row) return n;
    return 0;
  }
};

const Key kEnter = Key::character(key::Enter), kUp = Key::extended(scan::Up),
          kDown = Key::extended(scan::Down), kHome = Key::extended(scan::Home),
          kEnd = Key::extended(scan::End), kF1 = Key::extended(scan::F1);
Key ch(char c) {
  return Key::character(static_cast<std::uint8_t>(c));
}

TEST(Form, MoveKeysWrapRoundAndACheckKeepsTheCursorInItsField) {
  struct Case {
    std::string_view what;
    std::initializer_list<Key> keys;
    int field;  ///< where the cursor waits when the keys are used up
  };
  // The third case step by step: Enter goes from 1 to 2, x fills field 2, Enter passes the check
  // to 3, and the last Enter wraps to 1.
  const Case cases[] = {
      {"Enter on the empty second field stays", {kEnter, kEnter}, 2},
      {"typed into, it is left", {kEnter, ch('x'), kEnter}, 3},
      {"Enter in the last field wraps to the first", {kEnter, ch('x'), kEnter, kEnter}, 1},
      {"Up from the first wraps to the last", {kUp}, 3},
      {"Up leaves the empty second field unchecked", {kDown, kUp}, 1},
      {"End from the first", {kEnd}, 3},
      {"Home from the last", {kUp, kHome}, 1},
      {"End from the empty second is refused by the check", {kDown, kEnd}, 2},
  };
  for (const Case& c : cases) {
    FormRun r(c.keys);
    r.run();
    EXPECT_EQ(r.field_at_cursor(), c.field) << c.what;
    EXPECT_EQ(r.con.cursor_col(), 10) << c.what;  // on the field's first column
    EXPECT_TRUE(r.con.model().cursor.visible) << c.what;
    EXPECT_EQ(r.con.foreground(), kFieldColours.fg) << c.what;
    EXPECT_EQ(r.con.background(), kFieldColours.bg) << c.what;
    // Being sent back to field 2 by the leave callback is not a refused key, so even those cases
    // stay silent.
    EXPECT_EQ(r.term.beeps, 0) << c.what;
  }
}

TEST(Form, TheLeaveCallbackIsToldWhereTheMoveGoes) {
  FormRun r({kUp, kEnd, kHome, kEnter});
  r.run();
  struct Expected {
    int from, to;
    Move move;
    Key key;
  };
  // Each row starts where the one before it ended. End in field 3 leads to field 3 itself, and the
  // callback is still asked.
  const Expected expected[] = {{1, 3, Move::Previous, kUp},
                               {3, 3, Move::Last, kEnd},
                               {3, 1, Move::First, kHome},
                               {1, 2, Move::Next, kEnter}};
  // Must stop the test on a mismatch, since the loop indexes expected by the size of left.
  ASSERT_EQ(r.left.size(), std::size(expected));
  for (std::size_t i = 0; i < r.left.size(); ++i) {
    EXPECT_EQ(r.left[i].from, expected[i].from) << i;
    EXPECT_EQ(r.left[i].to, expected[i].to) << i;
    EXPECT_EQ(r.left[i].move, expected[i].move) << i;
    EXPECT_EQ(r.left[i].key, expected[i].key) << i;
  }
}

TEST(Form, EscEndsTheFormAfterItsCallbackAndTakesNoFurtherKey) {
  FormRun r({ch('a'), ch('b'), Key::character(key::Esc), ch('c')});
  r.run();
  EXPECT_EQ(r.escapes, 1);
  EXPECT_EQ(field_text(r.con, kFields[0].field), "ab  ");
  // Had the form read on after Esc, this key would be gone.
  EXPECT_EQ(r.con.read_key(), ch('c'));  // left for whatever runs next
  // Esc bypasses the leave callback: ending the form is not a move between fields.
  EXPECT_TRUE(r.left.empty());
}

TEST(Form, AKeyTheMaskTakesComesBeforeEditingAndMayEndTheForm) {
  FormRun r({kEnter, ch('x'), kF1, ch('y')});
  r.run();
  // Enter had moved the form to field 2 before F1 came, so the key callback is given 2.
  EXPECT_EQ(r.taken_in, std::vector<int>{2});
  EXPECT_EQ(field_text(r.con, kFields[1].field), "x   ");
  EXPECT_EQ(r.con.read_key(), ch('y'));
  // Closing through the key callback does not run the escape callback as well.
  EXPECT_EQ(r.escapes, 0);
}

TEST(Form, RefusedKeysBeepAndStayOrGoBackToTheFieldStart) {
  struct Case {
    Refused refused;
    int col;  ///< after "ab" and a Down that is no move key here
  };
  // Typing "ab" from column 10 leaves the cursor on 12. Beep keeps it there, BeepToFieldStart puts
  // it back on 10.
  for (const Case& c : {Case{Refused::Beep, 12}, Case{Refused::BeepToFieldStart, 10}}) {
    FormRun r({ch('a'), ch('b'), kDown});
    r.run(kEnterMoves, c.refused);
    EXPECT_EQ(r.term.beeps, 1) << int(c.refused);
    EXPECT_EQ(r.field_at_cursor(), 1) << int(c.refused);
    EXPECT_EQ(r.con.cursor_col(), c.col) << int(c.refused);
    // A refused key never becomes a move, so the leave callback is not asked.
    EXPECT_TRUE(r.left.empty()) << int(c.refused);
  }
}

}  // namespace
}  // namespace velmor
