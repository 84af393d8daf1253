// The printed pages of the fixture month, byte for byte as the printer receives them.
#include <gtest/gtest.h>

#include "reports/print_menu.h"
#include "support/test_app.h"
#include "tests/reports/fixture.h"
#include "tests/reports/report_test.h"

namespace velmor::testing {
namespace {

// One visit to the menu: the period as typed, day first, the key that picks the report, and the
// golden file the output must equal.
struct GoldenCase {
  const char* from;
  const char* to;
  std::uint8_t report_key;
  const char* page;
};

// The parameterised cases run under the name FixtureMonth/GoldenPages, apart from the plain tests
// that share the suite name.
class GoldenPages : public ::testing::TestWithParam<GoldenCase> {};

TEST_P(GoldenPages, PrintedAsExpected) {
  const GoldenCase& c = GetParam();
  TestApp t;
  seed_fixture(t.store());
  // The whole key script is queued before print_menu runs, and the final Esc leaves the menu.
  fill_menu(t.term, c.from, c.to, "Anna Berger").ext(c.report_key).esc();
  print_menu(t.app);
  EXPECT_EQ(t.printer.output, golden(c.page));
  EXPECT_EQ(t.printer.opens, 1);
  EXPECT_EQ(t.term.beeps, 0);
}

// The period over two months appears only with F1, because the F2 list refuses one that leaves the
// month.
INSTANTIATE_TEST_SUITE_P(
    FixtureMonth, GoldenPages,
    ::testing::Values(GoldenCase{"010593", "310593", scan::F1, "statement_may93.txt"},
                      GoldenCase{"010593", "300693", scan::F1, "statement_may_june93.txt"},
                      GoldenCase{"010593", "310593", scan::F2, "trip_list_may93.txt"},
                      GoldenCase{"010593", "310593", scan::F3, "customer_list_may93.txt"},
                      // A date typed in part is taken as it stands: "9305  " sorts before
                      // every day of May.
                      GoldenCase{"  0593", "310593", scan::F2, "trip_list_may93.txt"}));

TEST(GoldenPages, TwoStatementsInOneVisitAreIdentical) {
  TestApp t;
  seed_fixture(t.store());
  // The second F1 reuses the typed fields, so an equal page shows that no count carries over.
  fill_menu(t.term, "010593", "310593", "Anna Berger").ext(scan::F1).ext(scan::F1).esc();
  print_menu(t.app);
  EXPECT_EQ(t.printer.output, golden("statement_may93.txt") + golden("statement_may93.txt"));
  EXPECT_EQ(t.printer.opens, 2);
}

TEST(GoldenPages, ThePagesAreCodePage437WithCrLf) {
  const std::string page = golden("trip_list_may93.txt");
  EXPECT_NE(page.find("Ingenieurb\x81ro"), std::string::npos);  // ü
  // The literal is split because a hex escape takes in every hex digit after it: "\xE1e" would
  // read as one escape. The "r" after \x81 above is no hex digit.
  EXPECT_NE(page.find("Hauptstra\xE1"
                      "e"),
            std::string::npos);  // ß
  EXPECT_NE(page.find("        Bad Neuwald, den ...............\r\n"), std::string::npos);
  EXPECT_TRUE(page.ends_with("Unterschrift Arbeitgeber\f\r\n"));
  // 19 lines come before the days, 32 are shared by days and filling lines, 2 belong to the sum
  // and 6 to the foot: 59.
  EXPECT_EQ(lines_of(page).size(), 59u);
}

}  // namespace
}  // namespace velmor::testing
