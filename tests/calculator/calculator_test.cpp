#include "calculator/calculator.h"

#include <gtest/gtest.h>

#include <string>

#include "support/scripted_terminal.h"
#include "tests/support/test_app.h"
#include "text/cp437.h"
#include "trips/main_screen.h"

namespace velmor {
namespace {

constexpr const char* kError = "   F e h l e r !  ";

struct CalculatorTest : ::testing::Test {
  testing::TestApp t;

  /// Runs the calculator until its script is used up; it is still open then.
  void run_open() { EXPECT_THROW(calculator(t.app), ScriptExhausted); }

  /// The 19 cells of the display: a result from column 29, typed text up to column 46.
  static std::string display(const ScreenModel& m) {
    std::string s;
    for (int c = 29; c <= 47; ++c) s += static_cast<char>(m.at(6, c).ch);
    return s;
  }
  std::string display() const { return display(t.con.model()); }
  /// Typed text as it stands: right-aligned with its last character in column 46.
  static std::string typed(const std::string& text) {
    return std::string(18 - text.size(), ' ') + text + " ";
  }
  /// A result as it stands: left-aligned from column 29.
  static std::string result(const std::string& text) {
    return text + std::string(19 - text.size(), ' ');
  }
  const CursorState& cursor() const { return t.con.model().cursor; }
};

TEST_F(CalculatorTest, OpensWithTheKeypadAndAnEmptyDisplay) {
  run_open();
  const ScreenModel& m = t.con.model();
  EXPECT_EQ(t.text_at(5, 27, 23), cp("╔═════════════════════╗"));
  EXPECT_EQ(t.text_at(21, 27, 23), cp("╚═════════════════════╝"));
  EXPECT_EQ(t.text_at(7, 27, 23), cp("╠═════════════════════╣"));
  EXPECT_EQ(t.text_at(17, 27, 23), cp("╠═════════════════════╣"));
  EXPECT_EQ(t.text_at(8, 29, 19), cp("┌─┐ ┌─┐ ┌─┐ ┌─┐ ┌─┐"));
  EXPECT_EQ(t.text_at(9, 29, 19), cp("│1│ │2│ │3│ │4│ │5│"));
  EXPECT_EQ(t.text_at(10, 29, 19), cp("└─┘ └─┘ └─┘ └─┘ └─┘"));
  EXPECT_EQ(t.text_at(12, 29, 19), cp("│6│ │7│ │8│ │9│ │0│"));
  EXPECT_EQ(t.text_at(15, 29, 19), cp("│(│ │)│ │=│ │T│ │C│"));
  EXPECT_EQ(t.text_at(18, 28, 21), cp("╔═══════════════════╗"));
  EXPECT_EQ(t.text_at(19, 28, 21), cp("║*  /  +  -  ^  ,  %║"));
  EXPECT_EQ(t.text_at(20, 28, 21), cp("╚═══════════════════╝"));
  EXPECT_EQ(m.at(9, 30), (Cell{'1', 0, 3, false}));
  EXPECT_EQ(m.at(9, 32), (Cell{' ', 0, 3, false}));  // between two boxes
  EXPECT_EQ(display(), std::string(19, ' '));
  for (int c = 29; c <= 47; ++c) EXPECT_EQ(m.at(6, c), (Cell{' ', 15, 0, false}));
  EXPECT_EQ(cursor(), (CursorState{6, 47, true, 7, 8}));
  EXPECT_TRUE(t.con.mouse_visible());
}

TEST_F(CalculatorTest, ResultStandsLeftAlignedAndCanBeExtended) {
  t.term.type("2+3").pause().enter().pause().type("+2").pause().enter();
  run_open();
  const auto& shown = t.term.shown_at_pause;
  ASSERT_EQ(shown.size(), 3u);
  EXPECT_EQ(display(shown[0]), typed("2+3"));
  EXPECT_EQ(shown[0].cursor.col, 47);
  EXPECT_EQ(display(shown[1]), result("5,00"));
  for (int c = 29; c <= 47; ++c) EXPECT_EQ(shown[1].at(6, c).fg, 15);
  EXPECT_EQ(display(shown[2]), typed("5,00+2"));
  EXPECT_EQ(display(), result("7,00"));
}

TEST_F(CalculatorTest, ResultsThatDoNotFitShowTheBlinkingError) {
  for (const char* expression : {"1/0", "99999999*99999999", "1/0*5"}) {
    testing::TestApp fresh;
    fresh.term.type(expression).enter().pause().type("7");
    EXPECT_THROW(calculator(fresh.app), ScriptExhausted);
    const ScreenModel& err = fresh.term.shown_at_pause.at(0);
    EXPECT_EQ(display(err), std::string(kError) + " ") << expression;
    for (int c = 29; c <= 46; ++c)
      EXPECT_EQ(err.at(6, c), (Cell{static_cast<std::uint8_t>(kError[c - 29]), 12, 0, true}))
          << expression << " column " << c;
    EXPECT_EQ(err.cursor.col, 47);
    EXPECT_FALSE(err.cursor.visible);
    // The display text is empty now: the next key starts a new expression.
    EXPECT_EQ(display(fresh.con.model()), typed("7")) << expression;
    EXPECT_EQ(fresh.con.model().at(6, 46), (Cell{'7', 15, 0, false}));
    EXPECT_TRUE(fresh.con.model().cursor.visible);
  }
}

TEST_F(CalculatorTest, AcceptsNothingPastEighteenCharacters) {
  t.term.type("123456789012345678").type("9+(,").type("%").pause().ch(key::Backspace).type("%");
  run_open();
  EXPECT_EQ(display(t.term.shown_at_pause.at(0)), typed("123456789012345678"));
  // One character less, and "%" acts again.
  EXPECT_EQ(display(), result("0,00"));
}

TEST_F(CalculatorTest, ClearLeavesOneBlankAndSeventeenMoreCharacters) {
  t.term.type("12+").type("C").pause().enter().pause().type("12345678901234567890");
  run_open();
  const auto& shown = t.term.shown_at_pause;
  EXPECT_EQ(display(shown.at(0)), std::string(19, ' '));
  EXPECT_EQ(shown[0].cursor, (CursorState{6, 47, true, 7, 8}));
  EXPECT_EQ(display(shown.at(1)), std::string(19, ' ')) << "= on a blank does nothing";
  EXPECT_EQ(shown[1].cursor.col, 47);
  EXPECT_EQ(display(), typed(" 12345678901234567"));
}

TEST_F(CalculatorTest, EqualsOnAnEmptyDisplayDoesNothingPercentShowsZero) {
  t.term.enter().pause().type("%");
  run_open();
  EXPECT_EQ(display(t.term.shown_at_pause.at(0)), std::string(19, ' '));
  EXPECT_EQ(t.term.shown_at_pause[0].cursor.col, 47);
  EXPECT_EQ(display(), result("0,00"));
}

TEST_F(CalculatorTest, PercentOfAnExpression) {
  t.term.type("200+10%").pause().type("C200*10%");
  run_open();
  EXPECT_EQ(display(t.term.shown_at_pause.at(0)), result("220,00"));
  EXPECT_EQ(display(), result("20,00"));
}

TEST_F(CalculatorTest, ResultsAreTheDecimalOnesRoundedHalfAwayFromZero) {
  // Each result differs from what binary floating point would show: a decimal value
  // exactly halfway (binary holds it just below half, or rounds an exact tie to even),
  // or a sum whose binary error shows in the last of the display's digits.
  const struct {
    const char* typed;
    bool percent;  ///< "%" instead of Enter
    const char* shown;
  } cases[] = {
      {"1,005", false, "1,01"},
      {"0,125", false, "0,13"},
      {"-0,125", false, "-0,13"},
      {"0-1,005", false, "-1,01"},
      {"1,0049+0,0001", false, "1,01"},
      {"4,35*0,5", false, "2,18"},
      {"1,15*0,1", false, "0,12"},
      {"1,15*100/1000", false, "0,12"},
      {"1/8", false, "0,13"},
      {"10/16", false, "0,63"},
      {"2,01/2", false, "1,01"},
      {"0,5^3", false, "0,13"},
      {"(0,1+0,2)*(10^15)", false, "300000000000000,00"},
      {"(0,3-0,1)*(10^15)", false, "200000000000000,00"},
      {"1,15*(10^14)", false, "115000000000000,00"},
      {"12,5*1", true, "0,13"},  // 1 percent of 12,50
      {"1,5*1", true, "0,02"},
      {"100000000*1", true, "1000000,00"},
  };
  for (const auto& c : cases) {
    testing::TestApp fresh;
    fresh.term.type(c.typed);
    if (c.percent)
      fresh.term.type("%");
    else
      fresh.term.enter();
    EXPECT_THROW(calculator(fresh.app), ScriptExhausted);
    EXPECT_EQ(display(fresh.con.model()), result(c.shown)) << c.typed << (c.percent ? " %" : "");
  }
}

TEST_F(CalculatorTest, BackspaceRemovesTheLastCharacterAndTrailingBlanks) {
  t.term.type("12")
      .ch(key::Backspace)
      .pause()
      .ch(key::Backspace)
      .pause()
      .type("C5")
      .ch(key::Backspace);
  run_open();
  EXPECT_EQ(display(t.term.shown_at_pause.at(0)), typed("1"));
  EXPECT_EQ(t.term.shown_at_pause[0].cursor.col, 47);
  EXPECT_EQ(display(t.term.shown_at_pause.at(1)), std::string(19, ' '));
  // " 5" loses the 5 and then its blank: the display text is empty, "=" does nothing.
  EXPECT_EQ(display(), std::string(19, ' '));
}

TEST_F(CalculatorTest, KeysNotOnTheKeypadAreIgnoredWithoutASound) {
  t.term.type("T=.ax").ext(scan::F1).ext(scan::Left).type("4");
  run_open();
  EXPECT_EQ(display(), typed("4"));
  EXPECT_EQ(t.term.beeps, 0);
}

TEST_F(CalculatorTest, ClicksActOnTheWholeBoxButNotBetweenBoxes) {
  t.term
      .click(11, 33)  // the top-left corner of the "7" box
      .click(13, 35)  // its bottom-right corner
      .click(12, 32)  // between "6" and "7": nothing
      .click(10, 37)  // the bottom edge of "3"
      .click(12, 36)  // between "7" and "8": nothing
      .click(19, 33)  // the right edge of the "/" area in the operator strip
      .click(8, 39)   // the top-right corner of "3"
      .click(16, 38)  // "="
      .pause()
      .click(14, 47)   // "C"
      .click(19, 47);  // "%"
  run_open();
  EXPECT_EQ(display(t.term.shown_at_pause.at(0)), result("257,67"));  // 773/3
  EXPECT_EQ(display(), result("0,00"));
}

TEST_F(CalculatorTest, AHeldButtonActsOnceOnRelease) {
  t.term.press(12, 34).pause().release(12, 34).pause().click(12, 34);
  run_open();
  const auto& shown = t.term.shown_at_pause;
  EXPECT_EQ(display(shown.at(0)), std::string(19, ' ')) << "nothing while held";
  EXPECT_EQ(display(shown.at(1)), typed("7"));
  EXPECT_EQ(display(), typed("77"));
}

TEST_F(CalculatorTest, AHeldButtonWithNothingToDoWaitsWithoutSpinning) {
  // Held between two boxes, then on a key that cannot act (the display is full): a loop
  // that went round meanwhile would never ask for input, and the used-up script would
  // hang the test instead of ending it.
  t.term.press(9, 32).pause().release(9, 32).type("123456789012345678").pause().press(9, 34);
  run_open();
  EXPECT_EQ(display(), typed("123456789012345678"));
}

TEST_F(CalculatorTest, AHeldButtonActsOnceWhenATypedKeyLetsItAct) {
  // A press whose key cannot act yet: "1" on a full display, "T" on an empty one. Keys
  // typed while it is held let it act, on its release, once.
  struct Case {
    const char* name;
    const char* before;  ///< typed before the press
    int row, col;        ///< the press
    void (*held)(ScriptedTerminal&);
    const char* shown;
  };
  const Case cases[] = {
      {"1, released later", "123456789012345678", 9, 30,
       [](ScriptedTerminal& s) { s.pause().ch(key::Backspace).pause().release(9, 30); },
       "123456789012345671"},
      {"1, released with the key", "123456789012345678", 9, 30,
       [](ScriptedTerminal& s) { s.ch(key::Backspace).release(9, 30); }, "123456789012345671"},
      {"T, released later", "", 15, 42,
       [](ScriptedTerminal& s) { s.pause().type("1").pause().release(15, 42); }, ""},
      {"T, released with the key", "", 15, 42,
       [](ScriptedTerminal& s) { s.type("1").release(15, 42); }, ""},
      // A key arriving while the button is held ends the press as a release would.
      {"T, a second key ends the press", "", 15, 42,
       [](ScriptedTerminal& s) { s.type("12").release(15, 42); }, "2"},
  };
  for (const Case& c : cases) {
    testing::TestApp fresh;
    fresh.term.type(c.before).pause().press(c.row, c.col);
    c.held(fresh.term);
    EXPECT_THROW(calculator(fresh.app), ScriptExhausted) << c.name;
    EXPECT_EQ(display(fresh.con.model()), typed(c.shown)) << c.name;
  }
}

TEST_F(CalculatorTest, TheRightButtonHeldAfterAClickCloses) {
  struct Case {
    const char* name;
    void (*script)(ScriptedTerminal&);
  };
  const Case cases[] = {
      {"pressed while the left one is held",
       [](ScriptedTerminal& s) { s.press(12, 34).press(12, 40, 3).release(12, 34); }},
      {"pressed after the release",
       [](ScriptedTerminal& s) { s.press(12, 34).release(12, 34).press(12, 40, 3); }},
      {"pressed while held, released later",
       [](ScriptedTerminal& s) { s.press(12, 34).press(12, 40, 3).pause().release(12, 34); }},
  };
  for (const Case& c : cases) {
    testing::TestApp fresh;
    c.script(fresh.term);
    calculator(fresh.app);  // returns: no ScriptExhausted
    EXPECT_EQ(fresh.win.current(), 0) << c.name;
    EXPECT_FALSE(fresh.con.mouse_visible()) << c.name;
  }
}

TEST_F(CalculatorTest, KeysAndClicksThatArriveTogetherActInTheirOrder) {
  // "4" typed, "1" clicked, "2" typed, "3" clicked: all in one go.
  t.term.type("4").click(9, 30).type("2").click(9, 38).pause().click(12, 46).type("5").click(12,
                                                                                             30);
  run_open();
  EXPECT_EQ(display(t.term.shown_at_pause.at(0)), typed("4123"));
  EXPECT_EQ(display(), typed("4123056"));
}

TEST_F(CalculatorTest, WhatArrivesAfterTheClosingPressOrEscIsLeftForTheScreenBelow) {
  struct Case {
    const char* name;
    void (*script)(ScriptedTerminal&);
    bool key_left;  ///< a key waits afterwards, otherwise a mouse event
  };
  const Case cases[] = {
      {"key after Esc", [](ScriptedTerminal& s) { s.esc().type("5"); }, true},
      {"click after Esc", [](ScriptedTerminal& s) { s.esc().click(9, 30); }, false},
      {"key after the right button", [](ScriptedTerminal& s) { s.press(12, 40, 3).type("5"); },
       true},
      {"key after the right button held during a click",
       [](ScriptedTerminal& s) { s.press(12, 34).press(12, 40, 3).release(12, 34).type("5"); },
       true},
      {"click after the right button",
       [](ScriptedTerminal& s) { s.press(12, 40, 3).release(12, 40, 3).click(9, 30); }, false},
  };
  for (const Case& c : cases) {
    testing::TestApp fresh;
    c.script(fresh.term);
    calculator(fresh.app);
    if (c.key_left) {
      EXPECT_EQ(fresh.con.read_key(), Key::character('5')) << c.name;
    } else {
      EXPECT_TRUE(fresh.con.mouse_event_waiting()) << c.name;
    }
  }
}

TEST_F(CalculatorTest, EscOrTheRightButtonRestoresTheScreenUnderIt) {
  struct Closer {
    const char* name;
    void (*script)(ScriptedTerminal&);
  };
  const Closer closers[] = {
      {"Esc", [](ScriptedTerminal& s) { s.esc(); }},
      {"right button", [](ScriptedTerminal& s) { s.click(12, 40, 3); }},
  };
  for (const Closer& closer : closers) {
    testing::TestApp fresh;
    for (int r = 1; r <= kRows; ++r)
      for (int c = 1; c <= kCols; ++c)
        fresh.con.model().at(r, c) = Cell{static_cast<std::uint8_t>('A' + (r * 7 + c) % 26),
                                          static_cast<std::uint8_t>((r + c) % 16),
                                          static_cast<std::uint8_t>((r * 3 + c) % 8), c % 9 == 0};
    const auto before = fresh.con.model().cells;
    fresh.term.type("12+3").click(9, 30);
    closer.script(fresh.term);
    calculator(fresh.app);  // returns: no ScriptExhausted
    EXPECT_EQ(fresh.con.model().cells, before) << closer.name;
    EXPECT_FALSE(fresh.con.mouse_visible()) << closer.name;
    EXPECT_TRUE(fresh.term.empty()) << closer.name;
    EXPECT_EQ(fresh.win.current(), 0) << closer.name;
  }
}

TEST_F(CalculatorTest, RunsFromTheMainScreenByKeyAndByClickAndLeavesItUnchanged) {
  MainActions actions;
  actions.calculator = calculator;
  t.term.pause()
      .ext(scan::F3)
      .type("2+3")
      .enter()
      .pause()
      .esc()
      .pause()
      .click(11, 53)  // "F3 = Rechner" in the legend
      .click(12, 34)  // "7"
      .pause()
      .click(12, 34, 3)
      .pause()
      .esc();
  run_main_screen(t.app, actions);
  const auto& shown = t.term.shown_at_pause;
  ASSERT_EQ(shown.size(), 5u);
  EXPECT_EQ(display(shown[1]), result("5,00"));
  EXPECT_EQ(shown[2].cells, shown[0].cells) << "Esc";
  EXPECT_EQ(display(shown[3]), typed("7")) << "the click that opened it does not act inside";
  EXPECT_EQ(shown[4].cells, shown[0].cells) << "right button";
}

}  // namespace
}  // namespace velmor
