/*
 * Checks the info window's drawing, the ways to close it and the restoring of the screen beneath
 * it. The tests script keys and clicks, run the window alone or under the main screen, and compare
 * captured or live cells. A run that gives false means that the window was still open when the
 * script ended.
 */
#include "tests/masterdata/mask_test.h"

namespace velmor::testing {
namespace {

struct InfoWindow : ::testing::Test, MaskHarness {};

TEST_F(InfoWindow, ShowsItsLinesAndTheOkButtonInItsBox) {
  term.pause();
  EXPECT_FALSE(run(info_window));
  const ScreenModel& s = term.shown_at_pause.at(0);
  EXPECT_NE(row_of(s, 6).find("P r o g r a m m - E n t w i c k l u n g"), std::string::npos);
  for (int row : {8, 9, 11, 12}) EXPECT_NE(row_of(s, row).substr(15, 47), std::string(47, ' '));
  // The button fills columns 34 to 43 of rows 17 to 19, the area that the click tests aim at.
  EXPECT_EQ(row_of(s, 17).substr(33, 10), joined('\xDA', std::string(8, '\xC4'), '\xBF'));
  EXPECT_EQ(row_of(s, 18).substr(33, 10), "\xB3 < OK > \xB3");
  // The box's lower edge stands on the window's frame.
  EXPECT_EQ(row_of(s, 19).substr(14, 49), "\xC8" + std::string(18, '\xCD') + "\xC0" +
                                              std::string(8, '\xC4') + "\xD9" +
                                              std::string(19, '\xCD') + "\xBC");
}

TEST_F(InfoWindow, ALetterLeavesItOpen) {
  term.type("a");
  EXPECT_FALSE(run(info_window));
  EXPECT_TRUE(t.win.is_open(4));
}

TEST_F(InfoWindow, EscEnterAndAClickOnOkCloseItAndRestoreTheScreen) {
  struct Close {
    const char* name;
    void (*script)(ScriptedTerminal&);
  };
  // The "x" before Esc shows that an ignored letter does not keep the next key from closing the
  // window.
  const Close closers[] = {
      {"Esc", [](ScriptedTerminal& s) { s.type("x").esc(); }},
      {"Enter", [](ScriptedTerminal& s) { s.enter(); }},
      {"click on OK", [](ScriptedTerminal& s) { s.click(18, 38); }},
  };
  for (const Close& c : closers) {
    SCOPED_TRACE(c.name);
    MaskHarness m;
    ScreenModel before = m.t.con.model();
    c.script(m.term);
    EXPECT_TRUE(m.run(info_window));
    EXPECT_FALSE(m.t.win.is_open(4));
    // The compared area reaches one row below the frame's last row, 19, and two columns beyond its
    // right edge, 63, so changes just outside the frame are caught too.
    for (int r = 5; r <= 20; ++r)
      for (int col = 15; col <= 65; ++col)
        EXPECT_EQ(m.t.con.model().at(r, col), before.at(r, col)) << r << "," << col;
  }
}

// A click beside the button does nothing; the pointer stays inside the window afterwards.
TEST_F(InfoWindow, TheClickMustHitTheButtonAndThePointerStaysConfined) {
  // Column 30 lies left of the button and (3, 5) lies outside the window. Had either click closed
  // it, the pause would never have been reached and the count below would be 0.
  term.click(18, 30).click(3, 5).pause().click(18, 41);
  EXPECT_TRUE(run(info_window));
  EXPECT_EQ(term.shown_at_pause.size(), 1u);
  term.press(2, 70);
  MouseState m = t.con.mouse_poll();  // the release of the click on "OK"
  m = t.con.mouse_poll();
  // The press at row 2, column 70 is reported at the nearest position the pointer may take: row 6,
  // column 58.
  EXPECT_EQ(m.row, 6);
  EXPECT_EQ(m.col, 58);
  EXPECT_FALSE(m.left);
}

TEST(InfoWindowFromMainScreen, OpensByKeyAndByClickOnItsLegendLine) {
  struct Open {
    const char* name;
    void (*open)(ScriptedTerminal&);
  };
  const Open ways[] = {
      {"F8", [](ScriptedTerminal& s) { s.ext(scan::F8); }},
      {"click on \"F8 = Info\"", [](ScriptedTerminal& s) { s.click(21, 52); }},
  };
  for (const Open& way : ways) {
    SCOPED_TRACE(way.name);
    TestApp t;
    MainActions actions;
    actions.info = info_window;
    t.term.pause();
    way.open(t.term);
    // The four pauses capture the main screen before opening, the open window, the window after
    // the ignored "x", and the main screen after Esc. The last Esc ends the main screen.
    t.term.pause().type("x").pause().esc().pause().esc();
    run_main_screen(t.app, actions);
    const auto& at = t.term.shown_at_pause;
    // This has to be fatal, because the lines below index up to screen 3.
    ASSERT_EQ(at.size(), 4u);
    for (int i : {1, 2})
      EXPECT_NE(row_of(at[i], 6).find("P r o g r a m m"), std::string::npos) << i;
    EXPECT_EQ(row_of(at[3], 6), row_of(at[0], 6));
    for (int r = 5; r <= 20; ++r)
      for (int c = 15; c <= 65; ++c) EXPECT_EQ(at[3].at(r, c), at[0].at(r, c)) << r << "," << c;
  }
}

}  // namespace
}  // namespace velmor::testing
