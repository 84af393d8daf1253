/*
 * Finds what a trip day earns from the rate record: a kilometre test and an hours test, neither
 * looking at the other's value, and a table of member pointers that turns a tier into its amount.
 */
#include "store/rate_tiers.h"

namespace velmor {

namespace {

/// The rate record's allowance columns in the order of kTiers.
constexpr std::array<Currency KSRecord::*, kTierCount> kTierAmounts{
    &KSRecord::KS35, &KSRecord::KS28, &KSRecord::KS17, &KSRecord::KS10};

// Raising the threshold to Currency keeps fractions in the comparison: 17.25 hours lies above an
// ST17 of 17.
Currency whole(std::int16_t n) {
  return Currency::from_int(n);
}

}  // namespace

Currency tier_amount(const KSRecord& rates, Tier tier) {
  return rates.*kTierAmounts[static_cast<std::size_t>(index_of(tier))];
}

bool far_enough_for_a_tier(Currency km, const KSRecord& rates) {
  return km >= whole(rates.MINENTF);
}

std::optional<Tier> tier_by_hours(Currency hours, const KSRecord& rates) {
  const auto within = [&](std::int16_t low, std::int16_t high) {
    return whole(low) <= hours && hours <= whole(high);
  };
  if (within(rates.ST10, rates.ST17)) return Tier::D;
  if (within(rates.ST17, rates.ST28)) return Tier::C;
  if (within(rates.ST28, rates.ST35)) return Tier::B;
  if (hours > whole(rates.ST35)) return Tier::A;
  return std::nullopt;
}

}  // namespace velmor
