#pragma once
#include <optional>
#include <string_view>

#include "store/records.h"
#include "store/store.h"
#include "text/currency.h"

namespace velmor {

// The computed values of a trip day: hours of absence, kilometres driven, and the
// allowance with its kind ("DR" business trip, "DG" errand near the place of work).
// Plain functions without a screen; the entry mask, the change mask and the tests
// share them.

/// Hours between departure and return (HHMM texts): |minutes(bis) - minutes(von)| / 60,
/// rounded to four decimals. The difference is absolute, so a day whose times were
/// never checked (a day with a remark) still gets positive hours.
Currency hours_of_absence(std::string_view von, std::string_view bis);

/// The kilometres of a day: the typed distance, replaced by kme - kma when both
/// readings are above 0. The difference is not checked: it may be negative.
Currency kilometres(std::string_view typed_km, std::string_view kma, std::string_view kme);

/// Sets STD from VON and BIS and KM from the typed distance and KMA and KME.
void compute_hours_and_km(ReiseRecord& day, std::string_view typed_km);

/// What the rate row allows a save to do.
enum class RateCheck {
  Classify,   ///< a row with at least one rate above 0: classify and save
  NoRates,    ///< KSTable has no row
  RatesZero,  ///< all four tier rates are 0
};

/// The verdict on a rate row; `row` is empty when KSTable has none. A row with only
/// some rates 0 is classified like any other, so a day never keeps an old allowance.
RateCheck check_rates(const std::optional<KSRecord>& row);

/// Why a save was refused, as the entry mask tells the user.
struct RateRefusal {
  std::string_view message;  ///< UTF-8
  int current_field;         ///< the field that becomes current
  bool repaint_forward;      ///< the refusal moves to the field, repainted forward
};

/// The refusal of a check, or nothing for RateCheck::Classify.
std::optional<RateRefusal> refusal_of(RateCheck check);

/// What the classification does when no rule holds: the entry mask blanks the kind,
/// the change mask keeps the kind the stored day had.
enum class NoRule { BlankKind, KeepKind };

/// The rule that decides a day: 1 to 4 are the tiers d to a of a "DR" day, 5 a "DG"
/// day, 0 none.
struct Classification {
  int rule = 0;
  Currency dm;
  std::string_view dr;  ///< "DR", "DG", or empty when no rule holds
};

/// The first of the five rules that holds for these hours and kilometres: the tier of
/// tier_by_hours when the day went far enough, else the errand. The thresholds are whole
/// numbers compared exactly with the hours and kilometres.
Classification classify(Currency std_hours, Currency km, const KSRecord& rates);

/// DM and DR of the day from its STD and KM: DM becomes 0, then the first rule that
/// holds sets both; when none holds DM stays 0 and DR is blanked or kept.
void classify_day(ReiseRecord& day, const KSRecord& rates, NoRule when_none);

/// The rate check and classification of a save: reads the rate row again into
/// `rates` (so rates just changed apply at once) and, when it allows, prices the
/// day. The day is left unchanged otherwise.
RateCheck price_day(Store& store, KSRecord& rates, ReiseRecord& day);

}  // namespace velmor
