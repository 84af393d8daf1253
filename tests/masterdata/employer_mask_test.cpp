/*
 * Drives the employer mask with scripted keys and checks the screen at a pause, the single AG row
 * in the store and the heading in row 3, which the mask rewrites when it closes. A test queues its
 * keys first and then calls run, because the mask takes its input from that script; the captured
 * screens and the store are read afterwards. When run yields false, the keys ran out with the mask
 * still waiting, which is how the refusal tests end. The last test reaches the mask through F4 on
 * the main screen instead.
 */
#include <array>

#include "tests/masterdata/mask_test.h"

namespace velmor::testing {
namespace {

// Widths in screen order, with fields numbered from 1, so entry 0 belongs to field 1. The two
// fives at fields 6 and 9 are the postcodes.
constexpr std::array<int, 9> kLength{6, 25, 25, 25, 25, 5, 25, 25, 5};
constexpr int kCol = 30;
// Fields stand on every second row: field 1 gives 3 + 2 * 1 = 5 and field 9 gives 21, between the
// frame's rows 3 and 23.
int row_of_field(int n) {
  return 3 + 2 * n;
}

AGRecord employer() {
  AGRecord r;
  r.AGANREDE = "Firma";
  r.AGTITEL = "Muster & Sohn";
  r.AGZUSATZ = "Elektroinstallation";
  r.AGNAME = "Inhaber M. Muster";
  r.AGSTRASSE = "Hauptstr. 3";
  r.AGPLZ = "12345";
  r.AGORT = "Musterstadt";
  r.AGFIAMT = "Finanzamt Musterstadt";
  r.AGFIPLZ = "12340";
  return r;
}

struct EmployerMask : ::testing::Test, MaskHarness {
  AGRecord stored() {
    // The count matters because just the first row is read below: a mask that inserted a second
    // row instead of updating would otherwise go unnoticed.
    EXPECT_EQ(t.store().row_count(Table::AG), 1);
    AGRecord r;
    t.store().move_first(Table::AG);
    t.store().retrieve_row(r);
    return r;
  }
  static std::string field(const ScreenModel& s, int n) {
    // Screen columns count from 1 and string positions from 0, so column 30 is position 29. The
    // full width comes back with its trailing blanks, so an expected value has to be padded to the
    // same length.
    return row_of(s, row_of_field(n)).substr(kCol - 1, kLength[n - 1]);
  }
  std::pair<int, int> at_field(int n) const { return {row_of_field(n), kCol}; }
  /// Row 3 from column 27, as far as the heading reaches.
  std::string heading() const { return text(3, 27, 29); }
};

TEST_F(EmployerMask, FirstOpenInsertsABlankRowThatStaysAfterEsc) {
  ScreenModel before = t.con.model();
  term.pause().esc();
  EXPECT_TRUE(run(employer_mask));
  EXPECT_EQ(stored(), AGRecord{});
  const ScreenModel& s = term.shown_at_pause.at(0);
  const char* labels[] = {"Anrede   :", "Titel    :", "Zusatz   :", "Name     :", "Strasse  :",
                          "Plz      :", "Ort      :", "Finanzamt:", "Plz      :"};
  for (int n = 1; n <= 9; ++n) EXPECT_EQ(row_of(s, row_of_field(n)).substr(18, 10), labels[n - 1]);
  // Positions 15 to 56 are columns 16 to 57: a corner, 40 line characters and a corner.
  EXPECT_EQ(row_of(s, 3).substr(15, 42), joined('\xC9', std::string(40, '\xCD'), '\xBB'));
  EXPECT_EQ(row_of(s, 23).substr(15, 42), joined('\xC8', std::string(40, '\xCD'), '\xBC'));
  // All 25 columns are checked on the rows between the fields too, and to the right of the short
  // fields, so nothing of the covered screen may show through.
  for (int r = 5; r <= 21; ++r)
    for (int c = 30; c <= 54; ++c) EXPECT_EQ(s.at(r, c), (Cell{' ', 15, 0})) << r << "," << c;
  EXPECT_EQ(s.cursor.row, 5);
  EXPECT_EQ(s.cursor.col, 30);
  // Everything is restored but the heading, rewritten with the blank title.
  EXPECT_EQ(heading(), cp437("für ") + std::string(25, ' '));
  EXPECT_EQ(t.con.model().at(3, 27), (Cell{'f', 15, 1}));
  // The excluded columns 27 to 55 are the 29 characters of the heading: four for the prefix, in
  // which the umlaut is one byte, and 25 for the title.
  for (int r = 1; r <= kRows; ++r)
    for (int c = 1; c <= kCols; ++c)
      if (r != 3 || c < 27 || c > 55) {
        EXPECT_EQ(t.con.model().at(r, c), before.at(r, c)) << r << "," << c;
      }
}

TEST_F(EmployerMask, ShowsTheStoredRowAndEndEnterStoresItUnchanged) {
  t.store().insert_row(employer());
  // End goes to the last field, where Enter stores the record and closes the mask.
  term.pause().ext(scan::End).enter();
  EXPECT_TRUE(run(employer_mask));
  const ScreenModel& s = term.shown_at_pause.at(0);
  // The views in the array below point into this record, so it has to be a named object that
  // outlives them.
  const AGRecord e = employer();
  const std::string_view shown[] = {e.AGANREDE, e.AGTITEL, e.AGZUSATZ, e.AGNAME, e.AGSTRASSE,
                                    e.AGPLZ,    e.AGORT,   e.AGFIAMT,  e.AGFIPLZ};
  for (int n = 1; n <= 9; ++n) EXPECT_EQ(field(s, n), shown[n - 1]) << n;
  EXPECT_EQ(stored(), employer());
  EXPECT_EQ(heading(), cp437("für ") + e.AGTITEL.str());
}

// The mask shows the street before the postcode; the record has them the other way round.
TEST_F(EmployerMask, TypedFieldsAreStoredByName) {
  const AGRecord e = employer();
  // The list follows the screen, with the street in field 5 and the postcode in field 6. Trailing
  // blanks are trimmed so that the padding is not typed; the ninth Enter leaves the last field and
  // stores.
  for (std::string_view text :
       {e.AGANREDE.view(), e.AGTITEL.view(), e.AGZUSATZ.view(), e.AGNAME.view(), e.AGSTRASSE.view(),
        e.AGPLZ.view(), e.AGORT.view(), e.AGFIAMT.view(), e.AGFIPLZ.view()})
    term.type(trim_right(text)).enter();
  EXPECT_TRUE(run(employer_mask));
  EXPECT_EQ(stored(), employer());
  EXPECT_FALSE(t.win.is_open(1));
  EXPECT_EQ(heading(), cp437("für ") + e.AGTITEL.str());
}

TEST_F(EmployerMask, WithBothPostcodesEmptyEveryFieldCanBeLeft) {
  // Up from field 1 wraps to field 9, and the second Up reaches field 8, so the pause must find
  // the cursor on row 3 + 2 * 8 = 19.
  term.ext(scan::Up).ext(scan::Up).pause();
  for (int i = 0; i < 9; ++i) term.enter();
  EXPECT_TRUE(run(employer_mask));
  EXPECT_TRUE(shows_no_message(term.shown_at_pause.at(0)));
  EXPECT_EQ(term.shown_at_pause.at(0).cursor.row, row_of_field(8));
  EXPECT_EQ(stored(), AGRecord{});
}

TEST_F(EmployerMask, OnePostcodeGivenMakesBothFiveDigits) {
  struct Case {
    const char* name;
    const char* postcode;  ///< typed into field 6, which is then left with End
    Key leave;             ///< the key that leaves the field the cursor then stands in
    int refused_field;
  };
  const Case cases[] = {
      {"second empty, left by Enter", "12345", Key::character(key::Enter), 9},
      {"second empty, left by Up", "12345", Key::extended(scan::Up), 9},
      {"second empty, left by Down", "12345", Key::extended(scan::Down), 9},
      {"second empty, left by Home", "12345", Key::extended(scan::Home), 9},
      {"first of four digits", "1234", Key::extended(scan::End), 6},
  };
  // Each case gets its own harness, because the store, the script and the screen carry over from
  // one run to the next.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    MaskHarness m;
    for (int i = 0; i < 5; ++i) m.term.ext(scan::Down);
    m.term.type(c.postcode).ext(scan::End);
    // With five digits, End gets from field 6 to field 9 and the case's key is then refused there.
    // With "1234", End itself is refused, so no further key is queued before the pause.
    if (c.refused_field == 9) m.term.key(c.leave);
    // This Enter answers the message box. The mask then waits in the refused field with no keys
    // left, so run gives false and the cursor can be checked.
    m.term.pause().enter();
    EXPECT_FALSE(m.run(employer_mask));
    EXPECT_TRUE(shows_message(m.term.shown_at_pause.at(0), "Postleitzahl muß 5stellig sein"));
    EXPECT_EQ(m.cursor(), std::make_pair(row_of_field(c.refused_field), kCol));
  }
}

TEST_F(EmployerMask, PostcodesTakeOnlyDigitsAndTheAnredeFieldStaysOnItsLastColumn) {
  // Field 1 is six wide, columns 30 to 35. The "x" fills column 35, the cursor stays there, and
  // "y" overwrites it.
  term.type("Firmaxy").pause().ext(scan::Down);
  for (int i = 0; i < 4; ++i) term.ext(scan::Down);
  // The letters are dropped without a beep, which leaves 1, 2, 3, 4 and 5 in the field.
  term.type("a1b2c3d4e5f").pause();
  EXPECT_FALSE(run(employer_mask));
  const auto& at = term.shown_at_pause;
  EXPECT_EQ(field(at[0], 1), "Firmay");  // the seventh character replaced the sixth
  EXPECT_EQ(at[0].cursor.col, 35);
  EXPECT_EQ(field(at[1], 6), "12345");
  EXPECT_EQ(term.beeps, 2);  // the sixth and seventh character; a full postcode is silent
}

// After Esc the heading shows the title as last left, stored or not.
TEST_F(EmployerMask, EscShowsTheTitleLastLeftAndStoresNothing) {
  t.store().insert_row(employer());
  // The eight typed characters replace "Muster &" and leave " Sohn" standing: 13 characters,
  // padded with 12 blanks to 25. The second Down leaves the title field before Esc.
  term.ext(scan::Down).type("Neu GmbH").ext(scan::Down).esc();
  EXPECT_TRUE(run(employer_mask));
  EXPECT_EQ(stored(), employer());
  EXPECT_EQ(heading(), cp437("für ") + "Neu GmbH Sohn" + std::string(12, ' '));
}

// From the main screen, F4 runs the mask and then the main screen's employer line, which
// shows the stored title whatever the mask left in the heading.
TEST(EmployerMaskFromMainScreen, RowThreeShowsTheStoredTitle) {
  struct Case {
    const char* name;
    const char* stored_title;
    void (*keys)(ScriptedTerminal&);
    std::string heading;  ///< row 3, columns 27 to 76
  };
  // The text may have at most 50 characters, or the unsigned subtraction wraps. The first heading
  // has 4 + 13 = 17 and gets 33 blanks.
  auto padded = [](std::string text) { return text + std::string(50 - text.size(), ' '); };
  const Case cases[] = {
      {"title changed, then Esc", "Muster & Sohn",
       [](ScriptedTerminal& s) { s.ext(scan::Down).type("Neu GmbH").ext(scan::Down).esc(); },
       padded(cp("für ") + "Muster & Sohn")},
      {"title changed and stored", "Muster & Sohn",
       [](ScriptedTerminal& s) { s.ext(scan::Down).type("Neu GmbH").ext(scan::End).enter(); },
       padded(cp("für ") + "Neu GmbH Sohn")},
      {"blank title stored", "", [](ScriptedTerminal& s) { s.ext(scan::End).enter(); },
       std::string(50, ' ')},
      {"first open, then Esc", nullptr, [](ScriptedTerminal& s) { s.esc(); }, std::string(50, ' ')},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TestApp t;
    // A null title means that no row is inserted and the mask creates it; an empty title inserts a
    // row whose title is blank.
    if (c.stored_title) {
      AGRecord r = employer();
      r.AGTITEL = c.stored_title;
      t.store().insert_row(r);
    }
    MainActions actions;
    actions.employer = employer_mask;
    t.term.ext(scan::F4);
    c.keys(t.term);
    // The pause comes after the mask has closed and the main screen is waiting again; the Esc then
    // ends the main screen. None of the cases pauses by itself, so this is screen 0.
    t.term.pause().esc();
    run_main_screen(t.app, actions);
    const ScreenModel& s = t.term.shown_at_pause.at(0);
    EXPECT_EQ(row_of(s, 3).substr(26, 50), c.heading);
    EXPECT_EQ(s.at(3, 27), (Cell{static_cast<std::uint8_t>(c.heading[0]), 15, 1}));
  }
}

}  // namespace
}  // namespace velmor::testing
