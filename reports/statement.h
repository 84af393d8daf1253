#pragma once
#include <array>
#include <optional>
#include <span>
#include <string_view>

#include "reports/layout.h"
#include "reports/report_input.h"
#include "store/rate_tiers.h"
#include "store/records.h"
#include "text/currency.h"
#include "ui/printer.h"

namespace velmor {

/// The counts and sums of one statement; all zero before the first day is counted.
struct StatementTotals {
  std::array<int, kTierCount> count{};      ///< days per tier, a to d
  std::array<Currency, kTierCount> amount;  ///< allowance money per tier, in DM
  Currency km_total;                        ///< kilometres of every selected day
  int days() const { return count[0] + count[1] + count[2] + count[3]; }
  friend bool operator==(const StatementTotals&, const StatementTotals&) = default;
};

/// The one tier a day counts in: among the tiers whose amount equals its DM, when it
/// went at least MINENTF km, the tier its hours select, else the first of a to d.
/// Nothing when no tier amount equals its DM (a "DG" day, a day under earlier rates).
std::optional<Tier> tier_of_day(const ReiseRecord& day, const KSRecord& rates);

/// Counts the days into their tiers and sums kilometres and the money of each tier.
StatementTotals count_statement(std::span<const ReiseRecord> days, const KSRecord& rates);

/// The statement page: 54 lines and a line with the form feed.
PrintedLines statement_lines(const StatementTotals& totals, const KSRecord& rates,
                             const ANRecord& employee, std::string_view from_heading,
                             std::string_view to_heading);

/// A statement as the print menu makes it: the days counted, and its page when any day
/// counts in a tier; no lines otherwise, for then nothing is printed.
struct Statement {
  StatementTotals totals;
  PrintedLines lines;
};
Statement statement_of(const ReportInput& input);

/// Counts the days and, when any counts in a tier, prints the statement. Returns the
/// totals: no day in a tier means nothing was printed. Throws PrinterFault.
StatementTotals print_statement(Printer& printer, const ReportInput& input);

}  // namespace velmor
