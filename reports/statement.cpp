/*
 * Turns the selected days of one employee into the totals and the printed page of a travel expense
 * statement. The days are first sorted into four tiers by allowance, hours and distance, then
 * money and kilometres are summed, and the page is filled from those totals and the master rows.
 * Tier amounts and the kilometre rate are held in hundredths of a DM, while the tier sums in the
 * totals are already in DM. A period without a day in a tier gets totals but no page, and the
 * empty page is what keeps the printer idle.
 */
#include "reports/statement.h"

#include "reports/print_lines.h"
#include "text/formats.h"

namespace velmor {

namespace {

/// The exact product of a Currency and a whole number.
Currency times(Currency value, std::int64_t n) {
  std::int64_t ticks = 0;
  // The factor is a plain count, not a scaled amount, so the product keeps the scale of the ticks.
  // An overflow throws instead of letting a wrapped sum reach the page.
  if (__builtin_mul_overflow(value.ticks(), n, &ticks)) throw CurrencyOverflow();
  return Currency::from_ticks(ticks);
}

std::string right_patterned(double value, std::string_view pattern, std::size_t width) {
  return right_aligned(patterned(value, pattern), width);
}

/// The names of the statement's values.
constexpr std::string_view kStatementNames[] = {
    "ANNAME",     "ANSTRASSE", "ANPLZ",    "ANORT",    "ANFIPLZ",  "ANFIAMT", "from_heading",
    "to_heading", "ST35",      "ST28",     "ST17",     "ST10",     "MINENTF", "count_a",
    "count_b",    "count_c",   "count_d",  "rate_a",   "rate_b",   "rate_c",  "rate_d",
    "amount_a",   "amount_b",  "amount_c", "amount_d", "km_total", "KMGELD",  "mileage",
};
using StatementValues = NamedValues<kStatementNames>;

// The page as it goes to the tax office. The hours ranges of the tiers read as the
// classification assigns them: b from ST28 to ST35 hours, and so on.
constexpr LayoutLine kStatementLayout[] = {
    {3, " "},
    {1, "        {ANNAME}"},
    {1, "        {ANSTRASSE}"},
    {1, " "},
    {1, "        {ANPLZ} {ANORT}"},
    {7, " "},
    {1, "        Finanzamt"},
    {1, "        Postfach"},
    {1, " "},
    {1, "        {ANFIPLZ} {ANFIAMT}"},
    {5, " "},
    {1, "        Anlage zur Reisekostenabrechnung"},
    {1, "        {from_heading} bis {to_heading}"},
    {5, " "},
    {1, "        1. Reisetage:"},
    {1, " "},
    {1, "        a. {count_a} Tage  -  laenger als {ST35} Std. und mind.{MINENTF} Km vom Domizil"},
    {1,
     "        b. {count_b} Tage  -  {ST28}      bis {ST35} Std. und mind.{MINENTF} Km vom Domizil"},
    {1,
     "        c. {count_c} Tage  -  {ST17}      bis {ST28} Std. und mind.{MINENTF} Km vom Domizil"},
    {1,
     "        d. {count_d} Tage  -  {ST10}      bis {ST17} Std. und mind.{MINENTF} Km vom Domizil"},
    {3, " "},
    {1, "{31}Abrechnung:"},
    {1, " "},
    {1, "        zu a.    {count_a} Tage mal{rate_a} DM ergibt {amount_a} DM"},
    {1, "        zu b.    {count_b} Tage mal{rate_b} DM ergibt {amount_b} DM"},
    {1, "        zu c.    {count_c} Tage mal{rate_c} DM ergibt {amount_c} DM"},
    {1, "        zu d.    {count_d} Tage mal{rate_d} DM ergibt {amount_d} DM"},
    {4, " "},
    {1, "        2. Kilometergeld"},
    {1, " "},
    {1, "        Gefahrene Kilometer im Zeitraum"},
    {1, " "},
    {1, "        {km_total} mal {KMGELD} DM ergibt {mileage} DM"},
    {1, "\f"},
};
// A placeholder in the layout that is missing from the name list stops the build, so both must be
// changed together.
static_assert(names_only(kStatementLayout, kStatementNames));

// This array and the next two are indexed by index_of(tier), so their entries must stay in the
// order a to d.
constexpr std::array<StatementValues::Name, kTierCount> kCountNames{"count_a", "count_b", "count_c",
                                                                    "count_d"};
constexpr std::array<StatementValues::Name, kTierCount> kRateNames{"rate_a", "rate_b", "rate_c",
                                                                   "rate_d"};
constexpr std::array<StatementValues::Name, kTierCount> kAmountNames{"amount_a", "amount_b",
                                                                     "amount_c", "amount_d"};

}  // namespace

// Suppose tiers b and c both pay 1600 and a day has DM 1600: b is the first match, but hours that
// select c make it count in c. If the hours select d, which pays another amount, or no tier at
// all, the day stays in b.
std::optional<Tier> tier_of_day(const ReiseRecord& day, const KSRecord& rates) {
  if (!far_enough_for_a_tier(day.KM, rates)) return std::nullopt;
  // With two equal tier amounts the amount alone cannot tell the tier; the hours can,
  // and a day's allowance is claimed once.
  std::optional<Tier> first_match;
  for (Tier tier : kTiers) {
    if (day.DM != tier_amount(rates, tier)) continue;
    if (!first_match) first_match = tier;
  }
  if (!first_match) return std::nullopt;
  std::optional<Tier> by_hours = tier_by_hours(day.STD, rates);
  // The hours only decide between tiers that pay the day's amount; they never move a day to a tier
  // with a different one.
  if (by_hours && day.DM == tier_amount(rates, *by_hours)) return by_hours;
  return first_match;
}

StatementTotals count_statement(std::span<const ReiseRecord> days, const KSRecord& rates) {
  StatementTotals totals;
  for (const ReiseRecord& day : days) {
    // Added before the tier is looked up, so days without an allowance still earn their
    // kilometres.
    totals.km_total += day.KM;
    if (std::optional<Tier> tier = tier_of_day(day, rates)) ++totals.count[index_of(*tier)];
  }
  for (Tier tier : kTiers) {
    const int i = index_of(tier);
    // Multiplied exactly first and divided by 100 once per tier: 3 days at 4600 give 13800, stored
    // as 138 DM.
    const Currency product = times(tier_amount(rates, tier), totals.count[i]);
    totals.amount[i] = Currency::from_double(product.to_double() / 100);
  }
  return totals;
}

PrintedLines statement_lines(const StatementTotals& totals, const KSRecord& rates,
                             const ANRecord& employee, std::string_view from_heading,
                             std::string_view to_heading) {
  StatementValues values;
  values.set("ANNAME", employee.ANNAME.str())
      .set("ANSTRASSE", employee.ANSTRASSE.str())
      .set("ANPLZ", employee.ANPLZ.str())
      .set("ANORT", employee.ANORT.str())
      .set("ANFIPLZ", employee.ANFIPLZ.str())
      .set("ANFIAMT", employee.ANFIAMT.str())
      .set("from_heading", std::string(from_heading))
      .set("to_heading", std::string(to_heading))
      .set("ST35", right_patterned(rates.ST35, "##", 2))
      .set("ST28", right_patterned(rates.ST28, "##", 2))
      .set("ST17", right_patterned(rates.ST17, "##", 2))
      .set("ST10", right_patterned(rates.ST10, "##", 2))
      .set("MINENTF", plain_number(std::int64_t{rates.MINENTF}));
  for (Tier tier : kTiers) {
    const int i = index_of(tier);
    // The rate pattern has five characters but the field six, because the layout puts no blank
    // between "mal" and the rate.
    values.set(kCountNames[i], right_patterned(totals.count[i], "##0", 3))
        .set(kRateNames[i], right_patterned(tier_amount(rates, tier).to_double() / 100, "#0,00", 6))
        .set(kAmountNames[i], right_patterned(totals.amount[i].to_double(), "##.##0,00", 9));
  }
  // The rate is in hundredths here too: 250 km at 42 give 10500, which is 105 DM.
  const double mileage = times(totals.km_total, rates.KMGELD).to_double() / 100;
  values.set("km_total", patterned(totals.km_total.to_double(), "###.###"))
      .set("KMGELD", patterned(rates.KMGELD / 100.0, "0,00"))
      .set("mileage", patterned(mileage, "#.##0,00"));

  PrintedLines lines;
  fill_layout(lines, kStatementLayout, values);
  return lines;
}

Statement statement_of(const ReportInput& input) {
  Statement statement{count_statement(input.days, input.rates), {}};
  // Kilometres alone do not produce a page; at least one day must count in a tier.
  if (statement.totals.days() > 0)
    statement.lines = statement_lines(statement.totals, input.rates, input.employee,
                                      input.from_heading, input.to_heading);
  return statement;
}

StatementTotals print_statement(Printer& printer, const ReportInput& input) {
  Statement statement = statement_of(input);
  if (!statement.lines.empty()) print_lines(printer, statement.lines);
  return statement.totals;
}

}  // namespace velmor
