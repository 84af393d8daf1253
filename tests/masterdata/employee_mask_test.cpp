/*
 * Tests the employee mask by playing scripted keys into it and comparing screens, cursor and
 * stored rows. A test first stores its rows and writes the whole script to term, then run plays
 * it, and the results are read afterwards. Each pause() in a script keeps a copy of the screen,
 * found in shown_at_pause by its position counted from 0, while cursor() and stored() tell the
 * state at the end. run gives true for the script that ends with Esc in the mask and false for the
 * others.
 */
#include <array>
#include <vector>

#include "tests/masterdata/mask_test.h"

namespace velmor::testing {
namespace {

// Screen row and length of fields 1 to 6, found at index n - 1. The fields start in column 30, so
// one of 25 characters ends in column 54.
constexpr std::array<int, 6> kRow{9, 11, 13, 15, 17, 19};
constexpr std::array<int, 6> kLength{25, 25, 5, 25, 25, 5};
constexpr int kCol = 30;

ANRecord employee(std::string_view name, std::string_view street = "Weg 1") {
  ANRecord r;
  r.ANNAME = name;
  r.ANSTRASSE = street;
  r.ANPLZ = "12345";
  r.ANORT = "Musterstadt";
  r.ANFIAMT = "Finanzamt Musterstadt";
  r.ANFIPLZ = "12340";
  return r;
}

struct EmployeeHarness : MaskHarness {
  void seed(std::initializer_list<std::string_view> names) {
    for (std::string_view n : names) t.store().insert_row(employee(n));
  }
  // Reads the table by moving its current row, which is also where the mask pages from, so it
  // belongs after run and not before it.
  std::vector<ANRecord> stored() {
    std::vector<ANRecord> rows;
    if (t.store().row_count(Table::AN) == 0) return rows;
    for (t.store().move_first(Table::AN); !t.store().at_end(Table::AN);
         t.store().move_next(Table::AN)) {
      rows.emplace_back();
      t.store().retrieve_row(rows.back());
    }
    return rows;
  }
  /// Types the six fields of the row, each ended with Enter.
  void type_row(const ANRecord& r) {
    // Trailing blanks are cut off, as typing them would fill the field up to its end.
    for (std::string_view text : {r.ANNAME.view(), r.ANSTRASSE.view(), r.ANPLZ.view(),
                                  r.ANORT.view(), r.ANFIAMT.view(), r.ANFIPLZ.view()})
      term.type(trim_right(text)).enter();
  }
  static std::string field(const ScreenModel& s, int n) {
    // Screen columns count from 1 and the string from 0: field 3 is the 5 characters from column
    // 30 of row 13.
    return row_of(s, kRow[n - 1]).substr(kCol - 1, kLength[n - 1]);
  }
  /// The six fields shown, as the row they show.
  static ANRecord shown(const ScreenModel& s) {
    ANRecord r;
    r.ANNAME = field(s, 1);
    r.ANSTRASSE = field(s, 2);
    r.ANPLZ = field(s, 3);
    r.ANORT = field(s, 4);
    r.ANFIAMT = field(s, 5);
    r.ANFIPLZ = field(s, 6);
    return r;
  }
  static std::pair<int, int> at_field(int n) { return {kRow[n - 1], kCol}; }
};

struct EmployeeMask : ::testing::Test, EmployeeHarness {};

TEST_F(EmployeeMask, ShowsItsWindowWithTheFieldsOnABlackBand) {
  term.pause();
  EXPECT_FALSE(run(employee_mask));
  const ScreenModel& s = term.shown_at_pause.at(0);
  // Columns 16 to 57: two corners, the 22 characters of the title with its blanks, and nine bars
  // on either side make 42.
  EXPECT_EQ(row_of(s, 7).substr(15, 42), "\xC9\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD" +
                                             std::string(" Arbeitnehmer-Angaben ") +
                                             std::string(9, '\xCD') + "\xBB");
  const char* labels[] = {
      "Name     :", "Strasse  :", "Plz      :", "Ort      :", "Finanzamt:", "Plz      :"};
  for (int n = 1; n <= 6; ++n) EXPECT_EQ(row_of(s, kRow[n - 1]).substr(18, 10), labels[n - 1]);
  EXPECT_EQ(row_of(s, 20).substr(15, 42), "\xCC" + std::string(40, '\xCD') + "\xB9");
  EXPECT_EQ(row_of(s, 21).substr(18, 27), "Bild-Auf/Bild-Ab = Anzeigen");
  // The band is 25 wide on all eleven rows, also between the fields and beside the five-character
  // postcodes.
  for (int r = 9; r <= 19; ++r)
    for (int c = 30; c <= 54; ++c) EXPECT_EQ(s.at(r, c), (Cell{' ', 15, 0})) << r << "," << c;
  EXPECT_EQ(s.at(9, 29), (Cell{' ', 0, 7}));
  EXPECT_EQ(s.cursor.row, 9);
  EXPECT_EQ(s.cursor.col, 30);
}

TEST_F(EmployeeMask, EscStoresNothingAlsoAfterFieldsWereLeft) {
  // Taken before the run, because leaving with Esc must bring back each cell that the window
  // covered.
  ScreenModel before = t.con.model();
  term.type("Anna Muster").enter().type("Weg 1").enter().esc();
  EXPECT_TRUE(run(employee_mask));
  EXPECT_TRUE(stored().empty());
  EXPECT_EQ(t.con.model().cells, before.cells);
  EXPECT_EQ(t.con.foreground(), 15);
  EXPECT_EQ(t.con.background(), 1);
}

TEST_F(EmployeeMask, EnterInTheLastFieldAddsTheEmployeeAndStartsAnew) {
  type_row(employee("Anna Muster"));
  term.pause();
  EXPECT_FALSE(run(employee_mask));
  ASSERT_EQ(stored().size(), 1u);
  EXPECT_EQ(stored()[0], employee("Anna Muster"));
  // The mask has emptied itself for the next employee: blank fields, the cursor in the first one
  // and a cleared record in app.rec.
  EXPECT_EQ(shown(term.shown_at_pause.at(0)), ANRecord{});
  EXPECT_EQ(cursor(), at_field(1));
  EXPECT_EQ(t.app.rec.an, ANRecord{});
}

// Every field, left empty with Enter after the ones above it were filled.
TEST_F(EmployeeMask, ABlankFieldIsRefusedWithItsMessage) {
  const char* messages[] = {"Name eingeben", "Straße eingeben",    "Plz eingeben",
                            "Ort eingeben",  "Finanzamt eingeben", "Plz eingeben"};
  // Has to be a named object, since texts holds views into it.
  const ANRecord full = employee("Anna Muster");
  const std::string_view texts[] = {full.ANNAME, full.ANSTRASSE, full.ANPLZ,
                                    full.ANORT,  full.ANFIAMT,   full.ANFIPLZ};
  for (int n = 1; n <= 6; ++n) {
    SCOPED_TRACE(n);
    EmployeeHarness m;
    for (int i = 1; i < n; ++i) m.term.type(trim_right(texts[i - 1])).enter();
    // The first Enter is refused, the pause keeps the message, and the second Enter closes it with
    // the cursor still in field n. Fields 3 and 6 share their message, so only the cursor tells
    // them apart.
    m.term.enter().pause().enter();
    EXPECT_FALSE(m.run(employee_mask));
    EXPECT_TRUE(shows_message(m.term.shown_at_pause.at(0), messages[n - 1]));
    EXPECT_EQ(m.cursor(), at_field(n));
    EXPECT_TRUE(m.stored().empty());
  }
}

TEST_F(EmployeeMask, AFourDigitPostcodeIsRefusedByEveryKeyButUp) {
  struct Leave {
    const char* name;
    Key key;
  };
  for (Leave leave :
       {Leave{"Enter", Key::character(key::Enter)}, Leave{"Down", Key::extended(scan::Down)},
        Leave{"Home", Key::extended(scan::Home)}, Leave{"End", Key::extended(scan::End)},
        Leave{"Up", Key::extended(scan::Up)}}) {
    SCOPED_TRACE(leave.name);
    EmployeeHarness m;
    // Four of the five digits are typed. Up goes to the street without a check; the other keys
    // bring the message, which the last Enter closes.
    m.term.type("Anna Muster").enter().type("Weg 1").enter().type("1234");
    m.term.key(leave.key).pause().enter();
    EXPECT_FALSE(m.run(employee_mask));
    const ScreenModel& s = m.term.shown_at_pause.at(0);
    if (leave.key.is_scan(scan::Up)) {
      EXPECT_TRUE(shows_no_message(s));
      EXPECT_EQ(s.cursor.row, kRow[1]);
    } else {
      EXPECT_TRUE(shows_message(s, "Postleitzahl muß 5stellig sein"));
      EXPECT_EQ(m.cursor(), at_field(3));
    }
  }
}

TEST_F(EmployeeMask, ANameAlreadyStoredIsRefusedAndTheTypedDataStays) {
  seed({"Anna Muster"});
  // The street differs from the stored one, which shows that the typed data stays on screen while
  // the stored row is untouched.
  ANRecord typed = employee("Anna Muster", "Lindenallee 12");
  type_row(typed);
  term.pause().enter().pause();
  EXPECT_FALSE(run(employee_mask));
  EXPECT_TRUE(shows_message(term.shown_at_pause.at(0), "Name bereits angelegt"));
  EXPECT_EQ(shown(term.shown_at_pause.at(1)), typed);
  EXPECT_EQ(cursor(), at_field(1));
  ASSERT_EQ(stored().size(), 1u);
  EXPECT_EQ(stored()[0], employee("Anna Muster"));
}

TEST_F(EmployeeMask, PagingAnEmptyTableSaysThereIsNothingToShow) {
  // Moves the cursor to the second field, so that its return to the first after the message can be
  // seen.
  term.type("Anna").enter();
  term.ext(scan::PgDn).pause().enter().pause();
  term.ext(scan::PgUp).pause().enter().pause();
  EXPECT_FALSE(run(employee_mask));
  for (int i : {0, 2}) {
    EXPECT_TRUE(shows_message(term.shown_at_pause.at(i), "Keine Daten zum Anzeigen vorhanden"));
    EXPECT_EQ(term.shown_at_pause.at(i + 1).cursor.row, kRow[0]);
  }
}

// The mask opens on the first row without showing it, so the first PgDn shows the second.
TEST_F(EmployeeMask, PagingGoesFromWhereTheTableStandsAndStopsAtBothEnds) {
  seed({"Anna", "Bert", "Carl"});
  // The eight pauses show Bert, Carl, the end message, Carl, Bert, Anna, the start message and
  // Anna. Running into an end must not move the position, or the first PgUp would not bring Bert.
  term.ext(scan::PgDn).pause().ext(scan::PgDn).pause().ext(scan::PgDn).pause().enter().pause();
  term.ext(scan::PgUp).pause().ext(scan::PgUp).pause().ext(scan::PgUp).pause().enter().pause();
  EXPECT_FALSE(run(employee_mask));
  const auto& at = term.shown_at_pause;
  ASSERT_EQ(at.size(), 8u);
  // The message boxes cover part of the fields; what they show is read once they are gone.
  EXPECT_TRUE(shows_message(at[2], "Dateiende"));
  EXPECT_TRUE(shows_message(at[6], "Dateianfang"));
  const std::pair<int, const char*> rows[] = {{0, "Bert"}, {1, "Carl"}, {3, "Carl"},
                                              {4, "Bert"}, {5, "Anna"}, {7, "Anna"}};
  for (auto [i, name] : rows) {
    EXPECT_TRUE(shows_no_message(at[i])) << i;
    EXPECT_EQ(shown(at[i]), employee(name)) << i;
  }
}

TEST_F(EmployeeMask, WithASingleRowBothPagesShowItAtAnEnd) {
  seed({"Anna"});
  // The mask already stands on the only row, so either key meets an end at once; the row is shown
  // all the same.
  term.ext(scan::PgDn).pause().enter().ext(scan::PgUp).pause().enter().pause();
  EXPECT_FALSE(run(employee_mask));
  const auto& at = term.shown_at_pause;
  EXPECT_TRUE(shows_message(at[0], "Dateiende"));
  EXPECT_TRUE(shows_message(at[1], "Dateianfang"));
  EXPECT_EQ(shown(at[2]), employee("Anna"));
}

TEST_F(EmployeeMask, JaDeletesTheShownEmployee) {
  seed({"Anna", "Bert"});
  // PgDn shows Bert, Up goes round from the first field to the last, and Enter there asks. The
  // answer stands on Nein at first; Tab moves to Ja and Enter takes it.
  term.ext(scan::PgDn).ext(scan::Up).enter().pause().ch(key::Tab).enter().pause();
  EXPECT_FALSE(run(employee_mask));
  EXPECT_NE(row_of(term.shown_at_pause.at(0), 8).find(cp437(" Soll Satz gelöscht werden ?")),
            std::string::npos);
  EXPECT_NE(row_of(term.shown_at_pause.at(0), 11).find("< Nein >"), std::string::npos);
  ASSERT_EQ(stored().size(), 1u);
  EXPECT_EQ(stored()[0], employee("Anna"));
  EXPECT_EQ(shown(term.shown_at_pause.at(1)), ANRecord{});
  EXPECT_EQ(cursor(), at_field(1));
}

TEST_F(EmployeeMask, NeinSavesTheShownFields) {
  seed({"Anna", "Bert"});
  // Enter goes to the street and End to the last field. The next Enter asks, and the last one
  // takes Nein, which declines the deletion and saves the fields.
  term.ext(scan::PgDn).enter().type("Lindenallee 12").ext(scan::End).enter().enter().pause();
  EXPECT_FALSE(run(employee_mask));
  EXPECT_EQ(stored(),
            (std::vector<ANRecord>{employee("Anna"), employee("Bert", "Lindenallee 12")}));
  EXPECT_EQ(shown(term.shown_at_pause.at(0)), ANRecord{});
  EXPECT_EQ(cursor(), at_field(1));
}

// Up leaves the blanked town unchecked; saving with "Nein" checks it.
TEST_F(EmployeeMask, NeinChecksAllSixFieldsBeforeSaving) {
  seed({"Anna", "Bert"});
  // Three times Down reaches the town in field 4, and 25 blanks wipe it. Four times Up passes 3, 2
  // and 1 and goes round to field 6, where one Enter asks and the next answers Nein.
  term.ext(scan::PgDn).ext(scan::Down).ext(scan::Down).ext(scan::Down);
  term.type(std::string(25, ' '));
  for (int i = 0; i < 4; ++i) term.ext(scan::Up);
  term.enter().enter().pause().enter();
  EXPECT_FALSE(run(employee_mask));
  EXPECT_TRUE(shows_message(term.shown_at_pause.at(0), "Ort eingeben"));
  EXPECT_EQ(cursor(), at_field(4));
  EXPECT_EQ(stored(), (std::vector<ANRecord>{employee("Anna"), employee("Bert")}));
}

TEST_F(EmployeeMask, EscInTheConfirmationOnlyBeeps) {
  seed({"Anna", "Bert"});
  // Esc closes the question and leaves the cursor in the last field, so the next Enter asks anew.
  term.ext(scan::PgDn).ext(scan::Up).enter().esc().pause().enter().pause().enter();
  EXPECT_FALSE(run(employee_mask));
  EXPECT_EQ(term.beeps, 1);
  const auto& at = term.shown_at_pause;
  EXPECT_EQ(shown(at.at(0)), employee("Bert"));
  EXPECT_EQ(at.at(0).cursor.row, kRow[5]);
  // Still showing the row: Enter asks again, and "Nein" keeps it as it is.
  EXPECT_NE(row_of(at.at(1), 8).find(cp437("gelöscht")), std::string::npos);
  EXPECT_EQ(stored(), (std::vector<ANRecord>{employee("Anna"), employee("Bert")}));
}

// After the last row was deleted the table stands past its end; its rows stay reachable.
TEST_F(EmployeeMask, AfterDeletingTheLastRowPagingStillFindsTheOthers) {
  seed({"Anna", "Bert"});
  term.ext(scan::PgDn).ext(scan::Up).enter().ch(key::Tab).enter();
  // From past the end PgUp has to reach Anna directly, without a message in between.
  term.ext(scan::PgUp).pause();
  EXPECT_FALSE(run(employee_mask));
  EXPECT_EQ(shown(term.shown_at_pause.at(0)), employee("Anna"));
  EXPECT_TRUE(shows_no_message(term.shown_at_pause.at(0)));
}

TEST_F(EmployeeMask, AFullFieldKeepsTheCursorOnItsLastColumn) {
  // The 25th character beeps and leaves the cursor on column 54 (30 + 25 - 1), so the 26th
  // overwrites it: b becomes Z.
  term.type(std::string(24, 'a')).type("b").pause().type("Z").pause();
  // The postcode takes only the digits: 1a2b3c4d5x leaves 12345.
  term.enter().type("Weg 1").enter().type("1a2b3c4d5x").pause();
  EXPECT_FALSE(run(employee_mask));
  const auto& at = term.shown_at_pause;
  EXPECT_EQ(field(at[0], 1), std::string(24, 'a') + "b");
  EXPECT_EQ(at[0].cursor.col, 54);
  EXPECT_EQ(field(at[1], 1), std::string(24, 'a') + "Z");
  EXPECT_EQ(at[1].cursor.col, 54);
  EXPECT_EQ(term.beeps, 2);  // the 25th and the 26th character; a full postcode is silent
  EXPECT_EQ(field(at[2], 3), "12345");
}

}  // namespace
}  // namespace velmor::testing
