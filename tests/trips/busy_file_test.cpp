// The trip entry and the overviews on the main screen while another program keeps
// VELMOR.DAT locked: the question whether to try again, a typed day that stays and is
// stored once, and an overview that says it could not read.
#include "support/busy_file.h"

#include <gtest/gtest.h>

#include "support/example_rates.h"
#include "support/screen_text.h"
#include "text/cp437.h"
#include "text/formats.h"
#include "trips/main_screen.h"
#include "trips/trip_entry.h"
#include "trips/trip_fields.h"
#include "trips/trip_overview.h"

namespace velmor {
namespace {

using testing::BusyApp;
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
};

TEST(BusyFile, ADayTypedWhileAnotherProgramWritesStaysAndIsStoredOnceOnTheNextTry) {
  struct Case {
    const char* what;
    bool give_up;  ///< Esc to the question, then Enter again in the last field
  };
  for (const Case c : {Case{"Esc, then Enter again", true}, Case{"Nochmal", false}}) {
    SCOPED_TRACE(c.what);
    BusyScreen s;
    s.other.hold_write_lock();
    s.type_day();
    s.term.pause();  // 0: the question
    std::vector<std::string> stored_while_asked;
    if (c.give_up) {
      s.term.esc().pause();  // 1: the main screen again, the lock then ends
      s.term.at_pause[1] = [&] {
        stored_while_asked = s.stored_days();
        s.other.end();
      };
    } else {
      s.term.at_pause[0] = [&] {
        stored_while_asked = s.stored_days();
        s.other.end();
      };
    }
    s.term.enter().pause();  // the last pause: the day stored
    s.run();

    const auto& kept = s.term.shown_at_pause;
    ASSERT_EQ(kept.size(), c.give_up ? 3u : 2u);
    EXPECT_TRUE(shows(kept[0], kQuestion));
    EXPECT_TRUE(shows(kept[0], "Enter = nochmal versuchen   Esc = abbrechen"));
    EXPECT_TRUE(stored_while_asked.empty());
    if (c.give_up) {
      // Left as Esc leaves a mask: no box, the day as typed, the last field current.
      const ScreenModel& back = kept[1];
      EXPECT_FALSE(shows(back, kQuestion));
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
    EXPECT_FALSE(shows(after, kQuestion));
    EXPECT_EQ(field_shown(after, 9), std::string(30, ' '));
    EXPECT_EQ(field_shown(after, 1), "0193");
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
