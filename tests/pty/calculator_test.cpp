// The pocket calculator of the real program: opened with F3, typed and clicked, closed
// with Esc, on a real terminal.
#include <gtest/gtest.h>

#include "expected_screens.h"
#include "pty_session.h"

namespace velmor::testing {
namespace {

// Checks an upper and a lower row of the window, so that a half-drawn calculator is not taken for
// a finished one. Lengths count characters, not bytes.
bool calculator_shown(const PtySession& s) {
  return s.text_at(9, 29, 19) == "│1│ │2│ │3│ │4│ │5│" &&
         s.text_at(19, 28, 21) == "║*  /  +  -  ^  ,  %║";
}

TEST(Calculator, TypedAndClickedThenEscLeavesTheMainScreenAsItWas) {
  PtySession s;
  s.start();
  ASSERT_TRUE(wait_for_main_screen(s)) << s.dump();
  // Taken before F3, to compare with what Esc brings back.
  const ShownScreen before = s.screen();
  const PtySession::Cursor cursor_before = s.cursor();

  s.key(TermKey::F3);
  ASSERT_TRUE(s.wait_for([&] { return calculator_shown(s); })) << s.dump();
  s.type("2+3");
  ASSERT_TRUE(s.wait_for_text(6, "2+3 ")) << s.dump();
  s.key(TermKey::Enter);
  ASSERT_TRUE(s.wait_for([&] { return s.text_at(6, 29, 19) == "5,00               "; }))
      << s.dump();
  EXPECT_EQ(s.cell(6, 29), (ShownCell{"5", 15, 0, false}));

  // The clicked digit is appended to the result still in the field, 5,00 becoming 5,007, and the
  // text moves from the left edge to the right.
  s.click(12, 34);  // the "7" box
  ASSERT_TRUE(s.wait_for([&] { return s.text_at(6, 29, 19) == "             5,007 "; }))
      << s.dump();
  // The text fills columns 42 to 46, so the cursor stands on the blank after it.
  EXPECT_TRUE(s.wait_for([&] { return s.cursor().row == 6 && s.cursor().col == 47; })) << s.dump();

  // C goes first because 5,007 is still in the field.
  s.type("C1/0");
  s.key(TermKey::Enter);
  ASSERT_TRUE(s.wait_for([&] { return s.text_at(6, 29, 18) == "   F e h l e r !  "; })) << s.dump();
  EXPECT_EQ(s.cell(6, 32), (ShownCell{"F", 12, 0, true}));

  s.key(TermKey::Esc);
  ASSERT_TRUE(s.wait_for_screen(before)) << s.dump();
  EXPECT_TRUE(s.wait_for([&] { return s.cursor() == cursor_before; })) << s.dump();
  EXPECT_EQ(s.bells(), 0);

  // The first Esc closed only the calculator; this one ends the program.
  s.key(TermKey::Esc);
  EXPECT_EQ(s.wait_exit(), 0) << s.dump();
}

}  // namespace
}  // namespace velmor::testing
