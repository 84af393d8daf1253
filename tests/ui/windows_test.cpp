#include "ui/windows.h"

#include <gtest/gtest.h>

#include <functional>

#include "support/scripted_terminal.h"

namespace velmor {
namespace {

constexpr std::uint8_t kTL = 0xDA, kH = 0xC4, kTR = 0xBF, kV = 0xB3, kBL = 0xC0, kBR = 0xD9;
constexpr std::uint8_t kDTL = 0xC9, kDH = 0xCD, kDTR = 0xBB, kDV = 0xBA, kDBL = 0xC8, kDBR = 0xBC;

struct WindowsTest : ::testing::Test {
  ScriptedTerminal term;
  Console con{term};
  Windows win{con};

  WindowsTest() {
    win.ui_init();
    con.mouse_reset();
    // A screen where every cell differs from its neighbours, so a misplaced restore shows.
    for (int r = 1; r <= kRows; ++r)
      for (int c = 1; c <= kCols; ++c)
        con.model().at(r, c) = Cell{static_cast<std::uint8_t>('A' + (r * 7 + c) % 26),
                                    static_cast<std::uint8_t>((r + c) % 16),
                                    static_cast<std::uint8_t>((r * 3 + c) % 8), (r + c) % 5 == 0};
  }

  /// A window in the colours of the masks: 0 on 7, single frame.
  void open(int handle, int r1, int c1, int r2, int c2, int border = 1,
            std::string_view title = "") {
    win.win_open(handle, {.row1 = r1,
                          .col1 = c1,
                          .row2 = r2,
                          .col2 = c2,
                          .text = {0, 7},
                          .frame = {0, 7},
                          .highlight = 15,
                          .border = border,
                          .title = title});
  }
  std::string text(int row, int col, int len) const {
    std::string s;
    for (int c = col; c < col + len; ++c) s += static_cast<char>(con.char_at(row, c));
    return s;
  }
  const Cell& cell(int r, int c) const { return con.model().at(r, c); }
};

TEST_F(WindowsTest, OpenDrawsFrameInnerAreaAndShadow) {
  ScreenModel before = con.model();
  open(1, 5, 10, 8, 20);
  EXPECT_EQ(win.current(), 1);
  // Frame on rows 4 and 9, columns 9 and 21.
  EXPECT_EQ(cell(4, 9).ch, kTL);
  EXPECT_EQ(cell(4, 21).ch, kTR);
  EXPECT_EQ(cell(9, 9).ch, kBL);
  EXPECT_EQ(cell(9, 21).ch, kBR);
  for (int c = 10; c <= 20; ++c) {
    EXPECT_EQ(cell(4, c).ch, kH);
    EXPECT_EQ(cell(9, c).ch, kH);
  }
  for (int r = 5; r <= 8; ++r) {
    EXPECT_EQ(cell(r, 9).ch, kV);
    EXPECT_EQ(cell(r, 21).ch, kV);
    for (int c = 10; c <= 20; ++c) EXPECT_EQ(cell(r, c), (Cell{' ', 0, 7, false}));
  }
  EXPECT_EQ(cell(4, 9), (Cell{kTL, 0, 7, false}));
  // Shadow: columns 22-23 of rows 5 to 9, row 10 from column 11 to 23; characters kept.
  auto shadowed = [&](int r, int c) {
    return (c >= 22 && c <= 23 && r >= 5 && r <= 9) || (r == 10 && c >= 11 && c <= 23);
  };
  for (int r = 3; r <= 11; ++r) {
    for (int c = 8; c <= 25; ++c) {
      bool frame_area = r >= 4 && r <= 9 && c >= 9 && c <= 21;
      if (frame_area) continue;
      if (shadowed(r, c)) {
        EXPECT_EQ(cell(r, c), (Cell{before.at(r, c).ch, 8, 0, false})) << r << "," << c;
      } else {
        EXPECT_EQ(cell(r, c), before.at(r, c)) << r << "," << c;
      }
    }
  }
  EXPECT_EQ(con.foreground(), 0);  // the frame colours are left set
  EXPECT_EQ(con.background(), 7);
}

TEST_F(WindowsTest, CloseRestoresEveryCellAndTheWindowBelowGetsItsShadowBack) {
  ScreenModel bare = con.model();
  open(1, 5, 10, 15, 40, 2, "Unten");
  ScreenModel one = con.model();
  open(2, 10, 30, 20, 70);
  // The lower window's shadow is gone while the upper one is current.
  EXPECT_EQ(cell(7, 42), bare.at(7, 42));
  EXPECT_EQ(cell(17, 12), bare.at(17, 12));
  EXPECT_EQ(cell(20, 72).fg, 8);
  win.win_print(2, "Text im Fenster");
  con.set_colours(4, 2);
  win.win_close(2);
  EXPECT_EQ(con.model().cells, one.cells);
  EXPECT_EQ(win.current(), 1);
  EXPECT_EQ(con.foreground(), 4);  // closing leaves the colours alone
  win.win_close(1);
  EXPECT_EQ(con.model().cells, bare.cells);
  EXPECT_EQ(win.current(), 0);
}

TEST_F(WindowsTest, ReopeningAnOpenHandleRestoresTheOldPlaceFirst) {
  ScreenModel bare = con.model();
  open(1, 5, 5, 10, 30);
  open(1, 12, 40, 20, 70);
  ScreenModel reopened = con.model();
  con.model() = bare;
  open(1, 12, 40, 20, 70);
  EXPECT_EQ(reopened.cells, con.model().cells);
  con.model() = reopened;
  win.win_close(1);
  EXPECT_EQ(con.model().cells, bare.cells);
  EXPECT_FALSE(win.is_open(1));
}

TEST_F(WindowsTest, HandleZeroClosesAll) {
  ScreenModel bare = con.model();
  open(3, 5, 5, 10, 30);
  open(1, 8, 20, 14, 50);
  open(7, 3, 2, 24, 79);
  win.win_close(5);  // not open: ignored
  EXPECT_EQ(win.current(), 7);
  win.win_close(0);
  EXPECT_EQ(con.model().cells, bare.cells);
  EXPECT_EQ(win.current(), 0);
}

TEST_F(WindowsTest, RefusedCoordinatesDrawNothing) {
  struct Case {
    int r1, c1, r2, c2;
  };
  for (Case k : {Case{2, 10, 10, 40}, Case{5, 10, 10, 80}, Case{5, 1, 10, 40}, Case{5, 10, 25, 40},
                 Case{10, 80, 5, 10}}) {
    ScreenModel bare = con.model();
    open(1, k.r1, k.c1, k.r2, k.c2);
    EXPECT_EQ(con.model().cells, bare.cells) << k.r1 << " " << k.c1 << " " << k.r2 << " " << k.c2;
    EXPECT_EQ(win.current(), 0);
  }
  // Corners given the other way round are exchanged, not refused.
  open(1, 10, 40, 5, 10);
  EXPECT_EQ(cell(4, 9).ch, kTL);
  EXPECT_EQ(cell(11, 41).ch, kBR);
}

TEST_F(WindowsTest, ShadowAtTheRightAndBottomEdges) {
  ScreenModel bare = con.model();
  open(1, 5, 10, 23, 78);  // frame to column 79 and row 24: shadow column 80 and row 25
  for (int r = 5; r <= 24; ++r) EXPECT_EQ(cell(r, 80).fg, 8) << r;
  EXPECT_EQ(cell(4, 80), bare.at(4, 80));
  for (int c = 11; c <= 80; ++c) EXPECT_EQ(cell(25, c).fg, 8) << c;
  EXPECT_EQ(cell(25, 10), bare.at(25, 10));
  win.win_close(1);

  open(1, 5, 10, 24, 79);  // frame on column 80 and row 25: no room for a shadow
  for (int r = 1; r <= kRows; ++r)
    for (int c = 1; c <= kCols; ++c)
      if (r < 4 || c < 9) {
        EXPECT_EQ(cell(r, c), bare.at(r, c)) << r << "," << c;
      }
  win.win_close(1);

  open(1, 5, 10, 23, 79);  // no right strip; the bottom strip reaches column 80
  for (int c = 11; c <= 80; ++c) EXPECT_EQ(cell(25, c).fg, 8) << c;
  EXPECT_EQ(cell(10, 80).ch, kV);
  win.win_close(1);
  EXPECT_EQ(con.model().cells, bare.cells);
}

TEST_F(WindowsTest, TitleIsCentredOrCut) {
  open(1, 6, 13, 15, 64, 2, "Anzeigen  ");  // width 52, title 8 long
  // Leading blank at 13 + (52 - 8) / 2 - 1 = 34.
  EXPECT_EQ(text(5, 34, 10), " Anzeigen ");
  EXPECT_EQ(cell(5, 33).ch, kDH);
  EXPECT_EQ(cell(5, 44).ch, kDH);
  EXPECT_EQ(cell(5, 35), (Cell{'A', 15, 7, false}));
  EXPECT_EQ(con.foreground(), 15);
  win.win_close(1);

  open(1, 6, 13, 15, 20, 1, "Kontoauszug");  // width 8: " Kontoau" from column 13
  EXPECT_EQ(text(5, 12, 10), std::string("\xDA Kontoau\xBF"));
}

TEST_F(WindowsTest, WinPrintWrapsAndScrolls) {
  open(1, 5, 10, 7, 19);  // 3 rows of 10 columns
  win.win_locate(1, 6);
  win.win_print(-2, "abcdefghijklmnopq");  // 5 fit on row 1, then 10, then 2
  EXPECT_EQ(text(5, 10, 10), "     abcde");
  EXPECT_EQ(text(6, 10, 10), "fghijklmno");
  EXPECT_EQ(text(7, 10, 10), "pq        ");
  // Mode 2 moves below the last row: the area scrolls up one row at once.
  win.win_print(2, "xy");
  EXPECT_EQ(text(5, 10, 10), "fghijklmno");
  EXPECT_EQ(text(6, 10, 10), "pqxy      ");
  EXPECT_EQ(text(7, 10, 10), "          ");
  win.win_print(-2, "xy");
  EXPECT_EQ(text(7, 10, 10), "xy        ");
  win.win_print(-2, "z");  // mode -2 stays behind the text
  EXPECT_EQ(text(7, 10, 10), "xyz       ");
  EXPECT_EQ(cell(7, 12), (Cell{'z', 0, 7, false}));
  win.win_colour({15, 0});
  win.win_locate(1, 1);
  win.win_print(-2, "1234567890");
  EXPECT_EQ(cell(5, 19), (Cell{'0', 15, 0, false}));
  EXPECT_EQ(con.foreground(), 15);  // the text colours are left set
  EXPECT_EQ(con.background(), 0);
  EXPECT_EQ(cell(5, 20).ch, kV);  // the frame is never written over
}

TEST_F(WindowsTest, WinPrintCentres) {
  open(1, 6, 13, 16, 64);  // 52 columns
  struct Case {
    std::string_view text;
    int col;
  };
  // (col1 - 1) + ceil(w/2) - len/2, halves to the even column.
  const Case cases[] = {{" von      bis      Name                     ", 16},
                        {"von     bis     Name                     ", 18},
                        {"F1 = Liste Reisetage/Abrechnung", 22},
                        {"0123456789012345678901234567890123456789012345678901", 13}};
  int row = 1;
  for (Case k : cases) {
    win.win_locate(row, 7);  // the column does not matter
    win.win_print(4, k.text);
    int screen_row = 5 + row++;
    EXPECT_EQ(text(screen_row, k.col, static_cast<int>(k.text.size())), k.text) << k.text;
    EXPECT_EQ(con.char_at(screen_row, k.col - 1), k.col == 13 ? kV : ' ') << k.text;
  }
  // One shorter than an even width: the formula would reach the frame; it stays inside.
  win.win_locate(6, 1);
  win.win_print(4, "012345678901234567890123456789012345678901234567890");
  EXPECT_EQ(text(11, 13, 51), "012345678901234567890123456789012345678901234567890");
  win.win_locate(8, 1);
  win.win_print(4, "0123456789012345678901234567890123456789012345678901XYZ");
  EXPECT_EQ(text(13, 13, 52), "0123456789012345678901234567890123456789012345678901");
  EXPECT_EQ(cell(13, 65).ch, kV);
  win.win_print(2, "next");  // the position moved to the next row
  EXPECT_EQ(text(14, 13, 4), "next");
}

TEST_F(WindowsTest, LineAndBoxJoinTheFrame) {
  open(4, 6, 16, 18, 62, 2);
  win.win_line(3);
  EXPECT_EQ(cell(8, 15).ch, 0xCC);
  EXPECT_EQ(cell(8, 16).ch, kDH);
  EXPECT_EQ(cell(8, 62).ch, kDH);
  EXPECT_EQ(cell(8, 63).ch, 0xB9);
  win.win_print(2, "x");  // the text position is untouched by the line
  EXPECT_EQ(cell(6, 16).ch, 'x');
  con.set_colours(1, 1);
  win.win_box(12, 19, 14, 28);  // its bottom edge lies on the frame
  EXPECT_EQ(cell(17, 34).ch, kTL);
  EXPECT_EQ(cell(17, 43).ch, kTR);
  EXPECT_EQ(cell(18, 34).ch, kV);
  EXPECT_EQ(cell(18, 35).ch, ' ');
  EXPECT_EQ(cell(19, 34).ch, kBL);
  EXPECT_EQ(cell(19, 38).ch, kH);
  EXPECT_EQ(cell(19, 33).ch, kDH);
  EXPECT_EQ(con.foreground(), 0);
}

TEST_F(WindowsTest, DrawBox) {
  ScreenModel bare = con.model();
  win.draw_box(2, 1, 4, 2, {1, 2}, "", true);   // too narrow
  win.draw_box(1, 1, 4, 10, {1, 2}, "", true);  // row 1
  EXPECT_EQ(con.model().cells, bare.cells);
  win.draw_box(3, 5, 6, 9, {14, 3}, "", false);
  EXPECT_EQ(text(3, 5, 5), std::string("\xDA\xC4\xC4\xC4\xBF"));
  EXPECT_EQ(cell(4, 5), (Cell{kV, 14, 3, false}));
  EXPECT_EQ(cell(4, 6), bare.at(4, 6));  // no fill
  EXPECT_EQ(text(6, 5, 5), std::string("\xC0\xC4\xC4\xC4\xD9"));
  win.draw_box(10, 70, 12, 80, {0, 3}, "123456789", true);
  EXPECT_EQ(text(10, 70, 11), "12222222223");
  EXPECT_EQ(text(11, 70, 11), "45555555556");
  EXPECT_EQ(text(12, 70, 11), "78888888889");
  EXPECT_EQ(con.cursor_row(), 11);
  EXPECT_EQ(con.cursor_col(), 71);
  EXPECT_EQ(con.foreground(), 0);
  EXPECT_EQ(con.background(), 3);
}

TEST_F(WindowsTest, ShowMessageGeometry) {
  ScreenModel bare = con.model();
  term.pause().enter();
  EXPECT_EQ(win.show_message("Name eingeben"), 1);
  EXPECT_EQ(con.model().cells, bare.cells);
  ASSERT_EQ(term.shown_at_pause.size(), 1u);
  const ScreenModel& shown = term.shown_at_pause[0];
  EXPECT_EQ(shown.at(7, 21).ch, kTL);  // frame one cell outside 22..37
  EXPECT_EQ(shown.at(7, 38).ch, kTR);
  EXPECT_EQ(shown.at(13, 21).ch, kBL);
  std::string row9, row12;
  for (int c = 22; c <= 37; ++c) {
    row9 += static_cast<char>(shown.at(9, c).ch);
    row12 += static_cast<char>(shown.at(12, c).ch);
  }
  EXPECT_EQ(row9, " Name eingeben  ");
  EXPECT_EQ(row12, "     < OK >     ");
  EXPECT_EQ(shown.at(11, 21).ch, 0xC3);  // separator on row 11
  EXPECT_EQ(shown.at(12, 27), (Cell{'<', 15, 7, false}));
  EXPECT_EQ(shown.at(12, 29), (Cell{'O', 0, 7, false}));
  EXPECT_EQ(shown.at(14, 23).fg, 8);  // shadow below, from column 23
  EXPECT_EQ(shown.at(14, 22), bare.at(14, 22));
  EXPECT_EQ(shown.at(8, 39).fg, 8);
}

TEST_F(WindowsTest, ShowMessageTooShortShowsNothing) {
  ScreenModel bare = con.model();
  term.pause().enter();
  EXPECT_EQ(win.show_message("Achtung!"), 0);  // 8 characters
  EXPECT_EQ(con.model().cells, bare.cells);
  EXPECT_EQ(term.pending(), 2u);  // it waited for nothing
  EXPECT_EQ(win.show_message("Dateiende"), 1);
  // Inner columns 24 to 35 hold exactly "< OK >" with three blanks either side.
  std::string row12;
  for (int c = 23; c <= 36; ++c) row12 += static_cast<char>(term.shown_at_pause.at(0).at(12, c).ch);
  EXPECT_EQ(row12, "\xB3   < OK >   \xB3");
}

/// The delete question of the masks: buttons "Nein" at 17..24 and "Ja" at 30..35, row 11.
struct AlertCase {
  const char* name;
  std::function<void(ScriptedTerminal&)> script;
  int result;
};

TEST_F(WindowsTest, AlertBoxNeinJa) {
  const AlertCase cases[] = {
      {"Enter", [](ScriptedTerminal& t) { t.enter(); }, 1},
      {"Tab Enter", [](ScriptedTerminal& t) { t.ch(key::Tab).enter(); }, 2},
      {"Tab Tab Enter", [](ScriptedTerminal& t) { t.ch(key::Tab).ch(key::Tab).enter(); }, 1},
      {"Shift+Tab Space", [](ScriptedTerminal& t) { t.ext(scan::ShiftTab).ch(' '); }, 2},
      {"Esc", [](ScriptedTerminal& t) { t.esc(); }, 0},
      {"letters ignored", [](ScriptedTerminal& t) { t.type("jx").ext(scan::F1).enter(); }, 1},
      {"click Ja", [](ScriptedTerminal& t) { t.click(11, 35); }, 2},
      {"click Nein", [](ScriptedTerminal& t) { t.ch(key::Tab).click(11, 17); }, 1},
      {"click beside", [](ScriptedTerminal& t) { t.click(11, 36).click(10, 31).enter(); }, 1},
  };
  for (const auto& k : cases) {
    ScreenModel bare = con.model();
    k.script(term);
    EXPECT_EQ(win.alert_box(4, " Soll Satz gel\x94scht werden ?", 8, 12, 11, 40, "Nein", "Ja", ""),
              k.result)
        << k.name;
    EXPECT_TRUE(term.empty()) << k.name;
    EXPECT_EQ(con.model().cells, bare.cells) << k.name;
    EXPECT_EQ(win.current(), 0);
  }
}

TEST_F(WindowsTest, AlertBoxLooksAndFocus) {
  term.ch(key::Tab).pause().esc();
  win.alert_box(4, " Soll Satz gel\x94scht werden ?", 8, 12, 11, 40, "Nein", "Ja", "");
  // Shown after Tab: "Ja" has the focus.
  const ScreenModel& s = term.shown_at_pause.at(0);
  std::string row8, row11;
  for (int c = 12; c <= 40; ++c) {
    row8 += static_cast<char>(s.at(8, c).ch);
    row11 += static_cast<char>(s.at(11, c).ch);
  }
  EXPECT_EQ(row8, " Soll Satz gel\x94scht werden ? ");
  EXPECT_EQ(row11, "     < Nein >     < Ja >     ");
  EXPECT_EQ(s.at(11, 17).fg, 0);
  EXPECT_EQ(s.at(11, 30).fg, 15);
  EXPECT_EQ(s.at(11, 35).fg, 15);
  EXPECT_EQ(s.at(10, 11).ch, 0xC3);  // separator at window row 3
}

TEST_F(WindowsTest, AlertBoxRefusals) {
  ScreenModel bare = con.model();
  term.enter();
  EXPECT_EQ(win.alert_box(4, "x", 1, 12, 11, 40, "Nein", "Ja", ""), 0);  // row1 < 2
  EXPECT_EQ(win.alert_box(4, "x", 8, 12, 11, 81, "Nein", "Ja", ""), 0);  // col2 > 80
  EXPECT_EQ(win.alert_box(4, "x", 8, 12, 9, 40, "Nein", "Ja", ""), 0);   // 2 rows high
  EXPECT_EQ(win.alert_box(4, "x", 8, 12, 11, 33, "Nein", "Ja", ""), 0);  // 22 < 3 + 11 + 9
  EXPECT_EQ(win.alert_box(4, "x", 2, 12, 11, 40, "Nein", "Ja", ""), 0);  // win_open refuses
  EXPECT_EQ(con.model().cells, bare.cells);
  for (int h = 1; h <= 10; ++h) open(h, 3 + h, 3 + h, 10 + h, 40 + h);
  ScreenModel full = con.model();
  EXPECT_EQ(win.show_message("Kein Platz mehr"), 0);  // no slot free
  EXPECT_EQ(con.model().cells, full.cells);
  EXPECT_EQ(term.pending(), 1u);
}

TEST_F(WindowsTest, AlertBoxTakesTheFirstFreeSlotAndThreeButtons) {
  open(1, 3, 2, 24, 79);
  open(3, 5, 5, 10, 30);
  ScreenModel under = con.model();
  term.ch(key::Tab).ch(key::Tab).pause().enter();
  EXPECT_EQ(win.alert_box(4, "Eins|Zwei", 8, 10, 13, 70, "A", "B", "C"), 3);
  const ScreenModel& shown = term.shown_at_pause.at(0);
  EXPECT_EQ(shown.at(8, 38).ch, 'E');  // lines centred from the top
  EXPECT_EQ(shown.at(9, 38).ch, 'Z');
  // Gap (61 - 15) / 4 = 11: the buttons start at window columns 12, 28 and 44.
  EXPECT_EQ(shown.at(13, 21).ch, '<');
  EXPECT_EQ(shown.at(13, 37).ch, '<');
  EXPECT_EQ(shown.at(13, 53).ch, '<');
  EXPECT_EQ(shown.at(13, 53).fg, 15);
  EXPECT_EQ(shown.at(13, 21).fg, 0);
  EXPECT_EQ(con.model().cells, under.cells);
  EXPECT_EQ(win.current(), 3);
  EXPECT_FALSE(win.is_open(2));
}

TEST_F(WindowsTest, TheClickThatOpensABoxDoesNotActInIt) {
  // A press still held on the spot where the OK button appears, then Esc.
  term.press(12, 29).pause().esc();
  EXPECT_EQ(con.mouse_poll().left, true);
  EXPECT_EQ(win.show_message("Name eingeben"), 0);
}

TEST_F(WindowsTest, EventLoopEndsOnItsKeysAndOnAButtonClick) {
  win.win_open(4, {.row1 = 6,
                   .col1 = 16,
                   .row2 = 18,
                   .col2 = 62,
                   .text = {0, 7},
                   .frame = {0, 7},
                   .highlight = 0,
                   .modal = false,
                   .border = 2});
  win.button_add(3, 2, "OK", 13, 21, 0, 0, 1);
  EXPECT_EQ(text(18, 36, 6), "< OK >");
  EXPECT_EQ(cell(18, 36).fg, 0);  // highlight 0 of this window
  const Key ending[] = {
      Key::character(key::Enter), Key::character(key::Tab), Key::character(key::Esc),
      Key::character(' '),        Key::extended(scan::Up),  Key::extended(scan::PgDn),
      Key::extended(scan::F1),    Key::extended(scan::F5),  Key::extended(scan::ShiftTab)};
  for (Key k : ending) {
    term.type("ab").ch(key::Backspace).ext(scan::F3).ext(scan::Del).key(k).ch('z');
    win.win_event_loop(0, 0);
    EXPECT_EQ(con.read_key(), Key::character('z')) << int(k.ch) << " " << int(k.scan);
  }
  term.click(17, 36).click(18, 42).click(18, 41).esc();
  win.win_event_loop(0, 0);
  EXPECT_FALSE(con.read_key());  // the release of the click comes first
  EXPECT_FALSE(con.mouse_poll().left);
  EXPECT_EQ(con.read_key(), Key::character(key::Esc));
  term.type("q");
  EXPECT_THROW(win.win_event_loop(0, 0), ScriptExhausted);  // it blocks, it never spins
}

TEST_F(WindowsTest, WaitMouseRelease) {
  term.press(5, 5).press(5, 6).release(5, 6).esc();
  win.wait_mouse_release();
  EXPECT_EQ(con.read_key(), Key::character(key::Esc));  // the key stays for the caller
  // A lost release: a key ends the wait and the press.
  term.press(5, 5).ch('x');
  con.mouse_poll();
  win.wait_mouse_release();
  EXPECT_FALSE(con.mouse_poll().left);
  EXPECT_EQ(con.read_key(), Key::character('x'));
  // Held and nothing else comes: it waits (and the script ends the test).
  term.press(5, 5);
  EXPECT_THROW(win.wait_mouse_release(), ScriptExhausted);
}

TEST(WindowsNoMouse, WaitMouseReleaseReturnsAtOnceAndClicksAreDropped) {
  ScriptedTerminal term(false);
  Console con(term);
  Windows win(con);
  win.ui_init();
  con.mouse_reset();
  win.wait_mouse_release();
  term.click(12, 29).enter();
  EXPECT_EQ(win.show_message("Name eingeben"), 1);
  EXPECT_TRUE(term.empty());
}

TEST_F(WindowsTest, WindowRelativeOperationsWithoutAWindowDoNothing) {
  ScreenModel bare = con.model();
  win.win_locate(1, 1);
  win.win_print(2, "x");
  win.win_print(4, "x");
  win.win_line(1);
  win.win_box(1, 1, 3, 3);
  win.win_colour({1, 1});
  win.button_add(1, 1, "OK", 1, 1, 0, 0, 1);
  win.win_close(1);
  EXPECT_EQ(con.model().cells, bare.cells);
}

}  // namespace
}  // namespace velmor
