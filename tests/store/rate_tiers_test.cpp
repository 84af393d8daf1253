/*
 * Checks how a day's hours, distance and rates lead to a tier and its amount. The hours select a
 * tier or none, a separate test on kilometres decides whether the day is far enough, and the tier
 * then names its amount column in the rates. The thresholds come from the rates record, so a test
 * can move them.
 */
#include "store/rate_tiers.h"

#include <gtest/gtest.h>

#include "support/example_rates.h"

namespace velmor {
namespace {

// The example rates: ST10 6, ST17 8, ST28 10, ST35 12 hours; MINENTF 20 km.
TEST(RateTiers, TheHoursRangesShareTheirEndsAndTheLowerTierTakesAnEnd) {
  const KSRecord rates = testing::example_rates();
  // Values 0.0001 apart probe both sides of each threshold, while 5.9833 and 8.0167 are real clock
  // times, 5:59 and 8:01. Tier d includes both its ends, 6 and 8; each higher tier begins just
  // above its lower threshold.
  const std::pair<double, std::optional<Tier>> cases[] = {
      {0, std::nullopt},  {5.9833, std::nullopt}, {5.9999, std::nullopt}, {6, Tier::D},
      {8, Tier::D},       {8.0001, Tier::C},      {8.0167, Tier::C},      {10, Tier::C},
      {10.0001, Tier::B}, {10.5, Tier::B},        {12, Tier::B},          {12.0001, Tier::A},
      {12.0167, Tier::A}, {24, Tier::A},
  };
  for (const auto& [hours, tier] : cases) {
    SCOPED_TRACE(hours);
    EXPECT_EQ(tier_by_hours(Currency::from_double(hours), rates), tier);
  }
}

TEST(RateTiers, EqualThresholdsLeaveTheHigherTierOnlyItsOpenEnd) {
  KSRecord rates = testing::example_rates();
  rates.ST28 = rates.ST35 = 10;  // b shrinks to exactly 10 hours, which c takes first
  const std::pair<double, std::optional<Tier>> cases[] = {
      {10, Tier::C}, {10.0001, Tier::A}, {9.9999, Tier::C}};
  for (const auto& [hours, tier] : cases) {
    SCOPED_TRACE(hours);
    EXPECT_EQ(tier_by_hours(Currency::from_double(hours), rates), tier);
  }
}

TEST(RateTiers, ExactlyMinentfKilometresIsFarEnough) {
  const KSRecord rates = testing::example_rates();
  // The limit itself counts, and a negative distance is simply too short.
  const std::pair<double, bool> cases[] = {
      {19.9999, false}, {20, true}, {150, true}, {0, false}, {-5, false}};
  for (const auto& [km, far] : cases) {
    SCOPED_TRACE(km);
    EXPECT_EQ(far_enough_for_a_tier(Currency::from_double(km), rates), far);
  }
}

TEST(RateTiers, EachTierHasItsOwnAmountColumn) {
  const KSRecord rates = testing::example_rates();
  const std::pair<Tier, std::int64_t> cases[] = {
      {Tier::A, 4600}, {Tier::B, 3600}, {Tier::C, 2400}, {Tier::D, 1200}};
  for (const auto& [tier, amount] : cases) {
    SCOPED_TRACE(index_of(tier));
    EXPECT_EQ(tier_amount(rates, tier), Currency::from_int(amount));
    // index_of and the order of kTiers must agree, because code that indexes by tier relies on a
    // round trip between them.
    EXPECT_EQ(kTiers[static_cast<std::size_t>(index_of(tier))], tier);
  }
}

}  // namespace
}  // namespace velmor
