#include "trips/trip_entry.h"

#include <gtest/gtest.h>

#include <vector>

#include "day_and_time_cases.h"
#include "support/example_rates.h"
#include "support/joined.h"
#include "support/test_app.h"
#include "support/trip_days.h"
#include "text/cp437.h"
#include "text/dates.h"
#include "text/formats.h"
#include "trips/main_screen.h"
#include "trips/trip_fields.h"
#include "trips/trip_overview.h"

namespace velmor {
namespace {

constexpr std::string_view kName = "Hans Muster";

/// The twelve field texts of one day, typed in order, each ended with Enter.
using Day = std::array<std::string_view, 12>;

const Day kBusinessTrip{"0193",  kName,   "5",       "0800",           "1730", "",
                        "12000", "12150", "Hamburg", "Firma Beispiel", "",     ""};

/// The main screen with the trip entry mask on the scripted backend and one employee
/// stored. A test pauses the script to keep the screen shown at that point, and a
/// message box shown there is closed with Enter.
struct EntryScreen {
  testing::TestApp t;
  ScriptedTerminal& term = t.term;
  MainActions actions;
  std::shared_ptr<TripEntry> entry = bind_trip_entry(actions);

  EntryScreen() {
    ANRecord employee;
    employee.ANNAME = kName;
    t.store().insert_row(employee);
  }
  void with_rates(const KSRecord& ks = testing::example_rates()) { t.store().insert_row(ks); }

  /// Runs the main screen once, until the script is used up.
  void run() {
    try {
      run_main_screen(t.app, actions);
    } catch (const ScriptExhausted&) {
    }
  }

  EntryScreen& type(std::string_view utf8) {
    term.type(cp(utf8));
    return *this;
  }
  EntryScreen& enter() {
    term.enter();
    return *this;
  }
  EntryScreen& ext(std::uint8_t scan) {
    term.ext(scan);
    return *this;
  }
  /// After a key that shows a message: keeps the screen and closes the box.
  EntryScreen& then_message() {
    term.pause().enter();
    return *this;
  }
  /// Keeps the screen as it is at this point of the script.
  EntryScreen& snapshot() {
    term.pause();
    return *this;
  }
  EntryScreen& type_day(const Day& day, int from_field = 1) {
    for (int n = from_field; n <= 12; ++n) type(day[n - 1]).enter();
    return *this;
  }

  const ScreenModel& screen() const { return t.con.model(); }
  const ScreenModel& kept(std::size_t i) const { return term.shown_at_pause.at(i); }

  /// The text on the message box's line of each kept screen, in order.
  void expect_messages(std::vector<std::string_view> utf8) const {
    ASSERT_EQ(term.shown_at_pause.size(), utf8.size());
    for (std::size_t i = 0; i < utf8.size(); ++i) expect_message(i, utf8[i]);
  }
  void expect_message(std::size_t i, std::string_view utf8) const {
    std::string row;
    for (int c = 1; c <= kCols; ++c) row += static_cast<char>(kept(i).at(9, c).ch);
    EXPECT_NE(row.find(cp(utf8)), std::string::npos)
        << "expected \"" << utf8 << "\" in \"" << cp437_to_utf8(row) << '"';
  }

  /// The field whose first column holds the cursor.
  static int current_field(const ScreenModel& m) {
    for (int n = 1; n <= 12; ++n) {
      const Field& f = kTripFields[n - 1].field;
      if (f.row == m.cursor.row && f.col == m.cursor.col) return n;
    }
    return 0;
  }
  int current_field() const { return current_field(screen()); }
  /// The fields shown in black on light grey.
  static std::vector<int> highlighted(const ScreenModel& m) {
    std::vector<int> fields;
    for (int n = 1; n <= 12; ++n) {
      const Field& f = kTripFields[n - 1].field;
      for (int c = f.col; c < f.col + f.len; ++c) {
        if (m.at(f.row, c).fg == 0 && m.at(f.row, c).bg == 7) {
          fields.push_back(n);
          break;
        }
      }
    }
    return fields;
  }
  std::vector<int> highlighted() const { return highlighted(screen()); }
  static std::string shown(const ScreenModel& m, int n) {
    const Field& f = kTripFields[n - 1].field;
    std::string s;
    for (int c = f.col; c < f.col + f.len; ++c) s += static_cast<char>(m.at(f.row, c).ch);
    return s;
  }
  std::string shown(int n) const { return shown(screen(), n); }

  std::vector<ReiseRecord> stored_days() {
    std::vector<ReiseRecord> days;
    Store& s = t.store();
    s.set_index(Table::Reise, "SatzNrIndex");
    for (s.move_first(Table::Reise); !s.at_end(Table::Reise); s.move_next(Table::Reise))
      s.retrieve_row(days.emplace_back());
    return days;
  }
};

struct TripEntryTest : ::testing::Test, EntryScreen {};

TEST_F(TripEntryTest, MonthYearChecks) {
  const struct {
    std::string_view typed;
    std::string_view message;  // empty: passes on to the name
  } cases[] = {
      {"193", "Monatsangabe überprüfen"},
      {"0193", ""},
      {"01 3", "Monats-/Jahresangabe muß 4stellig sein"},
      {"", "Monats-/Jahresangabe fehlt"},
      {"1393", "Monatsangabe überprüfen"},
      {"1293", ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.typed);
    EntryScreen test;
    test.type(c.typed).enter();
    if (!c.message.empty()) test.then_message();
    test.run();
    if (c.message.empty()) {
      test.expect_messages({});
      EXPECT_EQ(test.current_field(), 2);
    } else {
      test.expect_messages({c.message});
      EXPECT_EQ(test.current_field(), 1);
      EXPECT_EQ(test.highlighted(), std::vector<int>{1});
    }
  }
}

TEST_F(TripEntryTest, UnknownNameGoesBackToMonthYear) {
  type("0193").enter().type("Erika Niemand").enter().then_message();
  run();
  expect_messages({"Name Noch nicht angelegt"});
  EXPECT_EQ(current_field(), 1);
  EXPECT_EQ(highlighted(), std::vector<int>{1});
  EXPECT_EQ(shown(2), fixed_width("Erika Niemand", 25));
}

TEST_F(TripEntryTest, KnownNameIsReadIntoTheEmployeeRecord) {
  type("0193").enter().type(kName).enter();
  run();
  expect_messages({});
  EXPECT_EQ(current_field(), 3);
  EXPECT_EQ(t.app.rec.an.ANNAME.view(), fixed_width(kName, 25));
}

TEST_F(TripEntryTest, DayChecks) {
  for (std::string_view typed : {"32", "0", " "}) {
    SCOPED_TRACE(typed);
    EntryScreen test;
    test.type("0193").enter().type(kName).enter().type(typed).enter().then_message();
    test.run();
    test.expect_messages({"Reisetag überprüfen"});
    EXPECT_EQ(test.current_field(), 3);
  }
}

/// A day its month does not have is refused in field 3 when the field is left, and again
/// when the day is saved, however field 12 was reached.
TEST_F(TripEntryTest, TheDayMustBeOneItsMonthHas) {
  for (const testing::DateCase& date : testing::kDateCases) {
    SCOPED_TRACE(std::string(date.mj) + ", day " + std::string(date.tag));
    const bool real = !date.datum.empty();
    EntryScreen left;
    left.type(date.mj).enter().type(kName).enter().type(date.tag).enter();
    if (!real) left.then_message();
    left.run();
    if (real) {
      left.expect_messages({});
      EXPECT_EQ(left.current_field(), 4);
    } else {
      left.expect_messages({"Reisetag überprüfen"});
      EXPECT_EQ(left.current_field(), 3);
      EXPECT_EQ(left.highlighted(), std::vector<int>{3});
    }

    // Up leaves the day unchecked and goes round to the remark; leave needs no times.
    EntryScreen saved;
    saved.with_rates();
    saved.type(date.mj).enter().type(kName).enter().type(date.tag);
    saved.ext(scan::Up).ext(scan::Up).ext(scan::Up).type("Urlaub").enter();
    if (!real) saved.then_message();
    saved.run();
    const auto days = saved.stored_days();
    if (real) {
      saved.expect_messages({});
      ASSERT_EQ(days.size(), 1u);
      EXPECT_EQ(days[0].DATUM.view(), date.datum);
    } else {
      saved.expect_messages({"Reisetag überprüfen"});
      EXPECT_EQ(saved.current_field(), 3);
      EXPECT_EQ(saved.highlighted(), std::vector<int>{3});
      EXPECT_TRUE(days.empty());
    }
  }
}

TEST_F(TripEntryTest, OnlyAMonthTypedNarrowsTheDay) {
  // Month/year left blank with Up, and ten times Up round to the day: 1 to 31 pass.
  for (std::string_view tag : {"31", "32"}) {
    SCOPED_TRACE(tag);
    EntryScreen test;
    for (int i = 0; i < 10; ++i) test.ext(scan::Up);
    test.type(tag).enter();
    if (tag == "32") test.then_message();
    test.run();
    if (tag == "32") {
      test.expect_messages({"Reisetag überprüfen"});
      EXPECT_EQ(test.current_field(), 3);
    } else {
      test.expect_messages({});
      EXPECT_EQ(test.current_field(), 4);
    }
  }

  // The 31st left in December, then the month changed to November: the save refuses it.
  with_rates();
  type("1293").enter().type(kName).enter().type("31").enter();
  ext(scan::Up).ext(scan::Up).ext(scan::Up).type("1193").ext(scan::Up);
  type("Urlaub").enter().then_message();
  run();
  expect_messages({"Reisetag überprüfen"});
  EXPECT_EQ(current_field(), 3);
  EXPECT_EQ(highlighted(), std::vector<int>{3});
  EXPECT_EQ(t.store().row_count(Table::Reise), 0);
}

/// Departure and return are times of the clock; 2400 may start a day as well as end it.
TEST_F(TripEntryTest, TimesMustBeTimesOfTheClock) {
  for (const testing::TimeCase& time : testing::kTimeCases) {
    const struct {
      std::string_view von, bis, message;
    } uses[] = {
        {time.hhmm, "2400", "Uhrzeit von.. überprüfen"},
        {"0000", time.hhmm, "Uhrzeit bis.. überprüfen"},
    };
    for (const auto& use : uses) {
      SCOPED_TRACE(std::string(use.von) + " to " + std::string(use.bis));
      EntryScreen test;
      test.with_rates();
      test.type_day({"0193", kName, "5", use.von, use.bis, "", "12000", "12150", "", "", "", ""});
      if (!time.of_the_clock) test.then_message();
      test.run();
      const auto days = test.stored_days();
      if (time.of_the_clock) {
        test.expect_messages({});
        ASSERT_EQ(days.size(), 1u);
        EXPECT_EQ(days[0].VON.view(), use.von);
        EXPECT_EQ(days[0].BIS.view(), use.bis);
      } else {
        test.expect_messages({use.message});
        EXPECT_EQ(test.current_field(), 1);
        EXPECT_EQ(test.highlighted(), std::vector<int>{1});
        EXPECT_TRUE(days.empty());
      }
    }
  }
}

/// Saving asks for a missing month/year, then for a missing name, before it checks what
/// is typed in either or looks the name up. Leaving the name field looks it up first.
TEST_F(TripEntryTest, SaveAsksForMonthAndNameFirst) {
  const struct {
    std::string_view mj, name, message;
  } cases[] = {
      {"    ", "", "Monats-/Jahresangabe fehlt"},
      {"    ", "Erika Niemand", "Monats-/Jahresangabe fehlt"},
      {"1393", "", "Namensangabe fehlt"},
      {"0193", "", "Namensangabe fehlt"},
      {"0193", "Erika Niemand", "Name Noch nicht angelegt"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.mj) + ", '" + std::string(c.name) + "'");
    EntryScreen test;
    test.with_rates();
    // Up leaves the name and then the month/year unchecked, round to the remark.
    test.type("0193").enter().type(c.name).ext(scan::Up).type(c.mj).ext(scan::Up);
    test.type("Urlaub").enter().then_message();
    test.run();
    test.expect_messages({c.message});
    EXPECT_EQ(test.current_field(), 1);
    EXPECT_EQ(test.highlighted(), std::vector<int>{1});
    EXPECT_EQ(test.t.store().row_count(Table::Reise), 0);
  }

  type("0193").enter().enter().then_message();
  run();
  expect_messages({"Name Noch nicht angelegt"});
  EXPECT_EQ(current_field(), 1);
}

TEST_F(TripEntryTest, LettersIgnoredSilentlyInNumberFieldsTakenInTheName) {
  type("a0b1c93").enter().type("Hans ").type("Muster").enter();
  // Field 6 gets a 0: typed kilometres would skip the readings.
  for (std::string_view typed : {"q1Z", "x1y", "W1k", "p0p", "r1\xc3\xa4", "1s."})
    type(typed).ext(scan::Down);
  run();
  expect_messages({});
  EXPECT_EQ(shown(1), "0193");
  EXPECT_EQ(shown(2), fixed_width(kName, 25));
  EXPECT_EQ(shown(3), "01");  // the day as the record holds it
  EXPECT_EQ(shown(4), "1   ");
  EXPECT_EQ(shown(5), "1   ");
  EXPECT_EQ(shown(6), "0    ");
  EXPECT_EQ(shown(7), "1     ");
  EXPECT_EQ(shown(8), "1     ");
  EXPECT_EQ(current_field(), 9);
  EXPECT_EQ(term.beeps, 0);
}

TEST_F(TripEntryTest, SavesABusinessTripAndKeepsMonthNameAndDay) {
  with_rates();
  type_day(kBusinessTrip);
  run();
  expect_messages({});
  const auto days = stored_days();
  ASSERT_EQ(days.size(), 1u);
  const ReiseRecord& d = days[0];
  EXPECT_EQ(d.SATZNR.view(), "  1");
  EXPECT_EQ(d.MJ.view(), "0193");
  EXPECT_EQ(d.NAME.view(), fixed_width(kName, 25));
  EXPECT_EQ(d.TAG.view(), "05");
  EXPECT_EQ(d.DATUM.view(), "930105");
  EXPECT_EQ(d.VON.view(), "0800");
  EXPECT_EQ(d.BIS.view(), "1730");
  EXPECT_EQ(d.STD, Currency::from_double(9.5));
  EXPECT_EQ(d.KMA.view(), "12000 ");
  EXPECT_EQ(d.KME.view(), "12150 ");
  EXPECT_EQ(d.KM, Currency::from_int(150));
  EXPECT_EQ(d.DM, Currency::from_int(2400));
  EXPECT_EQ(d.DR.view(), "DR");
  EXPECT_EQ(d.ZIEL.view(), fixed_width("Hamburg", 30));
  EXPECT_EQ(d.KUNDE.view(), fixed_width("Firma Beispiel", 30));

  // Ready for the next day: the start reading is the last end reading.
  EXPECT_EQ(current_field(), 3);
  EXPECT_EQ(highlighted(), std::vector<int>{3});
  EXPECT_EQ(shown(1), "0193");
  EXPECT_EQ(shown(2), fixed_width(kName, 25));
  EXPECT_EQ(shown(3), "05");
  EXPECT_EQ(shown(7), "12150 ");
  for (int n : {4, 5, 6, 8, 9, 10, 11, 12}) EXPECT_TRUE(is_blank(shown(n))) << "field " << n;
  EXPECT_EQ(entry->last_end_reading(), "12150 ");
  const ReiseRecord& kept = entry->day();
  EXPECT_EQ(kept.TAG.view(), "05");
  EXPECT_EQ(kept.DR.view(), "DR");
  EXPECT_TRUE(kept.KMA.blank() && kept.DATUM.blank() && kept.ZIEL.blank());
  EXPECT_EQ(kept.KM, Currency());
}

TEST_F(TripEntryTest, NextDayTakesTheStartReadingAlong) {
  with_rates();
  type_day(kBusinessTrip);
  type_day({"", "", "06", "0700", "1900", "", "", "12400", "Bremen", "", "", ""}, 3);
  run();
  expect_messages({});
  const auto days = stored_days();
  ASSERT_EQ(days.size(), 2u);
  EXPECT_EQ(days[1].SATZNR.view(), "  2");
  EXPECT_EQ(days[1].KMA.view(), "12150 ");
  EXPECT_EQ(days[1].KM, Currency::from_int(250));
  EXPECT_EQ(days[1].DM, Currency::from_int(3600));  // exactly 12 hours: tier 3
}

/// Saves that fail a check: the message, field 1 current, nothing stored.
TEST_F(TripEntryTest, SaveChecks) {
  const struct {
    Day day;
    std::string_view message;
  } cases[] = {
      {{"0193", kName, "5", "1730", "0800", "", "12000", "12150", "", "", "", ""},
       "Uhrzeit Ankunft kann nicht vor Uhrzeit Abfahrt liegen"},
      {{"0193", kName, "5", "", "1730", "", "12000", "12150", "", "", "", ""},
       "Uhrzeit von.. fehlt"},
      {{"0193", kName, "5", "08", "1730", "", "12000", "12150", "", "", "", ""},
       "Uhrzeit von.. muß 4stellig sein"},
      {{"0193", kName, "5", "2500", "2600", "", "12000", "12150", "", "", "", ""},
       "Uhrzeit von.. überprüfen"},
      {{"0193", kName, "5", "0800", "", "", "12000", "12150", "", "", "", ""},
       "Uhrzeit bis.. fehlt"},
      {{"0193", kName, "5", "0800", "17 0", "", "12000", "12150", "", "", "", ""},
       "Uhrzeit bis.. muß 4stellig sein"},
      {{"0193", kName, "5", "0800", "2460", "", "12000", "12150", "", "", "", ""},
       "Uhrzeit bis.. überprüfen"},
      {{"0193", kName, "5", "0800", "1730", "", "", "12150", "", "", "", ""},
       "Kilometerangabe fehlt"},
      {{"0193", kName, "5", "0800", "1730", "", "12000", "", "", "", "", ""},
       "Kilometerangabe fehlt"},
      {{"0193", kName, "5", "0800", "1730", "", "12150", "12000", "", "", "", ""},
       "Endkilometer sind weniger als Anfangskilometer"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.message);
    EntryScreen test;
    test.with_rates();
    test.type_day(c.day).then_message();
    test.run();
    test.expect_messages({c.message});
    EXPECT_EQ(test.current_field(), 1);
    EXPECT_EQ(test.highlighted(), std::vector<int>{1});
    EXPECT_EQ(test.t.store().row_count(Table::Reise), 0);
    EXPECT_EQ(test.shown(4), fixed_width(c.day[3], 4));  // the texts stay as typed
    EXPECT_EQ(test.shown(5), fixed_width(c.day[4], 4));
  }
}

TEST_F(TripEntryTest, DayWithRemarkNeedsNoTimesNorKilometres) {
  with_rates();
  type_day(kBusinessTrip);
  // The record still holds "DR" from the day before; a day no rule applies to is blank.
  type_day({"", "", "06", "", "", "", "", "", "", "", "", "Urlaub"}, 3);
  run();
  expect_messages({});
  const auto days = stored_days();
  ASSERT_EQ(days.size(), 2u);
  EXPECT_EQ(days[1].BEMERK.view(), fixed_width("Urlaub", 20));
  EXPECT_EQ(days[1].KMA.view(), "12150 ");  // the start reading shown in field 7
  EXPECT_EQ(days[1].STD, Currency());
  EXPECT_EQ(days[1].DM, Currency());
  EXPECT_EQ(days[1].DR.view(), "  ");
}

TEST_F(TripEntryTest, TypedKilometresSkipTheReadings) {
  with_rates();
  type("0193").enter().type(kName).enter().type("5").enter();
  type("0800").enter().type("1730").enter().type("120").enter().snapshot();
  type("Kiel").enter().enter().enter().enter();
  run();
  ASSERT_EQ(term.shown_at_pause.size(), 1u);
  EXPECT_EQ(current_field(kept(0)), 9);
  EXPECT_EQ(highlighted(kept(0)), std::vector<int>{9});
  EXPECT_EQ(shown(kept(0), 6), "120  ");

  const auto days = stored_days();
  ASSERT_EQ(days.size(), 1u);
  EXPECT_EQ(days[0].KM, Currency::from_int(120));
  EXPECT_TRUE(days[0].KMA.blank());
  EXPECT_EQ(entry->last_end_reading(), "      ");
}

TEST_F(TripEntryTest, LeftoverStartReadingRefusesTypedKilometres) {
  with_rates();
  type_day(kBusinessTrip);
  // Leaving field 6 with Up keeps 12150 shown in field 7, and End takes it into KMA.
  type("06").enter().type("0800").enter().type("1730").enter().type("80");
  ext(scan::Up).ext(scan::End).enter().then_message();
  run();
  expect_messages({"Endkilometer sind weniger als Anfangskilometer"});
  EXPECT_EQ(t.store().row_count(Table::Reise), 1);
  EXPECT_EQ(current_field(), 1);
  EXPECT_EQ(shown(7), "12150 ");
}

TEST_F(TripEntryTest, TypedKilometresWithEnterClearTheLeftoverReading) {
  with_rates();
  type_day(kBusinessTrip);
  type("06").enter().type("0800").enter().type("1730").enter().type("80").enter().snapshot();
  type("Kiel").enter().enter().enter().enter();
  run();
  ASSERT_EQ(term.shown_at_pause.size(), 1u);
  EXPECT_EQ(shown(kept(0), 7), "      ");
  const auto days = stored_days();
  ASSERT_EQ(days.size(), 2u);
  EXPECT_EQ(days[1].KM, Currency::from_int(80));
  EXPECT_TRUE(days[1].KMA.blank());
}

TEST_F(TripEntryTest, SameEmployeeAndDateTwice) {
  with_rates();
  type_day(kBusinessTrip);
  type_day({"", "", "05", "0900", "1800", "", "12150", "12300", "", "", "", ""}, 3);
  then_message();
  run();
  expect_messages({"Tag und Name bereits vorhanden"});
  EXPECT_EQ(current_field(), 1);
  EXPECT_EQ(highlighted(), std::vector<int>{1});
  EXPECT_EQ(t.store().row_count(Table::Reise), 1);
  EXPECT_EQ(entry->last_end_reading(), "12150 ");
}

TEST_F(TripEntryTest, RateCheckRefusalsAndRatesChangedMeanwhile) {
  // F5 stands in for the rate mask: first a row of zeros, then real rates.
  int f5 = 0;
  actions.rates = [&](App& app) {
    if (f5++ == 0) {
      app.store.insert_row(KSRecord{});
    } else {
      app.store.move_first(Table::KS);
      app.store.update_row(testing::example_rates());
    }
  };
  type_day(kBusinessTrip).then_message().snapshot();
  ext(scan::F5).ext(scan::End).enter().then_message().snapshot();
  ext(scan::F5).ext(scan::End).enter();
  run();
  ASSERT_EQ(term.shown_at_pause.size(), 4u);
  expect_message(0, "Keine Kostensätze vorhanden");
  EXPECT_EQ(current_field(kept(1)), 12);
  expect_message(2, "Kostensätze stehen auf Null");
  EXPECT_EQ(current_field(kept(3)), 1);
  EXPECT_EQ(highlighted(kept(3)), std::vector<int>{1});

  const auto days = stored_days();
  ASSERT_EQ(days.size(), 1u);
  EXPECT_EQ(days[0].DM, Currency::from_int(2400));
}

TEST_F(TripEntryTest, ThousandthDayIsRefused) {
  with_rates();
  t.store().in_transaction([&] {
    ReiseRecord day;
    day.NAME = kName;
    for (int i = 1; i <= 999; ++i) {
      day.SATZNR = record_number_text(i);
      day.DATUM = testing::joined('9', 10000 + i);  // distinct dates
      t.store().insert_row(day);
    }
  });
  type_day(kBusinessTrip).then_message();
  run();
  expect_messages({"Maximal 999 Reisetage speicherbar"});
  EXPECT_EQ(current_field(), 1);
  EXPECT_EQ(t.store().row_count(Table::Reise), 999);
}

TEST_F(TripEntryTest, LastReadingNeedsTheNameLeft) {
  // By key, and by a click on its legend line.
  type("0193").enter().type(kName).ext(scan::F7).then_message();
  run();
  expect_messages({"Erst Name eingeben und Enter"});
  EXPECT_EQ(current_field(), 1);
  EXPECT_EQ(highlighted(), std::vector<int>{1});

  EntryScreen test;
  test.term.click(19, 52).pause().enter();
  test.run();
  test.expect_messages({"Erst Name eingeben und Enter"});
  EXPECT_EQ(test.current_field(), 1);
}

TEST_F(TripEntryTest, LastReadingFindsTheEmployeesLastDay) {
  ANRecord other;
  other.ANNAME = "Erika Muster";
  t.store().insert_row(other);
  const struct {
    std::string_view name, mj, tag, kma, kme;
  } rows[] = {
      {kName, "0293", "03", "12000", "12150"},
      {kName, "0293", "10", "12150", "12300"},
      {"Erika Muster", "0293", "20", "50000", "50100"},  // another employee
      {kName, "0293", "14", "", ""},                     // a leave day: no reading
      {kName, "0193", "28", "11000", "11900"},           // earlier date, stored later
  };
  int number = 0;
  for (const auto& r : rows) {
    ReiseRecord day;
    day.SATZNR = record_number_text(++number);
    day.NAME = r.name;
    day.MJ = r.mj;
    day.TAG = r.tag;
    day.KMA = r.kma;
    day.KME = r.kme;
    day.DATUM = datum_from(day.MJ, day.TAG);
    t.store().insert_row(day);
  }
  type("0393").enter().type(kName).enter().type("7").ext(scan::F7);
  run();
  expect_messages({});
  EXPECT_EQ(current_field(), 1);
  EXPECT_EQ(highlighted(), std::vector<int>{1});
  EXPECT_EQ(shown(7), "12300 ");  // the last day with an end reading
  EXPECT_EQ(shown(1), "0293");    // month/year and day of the last day
  EXPECT_EQ(shown(3), "14");
  EXPECT_EQ(entry->day().MJ.view(), "0293");
  EXPECT_EQ(entry->day().TAG.view(), "14");
}

/// A day of leave saved after a day's trip carries the start reading over and has no end
/// reading: F7 still finds the trip's, and the day of leave as the last day.
TEST_F(TripEntryTest, LastReadingLooksPastADayWithOnlyARemark) {
  with_rates();
  type_day(kBusinessTrip);
  type_day({"", "", "06", "", "", "", "", "", "", "", "", "Urlaub"}, 3);
  // Another day and no start reading on the screen, then F7 from the start reading.
  type("09").ext(scan::Down).ext(scan::Down).ext(scan::Down).ext(scan::Down).type("      ");
  ext(scan::F7);
  run();
  expect_messages({});
  ASSERT_EQ(stored_days().size(), 2u);
  EXPECT_EQ(stored_days()[1].KMA.view(), "12150 ");
  EXPECT_TRUE(stored_days()[1].KME.blank());
  EXPECT_EQ(current_field(), 1);
  EXPECT_EQ(highlighted(), std::vector<int>{1});
  EXPECT_EQ(shown(7), "12150 ");
  EXPECT_EQ(shown(1), "0193");
  EXPECT_EQ(shown(3), "06");
}

/// F7 shows the last month and day in fields 1 and 3: however field 12 is reached from
/// there, the day saved is the one the screen shows, never one typed before F7.
TEST_F(TripEntryTest, TheDayF7ShowsIsTheDaySaved) {
  using Reach = void (*)(EntryScreen&);
  const struct {
    std::string_view what;
    Reach reach;  // from field 1, current after F7, to field 12
  } ways[] = {
      {"Up", [](EntryScreen& s) { s.ext(scan::Up); }},
      {"End", [](EntryScreen& s) { s.ext(scan::End); }},
      {"Down, Up, Up", [](EntryScreen& s) { s.ext(scan::Down).ext(scan::Up).ext(scan::Up); }},
  };
  for (const auto& way : ways) {
    SCOPED_TRACE(way.what);
    EntryScreen test;
    test.with_rates();
    test.t.store().insert_row(testing::trip_day(1, "930210", kName));
    // A remark: the day needs no times, so the save turns on month, name and day alone.
    // F7 shows 0293 and 10, the last day stored; the month is typed over.
    test.type("0393").enter().type(kName).enter().type("14").enter().ext(scan::F7).type("0393");
    way.reach(test);
    test.snapshot().type("Urlaub").enter();
    test.run();
    ASSERT_EQ(test.term.shown_at_pause.size(), 1u);
    const ScreenModel& before_save = test.kept(0);
    ASSERT_EQ(current_field(before_save), 12);
    const std::vector<ReiseRecord> days = test.stored_days();
    ASSERT_EQ(days.size(), 2u);
    EXPECT_EQ(days[1].MJ.view(), shown(before_save, 1));
    EXPECT_EQ(days[1].TAG.view(), shown(before_save, 3));
    EXPECT_EQ(days[1].BEMERK.view().substr(0, 6), "Urlaub");
  }
}

TEST_F(TripEntryTest, LastReadingWithoutReadingChangesNothing) {
  ReiseRecord day;
  day.SATZNR = record_number_text(1);
  day.NAME = kName;
  day.MJ = "0293";
  day.TAG = "03";
  day.DATUM = "930203";
  t.store().insert_row(day);
  type("0393").enter().type(kName).enter().ext(scan::F7);
  run();
  EXPECT_EQ(current_field(), 3);
  EXPECT_EQ(shown(1), "0393");
}

TEST_F(TripEntryTest, UpLeavesAnInvalidDayWithoutCheckDownDoesNot) {
  type("0193").enter().type(kName).enter().type("32").ext(scan::Up);
  run();
  expect_messages({});
  EXPECT_EQ(current_field(), 2);
  EXPECT_EQ(highlighted(), std::vector<int>{2});

  EntryScreen test;
  test.type("0193").enter().type(kName).enter().type("32").ext(scan::Down).then_message();
  test.run();
  test.expect_messages({"Reisetag überprüfen"});
  EXPECT_EQ(test.current_field(), 3);
}

TEST_F(TripEntryTest, HomeAndEndRepaintAllFieldsFromTheRecord) {
  type("0193").enter().type(kName).enter().type("5").ext(scan::End).snapshot().ext(scan::Home);
  run();
  ASSERT_EQ(term.shown_at_pause.size(), 1u);
  EXPECT_EQ(current_field(kept(0)), 12);
  EXPECT_EQ(highlighted(kept(0)), std::vector<int>{12});
  EXPECT_EQ(shown(kept(0), 3), "05");  // the day as the record holds it
  EXPECT_EQ(shown(kept(0), 6), "0    ");
  EXPECT_EQ(current_field(), 1);
  EXPECT_EQ(highlighted(), std::vector<int>{1});
}

/// Fields left with Up are not checked, and F7 moves to field 1 without a check: Enter in
/// the last field checks month/year, name and day all the same, as leaving them would.
TEST_F(TripEntryTest, SaveChecksTheFirstThreeFieldsHoweverTheLastWasReached) {
  const struct {
    int field;
    std::string_view typed;
    std::string_view message;
    int current_after;
  } bad_fields[] = {
      {1, "1393", "Monatsangabe überprüfen", 1},
      {1, "    ", "Monats-/Jahresangabe fehlt", 1},
      {1, "01 3", "Monats-/Jahresangabe muß 4stellig sein", 1},
      {2, "Erika Niemand", "Name Noch nicht angelegt", 1},
      {3, "32", "Reisetag überprüfen", 3},
      {3, "  ", "Reisetag überprüfen", 3},
  };
  using Reach = void (*)(EntryScreen&, int from_field);
  const struct {
    std::string_view what;
    Reach reach;  // from the bad field, not left yet, to field 12
  } ways[] = {
      {"Up",
       [](EntryScreen& s, int n) {
         for (int i = 0; i < n; ++i) s.ext(scan::Up);
       }},
      {"Up, End", [](EntryScreen& s, int) { s.ext(scan::Up).ext(scan::End); }},
      {"Up, Home, Up", [](EntryScreen& s, int) { s.ext(scan::Up).ext(scan::Home).ext(scan::Up); }},
      {"F7, Up", [](EntryScreen& s, int) { s.ext(scan::F7).ext(scan::Up); }},
  };
  for (const auto& way : ways) {
    for (const auto& bad : bad_fields) {
      SCOPED_TRACE(std::string(way.what) + ", field " + std::to_string(bad.field) + " '" +
                   std::string(bad.typed) + "'");
      EntryScreen test;
      test.with_rates();
      // A good day up to the last field, then back to one of the first three.
      for (int n = 1; n <= 11; ++n) test.type(kBusinessTrip[n - 1]).enter();
      test.ext(scan::Home);
      for (int n = 1; n < bad.field; ++n) test.ext(scan::Down);
      test.type(bad.typed);
      way.reach(test, bad.field);
      test.snapshot().enter().then_message();
      test.run();
      ASSERT_EQ(test.term.shown_at_pause.size(), 2u);
      EXPECT_EQ(current_field(test.kept(0)), 12);
      test.expect_message(1, bad.message);
      EXPECT_EQ(test.current_field(), bad.current_after);
      EXPECT_EQ(test.highlighted(), std::vector<int>{bad.current_after});
      EXPECT_EQ(test.t.store().row_count(Table::Reise), 0);
    }
  }
}

/// The trip days stored for the look-ups after the overviews: the employee's last day
/// with readings, and after it another employee's day with a remark, which is the last
/// row a list reads.
struct EntryAfterOverviewTest : TripEntryTest {
  static constexpr std::string_view kOther = "Erika Muster";
  EntryAfterOverviewTest() {
    with_rates();
    ANRecord other;
    other.ANNAME = kOther;
    t.store().insert_row(other);
    t.store().insert_row(testing::trip_day(1, "930210", kName));
    ReiseRecord krank = testing::trip_day(2, "930420", kOther);
    krank.BEMERK = "Krank";
    t.store().insert_row(krank);
    actions.overviews = show_trip_overview;
  }
  /// The criteria window, the trip list with every row, and back.
  EntryAfterOverviewTest& overviews() {
    ext(scan::F1).ext(scan::F1).term.esc().esc();
    return *this;
  }
  /// From field 2 (the name shown) to a saved day 11 with readings 012150 to 012300.
  void finish_day_from_name() {
    enter().type("11").enter().type("0800").enter().type("1730").enter().enter();
    type("012150").enter().type("012300").enter().type("Kiel").enter().enter().enter().enter();
  }
};

TEST_F(EntryAfterOverviewTest, LastReadingShowsOnlyTheEntrysOwnDay) {
  type("0393").enter().type(kName).enter();
  overviews().ext(scan::F7).snapshot();
  enter();
  finish_day_from_name();
  run();
  ASSERT_EQ(term.shown_at_pause.size(), 1u);
  const ScreenModel& after_f7 = kept(0);
  EXPECT_EQ(shown(after_f7, 1), "0293");
  EXPECT_EQ(shown(after_f7, 2), fixed_width(kName, 25));
  EXPECT_EQ(shown(after_f7, 3), "10");
  EXPECT_EQ(shown(after_f7, 7), "012150");
  for (int n : {4, 5, 6, 8, 9, 10, 11, 12})
    EXPECT_TRUE(is_blank(shown(after_f7, n))) << "field " << n;

  const auto days = stored_days();
  ASSERT_EQ(days.size(), 3u);
  EXPECT_EQ(days[2].DATUM.view(), "930211");
  EXPECT_EQ(days[2].NAME.view(), fixed_width(kName, 25));
  EXPECT_EQ(days[2].KMA.view(), "012150");
  EXPECT_EQ(days[2].KM, Currency::from_int(150));
  EXPECT_TRUE(days[2].BEMERK.blank());
}

TEST_F(EntryAfterOverviewTest, TypedMonthAndNameStayAfterTheNameReminder) {
  type("0393").enter().type(kName);
  overviews().ext(scan::F7).then_message().snapshot();
  enter();
  finish_day_from_name();
  run();
  ASSERT_EQ(term.shown_at_pause.size(), 2u);
  expect_message(0, "Erst Name eingeben und Enter");
  EXPECT_EQ(shown(kept(1), 1), "0393");
  EXPECT_EQ(shown(kept(1), 2), fixed_width(kName, 25));
  EXPECT_TRUE(is_blank(shown(kept(1), 12)));

  const auto days = stored_days();
  ASSERT_EQ(days.size(), 3u);
  EXPECT_EQ(days[2].DATUM.view(), "930311");
  EXPECT_EQ(days[2].NAME.view(), fixed_width(kName, 25));
  EXPECT_TRUE(days[2].BEMERK.blank());
}

/// F7 moves the highlight to field 1 and takes the field it leaves along as typed.
TEST_F(TripEntryTest, LastReadingKeepsWhatTheFieldItLeavesShows) {
  const struct {
    std::string_view what;
    bool stored_reading;
    void (*type)(EntryScreen&);
    bool reminder;  // "Erst Name eingeben und Enter"
    int field;
    std::string_view shown;
    std::string_view month_after;
  } cases[] = {
      {"the name not left yet", false, [](EntryScreen& s) { s.type("0393").enter().type(kName); },
       true, 2, kName, "0393"},
      {"no trip days, a time not left yet", false,
       [](EntryScreen& s) {
         s.type("0393").enter().type(kName).enter().type("5").enter().type("08");
       },
       false, 4, "08", "0393"},
      {"a reading found, the remark not left yet", true,
       [](EntryScreen& s) {
         s.type("0393").enter().type(kName).enter().type("5").ext(scan::End).type("Urlaub");
       },
       false, 12, "Urlaub", "0293"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    EntryScreen test;
    if (c.stored_reading) test.t.store().insert_row(testing::trip_day(1, "930210", kName));
    c.type(test);
    test.ext(scan::F7);
    if (c.reminder) test.then_message();
    test.snapshot().enter();
    test.run();
    const ScreenModel& after_f7 = test.term.shown_at_pause.back();
    EXPECT_EQ(highlighted(after_f7), std::vector<int>{1});
    EXPECT_EQ(current_field(after_f7), 1);
    EXPECT_EQ(shown(after_f7, 1), c.month_after);
    const int len = kTripFields[c.field - 1].field.len;
    EXPECT_EQ(shown(after_f7, c.field), fixed_width(c.shown, len));
    // Taken as the field's text: leaving field 1 repaints from it.
    EXPECT_EQ(test.shown(c.field), fixed_width(c.shown, len));
    EXPECT_EQ(test.current_field(), 2);
  }
}

}  // namespace
}  // namespace velmor
