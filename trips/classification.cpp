/*
 * Turns a trip day's typed times and odometer readings into hours and kilometres, then into an
 * allowance and its kind. compute_hours_and_km has to run before classify_day, which reads only
 * the STD and KM already in the record. price_day puts a check of the rate row in front of that
 * step, and refusal_of turns a failed check into the message and target field.
 */
#include "trips/classification.h"

#include <algorithm>
#include <cmath>

#include "store/rate_tiers.h"
#include "text/formats.h"

namespace velmor {

namespace {

/// 60 x the number value of the first two characters + that of the last two.
double minutes_of(std::string_view hhmm) {
  // Only the two ends of the text count, so "0830" and "08:30" both give 60 * 8 + 30 = 510.
  const std::string_view hours = hhmm.substr(0, 2);
  const std::string_view minutes = hhmm.size() >= 2 ? hhmm.substr(hhmm.size() - 2) : hhmm;
  return 60 * number_value(hours) + number_value(minutes);
}

Currency whole(std::int16_t n) {
  return Currency::from_int(n);
}

}  // namespace

Currency hours_of_absence(std::string_view von, std::string_view bis) {
  // From "0830" to "1715" is |1035 - 510| / 60 = 8.75 hours.
  return Currency::from_double(std::fabs(minutes_of(bis) - minutes_of(von)) / 60);
}

Currency kilometres(std::string_view typed_km, std::string_view kma, std::string_view kme) {
  const double start = number_value(kma);
  const double end = number_value(kme);
  // A reading of 0 or a blank one counts as not entered, so the typed distance stands.
  if (start > 0 && end > 0) return Currency::from_double(end - start);
  return Currency::from_double(number_value(typed_km));
}

void compute_hours_and_km(ReiseRecord& day, std::string_view typed_km) {
  day.STD = hours_of_absence(day.VON, day.BIS);
  day.KM = kilometres(typed_km, day.KMA, day.KME);
}

RateCheck check_rates(const std::optional<KSRecord>& row) {
  if (!row) return RateCheck::NoRates;
  if (std::ranges::all_of(kTiers, [&](Tier t) { return tier_amount(*row, t) == Currency(); }))
    return RateCheck::RatesZero;
  return RateCheck::Classify;
}

std::optional<RateRefusal> refusal_of(RateCheck check) {
  switch (check) {
    case RateCheck::Classify:
      return std::nullopt;
    case RateCheck::NoRates:
      return RateRefusal{"Keine Kostensätze vorhanden", 12, false};
    case RateCheck::RatesZero:
      return RateRefusal{"Kostensätze stehen auf Null", 1, true};
  }
  return std::nullopt;
}

// Rule numbers run against the tier index: with four tiers, index 3 gives rule 1 and index 0 gives
// rule 4.
Classification classify(Currency std_hours, Currency km, const KSRecord& rates) {
  // A business trip's tier comes first; only a day that earns none can be an errand.
  if (far_enough_for_a_tier(km, rates))
    if (const std::optional<Tier> tier = tier_by_hours(std_hours, rates))
      return {kTierCount - index_of(*tier), tier_amount(rates, *tier), "DR"};
  // Both comparisons are strict: with MINSTD 8, exactly 8 hours earns nothing. A day far enough
  // for a tier but matching none also reaches this test.
  if (std_hours > whole(rates.MINSTD) && km < whole(rates.MINKM))
    return {5, whole(rates.DGDM), "DG"};
  return {};
}

void classify_day(ReiseRecord& day, const KSRecord& rates, NoRule when_none) {
  const Classification c = classify(day.STD, day.KM, rates);
  day.DM = c.dm;
  if (c.rule != 0)
    day.DR = c.dr;
  else if (when_none == NoRule::BlankKind)
    day.DR.clear();
}

RateCheck price_day(Store& store, KSRecord& rates, ReiseRecord& day) {
  std::optional<KSRecord> row;
  if (store.row_count(Table::KS) > 0) {
    store.move_first(Table::KS);
    store.retrieve_row(rates);
    // Without a row, `row` stays empty and `rates` keeps its earlier contents; with one, `rates`
    // is overwritten even if the check then refuses.
    row = rates;
  }
  const RateCheck check = check_rates(row);
  if (check == RateCheck::Classify) classify_day(day, rates, NoRule::BlankKind);
  return check;
}

}  // namespace velmor
