#include "text/dates.h"

#include <algorithm>

#include "text/formats.h"

namespace velmor {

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

}  // namespace velmor
