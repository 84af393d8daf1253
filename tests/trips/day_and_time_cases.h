#pragma once
#include <string_view>

namespace velmor::testing {

/// A day typed as month/year and day, and JJMMTT when the calendar has it (empty when
/// not). February 29th needs a leap year, the century read from the two digits.
struct DateCase {
  std::string_view mj, tag;
  std::string_view datum;
};
inline constexpr DateCase kDateCases[] = {
    {"1193", "31", ""},       {"0293", "30", ""},       {"0225", "29", ""},
    {"0224", "29", "240229"}, {"0200", "29", "000229"}, {"1293", "31", "931231"},
};

/// A time typed as HHMM, and whether it is one of the clock: 2400 ends a day.
struct TimeCase {
  std::string_view hhmm;
  bool of_the_clock;
};
inline constexpr TimeCase kTimeCases[] = {
    {"0875", false}, {"2401", false}, {"2459", false}, {"1260", false},
    {"2400", true},  {"0000", true},  {"2359", true},
};

}  // namespace velmor::testing
