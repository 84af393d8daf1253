// Lines of the trip list and the customer list that the fixture month does not show.
#include "reports/trip_lists.h"

#include <gtest/gtest.h>

#include "tests/reports/fixture.h"
#include "tests/reports/report_test.h"

namespace velmor::testing {
namespace {

// Builds a day in May 93 on which only the day of the month, the remark and the kilometres vary;
// the times, place and customer are filled in even for an absence, so a list has to leave them out
// by itself.
ReiseRecord day_with(std::string_view tag, std::string_view remark, double km) {
  ReiseRecord r = day_of({"Anna Berger", "0593", tag, "0800", "1700", 9, km, 2000, "DR", "Mainz",
                          "Kunde", "", remark});
  return r;
}

// Both ends of the period are the same month, which the heading then prints once as "Mai 93".
ReportInput input_with(std::vector<ReiseRecord> days) {
  return {fixture_rates(), fixture_employer(), fixture_anna(), std::move(days), "Mai 93", "Mai 93"};
}

// The match is case-sensitive and covers the whole remark: a leading blank or further words make
// it an ordinary trip day.
TEST(TripLists, OnlyTheExactWordsMakeAnAbsenceDay) {
  const std::pair<std::string_view, bool> cases[] = {
      {"Urlaub", true}, {"krank", true},    {"urlaub", false}, {"Urlaub halber Tag", false},
      {"Krank", false}, {" Urlaub", false}, {"", false},
  };
  for (const auto& [remark, absent] : cases) {
    SCOPED_TRACE(remark);
    EXPECT_EQ(is_absence_day(day_with("03", remark, 0)), absent);
  }
}

TEST(TripLists, AnAbsenceDayShowsItsRemarkAndItsKilometresCount) {
  const PrintedLines lines =
      trip_list_lines(input_with({day_with("03", "Urlaub", 40), day_with("04", "urlaub", 100)}));
  EXPECT_EQ(lines[19], "        03.05.93" + std::string(26, ' ') + "Urlaub              ");
  EXPECT_EQ(lines[20],
            "        04.05.93  08:00  17:00   Mainz" + std::string(25, ' ') + "   DR      100");
  EXPECT_EQ(lines[22], std::string(70, ' ') + "    140");

  const PrintedLines customers = customer_list_lines(
      input_with({day_with("03", "Urlaub", 40), day_with("04", "urlaub", 100)}));
  // Six heading lines, two lines for the single trip day and the form feed; the absence day takes
  // no lines here.
  ASSERT_EQ(customers.size(), 6u + 2u + 1u);
  EXPECT_EQ(customers[6], "        04.05.93  Kunde" + std::string(25 + 30, ' '));
}

TEST(TripLists, APeriodWithoutDaysStillPrintsHeadingTotalAndClosing) {
  const PrintedLines lines = trip_list_lines(input_with({}));
  ASSERT_EQ(lines.size(), 59u);
  EXPECT_EQ(lines[19], std::string(71, ' ') + "======");
  EXPECT_EQ(lines[20], std::string(77, ' '));  // a total of 0 is left empty
  EXPECT_EQ(lines[53], "        Bad Neuwald, den ...............");

  EXPECT_EQ(customer_list_lines(input_with({})),
            (PrintedLines{"        Anlage zur Reisekosten-Abrechnung", "        Mai 93", " ", " ",
                          " ", " ", "\f"}));
}

// The town is printed without the padding of its column, so the comma follows the last letter, and
// a name that fills the column must not lose its end.
TEST(TripLists, ThePlaceLineKeepsTheWholeTown) {
  const std::pair<std::string_view, std::string_view> towns[] = {
      {"Bad Neuwald", "Bad Neuwald"},
      {"Neuwald an der Mosel-Saar", "Neuwald an der Mosel-Saar"},  // all 25 characters
      {"Trier", "Trier"},
  };
  for (const auto& [town, shown] : towns) {
    ReportInput input = input_with({});
    input.employer.AGORT = town;
    EXPECT_EQ(trip_list_lines(input)[53],
              "        " + std::string(shown) + ", den ...............");
  }
}

}  // namespace
}  // namespace velmor::testing
