/*
 * Checks which trip days the typed criteria select, and how the criteria window and its three
 * lists sort, page, add up kilometres and react to keys. The selection is tested directly on
 * records; the screen tests store days first, then queue the whole key script, then call
 * show_trip_overview, which works through that script. Each pause in the script keeps the screen
 * as it is at that point, and shown(i) reads these screens in the order of the pauses. The script
 * therefore has to end with enough Esc keys to leave the list and then the criteria window.
 * Expected texts are compared by screen row and column, so moving a column breaks them.
 */
#include "trips/trip_overview.h"

#include <gtest/gtest.h>

#include "overview_fixture.h"

namespace velmor::testing {
namespace {

TEST(TripSelection, CriteriaAsTyped) {
  const ReiseRecord rows[] = {
      trip_day(1, "930501", "Anna Berg"),
      trip_day(2, "930515", "Bert Berg"),
      trip_day(3, "930531", "Anna Berg"),
      trip_day(4, "930601", "Anna Berg"),
  };
  struct Case {
    const char* what;
    std::string start, end, name;
    std::vector<int> shown;
  };
  // Criteria are typed day first, while the records hold the year first: 150593 has to meet
  // 930515. Row 2 carries exactly that date and is expected both as a start and as an end, so both
  // bounds are inclusive.
  const Case cases[] = {
      {"no criteria", "      ", "      ", "", {1, 2, 3, 4}},
      {"start only", "150593", "      ", "", {2, 3, 4}},
      {"end only", "      ", "150593", "", {1, 2}},
      {"both, inclusive", "150593", "310593", "", {2, 3}},
      {"with a name", "150593", "      ", "Anna Berg", {3, 4}},
      {"a name in other case", "      ", "      ", "anna berg", {}},
      {"a name with an extra blank", "      ", "      ", "Anna  Berg", {}},
      {"a start without its year lets every date through", "0103  ", "      ", "", {1, 2, 3, 4}},
      {"an end without its year lets none through", "      ", "0103  ", "", {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // The name is padded to 25 characters, the width at which the record holds it. The extra blank
    // in "Anna  Berg" therefore makes a different text and selects nothing.
    const TripCriteria criteria = trip_criteria(c.start, c.end, fixed_width(c.name, 25));
    std::vector<int> shown;
    // The rows are numbered 1 to 4 in array order, so k + 1 is the record number listed in the
    // case.
    for (int k = 0; k < 4; ++k)
      if (trip_selected(rows[k], criteria)) shown.push_back(k + 1);
    EXPECT_EQ(shown, c.shown);
  }
}

/// Screen columns of the lists' "Nr." column; list rows are screen rows 5 to 21 (22 for F2).
constexpr int kTripNr = 8, kOtherNr = 3;

/// The record numbers a list shows, top to bottom.
std::vector<int> numbers(const ScreenModel& s, int col, int last_row = 21) {
  std::vector<int> n;
  for (int row = 5; row <= last_row; ++row) {
    // Blank rows are skipped and do not end the search, so a gap between list rows would go
    // unnoticed here. std::stoi accepts the leading blanks of "  1" but throws on text that is no
    // number, which fails the test.
    const std::string t = text_of(s, row, col, 3);
    if (t != "   ") n.push_back(std::stoi(t));
  }
  return n;
}
// Both ends are included: range(18, 20) gives 18, 19, 20.
std::vector<int> range(int from, int to) {
  std::vector<int> v;
  for (int k = from; k <= to; ++k) v.push_back(k);
  return v;
}

struct Overview : ::testing::Test, TripsApp {};

/// A window row built from pieces at window columns, as the expected text of a row.
std::string row_of(int width, std::initializer_list<std::pair<int, std::string>> pieces) {
  std::string row(width, ' ');
  // Columns count from 1. Each piece replaces as many blanks as it is long, so the row keeps its
  // width; a piece reaching past the end would lengthen the row and the comparison would fail.
  for (const auto& [col, text] : pieces) row.replace(col - 1, text.size(), text);
  return row;
}

TEST_F(Overview, CriteriaWindow) {
  term.type("a1234567").ch(key::Tab).pause();
  // The two Enters go from the start date over the end date to the name field, which begins in
  // column 35.
  term.enter().enter().type("Anna").ext(scan::PgUp).pause().esc();
  show_trip_overview(app);
  const ScreenModel& s = shown(0);
  EXPECT_EQ(text_of(s, 5, 34, 10), " Anzeigen ");
  EXPECT_EQ(text_of(s, 7, 22, 32), "Bitte Auswahl-Kriterien angeben:");
  EXPECT_EQ(text_of(s, 10, 16, 44), " von      bis      Name                     ");
  EXPECT_EQ(text_of(s, 13, 17, 26), "F1 = Anzeige Dienstfahrten");
  EXPECT_EQ(text_of(s, 14, 17, 26), "F2 = Anzeige Kunden       ");
  EXPECT_EQ(text_of(s, 15, 17, 45), "F3 = Anzeige Zeit, Kilometer, Name, Bemerkung");
  EXPECT_EQ(s.at(15, 17), (Cell{'F', 0, 7, false}));
  // Letters stay out of a date field, Tab beeps, a seventh digit overwrites the first.
  EXPECT_EQ(text_of(s, 11, 17, 6), "723456");
  EXPECT_EQ(s.at(11, 17).fg, 15);
  EXPECT_EQ(s.at(11, 17).bg, 0);
  EXPECT_EQ(s.at(11, 59), (Cell{' ', 15, 0, false}));
  EXPECT_EQ(s.cursor.row, 11);
  EXPECT_EQ(s.cursor.col, 18);
  // PgUp beeps and puts the cursor back to the start of the name field.
  EXPECT_EQ(text_of(shown(1), 11, 35, 5), "Anna ");
  EXPECT_EQ(shown(1).cursor.col, 35);
  EXPECT_EQ(term.beeps, 2);
  EXPECT_EQ(win.current(), 0);
}

// The numbers follow the order of storing, which differs from the expected order. Number 4 comes
// first because 1992 precedes 1993 although July is after May; 3 and 1 share a date, so the name
// decides.
TEST_F(Overview, ListsEveryRowByDateThenName) {
  seed(trip_day(1, "930603", "Bert Berg"));
  seed(trip_day(2, "930501", "Bert Berg"));
  seed(trip_day(3, "930603", "Anna Berg"));
  seed(trip_day(4, "920701", "Anna Berg"));
  // The first Esc goes from the list back to the criteria window, the second leaves the overview.
  term.ext(scan::F1).pause().esc().esc();
  show_trip_overview(app);
  EXPECT_EQ(numbers(shown(0), kTripNr), (std::vector<int>{4, 2, 3, 1}));
}

TEST_F(Overview, TripListPagesAndTotals) {
  seed_days(40);
  term.ext(scan::F1).pause();
  // Forty days at 17 rows a page make pages of 17, 17 and 6. The third Enter, pressed on the last
  // page, starts again at the first.
  for (int page = 2; page <= 4; ++page) term.enter().pause();
  term.esc().esc();
  show_trip_overview(app);
  const ScreenModel& first = shown(0);
  EXPECT_EQ(text_of(first, 3, 8, 67),
            "Nr.  Datum     von   bis  DR/DG Dienstfahrten                    Km");
  EXPECT_EQ(text_of(first, 5, 7, 71), row_of(71, {{2, "  1"},
                                                  {7, "01.05.93"},
                                                  {17, "08:00"},
                                                  {23, "16:30"},
                                                  {30, "DR"},
                                                  {34, fixed_width("Koeln", 30)},
                                                  {65, "   150"}}));
  EXPECT_EQ(text_of(first, 23, 8, 32), cp("Ändern/Löschen Satz-Nr. eingeben"));
  EXPECT_EQ(first.cursor.row, 23);
  EXPECT_EQ(first.cursor.col, 41);
  EXPECT_TRUE(first.cursor.visible);

  const std::string no_total(34, ' ');
  EXPECT_EQ(numbers(first, kTripNr), range(1, 17));
  EXPECT_EQ(text_of(first, 23, 44, 34), no_total);
  EXPECT_EQ(numbers(shown(1), kTripNr), range(18, 34));
  EXPECT_EQ(text_of(shown(1), 23, 44, 34), no_total);
  EXPECT_EQ(numbers(shown(2), kTripNr), range(35, 40));
  // The total appears on the last page only: 40 days of 150 km make 6.000.
  EXPECT_EQ(text_of(shown(2), 23, 44, 34), std::string(11, ' ') + "Kilometer gesamt 6.000 ");
  // Row 11 is the first one below number 40. The page before had number 24 there, so this fails if
  // old rows are not cleared.
  EXPECT_EQ(text_of(shown(2), 11, 7, 71), std::string(71, ' '));
  EXPECT_EQ(numbers(shown(3), kTripNr), range(1, 17));
  EXPECT_EQ(text_of(shown(3), 23, 44, 34), no_total);
}

TEST_F(Overview, CustomerListOfOnePageShownAgainByEnter) {
  // Eighteen days exactly fill this list, which has one row more than the trip list, so Enter has
  // no second page to turn to.
  seed_days(18);
  term.ext(scan::F2).pause().enter().pause().esc().esc();
  show_trip_overview(app);
  EXPECT_EQ(text_of(shown(0), 3, 3, 61),
            "Nr. Datum    Kunden                                          ");
  EXPECT_EQ(text_of(shown(0), 5, 2, 76),
            row_of(76, {{2, "  1"},
                        {6, "01.05.93"},
                        {15, fixed_width("Meier GmbH", 30) + fixed_width("Lager Nord", 30)}}));
  EXPECT_EQ(numbers(shown(0), kOtherNr, 22), range(1, 18));
  EXPECT_EQ(shown(1).cells, shown(0).cells);
  EXPECT_FALSE(shown(0).cursor.visible);
}

TEST_F(Overview, TypedNumberOpensTheChangeMaskAndANewPassFollows) {
  seed_days(20);
  // The 7 is typed on page two, which shows 18 to 20: the record to change need not be on the page
  // in view.
  term.ext(scan::F1).enter().type("7").enter().pause().esc().pause().esc().esc();
  show_trip_overview(app);
  const ScreenModel& mask = shown(0);
  EXPECT_TRUE(shows(mask, "Satz ändern bzw. löschen"));
  EXPECT_EQ(text_of(mask, 10, 18, 2), "07");
  // Back in the list: the first page again, the typed number still in the bottom line.
  EXPECT_EQ(numbers(shown(1), kTripNr), range(1, 17));
  EXPECT_EQ(text_of(shown(1), 23, 41, 3), "7  ");
  // Page two of these 20 days is the last and carries the total, so blanks here show that it does
  // not linger on page one.
  EXPECT_EQ(text_of(shown(1), 23, 44, 34), std::string(34, ' '));
}

TEST(OverviewTable, ZeroOrBlanksTurnThePage) {
  for (const char* typed : {"0", ""}) {
    SCOPED_TRACE(typed);
    // Every case gets its own app, since stored days, key script and kept screens would otherwise
    // carry over from the case before.
    TripsApp t;
    t.seed_days(20);
    t.term.ext(scan::F1).type(typed).enter().pause().esc().esc();
    show_trip_overview(t.app);
    EXPECT_EQ(numbers(t.shown(0), kTripNr), range(18, 20));
    EXPECT_FALSE(shows(t.shown(0), "Satz ändern"));
  }
}

TEST_F(Overview, EscKeepsTheCriteriaAndANewListCountsAfresh) {
  seed_days(40);
  term.type("150593").enter().ext(scan::F1).enter().pause().esc().pause();
  // The same list is opened a second time. A kilometre sum carried over from the first would give
  // 7.800 in place of 3.900.
  term.ext(scan::F1).enter().pause().esc().esc();
  show_trip_overview(app);
  const std::string total = std::string(11, ' ') + "Kilometer gesamt 3.900 ";  // 26 days
  // The start date leaves numbers 15 to 40: the first page takes 15 to 31, the second 32 to 40.
  EXPECT_EQ(numbers(shown(0), kTripNr), range(32, 40));
  EXPECT_EQ(text_of(shown(0), 23, 44, 34), total);
  EXPECT_EQ(text_of(shown(1), 11, 17, 6), "150593");
  EXPECT_EQ(shown(1).cursor.col, 17);
  EXPECT_EQ(text_of(shown(2), 23, 44, 34), total);
}

TEST_F(Overview, TimeListShowsHoursReadingsAndKilometres) {
  ReiseRecord odd_hours = trip_day(1, "930503");
  // Hours are cut to two decimals, not rounded: 12.6667 has to show as 12,66.
  odd_hours.STD = Currency::from_double(12.6667);
  odd_hours.DR = "DG";
  odd_hours.BEMERK = "Messe";
  ReiseRecord no_readings = trip_day(2, "930504");
  no_readings.KMA = "";
  no_readings.KME = "";
  no_readings.KM = Currency::from_int(40);
  ReiseRecord end_only = trip_day(3, "930505");
  end_only.KMA = "";
  end_only.KM = Currency();
  seed(odd_hours);
  seed(no_readings);
  seed(end_only);
  term.ext(scan::F3).pause().esc().esc();
  show_trip_overview(app);
  const ScreenModel& s = shown(0);
  EXPECT_EQ(text_of(s, 3, 3, 64),
            "Nr. von  bis  Std.   Km-A    Km-E   Km   Datum   DR/DG Bemerkung");
  EXPECT_EQ(text_of(s, 5, 2, 77), row_of(77, {{2, "  1"},
                                              {6, "0800"},
                                              {11, "1630"},
                                              {16, "12,66"},
                                              {22, "  12000"},
                                              {29, "  12150"},
                                              {36, "  150"},
                                              {43, "03.05.93"},
                                              {53, "DG"},
                                              {57, fixed_width("Messe", 20)}}));
  EXPECT_EQ(text_of(s, 6, 17, 25), "08,50" + std::string(15, ' ') + "   40");
  // With only the end reading stored, the missing start shows as 0, whereas the row above, with
  // neither reading, leaves both columns blank.
  EXPECT_EQ(text_of(s, 7, 23, 19), "      0  12150    0");
  EXPECT_EQ(text_of(s, 23, 3, 32), cp("Ändern/Löschen Satz-Nr. eingeben"));
  EXPECT_EQ(s.cursor.col, 36);
}

TEST_F(Overview, TimeListBeepsAtOtherKeysAndKeepsTheBottomLine) {
  seed_days(3);
  term.ext(scan::F3).type("12").pause().ch(key::Tab).ext(scan::F5).ext(scan::Left).pause();
  term.type("34").pause().esc().esc();
  show_trip_overview(app);
  // Tab, F5 and Left beep once each and must change neither the cells nor the cursor.
  EXPECT_EQ(term.beeps, 3);
  EXPECT_EQ(shown(1).cells, shown(0).cells);
  EXPECT_EQ(shown(1).cursor, shown(0).cursor);
  // After "12" the 3 fills the third column, and the 4 goes back to the first and replaces the 1.
  // That leaves 423 with the cursor on the second column, 37.
  EXPECT_EQ(text_of(shown(2), 23, 36, 4), "423 ");  // typing wraps within three columns
  EXPECT_EQ(shown(2).cursor.col, 37);
}

}  // namespace
}  // namespace velmor::testing
