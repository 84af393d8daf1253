#pragma once
#include <array>
#include <span>
#include <string_view>

#include "store/records.h"
#include "text/dates.h"
#include "text/formats.h"

namespace velmor {

// What a trip day's month/year, name, day and times must hold before it is stored, and
// what the user is told when they do not. Each rule is a plain function of the day; the
// trip entry mask and the change mask list the checks they make, in their order, in
// tables of their own.

/// A check of a trip day's columns.
struct TripCheck {
  int field;  ///< the trip field (1 to 12) that holds the column checked
  bool (*fails)(const ReiseRecord&);
  std::string_view message;       ///< UTF-8
  bool waived_by_remark = false;  ///< a day with a remark (leave, say) needs no times or km

  /// The day fails the check, and no remark waives it.
  bool refuses(const ReiseRecord& day) const {
    return (!waived_by_remark || day.BEMERK.blank()) && fails(day);
  }
};

/// The first of the checks that refuses the day, or none.
const TripCheck* first_refusal(std::span<const TripCheck> checks, const ReiseRecord& day);

bool month_year_missing(const ReiseRecord& day);
/// The month, the first two characters of MJ, is not 1 to 12.
bool month_out_of_range(const ReiseRecord& day);
/// MJ holds a blank: month and year are not typed in full.
bool month_year_partly_blank(const ReiseRecord& day);
bool name_missing(const ReiseRecord& day);
bool day_missing(const ReiseRecord& day);
/// The day is not 1 to 31; once month/year pass their checks, a day that month does not
/// have (31.11., 29.02.93; 29.02.00 is one, its year read as 2000).
bool day_not_in_month(const ReiseRecord& day);

template <auto Time>
bool time_missing(const ReiseRecord& day) {
  return (day.*Time).blank();
}
/// Not blank, but with a blank in it (" 6 ", "08 0").
template <auto Time>
bool time_partly_blank(const ReiseRecord& day) {
  return !(day.*Time).blank() && contains_blank(day.*Time);
}
/// Neither blank nor a time of the clock (0875, 2430; 2400 is the end of a day).
template <auto Time>
bool time_off_the_clock(const ReiseRecord& day) {
  return !(day.*Time).blank() && !is_clock_time(day.*Time);
}

inline constexpr TripCheck kMonthYearMissing{1, month_year_missing, "Monats-/Jahresangabe fehlt"};
inline constexpr TripCheck kMonthOutOfRange{1, month_out_of_range, "Monatsangabe überprüfen"};
inline constexpr TripCheck kMonthYearPartlyBlank{1, month_year_partly_blank,
                                                 "Monats-/Jahresangabe muß 4stellig sein"};
inline constexpr TripCheck kNameMissing{2, name_missing, "Namensangabe fehlt"};
inline constexpr TripCheck kDayMissing{3, day_missing, "Reisetag fehlt"};
inline constexpr TripCheck kDayNotInMonth{3, day_not_in_month, "Reisetag überprüfen"};

inline constexpr TripCheck kTimeFromMissing{4, time_missing<&ReiseRecord::VON>,
                                            "Uhrzeit von.. fehlt", true};
inline constexpr TripCheck kTimeFromPartlyBlank{4, time_partly_blank<&ReiseRecord::VON>,
                                                "Uhrzeit von.. muß 4stellig sein", true};
inline constexpr TripCheck kTimeFromOffTheClock{4, time_off_the_clock<&ReiseRecord::VON>,
                                                "Uhrzeit von.. überprüfen", true};
inline constexpr TripCheck kTimeToMissing{5, time_missing<&ReiseRecord::BIS>, "Uhrzeit bis.. fehlt",
                                          true};
inline constexpr TripCheck kTimeToPartlyBlank{5, time_partly_blank<&ReiseRecord::BIS>,
                                              "Uhrzeit bis.. muß 4stellig sein", true};
inline constexpr TripCheck kTimeToOffTheClock{5, time_off_the_clock<&ReiseRecord::BIS>,
                                              "Uhrzeit bis.. überprüfen", true};

/// The checks of month/year, in the order they are made.
inline constexpr std::array kMonthYearChecks{kMonthYearMissing, kMonthOutOfRange,
                                             kMonthYearPartlyBlank};

}  // namespace velmor
