// Which tier a day counts in, the sums, and the lines of a statement.
#include "reports/statement.h"

#include <gtest/gtest.h>

#include <array>
#include <vector>

#include "support/memory_printer.h"
#include "tests/reports/fixture.h"
#include "tests/reports/report_test.h"

namespace velmor::testing {
namespace {

// One trip day in short form; dm is the day's allowance in Pfennig, so 4600 stands for 46,00 DM.
struct Day {
  double hours;
  double km;
  int dm;
};

// Sets just the three fields the cases vary and leaves the rest of the record as constructed, so a
// tier can come only from hours, kilometres and amount.
ReiseRecord trip_day(const Day& d) {
  ReiseRecord r;
  r.STD = Currency::from_double(d.hours);
  r.KM = Currency::from_double(d.km);
  r.DM = Currency::from_int(d.dm);
  return r;
}

// The amounts run from KS35, the rate of tier a, down to KS10, the rate of d, in the same order as
// the counts; swapping two of them would check the wrong tier.
struct CountCase {
  const char* what;
  int ks35, ks28, ks17, ks10;
  std::vector<Day> days;
  std::array<int, 4> counts;  // a, b, c, d
};

// Thresholds 6, 8, 10 and 12 hours, MINENTF 20 km.
const CountCase kCountCases[] = {
    {"four different amounts: each day in the tier of its amount",
     4600,
     3100,
     2000,
     1000,
     {{13, 250, 4600}, {10.5, 180, 3100}, {9.5, 120, 2000}, {7.5, 60, 1000}, {12, 30, 3100}},
     {1, 2, 1, 1}},
    {"b and c equal: the hours choose, a day counts once",
     4600,
     2500,
     2500,
     1000,
     {{9.5, 120, 2500}, {11, 120, 2500}, {10, 120, 2500}, {12, 120, 2500}},
     {0, 2, 2, 0}},
    {"b and c equal, hours of neither: the first tier of that amount",
     4600,
     2500,
     2500,
     1000,
     {{7, 120, 2500}, {13, 120, 2500}},
     {0, 2, 0, 0}},
    {"all four equal: the hours choose",
     3000,
     3000,
     3000,
     3000,
     {{13, 120, 3000}, {11, 120, 3000}, {9, 120, 3000}, {7, 120, 3000}, {5, 120, 3000}},
     {2, 1, 1, 1}},
    {"below MINENTF km a day with a tier amount is not counted",
     4600,
     3100,
     2000,
     1000,
     {{10.5, 19, 3100}, {10.5, 20, 3100}},
     {0, 1, 0, 0}},
    {"a DG day and days under earlier rates count in no tier",
     4600,
     3100,
     2000,
     1000,
     {{9, 15, 5}, {13, 250, 4200}, {10.5, 180, 2800}, {0, 0, 0}},
     {0, 0, 0, 0}},
};

// The amount picks the tier, and the hours decide only between tiers of equal amount. With b and c
// both at 2500, 9.5 hours goes to c and 11 to b; the shared end of 10 belongs to c, and 12 to b,
// giving {0, 2, 2, 0}. If the hours fit none of the equal tiers, the first one takes the day: 7
// and 13 hours both land in b, and with four equal amounts the 5-hour day joins the 13-hour day in
// a.
TEST(StatementCounting, DaysCountInAtMostOneTier) {
  for (const CountCase& c : kCountCases) {
    SCOPED_TRACE(c.what);
    // Starts each case from fresh fixture rates, so that one case's amounts cannot leak into the
    // next; the thresholds and MINENTF stay those of the fixture.
    KSRecord rates = fixture_rates();
    rates.KS35 = Currency::from_int(c.ks35);
    rates.KS28 = Currency::from_int(c.ks28);
    rates.KS17 = Currency::from_int(c.ks17);
    rates.KS10 = Currency::from_int(c.ks10);
    std::vector<ReiseRecord> days;
    // The distances in the table are whole numbers, so this sum in double is exact and can be
    // compared for equality.
    double km = 0;
    for (const Day& d : c.days) {
      days.push_back(trip_day(d));
      km += d.km;
    }
    const StatementTotals totals = count_statement(days, rates);
    EXPECT_EQ(totals.count, c.counts);
    // Every day's kilometres count, whatever its tier.
    EXPECT_EQ(totals.km_total, Currency::from_double(km));
    // days() is the sum of the tiers, not the number of records: the last case passes four days
    // and expects 0.
    int counted = 0;
    for (int n : c.counts) counted += n;
    EXPECT_EQ(totals.days(), counted);
  }
}

// Rates are held in Pfennig and amounts in DM: 3 times 4650 must give 139.5, not 13950. The fourth
// day matches no tier amount, yet its 15 km join the 3 times 333 in the mileage line.
TEST(StatementCounting, AmountsAreCountTimesRateInDm) {
  KSRecord rates = fixture_rates();
  rates.KS35 = Currency::from_int(4650);
  rates.KMGELD = 38;
  const std::vector<ReiseRecord> days{trip_day({13, 333, 4650}), trip_day({13, 333, 4650}),
                                      trip_day({13, 333, 4650}), trip_day({9, 15, 5})};
  const StatementTotals totals = count_statement(days, rates);
  EXPECT_EQ(totals.amount[0], Currency::from_double(139.5));
  EXPECT_EQ(totals.amount[1], Currency{});
  const PrintedLines lines = statement_lines(totals, rates, fixture_anna(), "Mai 93", "Mai 93");
  EXPECT_EQ(lines[41], "        zu a.      3 Tage mal 46,50 DM ergibt    139,50 DM");
  // 1014 km at 0,38 DM.
  EXPECT_EQ(lines[53], "        1.014 mal 0,38 DM ergibt 385,32 DM");
}

// The day earns tier a through its amount of 4600, so clearing ST10 changes only the printed text:
// the lower bound in the line of tier d turns blank.
TEST(StatementLines, ATierWithoutDaysPrintsZeroes) {
  KSRecord rates = fixture_rates();
  rates.ST10 = 0;  // "##" leaves a zero empty
  const std::vector<ReiseRecord> days{trip_day({13, 250, 4600})};
  const PrintedLines lines =
      statement_lines(count_statement(days, rates), rates, fixture_anna(), "Mai 93", "Juni 93");
  ASSERT_EQ(lines.size(), 55u);
  EXPECT_EQ(lines[24], "        Mai 93 bis Juni 93");
  EXPECT_EQ(lines[32], "        a.   1 Tage  -  laenger als 12 Std. und mind. 20 Km vom Domizil");
  EXPECT_EQ(lines[33], "        b.   0 Tage  -  10      bis 12 Std. und mind. 20 Km vom Domizil");
  EXPECT_EQ(lines[35], "        d.   0 Tage  -          bis  8 Std. und mind. 20 Km vom Domizil");
  EXPECT_EQ(lines[42], "        zu b.      0 Tage mal 31,00 DM ergibt      0,00 DM");
  EXPECT_EQ(lines[44], "        zu d.      0 Tage mal 10,00 DM ergibt      0,00 DM");
  EXPECT_EQ(lines[53], "        250 mal 0,42 DM ergibt 105,00 DM");
  // The form feed is a line of its own at the end and ejects the page.
  EXPECT_EQ(lines[54], "\f");
}

// Both days lie below 20 km and carry no tier amount. The printer must not even be opened, but the
// totals still come back with 15 + 12 = 27 km, so a caller can tell an empty count from missing
// days.
TEST(StatementPrinting, NothingCountedPrintsNothing) {
  ReportInput input{fixture_rates(), fixture_employer(),
                    fixture_anna(),  {trip_day({9, 15, 5}), trip_day({9, 12, 5})},
                    "Mai 93",        "Mai 93"};
  MemoryPrinter printer;
  const StatementTotals totals = print_statement(printer, input);
  EXPECT_EQ(totals.days(), 0);
  EXPECT_EQ(totals.km_total, Currency::from_int(27));
  EXPECT_EQ(printer.opens, 0);
  EXPECT_EQ(printer.output, "");
}

TEST(StatementPrinting, AFaultPartWayLeavesTheLinesWritten) {
  ReportInput input{fixture_rates(), fixture_employer(),
                    fixture_anna(),  {trip_day({13, 250, 4600})},
                    "Mai 93",        "Mai 93"};
  MemoryPrinter printer;
  // Four writes succeed and the next one throws, so the output holds exactly four lines: three
  // blank ones and the name padded to 25 characters. The fault has to reach the caller, and what
  // was already written stays.
  printer.fail_after_writes = 4;
  EXPECT_THROW(print_statement(printer, input), PrinterFault);
  EXPECT_EQ(printer.output, " \r\n \r\n \r\n        Anna Berger              \r\n");
}

}  // namespace
}  // namespace velmor::testing
