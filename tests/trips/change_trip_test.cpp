#include "trips/change_trip.h"

#include <gtest/gtest.h>

#include "day_and_time_cases.h"
#include "overview_fixture.h"
#include "trips/trip_fields.h"

namespace velmor::testing {
namespace {

/// Down from field 1 to field n.
void to_field(ScriptedTerminal& term, int n) {
  // The count starts at 1 because the window opens on field 1 and each Down moves one field: n = 5
  // queues four. Started from another field it would miss.
  for (int k = 1; k < n; ++k) term.ext(scan::Down);
}

/// End, Enter in the last field, then the button of the question (1 "Nein", 2 "Ja").
void answer(ScriptedTerminal& term, int button) {
  // Enter in field 12 runs the checks and brings up the question. "Nein" is preselected, so Enter
  // alone saves; one Tab first reaches "Ja", which deletes.
  term.ext(scan::End).enter();
  if (button == 2) term.ch(key::Tab);
  term.enter();
}

struct ChangeTrip : ::testing::Test, TripsApp {
  // The qualification is needed: unqualified, the lookup would stop at the member itself, which
  // takes one parameter.
  void to_field(int n) { testing::to_field(term, n); }
  void answer(int button) { testing::answer(term, button); }
};

TEST(RecordNumberKey, RoundsAndRightAligns) {
  EXPECT_EQ(record_number_key("7  "), "  7");
  EXPECT_EQ(record_number_key(" 42"), " 42");
  EXPECT_EQ(record_number_key("123 "), "123");
  EXPECT_EQ(record_number_key("2.5"), "  2");  // halves to the even number
  EXPECT_EQ(record_number_key("3.5"), "  4");
  // Three characters cannot hold these; cutting would open another day.
  EXPECT_EQ(record_number_key("1000"), std::nullopt);
  // Rounds to 0, which gives no key either.
  EXPECT_EQ(record_number_key("0.4"), std::nullopt);
}

TEST_F(ChangeTrip, NumberWithoutRowShowsMessageAndNoWindow) {
  seed_days(6);
  const ScreenModel before = con.model();
  // The one Enter presses OK in the message; no key is queued for a window.
  term.pause().enter();
  change_trip(app, "7  ");
  EXPECT_TRUE(shows(shown(0), "Kein Satz gefunden"));
  EXPECT_FALSE(shows(shown(0), "Satz ändern"));
  EXPECT_EQ(win.current(), 0);
  EXPECT_EQ(con.model().cells, before.cells);
}

TEST_F(ChangeTrip, NoRateRowFindsNoRecord) {
  // Removes the row the TripsApp constructor inserted. Day 1 does exist, so the missing rates
  // alone make its number count as not found.
  store().move_first(Table::KS);
  store().delete_row(Table::KS);
  seed_days(1);
  term.pause().enter();
  change_trip(app, "1");
  EXPECT_TRUE(shows(shown(0), "Kein Satz gefunden"));
}

TEST_F(ChangeTrip, OpensTheWindowWithTheRowOfThatNumber) {
  // All rows share one date, so each gets its own name; ANameOfAnotherRowOnThatDateIsRefused shows
  // that the pair may not repeat. Number 123 fills all three characters of the key.
  for (int k = 1; k <= 123; ++k) seed(trip_day(k, "930501", "Fahrer " + std::to_string(k)));
  term.pause().esc();
  change_trip(app, "123 ");
  const ScreenModel& s = shown(0);
  EXPECT_EQ(text_of(s, 8, 18, 25), fixed_width("Fahrer 123", 25));
  EXPECT_EQ(text_of(s, 4, 4, 24), cp("Satz ändern bzw. löschen"));
  EXPECT_EQ(text_of(s, 6, 4, 13), "Monat/Jahr  :");
  EXPECT_EQ(text_of(s, 13, 4, 13), "\"       bis :");
  EXPECT_EQ(text_of(s, 15, 18, 5), "150  ");
  // Window 4: double frame round rows 3 to 24, columns 3 to 48, in 0 on 3.
  EXPECT_EQ(s.at(2, 2).ch, 0xC9);
  EXPECT_EQ(s.at(25, 49).ch, 0xBC);
  EXPECT_EQ(s.at(5, 2).ch, 0xCC);  // the line under the title row
  EXPECT_EQ(s.at(12, 30), (Cell{' ', 0, 3, false}));
  // Field 1 current in 15 on 0, the others in 0 on 3.
  EXPECT_EQ(s.at(6, 18), (Cell{'0', 15, 0, false}));
  EXPECT_EQ(s.at(8, 18), (Cell{'F', 0, 3, false}));
  EXPECT_EQ(s.cursor.row, 6);
  EXPECT_EQ(s.cursor.col, 18);
  EXPECT_TRUE(s.cursor.visible);
  // Esc leaves the table on row 1 in record number order and writes nothing.
  ReiseRecord first;
  // Read without a move before it, so this checks on which row change_trip left the table.
  store().retrieve_row(first);
  EXPECT_EQ(first.SATZNR.view(), "  1");
  EXPECT_EQ(row(123), trip_day(123, "930501", "Fahrer 123"));
  EXPECT_EQ(win.current(), 0);
}

TEST_F(ChangeTrip, SavingUnchangedRecomputesTheAllowance) {
  ReiseRecord stale = trip_day(1, "930503");
  // Amount, kind and hours are all wrong here. Saving has to derive them again from the times and
  // readings although no field was typed in.
  stale.DM = Currency::from_int(9999);
  stale.DR = "DG";
  stale.STD = Currency::from_int(3);
  seed(stale);
  answer(1);
  term.esc();
  change_trip(app, "1");
  ReiseRecord expected = trip_day(1, "930503");
  expected.DM = Currency::from_int(2400);  // 8.5 hours: the second tier
  EXPECT_EQ(row(1), expected);
}

/// Changes typed from field 1 on and saved with "Nein".
struct SavedChange {
  const char* what;
  // Queues the keys up to the save; the loop adds the Esc that closes the window.
  void (*keys)(ScriptedTerminal&);
  void (*expect)(const ReiseRecord&);
};

TEST(ChangeTripTable, SavingChangedFields) {
  const SavedChange cases[] = {
      {"a day meeting no tier gets DM 0 and keeps its kind",
       [](ScriptedTerminal& t) { to_field(t, 5), t.type("0900"), answer(t, 1); },
       [](const ReiseRecord& r) {
         // 0800 to 0900 is 1 hour, below the lowest tier of 6, and 150 km is too far for an
         // errand. No rule applies, so DM is cleared while DR stays as stored.
         EXPECT_EQ(r.STD, Currency::from_int(1));
         EXPECT_EQ(r.DM, Currency());
         EXPECT_EQ(r.DR.view(), "DR");
       }},
      {"five and a blank as the day",
       [](ScriptedTerminal& t) { to_field(t, 3), t.type("5 "), answer(t, 1); },
       [](const ReiseRecord& r) {
         EXPECT_EQ(r.TAG.view(), "05");
         // The day field feeds the stored date too: its two digits are the last two of DATUM.
         EXPECT_EQ(r.DATUM.view(), "930505");
       }},
      {"equal times pass and give 0 hours",
       [](ScriptedTerminal& t) { to_field(t, 5), t.type("0800"), answer(t, 1); },
       [](const ReiseRecord& r) {
         EXPECT_EQ(r.STD, Currency());
         EXPECT_EQ(r.BIS.view(), "0800");
       }},
      {"a short trip becomes an errand",
       [](ScriptedTerminal& t) { to_field(t, 8), t.type("012010"), answer(t, 1); },
       [](const ReiseRecord& r) {
         // 12010 - 12000 = 10 km is under the 20 km of a business trip, and 8.5 hours are more
         // than the 5 an errand needs, so the errand amount of 5 replaces the tier amount.
         EXPECT_EQ(r.KM, Currency::from_int(10));
         EXPECT_EQ(r.DM, Currency::from_int(5));
         EXPECT_EQ(r.DR.view(), "DG");
       }},
      {"without a start reading the kilometres are what field 6 shows",
       [](ScriptedTerminal& t) {
         // With one reading blank there is no difference to form, so the typed 40 counts. That is
         // still at least 20 km, and 8.5 hours give the second tier, 2400.
         to_field(t, 6), t.type("40   ").ext(scan::Down).type("      "), answer(t, 1);
       },
       [](const ReiseRecord& r) {
         EXPECT_EQ(r.KMA.view(), "      ");
         EXPECT_EQ(r.KM, Currency::from_int(40));
         EXPECT_EQ(r.DM, Currency::from_int(2400));
       }},
      {"field 6 keeps no digits of a longer earlier difference",
       [](ScriptedTerminal& t) {
         // The first pair gives 12150 - 100 = 12050, the second 150. If the shorter number were
         // painted over the longer one without blanking the rest, field 6 would read 15050, and
         // that would be saved once the end reading is gone.
         to_field(t, 7), t.type("000100").ext(scan::Down).type("012150").ext(scan::Down);
         t.ext(scan::Up).ext(scan::Up).type("012000").ext(scan::Down).type("012150");
         t.ext(scan::Down).ext(scan::Up).type("      ");   // 150 shown, then no end reading
         for (int k = 9; k <= 12; ++k) t.ext(scan::Down);  // not End: it paints all fields
         // The remark exempts the day from the comparison of readings, so the first Enter brings
         // the question and the second takes "Nein".
         t.type("Urlaub").enter().enter();
       },
       [](const ReiseRecord& r) {
         EXPECT_EQ(r.KME.view(), "      ");
         EXPECT_EQ(r.KM, Currency::from_int(150));
       }},
  };
  for (const SavedChange& c : cases) {
    SCOPED_TRACE(c.what);
    // A fresh application for each case keeps rows, unread keys and kept screens out of the next
    // one.
    TripsApp t;
    t.seed(trip_day(1, "930503"));
    c.keys(t.term);
    t.term.esc();
    change_trip(t.app, "1");
    c.expect(t.row(1));
  }
}

TEST_F(ChangeTrip, ReadingsShowTheirDifferenceInFieldSixAtOnce) {
  ReiseRecord typed = trip_day(1, "930503");
  typed.KMA = "";
  typed.KME = "";
  typed.KM = Currency::from_int(40);
  seed(typed);
  // Enter before the last field moves on as Down does, so the second Enter leaves field 8 and the
  // pause sees both readings entered.
  to_field(7);
  term.type("012000").enter().type("012150").enter().pause().esc();
  change_trip(app, "1");
  EXPECT_EQ(text_of(shown(0), 15, 18, 5), "150  ");
  // 3 is the background of a field that is not current: field 6 was repainted without the cursor
  // going there.
  EXPECT_EQ(shown(0).at(15, 18).bg, 3);
  EXPECT_EQ(row(1), typed);  // Esc wrote nothing
}

/// Enter in the last field with times or readings the wrong way round.
struct Check {
  const char* what;
  // Counted from 1; the typed text replaces the seeded value here.
  int field;
  std::string typed;
  // Seeded as BEMERK before the window opens, not typed.
  std::string remark;
  const char* message;  ///< nullptr: no message, the question follows
  // The field that is current once the message or the question is closed, counted from 1.
  int field_after;
};

// The seeded day starts at 0800 and at reading 12000, so 0700 and 011000 are both too small. A
// wrong time puts the cursor on the return time, but a wrong reading puts it on field 7, the start
// reading, although field 8 was typed in.
TEST(ChangeTripTable, ChecksOnEnterInTheLastField) {
  const Check cases[] = {
      {"return before departure", 5, "0700", "",
       "End-Zeit kann nicht kleiner als Anfangs-Zeit sein", 5},
      {"end reading below start", 8, "011000", "",
       "End-Km können nicht kleiner als Anfangs-Km sein", 7},
      {"a remark exempts both", 5, "0700", "Urlaub", nullptr, 1},
  };
  for (const Check& c : cases) {
    SCOPED_TRACE(c.what);
    TripsApp t;
    ReiseRecord day = trip_day(1, "930503");
    day.BEMERK = c.remark;
    t.seed(day);
    to_field(t.term, c.field);
    t.term.type(c.typed).ext(scan::End).enter().pause();
    // OK under the message, or Esc in the question; then where the cursor went.
    if (c.message)
      t.term.enter().pause().esc();
    else
      t.term.esc().pause().esc();
    change_trip(t.app, "1");
    const ScreenModel& asked = t.shown(0);
    if (c.message) {
      EXPECT_TRUE(shows(asked, c.message));
    } else {
      EXPECT_TRUE(shows(asked, " Soll Satz gelöscht werden ?"));
      EXPECT_TRUE(shows(asked, "< Nein >"));
    }
    const ScreenModel& after = t.shown(1);
    // kTripFields counts from 0, the case from 1.
    const Field& f = kTripFields[c.field_after - 1].field;
    EXPECT_EQ(after.cursor.row, f.row);
    EXPECT_EQ(after.cursor.col, f.col);
    EXPECT_EQ(after.at(f.row, f.col).bg, 0);
    EXPECT_EQ(after.at(24, 18).bg, 3);  // field 12 no longer current
    EXPECT_EQ(t.row(1), day);           // nothing written
  }
}

/// A field typed over before the day is saved.
struct Typed {
  int field;
  std::string text;
};

/// The day is written back only with a month/year, a day and times the entry mask would
/// store, a time left wholly blank too; anything else is told with the entry mask's
/// message for the field, which becomes current, and nothing is written.
TEST(ChangeTripTable, SavingChecksTheMonthTheDayAndTheTimes) {
  struct Case {
    std::string what;
    std::vector<Typed> typed;  ///< in field order
    std::string message;       ///< empty: the day is saved
    int field_after;
    std::string datum = "930503";  ///< when saved
  };
  std::vector<Case> cases;
  for (const DateCase& date : kDateCases)
    cases.push_back({std::string(date.mj) + ", day " + std::string(date.tag),
                     {{1, std::string(date.mj)}, {3, std::string(date.tag)}},
                     date.datum.empty() ? "Reisetag überprüfen" : "",
                     date.datum.empty() ? 3 : 1,
                     std::string(date.datum)});
  for (const TimeCase& time : kTimeCases) {
    const std::string t(time.hhmm);
    // A return no earlier than the departure, or the question never comes; of two
    // wrong times the departure is told.
    cases.push_back({"from " + t,
                     {{4, t}, {5, time.of_the_clock ? "2400" : "2459"}},
                     time.of_the_clock ? "" : "Uhrzeit von.. überprüfen",
                     time.of_the_clock ? 1 : 4});
    cases.push_back({"to " + t,
                     {{4, "0000"}, {5, t}},
                     time.of_the_clock ? "" : "Uhrzeit bis.. überprüfen",
                     time.of_the_clock ? 1 : 5});
  }
  cases.push_back({"month 13", {{1, "1393"}}, "Monatsangabe überprüfen", 1});
  cases.push_back({"from partly blank", {{4, "08 0"}}, "Uhrzeit von.. muß 4stellig sein", 4});
  cases.push_back({"from blank, to partly blank",
                   {{4, "    "}, {5, " 6  "}},
                   "Uhrzeit bis.. muß 4stellig sein",
                   5});
  cases.push_back({"both times blank", {{4, "    "}, {5, "    "}}, "", 1});

  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TripsApp t;
    const ReiseRecord stored = trip_day(1, "930503");
    t.seed(stored);
    int at = 1;
    for (const Typed& f : c.typed) {
      for (; at < f.field; ++at) t.term.ext(scan::Down);
      t.term.type(f.text);
    }
    answer(t.term, 1);
    // The message and OK under it, then where the cursor went.
    if (!c.message.empty()) t.term.pause().enter();
    t.term.pause().esc();
    change_trip(t.app, "1");
    const ReiseRecord r = t.row(1);
    if (c.message.empty()) {
      for (const Typed& f : c.typed)
        EXPECT_EQ(kTripFields[f.field - 1].column.shown(r),
                  fixed_width(f.text, kTripFields[f.field - 1].field.len));
      EXPECT_EQ(r.DATUM.view(), c.datum);
    } else {
      EXPECT_TRUE(shows(t.shown(0), c.message));
      EXPECT_EQ(r, stored);
    }
    const ScreenModel& after = t.shown(c.message.empty() ? 0 : 1);
    const Field& f = kTripFields[c.field_after - 1].field;
    EXPECT_EQ(after.cursor.row, f.row);
    EXPECT_EQ(after.cursor.col, f.col);
    EXPECT_EQ(after.at(f.row, f.col).bg, 0);
    EXPECT_EQ(after.at(24, 18).bg, 3);  // field 12 no longer current
  }
}

/// A day stored wrongly before, by an older velmor or another tool: 30 November 1993 typed
/// as the 31st, and a time 0875.
struct WronglyStoredDay : ChangeTrip {
  static ReiseRecord wrong() {
    ReiseRecord r = trip_day(1, "931131");
    r.VON = "0875";
    return r;
  }
  WronglyStoredDay() {
    seed(wrong());
    seed(trip_day(2, "931201"));
  }
};

TEST_F(WronglyStoredDay, IsRefusedAsItIsButDeleted) {
  answer(1);
  term.pause().enter();
  answer(2);
  change_trip(app, "1");
  EXPECT_TRUE(shows(shown(0), "Reisetag überprüfen"));
  const std::vector<ReiseRecord> rows = rows_by_number();
  ASSERT_EQ(rows.size(), 1u);
  EXPECT_EQ(rows[0].DATUM.view(), "931201");
  EXPECT_EQ(rows[0].SATZNR.view(), "  1");
}

TEST_F(WronglyStoredDay, IsWrittenBackOnlyOnceMended) {
  answer(1);
  term.pause().enter().esc();
  change_trip(app, "1");
  EXPECT_TRUE(shows(shown(0), "Reisetag überprüfen"));
  EXPECT_EQ(row(1), wrong());

  // Field by field: the day, then the time.
  answer(1);
  term.pause().enter().pause().type("30");
  answer(1);
  term.pause().enter().pause().type("0815");
  answer(1);
  term.esc();
  change_trip(app, "1");
  EXPECT_TRUE(shows(shown(1), "Reisetag überprüfen"));
  EXPECT_EQ(shown(2).cursor.row, 10);
  EXPECT_TRUE(shows(shown(3), "Uhrzeit von.. überprüfen"));
  EXPECT_EQ(shown(4).cursor.row, 12);
  const ReiseRecord r = row(1);
  EXPECT_EQ(r.DATUM.view(), "931130");
  EXPECT_EQ(r.VON.view(), "0815");
  EXPECT_EQ(r.STD, Currency::from_double(8.25));
}

TEST_F(ChangeTrip, DeletingRenumbersTheRestInTheirOrder) {
  seed_days(5);
  const std::vector<ReiseRecord> before = rows_by_number();
  const ScreenModel screen = con.model();
  answer(2);
  change_trip(app, "3");
  const std::vector<ReiseRecord> after = rows_by_number();
  ASSERT_EQ(after.size(), 4u);
  const int old_numbers[] = {1, 2, 4, 5};
  for (int k = 0; k < 4; ++k) {
    // Old row 4 becomes number 3: k = 2 takes old_numbers[2] = 4, which is before[3]. Apart from
    // SATZNR the row must be unchanged.
    ReiseRecord expected = before[old_numbers[k] - 1];
    expected.SATZNR = record_number_text(k + 1);
    EXPECT_EQ(after[k], expected);
  }
  EXPECT_EQ(app.rec.reise, after.back());  // the last row renumbered
  EXPECT_EQ(win.current(), 0);
  EXPECT_EQ(con.model().cells, screen.cells);
}

TEST_F(ChangeTrip, ANameOfAnotherRowOnThatDateIsRefused) {
  seed(trip_day(1, "930503", "Anna Berg"));
  seed(trip_day(2, "930503", "Bert Berg"));
  to_field(2);
  // Four letters replace "Bert" and leave " Berg" standing, which makes the name of row 1 on the
  // same date.
  term.type("Anna");
  answer(1);
  term.pause().enter();  // the message
  // The changed name stays in the field; another name is saved on the same row.
  to_field(2);
  // The pause comes before the typing, so shown(1) still holds the refused name. "Carl" then
  // replaces its first four letters.
  term.pause().type("Carl");
  answer(1);
  term.esc();
  change_trip(app, "2");
  EXPECT_TRUE(shows(shown(0), "Satz-Nr. bereits vorhanden"));
  EXPECT_EQ(text_of(shown(1), 8, 18, 9), "Anna Berg");
  EXPECT_EQ(row(1), trip_day(1, "930503", "Anna Berg"));
  EXPECT_EQ(row(2).NAME.view(), fixed_width("Carl Berg", 25));
  EXPECT_EQ(rows_by_number().size(), 2u);
}

TEST_F(ChangeTrip, SavingTwiceThenEscKeepsTheLastSave) {
  seed(trip_day(1, "930503"));
  to_field(5);
  term.type("1700");
  answer(1);
  to_field(5);
  term.type("1900");
  answer(1);
  to_field(5);
  // Typed after the second save and dropped by Esc. What stays is 0800 to 1900, 11 hours, in the
  // third tier (over 10, up to 12) with 3600.
  term.type("2300").esc();
  change_trip(app, "1");
  const ReiseRecord r = row(1);
  EXPECT_EQ(r.BIS.view(), "1900");
  EXPECT_EQ(r.STD, Currency::from_int(11));
  EXPECT_EQ(r.DM, Currency::from_int(3600));
}

TEST_F(ChangeTrip, EscapeAfterEditingWritesNothing) {
  seed(trip_day(1, "930503"));
  to_field(9);
  // The edited field is left before Esc, so moving between fields is shown to store nothing.
  term.type("Bonn").ext(scan::Home).ext(scan::Up).esc();
  change_trip(app, "1");
  EXPECT_EQ(row(1), trip_day(1, "930503"));
}

}  // namespace
}  // namespace velmor::testing
