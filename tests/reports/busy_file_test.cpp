// The print menu while another program keeps VELMOR.DAT locked, or after the file
// stopped being readable: each report says that it could not read, never that data
// were not stored, and the period and name typed stay for the next try.
#include "support/busy_file.h"

#include <gtest/gtest.h>

#include "reports/print_menu.h"
#include "tests/reports/fixture.h"
#include "tests/reports/report_test.h"
#include "trips/main_screen.h"

namespace velmor::testing {
namespace {

/// The main screen with the print menu on F2 and the fixture month stored.
struct BusyMenu : BusyApp {
  BusyMenu() {
    actions.print_menu = print_menu;
    seed_fixture(store());
  }
};

TEST(BusyFile, AReportThatCannotReadSaysSoAndPrintsWholeOnTheNextTry) {
  const struct {
    std::uint8_t key;
    const char* page;
  } reports[] = {{scan::F1, "statement_may93.txt"},
                 {scan::F2, "trip_list_may93.txt"},
                 {scan::F3, "customer_list_may93.txt"}};
  for (const auto& report : reports) {
    SCOPED_TRACE(report.page);
    BusyMenu s;
    s.term.ext(scan::F2);
    fill_menu(s.term, "010593", "310593", "Anna Berger").pause();  // 0: the lock is taken
    s.term.at_pause[0] = [&] { s.other.hold_exclusive_lock(); };
    s.term.ext(report.key).pause();  // 1: the question
    s.term.esc().pause();            // 2: the message; the lock ends
    s.term.at_pause[2] = [&] { s.other.end(); };
    s.term.enter().pause();          // 3: the menu as typed
    s.term.ext(report.key).pause();  // 4: printed
    s.run();

    const auto& kept = s.term.shown_at_pause;
    ASSERT_EQ(kept.size(), 5u);
    EXPECT_TRUE(shows(kept[1], kQuestion));
    EXPECT_TRUE(shows(kept[2], kNotRead));
    EXPECT_FALSE(shows(kept[2], "Speicherfehler"));
    EXPECT_FALSE(shows(kept[3], kNotRead));
    EXPECT_EQ(row_text(kept[3], 11).substr(17, 6), "010593");
    EXPECT_EQ(row_text(kept[3], 11).substr(25, 6), "310593");
    EXPECT_EQ(row_text(kept[3], 11).substr(33, 11), "Anna Berger");
    EXPECT_EQ(s.printer.output, golden(report.page));
    EXPECT_EQ(s.printer.opens, 1);
  }
}

TEST(BusyFile, AReportThatFailsToReadForAnotherReasonIsAReadFailure) {
  // Another program has dropped the table: the report fails reading, and the program
  // is to say so, not that something was not stored.
  BusyApp t;
  seed_fixture(t.store());
  fill_menu(t.term, "010593", "310593", "Anna Berger").pause();
  t.term.at_pause[0] = [&] { t.other.exec("DROP TABLE ReiseTable"); };
  t.term.ext(scan::F1);
  EXPECT_THROW(print_menu(t.app), StoreReadFailed);
  EXPECT_EQ(t.printer.opens, 0);
}

}  // namespace
}  // namespace velmor::testing
