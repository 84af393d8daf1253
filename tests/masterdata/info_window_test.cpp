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
  EXPECT_EQ(row_of(s, 17).substr(33, 10), "\xDA" + std::string(8, '\xC4') + "\xBF");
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
    for (int r = 5; r <= 20; ++r)
      for (int col = 15; col <= 65; ++col)
        EXPECT_EQ(m.t.con.model().at(r, col), before.at(r, col)) << r << "," << col;
  }
}

// A click beside the button does nothing; the pointer stays inside the window afterwards.
TEST_F(InfoWindow, TheClickMustHitTheButtonAndThePointerStaysConfined) {
  term.click(18, 30).click(3, 5).pause().click(18, 41);
  EXPECT_TRUE(run(info_window));
  EXPECT_EQ(term.shown_at_pause.size(), 1u);
  term.press(2, 70);
  MouseState m = t.con.mouse_poll();  // the release of the click on "OK"
  m = t.con.mouse_poll();
  EXPECT_EQ(m.row, 6);
  EXPECT_EQ(m.col, 58);
  EXPECT_FALSE(m.left);
}

}  // namespace
}  // namespace velmor::testing
