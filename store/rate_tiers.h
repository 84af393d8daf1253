#pragma once
#include <array>
#include <optional>

#include "store/records.h"
#include "text/currency.h"

namespace velmor {

// The allowance tiers of a business-trip day as the rate record defines them: the
// pricing of a day and the statement that counts the priced days read the same rule.

/// The tiers, longest absence first: a (more than ST35 hours, KS35) to d (ST10 to ST17
/// hours, KS10).
enum class Tier { A, B, C, D };
inline constexpr int kTierCount = 4;
inline constexpr std::array<Tier, kTierCount> kTiers{Tier::A, Tier::B, Tier::C, Tier::D};

/// The tier's place in kTiers and in arrays kept per tier, a to d.
constexpr int index_of(Tier tier) {
  return static_cast<int>(tier);
}

/// The allowance of a tier: KS35, KS28, KS17 or KS10.
Currency tier_amount(const KSRecord& rates, Tier tier);

/// Whether a day went far enough for any tier: at least MINENTF km.
bool far_enough_for_a_tier(Currency km, const KSRecord& rates);

/// The tier a day of these hours earns by the hours alone, or nothing when the hours
/// reach none. The ranges share their ends and are tried from d upwards, so exactly
/// ST17 hours is still d, exactly ST35 still b; ST10 itself already counts. The
/// thresholds are whole hours compared exactly.
std::optional<Tier> tier_by_hours(Currency hours, const KSRecord& rates);

}  // namespace velmor
