/*
 * Predicates on single columns of a trip day, which tables of checks point to, and the search that
 * runs such a table in order and stops at the first refusal.
 */
#include "trips/trip_checks.h"

#include <algorithm>

namespace velmor {

// The result points into the caller's table, so that table must outlive it.
const TripCheck* first_refusal(std::span<const TripCheck> checks, const ReiseRecord& day) {
  for (const TripCheck& check : checks)
    if (check.refuses(day)) return &check;
  return nullptr;
}

bool month_year_missing(const ReiseRecord& day) {
  return day.MJ.blank();
}

bool month_out_of_range(const ReiseRecord& day) {
  const double month = number_value(month_of_mmjj(day.MJ));
  return month < 1 || month > 12;
}

bool month_year_partly_blank(const ReiseRecord& day) {
  return contains_blank(day.MJ);
}

bool name_missing(const ReiseRecord& day) {
  return day.NAME.blank();
}

bool day_missing(const ReiseRecord& day) {
  return day.TAG.blank();
}

bool day_not_in_month(const ReiseRecord& day) {
  const double tag = number_value(day.TAG);
  // Needs no month: day 32 is refused even while MJ is blank.
  if (tag < 1 || tag > 31) return true;
  // Month/year not typed yet (left blank with Up, say) cannot narrow the day.
  const bool month_known = std::none_of(kMonthYearChecks.begin(), kMonthYearChecks.end(),
                                        [&](const TripCheck& c) { return c.fails(day); });
  // With MJ "1393" day 31 passes here, since month 13 is left to the month's own check; with
  // "1193" it fails.
  return month_known && !is_real_date(datum_from(day.MJ, day.TAG));
}

}  // namespace velmor
