/*
 * Pins the fixed-width date and time texts: how parts are moved between the typed, stored and
 * shown layouts, and which texts count as a real day or time. The rearranging functions judge
 * nothing and turn blanks or short input into blanks at the right places. The ISO conversion of a
 * typed limit and the calendar checks are strict and refuse what does not exist. Stored dates run
 * year, month, day with two digits each, typed ones day, month, year.
 */
#include "text/dates.h"

#include <gtest/gtest.h>

namespace velmor {
namespace {

TEST(Dates, EachLayoutBecomesTheOtherPartForPart) {
  using Rearrangement = std::string (*)(std::string_view);
  // Padding goes on the right before the parts are taken. So "0103" is read as "0103  ": day 01,
  // month 03 and a blank year, which comes first in the stored form and gives "  0301".
  const struct {
    const char* what;
    Rearrangement f;
    std::string_view in;
    std::string_view out;
  } cases[] = {
      {"typed to stored", datum_from_ttmmjj, "050394", "940305"},
      {"typed to stored", datum_from_ttmmjj, "311299", "991231"},
      {"typed to stored", datum_from_ttmmjj, "      ", "      "},
      // Short texts are padded, never read past; long ones are cut.
      {"typed to stored", datum_from_ttmmjj, "0103", "  0301"},
      {"typed to stored", datum_from_ttmmjj, "", "      "},
      {"typed to stored", datum_from_ttmmjj, "05039412", "940305"},
      {"stored to shown", datum_dotted, "930501", "01.05.93"},
      {"stored to shown", datum_dotted, "001231", "31.12.00"},
      {"stored to shown", datum_dotted, "9305", "  .05.93"},
      {"month of stored", month_of_datum, "930501", "05"},
      {"month of stored", month_of_datum, "93 501", " 5"},
      {"month of stored", month_of_datum, "9", "  "},
      {"year of stored", year_of_datum, "930501", "93"},
      {"year of stored", year_of_datum, "", "  "},
      {"month of MMJJ", month_of_mmjj, "1293", "12"},
      {"month of MMJJ", month_of_mmjj, "1", "1 "},
      {"MMJJ of typed", mmjj_of_ttmmjj, "010593", "0593"},
      {"MMJJ of typed", mmjj_of_ttmmjj, "3105  ", "05  "},
      {"MMJJ of typed", mmjj_of_ttmmjj, "310", "0   "},
      {"time shown", time_with_colon, "0800", "08:00"},
      {"time shown", time_with_colon, "2359", "23:59"},
      {"time shown", time_with_colon, "    ", "  :  "},
      {"time shown", time_with_colon, "8", "8 :  "},
  };
  for (const auto& c : cases) EXPECT_EQ(c.f(c.in), c.out) << c.what << " \"" << c.in << '"';
}

// Month and year arrive together as MMJJ and the day apart. Each is brought to its own width
// first: "03" becomes "03  " and "5" becomes "5 ", hence a blank year, month 03 and day "5 ".
TEST(Dates, TheStoredDateIsMadeOfTheTypedMonthYearAndDay) {
  const struct {
    std::string_view mj, tag, datum;
  } cases[] = {
      {"0394", "05", "940305"}, {"1299", "31", "991231"},
      {"03", "5", "  035 "},  // short texts are padded, never read past
      {"", "", "      "},       {"039412", "051", "940305"},  // long ones are cut
  };
  for (const auto& c : cases) EXPECT_EQ(datum_from(c.mj, c.tag), c.datum) << c.mj << ' ' << c.tag;
}

// Letters in the target layout fetch the characters standing under the same letters in the source
// layout; a dot, colon or dash is copied as it is. Parts may be left out, and an empty target
// gives an empty text. With "AB" under MMJJ the year is blank, so JJ-MM gives "  -AB".
TEST(Dates, ARearrangementTakesThePartsInTheirOrderAndKeepsOtherCharacters) {
  const struct {
    std::string_view text, from, to, out;
  } cases[] = {
      {"ABCDEF", "JJMMTT", "TTMMJJ", "EFCDAB"},
      {"ABCDEF", "JJMMTT", "TT.MM.JJ", "EF.CD.AB"},
      {"ABCD", "HHMM", "HH:MM", "AB:CD"},
      {"ABCD", "HHMM", "MMHH", "CDAB"},
      {"ABCD", "MMJJ", "JJ", "CD"},
      {"ABCD", "MMJJ", "", ""},
      {"AB", "MMJJ", "JJ-MM", "  -AB"},
  };
  for (const auto& c : cases)
    EXPECT_EQ(rearranged(c.text, c.from, c.to), c.out) << c.from << " to " << c.to;
}

}  // namespace
}  // namespace velmor

namespace velmor {
namespace {

// The two sides of the boundary are 70, read as 1970, and 69, read as 2069.
TEST(IsoDates, TwoDigitYearsFrom70AreOfThe1900s) {
  const std::pair<std::string_view, std::string_view> cases[] = {
      {"930517", "1993-05-17"}, {"700101", "1970-01-01"}, {"691231", "2069-12-31"},
      {"000229", "2000-02-29"}, {"261224", "2026-12-24"},
  };
  for (const auto& [jjmmtt, iso] : cases) EXPECT_EQ(iso_date(jjmmtt), iso) << jjmmtt;
}

// Six digits are read as day, month, year, so "010126" is 1 January 2026. Ten characters must be
// ISO with dashes and leading zeros. Anything else yields no value, as does a day missing from its
// month: 1900 had no 29 February, being divisible by 100 but not by 400, while 2000 had one.
TEST(IsoDates, ALimitIsTypedAsInTheMasksOrGivenInIso) {
  const std::pair<std::string_view, std::optional<std::string>> cases[] = {
      {"010126", "2026-01-01"},
      {"311299", "1999-12-31"},
      {"2026-01-01", "2026-01-01"},
      {"1969-07-20", "1969-07-20"},  // a four-digit year stands as given
      {"01012026", std::nullopt},
      {"0101", std::nullopt},
      {"", std::nullopt},
      {"01.01.26", std::nullopt},
      {"011326", std::nullopt},
      {"000126", std::nullopt},
      {"320126", std::nullopt},
      {"2026-13-01", std::nullopt},
      {"2026-1-01", std::nullopt},
      {"2026/01/01", std::nullopt},
      {"x10126", std::nullopt},
      // a day the month does not have
      {"300226", std::nullopt},
      {"310626", std::nullopt},
      {"2026-02-30", std::nullopt},
      {"2026-11-31", std::nullopt},
      {"290226", std::nullopt},
      {"290224", "2024-02-29"},
      {"2000-02-29", "2000-02-29"},
      {"1900-02-29", std::nullopt},
      {"311226", "2026-12-31"},
  };
  for (const auto& [given, iso] : cases) EXPECT_EQ(iso_date_given(given), iso) << given;
}

// Takes the stored order, so "261131" is 31 November 2026 and fails. Two-digit years cover 1970 to
// 2069, where 2000 is the sole century year and a leap year. A blank is not read as zero, and five
// characters are too few.
TEST(Calendar, ADateIsRealWhenItsMonthHasTheDay) {
  const std::pair<std::string_view, bool> cases[] = {
      {"261130", true},  {"261131", false}, {"260228", true},  {"260229", false},
      {"240229", true},  {"000229", true},  {"990229", false}, {"960229", true},
      {"260131", true},  {"260132", false}, {"260100", false}, {"261301", false},
      {"260001", false}, {"2601 1", false}, {"26013", false},  {"      ", false},
  };
  for (const auto& [jjmmtt, real] : cases) EXPECT_EQ(is_real_date(jjmmtt), real) << jjmmtt;
}

// 2400 passes as the end of a day but 2401 does not. Minutes are checked apart from the hour, so
// 0875 fails although it is below 2400.
TEST(Calendar, ATimeIsAClockTimeWithMinutesBelowSixtyAndMidnightAsTheDaysEnd) {
  const std::pair<std::string_view, bool> cases[] = {
      {"0000", true},  {"0800", true},  {"1730", true},  {"2359", true},  {"2400", true},
      {"0875", false}, {"1275", false}, {"0860", false}, {"2401", false}, {"2459", false},
      {"2500", false}, {"9999", false}, {" 800", false}, {"08 0", false}, {"080", false},
  };
  for (const auto& [hhmm, clock] : cases) EXPECT_EQ(is_clock_time(hhmm), clock) << hhmm;
}

// The form is eight digits, a dash and six digits, with a four-digit year. Unlike the clock time
// above, hour 24 is refused, and so is second 60. "2020010-1120000" has the right length but its
// dash one place early.
TEST(Calendar, ATimeStampIsARealDayAndASecondOfIt) {
  const std::pair<std::string_view, bool> cases[] = {
      {"20270104-052237", true},  {"20240229-000000", true},   {"19991231-235959", true},
      {"20230229-120000", false}, {"21000229-120000", false},  {"20201301-250000", false},
      {"20200100-120000", false}, {"20200101-240000", false},  {"20200101-126000", false},
      {"20200101-120060", false}, {"20200101_120000", false},  {"2020010-1120000", false},
      {"20200101-12000", false},  {"20200101-1200000", false}, {"2020O101-120000", false},
  };
  for (const auto& [stamp, real] : cases) EXPECT_EQ(is_time_stamp(stamp), real) << stamp;
}

}  // namespace
}  // namespace velmor
