/*
 * Converts dates and times between fixed-width layouts and checks them against the calendar. The
 * conversions go through rearranged, which moves characters by matching pattern letters and does
 * not check them. The date checks test length and digits first, then bring the date into the
 * YYYY-MM-DD layout that day_in_calendar reads by position; a two-digit year gets its century from
 * century_of on the way.
 */
#include "text/dates.h"

#include <algorithm>

#include "text/formats.h"

namespace velmor {

namespace {

// True for an empty text as well, so the callers compare the size first.
bool all_digits(std::string_view text) {
  return std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
}

/// The number of the two digits at `at`; the caller has checked that they are digits.
int two_digits(std::string_view text, std::size_t at) {
  return (text[at] - '0') * 10 + (text[at + 1] - '0');
}

/// Whether the calendar has the day of a YYYY-MM-DD date of digits.
bool day_in_calendar(std::string_view iso) {
  const int day = two_digits(iso, 8);
  // A month outside 1 to 12 has 0 days, so no day passes for it.
  return day >= 1 &&
         day <= days_in_month(two_digits(iso, 0) * 100 + two_digits(iso, 2), two_digits(iso, 5));
}

}  // namespace

// With from "MMJJTT" and to "JJ-MM-TT", "129931" becomes "99-12-31": the second J of `to` takes
// the character under the second J of `from`. A character that `from` lacks, such as "-", is
// copied as it stands.
std::string rearranged(std::string_view text, std::string_view from, std::string_view to) {
  const std::string source = fixed_width(text, from.size());
  std::string out;
  out.reserve(to.size());
  for (std::size_t i = 0; i < to.size(); ++i) {
    const char part = to[i];
    // The n-th character of a part in `to` is the n-th of that part in `from`.
    auto nth = std::count(to.begin(), to.begin() + static_cast<std::ptrdiff_t>(i), part);
    std::size_t at = from.find(part);
    for (; nth > 0 && at != std::string_view::npos; --nth) at = from.find(part, at + 1);
    out += at == std::string_view::npos ? part : source[at];
  }
  return out;
}

std::string datum_from(std::string_view mj, std::string_view tag) {
  // Each part gets its width before they are joined, so that a short mj cannot shift the day out
  // of its place.
  return rearranged(fixed_width(mj, kMonthYear.size()) + fixed_width(tag, 2), "MMJJTT",
                    kStoredDate);
}

std::string datum_from_ttmmjj(std::string_view ttmmjj) {
  return rearranged(ttmmjj, kTypedDate, kStoredDate);
}

std::string datum_dotted(std::string_view jjmmtt) {
  return rearranged(jjmmtt, kStoredDate, kShownDate);
}

std::string month_of_datum(std::string_view jjmmtt) {
  return rearranged(jjmmtt, kStoredDate, "MM");
}

std::string year_of_datum(std::string_view jjmmtt) {
  return rearranged(jjmmtt, kStoredDate, "JJ");
}

std::string month_of_mmjj(std::string_view mmjj) {
  return rearranged(mmjj, kMonthYear, "MM");
}

std::string mmjj_of_ttmmjj(std::string_view ttmmjj) {
  return rearranged(ttmmjj, kTypedDate, kMonthYear);
}

std::string time_with_colon(std::string_view hhmm) {
  return rearranged(hhmm, kStoredTime, kShownTime);
}

// Compared as text, which orders two digits like numbers: "70" to "99" give 19, "00" to "69" give
// 20.
std::string_view century_of(std::string_view jj) {
  return jj >= "70" ? "19" : "20";
}

std::string iso_date(std::string_view jjmmtt) {
  return std::string(century_of(year_of_datum(jjmmtt))) +
         rearranged(jjmmtt, kStoredDate, "JJ-MM-TT");
}

std::optional<std::string> iso_date_given(std::string_view text) {
  const auto digits = [&](std::size_t from, std::size_t count) {
    return std::all_of(text.begin() + static_cast<std::ptrdiff_t>(from),
                       text.begin() + static_cast<std::ptrdiff_t>(from + count),
                       [](char c) { return c >= '0' && c <= '9'; });
  };
  std::string iso;
  // The size is tested before digits, which reads at its positions without a bounds check.
  if (text.size() == kTypedDate.size() && digits(0, 6))
    iso = iso_date(datum_from_ttmmjj(text));
  else if (text.size() == 10 && digits(0, 4) && text[4] == '-' && digits(5, 2) && text[7] == '-' &&
           digits(8, 2))
    iso = text;
  else
    return std::nullopt;
  if (!day_in_calendar(iso)) return std::nullopt;
  return iso;
}

int days_in_month(int year, int month) {
  constexpr int kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  if (month < 1 || month > 12) return 0;
  // So 2000 is a leap year and 1900 is not.
  const bool leap = year % 4 == 0 && (year % 100 != 0 || year % 400 == 0);
  return month == 2 && leap ? 29 : kDays[month - 1];
}

bool is_real_date(std::string_view jjmmtt) {
  return jjmmtt.size() == kStoredDate.size() && all_digits(jjmmtt) &&
         day_in_calendar(iso_date(jjmmtt));
}

bool is_clock_time(std::string_view hhmm) {
  if (hhmm.size() != kStoredTime.size() || !all_digits(hhmm)) return false;
  const int hours = two_digits(hhmm, 0);
  const int minutes = two_digits(hhmm, 2);
  // 2400 passes as the end of a day, 2401 does not.
  return minutes <= 59 && (hours <= 23 || (hours == 24 && minutes == 0));
}

bool is_time_stamp(std::string_view stamp) {
  static constexpr std::string_view kStamp = "YYYYMMDD-HHMMSS";
  if (stamp.size() != kStamp.size() || stamp[8] != '-' || !all_digits(stamp.substr(0, 8)) ||
      !all_digits(stamp.substr(9)))
    return false;
  // Here hour 24 is refused, unlike in is_clock_time.
  return day_in_calendar(rearranged(stamp, "JJJJMMTT", "JJJJ-MM-TT")) &&
         two_digits(stamp, 9) <= 23 && two_digits(stamp, 11) <= 59 && two_digits(stamp, 13) <= 59;
}

}  // namespace velmor
