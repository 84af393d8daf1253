/*
 * Runs run_main_screen on a scripted terminal and checks what it draws, how it routes keys and
 * mouse presses to the MainActions callbacks, and what it restores after a callback returns. The
 * script is queued first, a pause in it keeps a copy of the screen, and Esc or a click on its
 * legend line ends the loop. Callbacks left unset do nothing; a test that needs one sets it and
 * records what it receives. The current field belongs to the main screen, which lends it by
 * reference to the callbacks that may move it.
 */
#include "trips/main_screen.h"

#include <gtest/gtest.h>

#include "support/test_app.h"
#include "text/cp437.h"
#include "text/dates.h"

namespace velmor {
namespace {

using testing::TestApp;

/// Rows of the main screen as a user sees them (UTF-8), built from its description.
std::array<std::string, 25> expected_rows() {
  // One char32_t per column, so replace() can work by column index. In UTF-8 the frame characters
  // and umlauts take several bytes and would shift the rest of the row.
  std::array<std::u32string, 25> rows;
  for (auto& r : rows) r = std::u32string(80, U' ');
  // Row and column count from 1, as on the screen. The text has to fit in the row, or replace()
  // would lengthen it past 80.
  auto at = [&](int row, int col, std::u32string_view text) {
    rows[row - 1].replace(col - 1, text.size(), text);
  };
  at(1, 1, U"╔" + std::u32string(78, U'═') + U"╗");
  at(25, 1, U"╚" + std::u32string(78, U'═') + U"╝");
  for (int r = 2; r <= 24; ++r) at(r, 1, U"║"), at(r, 80, U"║");
  // Has to follow the loop above, which puts plain verticals at both ends of row 5. The junctions
  // in column 50 likewise come after the lines they sit on.
  at(5, 1, U"╟" + std::u32string(78, U'─') + U"╢");
  at(5, 50, U"┬");
  at(25, 50, U"╧");
  for (int r = 6; r <= 24; ++r) at(r, 50, U"│");
  at(2, 4, U"velmor - Dienstreisen erfassen, Tagegeld berechnen, Belege drucken");
  at(3, 4, U"Reisekosten-Abrechnung");
  const std::pair<int, std::u32string_view> labels[] = {
      {6, U"Monat/Jahr  :"},  {8, U"Vor-/Zuname :"},   {10, U"Reisetag    :"},
      {12, U"Uhrzeit von :"}, {13, U"\"       bis :"}, {15, U"gefahrene Km:"},
      {17, U"Km Anfang   :"}, {18, U"\"    Ende   :"}, {20, U"Reiseziele  :"},
      {22, U"Kunde       :"}, {23, U"\"           :"}, {24, U"Bemerkung   :"}};
  for (auto [row, text] : labels) at(row, 4, text);
  const std::pair<int, std::u32string_view> legend[] = {{7, U"F1 = Übersichten"},
                                                        {9, U"F2 = Druck-Menue"},
                                                        {11, U"F3 = Rechner"},
                                                        {13, U"F4 = Firmen-Angabe"},
                                                        {15, U"F5 = Spesensätze"},
                                                        {17, U"F6 = Arbeitnehmer"},
                                                        {19, U"F7 = letzter Km-Stand/Datum"},
                                                        {21, U"F8 = Info"},
                                                        {23, U"Esc = Ende bei allen Masken"}};
  for (auto [row, text] : legend) at(row, 52, text);
  std::array<std::string, 25> utf8;
  for (int r = 0; r < 25; ++r)
    for (char32_t c : rows[r]) utf8[r] += utf8_of(c);
  return utf8;
}

// col and len count screen cells, while the result is UTF-8 and may have more bytes than len.
// Frames and umlauts can thus be compared with literals in the source.
std::string row_text(const ScreenModel& s, int row, int col = 1, int len = 80) {
  std::string cp437;
  for (int c = col; c < col + len; ++c) cp437 += static_cast<char>(s.at(row, c).ch);
  return cp437_to_utf8(cp437);
}

struct MainScreenTest : ::testing::Test {
  TestApp t;
  MainActions actions;

  void run() { run_main_screen(t.app, actions); }
  /// The screen at the i-th pause of the script.
  const ScreenModel& shown(std::size_t i) { return t.term.shown_at_pause.at(i); }

  // Month/year and day are taken from datum so that the three columns agree: "970312" gives TAG
  // "12".
  ReiseRecord trip_day(std::string_view datum, std::string_view satznr) {
    ReiseRecord r;
    r.SATZNR = satznr;
    r.MJ = rearranged(datum, kStoredDate, kMonthYear);
    r.NAME = "Erika Beispiel";
    r.TAG = rearranged(datum, kStoredDate, "TT");
    r.DATUM = datum;
    return r;
  }
};

TEST_F(MainScreenTest, DrawnCellForCell) {
  t.term.pause().esc();
  run();
  const ScreenModel& s = shown(0);
  auto rows = expected_rows();
  for (int r = 1; r <= 25; ++r) EXPECT_EQ(row_text(s, r), rows[r - 1]) << "row " << r;
  for (int r = 1; r <= 25; ++r) {
    for (int c = 1; c <= 80; ++c) {
      // Field 1 is current at the start and is the one place in other colours: 0 on 7 in its four
      // columns, 15 on 1 elsewhere.
      bool field1 = r == 6 && c >= 18 && c <= 21;
      EXPECT_EQ(s.at(r, c).fg, field1 ? 0 : 15) << r << "," << c;
      EXPECT_EQ(s.at(r, c).bg, field1 ? 7 : 1) << r << "," << c;
    }
  }
  EXPECT_EQ(s.cursor, (CursorState{6, 18, true, 7, 8}));
  EXPECT_TRUE(t.con.mouse_visible());
}

TEST_F(MainScreenTest, SetUpReadsTheRateRowAndOrdersTripsByDate) {
  KSRecord ks;
  ks.ST35 = 14;
  ks.KMGELD = 42;
  t.store().insert_row(ks);
  // The later date goes in first and has the lower number, so neither insertion order nor SATZNR
  // order would put 970105 first.
  t.store().insert_row(trip_day("970312", "  1"));
  t.store().insert_row(trip_day("970105", "  2"));
  t.term.esc();
  run();
  EXPECT_EQ(t.app.rec.ks, ks);
  t.store().retrieve_row(t.app.rec.reise);  // the first row in date order is current
  EXPECT_EQ(t.app.rec.reise.DATUM.str(), "970105");
}

TEST_F(MainScreenTest, EmptyTripTableAnswersF1AndF2WithAMessage) {
  int masks_run = 0;
  actions.overviews = [&](App&) { ++masks_run; };
  actions.print_menu = [&](App&) { ++masks_run; };
  // Pauses 1 and 3 see the message, 2 and 4 the screen after its OK; pause 0 is the untouched
  // screen that 2 and 4 must equal.
  t.term.pause().ext(scan::F1).pause().enter().pause();
  t.term.ext(scan::F2).pause().enter().pause().esc();
  run();
  EXPECT_EQ(masks_run, 0);
  for (std::size_t i : {1u, 3u}) {
    // Inner columns 15 to 43; the text, after its blank, from column 17.
    EXPECT_EQ(row_text(shown(i), 9, 15, 29), "  Noch keine Daten vorhanden ") << i;
    EXPECT_EQ(row_text(shown(i), 12, 26, 6), "< OK >") << i;
  }
  for (std::size_t i : {2u, 4u}) {
    EXPECT_EQ(shown(i).cells, shown(0).cells) << i;
    EXPECT_EQ(shown(i).cursor, shown(0).cursor) << i;
  }
}

TEST_F(MainScreenTest, ClicksActOnlyOnTheLegendLines) {
  struct Case {
    int row, col;
    bool message;
  };
  // The trip table is empty, so a click taken as F1 shows the message, which makes the message the
  // sign of a hit.
  const Case cases[] = {
      {7, 52, true},   {7, 56, true}, {7, 54, true}, {8, 54, false},  // between two legend lines
      {7, 57, false},  // beside the pointer's rectangle
      {6, 20, false},  // the trip fields of the left panel
      {10, 18, false},
  };
  for (const Case& k : cases) {
    TestApp fresh;
    // On a miss the Enter meets no message and goes to the unset trip entry callback, so one
    // script fits both outcomes.
    fresh.term.pause().click(k.row, k.col).pause().enter().pause().esc();
    run_main_screen(fresh.app, actions);
    const auto& s = fresh.term.shown_at_pause;
    ASSERT_EQ(s.size(), 3u);
    EXPECT_EQ(row_text(s[1], 9, 17, 26) == "Noch keine Daten vorhanden", k.message)
        << k.row << "," << k.col;
    EXPECT_EQ(s[2].cells, s[0].cells) << k.row << "," << k.col;
    EXPECT_EQ(s[2].cursor, s[0].cursor);
    EXPECT_EQ(fresh.term.beeps, 0);
  }
}

TEST_F(MainScreenTest, OtherExtendedKeysBeepAndChangeNothing) {
  t.term.pause().ext(scan::PgUp).ext(scan::Del).ext(scan::F10).ext(scan::Unknown).pause().esc();
  run();
  EXPECT_EQ(t.term.beeps, 4);
  EXPECT_EQ(shown(1).cells, shown(0).cells);
  EXPECT_EQ(shown(1).cursor, shown(0).cursor);
}

TEST_F(MainScreenTest, EscReturnsAtOnce) {
  // The x is queued behind Esc to show that the loop reads no key beyond it.
  t.term.esc().ch('x');
  run();
  EXPECT_EQ(t.con.read_key(), Key::character('x'));
}

TEST_F(MainScreenTest, ActionsRunOnTheirKeyAndTheirLegendLine) {
  t.store().insert_row(trip_day("970105", "  1"));  // F1 and F2 need a trip day
  struct Case {
    std::uint8_t scan;
    int row;
    // A pointer to member lets one loop set a different callback in each case. F7 is not in the
    // table because its callback also takes the field number.
    std::function<void(App&)> MainActions::*mask;
    // Whether the mouse pointer is off while the callback runs. F3 alone differs between the two
    // ways: visible when started by its key, hidden when started by a click.
    bool hidden_by_key, hidden_by_click;
  };
  const Case cases[] = {
      {scan::F1, 7, &MainActions::overviews, true, true},
      {scan::F2, 9, &MainActions::print_menu, true, true},
      {scan::F3, 11, &MainActions::calculator, false, true},
      {scan::F4, 13, &MainActions::employer, true, true},
      {scan::F5, 15, &MainActions::rates, true, true},
      {scan::F6, 17, &MainActions::employees, true, true},
      {scan::F8, 21, &MainActions::info, false, false},
  };
  for (const Case& k : cases) {
    std::vector<bool> pointer_visible;
    MainActions a;
    // The pointer has to be sampled inside the callback, since it is visible again by the time
    // run_main_screen returns.
    a.*k.mask = [&](App& app) { pointer_visible.push_back(app.con.mouse_visible()); };
    // A press whose release never comes: the click still acts once.
    t.term.ext(k.scan).press(k.row, 53).pause().esc();
    run_main_screen(t.app, a);
    // One entry from the key and one from the press; a held button that acted repeatedly would add
    // more.
    ASSERT_EQ(pointer_visible.size(), 2u) << int(k.scan);
    EXPECT_EQ(pointer_visible[0], !k.hidden_by_key) << int(k.scan);
    EXPECT_EQ(pointer_visible[1], !k.hidden_by_click) << int(k.scan);
    EXPECT_TRUE(t.con.mouse_visible());  // shown again by the next pass
    EXPECT_EQ(t.term.beeps, 0);
  }
}

TEST_F(MainScreenTest, LastReadingAndEscOnTheLegend) {
  std::vector<int> fields_seen;
  actions.last_reading = [&](App&, int& field) {
    fields_seen.push_back(field);
    // The change has to reach the main screen: the second call, made by the click in row 19, sees
    // 3 instead of 1.
    field = 3;
  };
  t.term.ext(scan::F7).pause().click(19, 52).pause().click(23, 56).ch('x');
  run();
  EXPECT_EQ(fields_seen, (std::vector<int>{1, 3}));
  EXPECT_EQ(shown(0).cursor.row, 10);  // field 3, placed by the next pass
  EXPECT_EQ(shown(0).cursor.col, 18);
  // The click on Esc ended the screen; its release and the key are still waiting.
  EXPECT_FALSE(t.con.mouse_poll().left);
  EXPECT_EQ(t.con.read_key(), Key::character('x'));
}

TEST_F(MainScreenTest, EditingKeysGoToTheTripEntryMask) {
  std::vector<std::pair<int, Key>> seen;
  // Stands in for the mask and moves the field without wrapping, so it can reach 0 or 13. Bringing
  // it back into 1 to 12 is the main screen's part.
  actions.trip_entry_key = [&](App& app, int& field, Key k) {
    seen.push_back({field, k});
    if (k.is_scan(scan::Down)) ++field;
    if (k.is_scan(scan::Up)) --field;
    // The letter alone sets the cursor here; after a move the main screen has to place it.
    if (k.is('a')) app.con.set_cursor(6, 19);
  };
  const Key editing[] = {
      Key::character('a'),       Key::character(key::Backspace), Key::character(key::Tab),
      Key::extended(scan::Left), Key::extended(scan::Right),     Key::extended(scan::Home),
      Key::extended(scan::End),  Key::character(key::Enter),     Key::extended(scan::Up),
      Key::extended(scan::Down), Key::extended(scan::Down)};
  // Sent ahead of the list so that pause 0 sees the cursor after a single character.
  t.term.ch('a').pause();
  for (Key k : editing) t.term.key(k);
  t.term.pause().ext(scan::Up).pause().ext(scan::PgDn).esc();
  run();
  // One for the first a, 11 from the list and one for the Up after the pause; PgDn does not arrive
  // here.
  ASSERT_EQ(seen.size(), 13u);
  // seen[0] is the a sent before the list, hence the offset of one.
  for (std::size_t i = 0; i < 11; ++i) EXPECT_EQ(seen[i + 1].second, editing[i]) << i;
  EXPECT_EQ(seen[9].first, 1);    // Up from field 1 ...
  EXPECT_EQ(seen[10].first, 12);  // ... wraps to 12, and Down from 12 to 1
  EXPECT_EQ(seen[11].first, 1);
  EXPECT_EQ(shown(0).cursor.col, 19);  // a character leaves the cursor where the mask put it
  EXPECT_EQ(shown(1).cursor.row, 8);   // a move puts it on the field's first column
  EXPECT_EQ(shown(1).cursor.col, 18);
  EXPECT_EQ(shown(2).cursor.row, 6);
  EXPECT_EQ(t.term.beeps, 1);  // PgDn
}

TEST_F(MainScreenTest, EmptyActionsDoNothing) {
  // Without a trip day F1 and F2 would answer with a message, and the following keys would go to
  // that.
  t.store().insert_row(trip_day("970105", "  1"));
  t.term.pause();
  // Calling an empty std::function throws std::bad_function_call, so a key passes only if its
  // callback is tested before the call.
  for (std::uint8_t s = scan::F1; s <= scan::F8; ++s) t.term.ext(s);
  t.term.type("ab").enter().ext(scan::Down).pause().esc();
  run();
  EXPECT_EQ(shown(1).cells, shown(0).cells);
  EXPECT_EQ(shown(1).cursor, shown(0).cursor);
  EXPECT_EQ(t.term.beeps, 0);
}

TEST_F(MainScreenTest, EmployerLine) {
  AGRecord ag;
  ag.AGTITEL = "Beispiel Handels-GmbH";
  t.store().insert_row(ag);
  actions.employer = [&](App& app) {
    // Selects the row that update_row then replaces.
    app.store.move_first(Table::AG);
    // A local record, so app.rec.ag does not learn of the change here; the last check of the test
    // shows that it was read back from the store.
    AGRecord changed;
    changed.AGTITEL = cp("Kühl & Söhne KG");
    app.store.update_row(changed);
    app.con.set_colours(15, 0);  // as a mask with white-on-black fields leaves them
  };
  t.term.pause().ext(scan::F4).pause().esc();
  run();
  EXPECT_EQ(row_text(shown(0), 3, 27, 51), "für Beispiel Handels-GmbH" + std::string(26, ' '));
  // "für " and the title take 4 + 15 = 19 of the 51 columns. The 32 blanks show that the shorter
  // title wipes the rest of the longer one.
  EXPECT_EQ(row_text(shown(1), 3, 27, 51), "für Kühl & Söhne KG" + std::string(32, ' '));
  // The line has to set its own 15 on 1, because the callback returned with a background of 0.
  for (int c = 27; c <= 76; ++c) {
    EXPECT_EQ(shown(1).at(3, c).fg, 15) << c;
    EXPECT_EQ(shown(1).at(3, c).bg, 1) << c;
  }
  // The column is 25 characters wide, so the 15 of the title come back with 10 blanks. cp() makes
  // each umlaut a single byte, which keeps that count right.
  EXPECT_EQ(t.app.rec.ag.AGTITEL.str(), cp("Kühl & Söhne KG") + std::string(10, ' '));
}

TEST_F(MainScreenTest, EmployerLineWithABlankTitleIsBlank) {
  t.store().insert_row(AGRecord{});
  // Puts old text where the line goes; it has to vanish completely.
  t.con.set_colours(15, 1);
  t.con.set_cursor(3, 27);
  t.con.print("alter Text");
  // Called directly, without the main screen. For a blank title the word "für" is left out as
  // well, not just the name.
  show_employer_line(t.app);
  EXPECT_EQ(t.text_at(3, 27, 50), std::string(50, ' '));
}

}  // namespace
}  // namespace velmor
