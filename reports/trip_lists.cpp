#include "reports/trip_lists.h"

#include "reports/print_lines.h"
#include "text/dates.h"
#include "text/formats.h"

namespace velmor {

namespace {

/// The names of the values of a trip list's heading, total and closing, and of its days.
constexpr std::string_view kTripListNames[] = {
    "AGTITEL", "AGZUSATZ", "AGNAME",       "AGSTRASSE", "AGPLZ",
    "AGORT",   "ANNAME",   "from_heading", "km_total",  "town",
};
constexpr std::string_view kTripDayNames[] = {"date", "BEMERK", "VON", "BIS", "ZIEL", "DR", "km"};
/// Of a customer list's heading and end, and of its days.
constexpr std::string_view kCustomerListNames[] = {"from_heading"};
constexpr std::string_view kCustomerDayNames[] = {"date", "KUNDE", "KUNDE1"};

// Columns of a day's line: date 9-16, start 19-23, end 26-30, destinations 34-63,
// kind 67-68, km 71-77, under the words of the column heading.
constexpr LayoutLine kTripListHeading[] = {
    {1, "        {AGTITEL}"},
    {1, "        {AGZUSATZ}"},
    {1, "        {AGNAME}"},
    {1, "        {AGSTRASSE}"},
    {1, " "},
    {1, "        {AGPLZ} {AGORT}"},
    {3, " "},
    {1, "        Arbeitnehmer: {ANNAME}"},
    {1, " "},
    {1, "        {from_heading}"},
    {3, " "},
    {1, "        Reisekosten-Abrechnung:"},
    {1, " "},
    {1, "        Tag       Beginn Ende    Dienstfahrten                   DR/DG    Km"},
    {1, " "},
};
constexpr std::string_view kTripDay = "        {date}  {VON}  {BIS}   {ZIEL}   {DR}  {km}";
// An absence day shows its remark from column 43 and nothing else.
constexpr std::string_view kAbsenceDay = "        {date}{26}{BEMERK}";
constexpr LayoutLine kTripListTotal[] = {
    {1, "{71}======"},
    {1, "{70}{km_total}"},
};
// The heading, the days, the total, the filling and the closing lines fill a page of
// 59 lines as long as the days fit.
constexpr int kFilledUpTo = 32;
constexpr LayoutLine kTripListClosing[] = {
    {1, "        {town}, den ..............."},
    {3, " "},
    {1, "        ................................         ............................"},
    {1, "        Unterschrift Arbeitnehmer                Unterschrift Arbeitgeber\f"},
};
static_assert(names_only(kTripListHeading, kTripListNames));
static_assert(names_only(kTripDay, kTripDayNames));
static_assert(names_only(kAbsenceDay, kTripDayNames));
static_assert(names_only(kTripListTotal, kTripListNames));
static_assert(names_only(kTripListClosing, kTripListNames));

constexpr LayoutLine kCustomerListHeading[] = {
    {1, "        Anlage zur Reisekosten-Abrechnung"},
    {1, "        {from_heading}"},
    {4, " "},
};
constexpr LayoutLine kCustomerDay[] = {
    {1, "        {date}  {KUNDE}{KUNDE1}"},
    {1, " "},
};
constexpr LayoutLine kCustomerListEnd[] = {
    {1, "\f"},
};
static_assert(names_only(kCustomerListHeading, kCustomerListNames));
static_assert(names_only(kCustomerDay, kCustomerDayNames));
static_assert(names_only(kCustomerListEnd, kCustomerListNames));

std::string printed_km(Currency km) {
  return right_aligned(patterned(km.to_double(), "##.###"), 7);
}

}  // namespace

bool is_absence_day(const ReiseRecord& day) {
  return day.BEMERK == FixedText<20>("Urlaub") || day.BEMERK == FixedText<20>("krank");
}

PrintedLines trip_list_lines(const ReportInput& input) {
  const AGRecord& ag = input.employer;
  NamedValues<kTripListNames> values;
  values.set("AGTITEL", ag.AGTITEL.str())
      .set("AGZUSATZ", ag.AGZUSATZ.str())
      .set("AGNAME", ag.AGNAME.str())
      .set("AGSTRASSE", ag.AGSTRASSE.str())
      .set("AGPLZ", ag.AGPLZ.str())
      .set("AGORT", ag.AGORT.str())
      .set("ANNAME", input.employee.ANNAME.str())
      .set("from_heading", input.from_heading);

  PrintedLines lines;
  lines.reserve(std::size(kTripListHeading) + input.days.size() + 40);
  fill_layout(lines, kTripListHeading, values);

  Currency km_total;
  int line_count = 0;
  for (const ReiseRecord& day : input.days) {
    NamedValues<kTripDayNames> row;
    row.set("date", datum_dotted(day.DATUM));
    if (is_absence_day(day)) {
      row.set("BEMERK", day.BEMERK.str());
      fill_line(lines.emplace_back(), kAbsenceDay, row);
    } else {
      row.set("VON", time_with_colon(day.VON))
          .set("BIS", time_with_colon(day.BIS))
          .set("ZIEL", day.ZIEL.str())
          .set("DR", day.DR.str())
          .set("km", printed_km(day.KM));
      fill_line(lines.emplace_back(), kTripDay, row);
    }
    // Kilometres of an absence day count as well.
    km_total += day.KM;
    ++line_count;
  }

  values.set("km_total", printed_km(km_total));
  fill_layout(lines, kTripListTotal, values);
  for (int i = line_count; i < kFilledUpTo; ++i) lines.emplace_back(" ");
  // The whole town, also one of two words; only its trailing blanks go.
  values.set("town", std::string(trim_right(ag.AGORT)));
  fill_layout(lines, kTripListClosing, values);
  return lines;
}

PrintedLines customer_list_lines(const ReportInput& input) {
  NamedValues<kCustomerListNames> values;
  values.set("from_heading", input.from_heading);
  PrintedLines lines;
  fill_layout(lines, kCustomerListHeading, values);
  for (const ReiseRecord& day : input.days) {
    if (is_absence_day(day)) continue;
    NamedValues<kCustomerDayNames> row;
    row.set("date", datum_dotted(day.DATUM))
        .set("KUNDE", day.KUNDE.str())
        .set("KUNDE1", day.KUNDE1.str());
    fill_layout(lines, kCustomerDay, row);
  }
  fill_layout(lines, kCustomerListEnd, values);
  return lines;
}

}  // namespace velmor
