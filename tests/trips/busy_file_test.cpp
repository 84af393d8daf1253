// The trip entry, the change mask and the overviews while another program keeps
// VELMOR.DAT locked, or while a save fails on the storage (here a file-size limit): the
// question whether to try again, a typed day that stays and is stored once, a change or
// a deletion given up with the mask as it was, and an overview that says it could not read.
#include "support/busy_file.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <optional>

#include "store/file_checks.h"
#include "support/example_rates.h"
#include "support/file_size_limit.h"
#include "support/screen_text.h"
#include "support/trip_days.h"
#include "text/cp437.h"
#include "text/formats.h"
#include "trips/change_trip.h"
#include "trips/main_screen.h"
#include "trips/trip_entry.h"
#include "trips/trip_fields.h"
#include "trips/trip_overview.h"
#include "ui/busy_file.h"

namespace velmor {
namespace {

using testing::BusyApp;
using testing::FileSizeLimit;
using testing::kNotRead;
using testing::kQuestion;
using testing::row_text;
using testing::shows;

constexpr std::string_view kName = "Hans Muster";
constexpr std::array<std::string_view, 12> kDay{
    "0193", kName, "5", "0800", "1730", "", "12000", "12150", "Hamburg", "Firma Beispiel", "", ""};

std::string field_shown(const ScreenModel& screen, int n) {
  const Field& f = kTripFields[n - 1].field;
  return row_text(screen, f.row).substr(f.col - 1, f.len);
}

/// The main screen with every mask of the trips folder, one employee and the rates.
struct BusyScreen : BusyApp {
  BusyScreen() {
    bind_trip_entry(actions);
    actions.overviews = show_trip_overview;
    ANRecord employee;
    employee.ANNAME = kName;
    store().insert_row(employee);
    store().insert_row(testing::example_rates());
  }
  void type_day() {
    for (std::string_view text : kDay) term.type(cp(text)).enter();
  }
  std::vector<std::string> stored_days() {
    return other.rows("SELECT SATZNR || ' ' || DATUM || ' ' || trim(ZIEL) FROM ReiseTable");
  }
  /// The size limit of the storage-fault cases, while it holds.
  std::optional<FileSizeLimit> limit;
};

/// What keeps a save from being made for a while, and the line of the question it asks.
struct Hindrance {
  std::string question;
  void (*begin)(BusyScreen&);
  void (*end)(BusyScreen&);  ///< while the question waits for its answer
};

const Hindrance kAnotherWriter{std::string(kQuestion),
                               [](BusyScreen& s) { s.other.hold_write_lock(); },
                               [](BusyScreen& s) { s.other.end(); }};
const Hindrance kAnotherReader{std::string(kQuestion),
                               [](BusyScreen& s) { s.other.hold_read_lock(); },
                               [](BusyScreen& s) { s.other.end(); }};
const Hindrance kSizeLimit{"Speicherfehler: " + errno_reason(EFBIG),
                           [](BusyScreen& s) { s.limit.emplace(); },
                           [](BusyScreen& s) { s.limit.reset(); }};

void expect_typed_day_stays_and_is_stored_once(const Hindrance& hindrance) {
  struct Case {
    const char* what;
    bool give_up;  ///< Esc to the question, then Enter again in the last field
  };
  for (const Case c : {Case{"Esc, then Enter again", true}, Case{"Nochmal", false}}) {
    SCOPED_TRACE(c.what);
    BusyScreen s;
    hindrance.begin(s);
    s.type_day();
    s.term.pause();  // 0: the question
    std::vector<std::string> stored_while_asked;
    if (c.give_up) {
      s.term.esc().pause();  // 1: the main screen again, the hindrance then ends
      s.term.at_pause[1] = [&] {
        stored_while_asked = s.stored_days();
        hindrance.end(s);
      };
    } else {
      s.term.at_pause[0] = [&] {
        stored_while_asked = s.stored_days();
        hindrance.end(s);
      };
    }
    s.term.enter().pause();  // the last pause: the day stored
    s.run();

    const auto& kept = s.term.shown_at_pause;
    ASSERT_EQ(kept.size(), c.give_up ? 3u : 2u);
    EXPECT_TRUE(shows(kept[0], hindrance.question));
    EXPECT_TRUE(shows(kept[0], "Enter = nochmal versuchen   Esc = abbrechen"));
    EXPECT_TRUE(stored_while_asked.empty());
    if (c.give_up) {
      // Left as Esc leaves a mask: no box, the day as typed, the last field current.
      const ScreenModel& back = kept[1];
      EXPECT_FALSE(shows(back, hindrance.question));
      EXPECT_EQ(field_shown(back, 3), "05");
      EXPECT_EQ(field_shown(back, 9), cp("Hamburg") + std::string(23, ' '));
      EXPECT_EQ(field_shown(back, 2), fixed_width(kName, 25));
      const Field& last = kTripFields[11].field;
      EXPECT_EQ(back.cursor.row, last.row);
      EXPECT_EQ(back.cursor.col, last.col);
    }
    // Stored once; the mask goes on with the next day of the same employee.
    EXPECT_EQ(s.stored_days(), std::vector<std::string>{"  1 930105 Hamburg"});
    const ScreenModel& after = kept.back();
    EXPECT_FALSE(shows(after, hindrance.question));
    EXPECT_EQ(field_shown(after, 9), std::string(30, ' '));
    EXPECT_EQ(field_shown(after, 1), "0193");
  }
}

TEST(BusyFile, ADayTypedWhileAnotherProgramWritesStaysAndIsStoredOnceOnTheNextTry) {
  expect_typed_day_stays_and_is_stored_once(kAnotherWriter);
}

TEST(StorageFault, ADayThatCannotBeWrittenStaysTypedAndIsStoredOnceThereIsRoom) {
  expect_typed_day_stays_and_is_stored_once(kSizeLimit);
}

/// Down from field 1 to field n of the change mask.
void to_field(testing::PausingTerminal& term, int n) {
  for (int k = 1; k < n; ++k) term.ext(scan::Down);
}

/// End, Enter in the last field, then the button of the question whether to delete the
/// day (1 "Nein": the day is changed, 2 "Ja": it is deleted).
void answer(testing::PausingTerminal& term, int button) {
  term.ext(scan::End).enter();
  if (button == 2) term.ch(key::Tab);
  term.enter();
}

// Given up, a change or a deletion leaves the day as it was and the change mask as it was
// typed, its record the day it shows; once the hindrance has gone the same keys store it.
// A reader that stays lets the writes be made and fails their commit.
TEST(StorageFault, AChangeOrADeletionGivenUpKeepsTheMaskAsItWasTyped) {
  const struct {
    const char* what;
    int button;
    std::vector<std::string> stored;  ///< once the hindrance has gone
  } cases[] = {
      {"a change", 1, {"  1 930503 Bonn", "  2 930504 Koeln"}},
      {"a deletion, the rest renumbered", 2, {"  1 930504 Koeln"}},
  };
  for (const Hindrance* hindrance : {&kSizeLimit, &kAnotherReader}) {
    SCOPED_TRACE(hindrance->question);
    for (const auto& c : cases) {
      SCOPED_TRACE(c.what);
      BusyScreen s;
      s.store().insert_row(testing::trip_day(1, "930503"));
      s.store().insert_row(testing::trip_day(2, "930504"));
      const std::vector<std::string> before = s.stored_days();
      s.store().set_retry_prompt([&](const Holdup& h) { return ask_to_try_again(s.win, h); });
      to_field(s.term, 9);
      s.term.type("Bonn ");  // over "Koeln"
      answer(s.term, c.button);
      s.term.pause();        // 0: the question
      s.term.esc().pause();  // 1: the mask as it was typed; then the hindrance goes
      std::vector<std::string> stored_when_given_up;
      ReiseRecord record_when_given_up;
      s.term.at_pause[1] = [&] {
        stored_when_given_up = s.stored_days();
        record_when_given_up = s.app.rec.reise;
        hindrance->end(s);
      };
      answer(s.term, c.button);
      if (c.button == 1) s.term.esc();
      hindrance->begin(s);
      change_trip(s.app, "1");

      const auto& kept = s.term.shown_at_pause;
      ASSERT_EQ(kept.size(), 2u);
      EXPECT_TRUE(shows(kept[0], hindrance->question));
      EXPECT_TRUE(shows(kept[0], "Enter = nochmal versuchen   Esc = abbrechen"));
      const ScreenModel& back = kept[1];
      EXPECT_FALSE(shows(back, hindrance->question));
      EXPECT_TRUE(shows(back, "Satz ändern bzw. löschen"));
      EXPECT_EQ(field_shown(back, 9), fixed_width("Bonn", 30));
      EXPECT_EQ(field_shown(back, 2), fixed_width("Anna Berg", 25));
      const Field& last = kTripFields[11].field;
      EXPECT_EQ(back.cursor.row, last.row);
      EXPECT_EQ(back.cursor.col, last.col);
      EXPECT_EQ(record_when_given_up.DATUM.view(), "930503");
      EXPECT_EQ(record_when_given_up.ZIEL.view(), fixed_width("Bonn", 30));
      EXPECT_EQ(stored_when_given_up, before);
      EXPECT_EQ(s.stored_days(), c.stored);
      EXPECT_EQ(s.app.win.current(), 0);
    }
  }
}

TEST(BusyFile, AnOverviewThatCannotReadSaysSoAndGoesBackToItsCriteria) {
  BusyScreen s;
  s.store().insert_row([] {
    ReiseRecord day;
    day.SATZNR = "  1";
    day.NAME = kName;
    day.DATUM = "930105";
    day.ZIEL = "Hamburg";
    return day;
  }());
  s.term.ext(scan::F1).type("050193").pause();  // 0: the criteria; the lock is taken
  s.term.at_pause[0] = [&] { s.other.hold_exclusive_lock(); };
  s.term.ext(scan::F1).pause();  // 1: the question
  s.term.esc().pause();          // 2: the message
  s.term.at_pause[2] = [&] { s.other.end(); };
  s.term.enter().pause();        // 3: the criteria again, as typed
  s.term.ext(scan::F1).pause();  // 4: the list
  s.run();

  const auto& kept = s.term.shown_at_pause;
  ASSERT_EQ(kept.size(), 5u);
  EXPECT_TRUE(shows(kept[1], kQuestion));
  EXPECT_TRUE(shows(kept[2], kNotRead));
  EXPECT_FALSE(shows(kept[2], "Speicherfehler"));
  EXPECT_TRUE(shows(kept[3], "Bitte Auswahl-Kriterien angeben:"));
  EXPECT_FALSE(shows(kept[3], kNotRead));
  EXPECT_EQ(row_text(kept[3], 11).substr(16, 6), "050193");
  EXPECT_TRUE(shows(kept[4], "Hamburg"));
}

}  // namespace
}  // namespace velmor
