#pragma once
#include <optional>
#include <string>
#include <string_view>

namespace velmor {

// Dates and times are texts of two-digit parts: JJ year, MM month, TT day; HH hours and
// MM minutes. A day is stored as JJMMTT, so that dates compare as texts; it is typed as
// TTMMJJ and as MMJJ with TT, and shown as TT.MM.JJ. A time is stored as HHMM and shown
// as HH:MM. Every change from one to another is a rearrangement of the parts.

inline constexpr std::string_view kStoredDate = "JJMMTT";
inline constexpr std::string_view kTypedDate = "TTMMJJ";
inline constexpr std::string_view kShownDate = "TT.MM.JJ";
inline constexpr std::string_view kMonthYear = "MMJJ";
inline constexpr std::string_view kStoredTime = "HHMM";
inline constexpr std::string_view kShownTime = "HH:MM";

/// `text`, laid out as `from`, in the layout `to`: each letter of `to` takes the character
/// of the same part in `from` (the first J of `to` the first J of `from`, and so on), any
/// other character of `to` stands as it is. A text shorter than `from` is padded with
/// blanks and one longer is cut, so a part is never read past the text's end.
std::string rearranged(std::string_view text, std::string_view from, std::string_view to);

/// JJMMTT from MMJJ and TT.
std::string datum_from(std::string_view mj, std::string_view tag);
/// JJMMTT from a date typed as TTMMJJ (period limits of the overviews and the print menu).
std::string datum_from_ttmmjj(std::string_view ttmmjj);
/// TT.MM.JJ from JJMMTT, as lists show a date.
std::string datum_dotted(std::string_view jjmmtt);
/// MM of a JJMMTT date.
std::string month_of_datum(std::string_view jjmmtt);
/// JJ of a JJMMTT date.
std::string year_of_datum(std::string_view jjmmtt);
/// MM of an MMJJ month.
std::string month_of_mmjj(std::string_view mmjj);
/// MMJJ of a date typed as TTMMJJ.
std::string mmjj_of_ttmmjj(std::string_view ttmmjj);
/// HH:MM from HHMM.
std::string time_with_colon(std::string_view hhmm);

/// The century of a two-digit year, as the masks take a date: "19" for 70 to 99, "20"
/// for 00 to 69.
std::string_view century_of(std::string_view jj);
/// YYYY-MM-DD of a JJMMTT date, its century by century_of; ISO dates sort as texts across
/// the turn of the century, which JJMMTT does not.
std::string iso_date(std::string_view jjmmtt);
/// YYYY-MM-DD of a date given as TTMMJJ (its century by century_of) or as YYYY-MM-DD;
/// nothing when it is neither, or when the day does not exist.
std::optional<std::string> iso_date_given(std::string_view text);

/// The days of a month (1 to 12) of a four-digit year, 0 for any other month.
int days_in_month(int year, int month);
/// Whether a JJMMTT date names a day the calendar has, its century by century_of:
/// 310426 and 290225 do not, 290200 does.
bool is_real_date(std::string_view jjmmtt);
/// Whether an HHMM time is a time of the clock: four digits, minutes 00 to 59, hours 00
/// to 23, and 2400 as the end of a day; 0875 and 2430 are not.
bool is_clock_time(std::string_view hhmm);
/// Whether a text is a time stamp YYYYMMDD-HHMMSS of a day the calendar has and a second
/// of it (hours 00 to 23, minutes and seconds 00 to 59): 20201301-250000 is none.
bool is_time_stamp(std::string_view stamp);

}  // namespace velmor
