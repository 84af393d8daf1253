// F2: the print menu. The period and the name live on the screen; a report key takes
// them from there, so a report can be printed again at once.
#include "reports/print_menu.h"

#include <array>

#include "reports/pdf_name.h"
#include "reports/print_lines.h"
#include "reports/selection.h"
#include "reports/statement.h"
#include "reports/trip_lists.h"
#include "text/cp437.h"
#include "text/dates.h"
#include "text/formats.h"
#include "ui/busy_file.h"
#include "ui/period_window.h"

namespace velmor {

namespace {

// The heading of row 5 stands over the three fields; the key lines are of one length,
// so that they stand one under the other.
constexpr std::array<WindowText, 6> kTexts{{
    {2, 1, 4, "Bitte Abrechnungs-Zeitraum angeben:"},
    {3, 1, 4, "Datum von/bis und Name"},
    {5, 1, 4, "von     bis     Name                     "},
    {8, 1, 4, "F1 = Liste Reisetage/Abrechnung"},
    {9, 1, 4, "F2 = Liste Dienstfahrten       "},
    {10, 1, 4, "F3 = Liste Kunden              "},
}};

// The period start and end as TTMMJJ, the employee's name exactly as stored.
constexpr int kName = 3;
constexpr PeriodWindow kMenu{16, "Drucken", {{{11, 18, 6}, {11, 26, 6}, {11, 34, 25}}}, kTexts};

enum class Report { Statement, TripList, CustomerList };

struct ReportKey {
  std::uint8_t scan;
  Report report;
  std::string_view pdf_name;  ///< the first word of its PDF's file name
};
constexpr std::array<ReportKey, 3> kReportKeys{{
    {scan::F1, Report::Statement, "Abrechnung"},
    {scan::F2, Report::TripList, "Fahrtenliste"},
    {scan::F3, Report::CustomerList, "Kundenliste"},
}};

constexpr std::array<std::string_view, 12> kMonthNames{
    "Januar ", "Februar ", "Maerz ",     "April ",   "Mai ",      "Juni ",
    "Juli ",   "August ",  "September ", "Oktober ", "November ", "Dezember "};

constexpr std::string_view kIncomplete = "Abrechnungs-Zeitraum und Name vollständig angeben";
constexpr std::string_view kOneMonth = "Es kann nur für einen Monat abgerechnet werden";
constexpr std::string_view kNotFound = "Name oder Firma nicht vorhanden";
constexpr std::string_view kNoPrinter = "Drucker antwortet nicht";
constexpr std::string_view kNothingToSettle = "Keine Verrechnung erfolgt";
constexpr std::string_view kNoPdf = "PDF nicht erstellt: ";

/// What the menu keeps between the reports of one visit.
struct MenuState {
  std::string from_heading, to_heading;
  StatementTotals statement;
};

/// Shows the message; returns the field that becomes current.
int stop(App& app, std::string_view message, int current_field) {
  app.win.show_message(cp(message));
  return current_field;
}

/// Reads the master rows the report needs into the shared records; false when one is missing.
bool read_master_rows(App& app, Report report, const FixedText<25>& name) {
  try {
    if (report == Report::Statement) {
      app.store.move_first(Table::KS);
      app.store.retrieve_row(app.rec.ks);
    } else {
      app.store.move_first(Table::AG);
      app.store.retrieve_row(app.rec.ag);
    }
    app.store.set_index(Table::AN, "NameIndex");
    app.store.seek_equal(Table::AN, name);
    app.store.retrieve_row(app.rec.an);
  } catch (const NoCurrentRow&) {
    return false;
  } catch (const IndexNotFound&) {
    return false;
  }
  return true;
}

/// The report's lines; none for a statement without a day in a tier.
PrintedLines report_lines(Report report, const ReportInput& input, MenuState& state) {
  switch (report) {
    case Report::Statement: {
      Statement statement = statement_of(input);
      state.statement = statement.totals;
      return std::move(statement.lines);
    }
    case Report::TripList:
      return trip_list_lines(input);
    case Report::CustomerList:
      return customer_list_lines(input);
  }
  return {};
}

/// The steps every report takes, then the report on the printer and as a PDF; returns
/// the field that becomes current.
int run_report(App& app, MenuState& state, const ReportKey& key, const PeriodTexts& texts) {
  const Report report = key.report;
  const auto& [start, end, name] = texts;
  if (is_blank(start) || is_blank(end) || is_blank(name)) return stop(app, kIncomplete, 1);
  // A partly typed date is taken as it stands: its characters are compared as text.
  const std::string from_date = datum_from_ttmmjj(start);
  const std::string to_date = datum_from_ttmmjj(end);
  const FixedText<25> report_name(name);
  // The statement may span months; the lists are of one month.
  if (report != Report::Statement && mmjj_of_ttmmjj(start) != mmjj_of_ttmmjj(end))
    return stop(app, kOneMonth, 1);
  month_heading(from_date, state.from_heading);
  month_heading(to_date, state.to_heading);
  bool found = false;
  std::vector<ReiseRecord> days;
  const bool read = read_unless_busy([&] {
    found = read_master_rows(app, report, report_name);
    if (found) days = select_days(app.store, app.rec.reise, from_date, to_date, report_name);
  });
  // Nothing printed; the period and the name stay for another try.
  if (!read) return stop(app, kNotRead, 1);
  if (!found) return stop(app, kNotFound, kName);

  ReportInput input{app.rec.ks,      app.rec.ag,         app.rec.an,
                    std::move(days), state.from_heading, state.to_heading};
  const PrintedLines lines = report_lines(report, input, state);
  if (lines.empty()) return stop(app, kNothingToSettle, 1);

  // The report's bytes are made once and go to both; a fault of one stops neither.
  bool printed = true;
  try {
    print_lines(app.printer, lines);
  } catch (const PrinterFault&) {
    state.statement = StatementTotals{};
    printed = false;
  }
  std::string pdf_fault;
  try {
    app.pdf.write_pdf(pdf_file_name(key.pdf_name, start, end, name), printer_bytes(lines));
  } catch (const PdfFault& e) {
    pdf_fault = e.what();
  }
  const int current_field = printed ? 1 : stop(app, kNoPrinter, kName);
  if (!pdf_fault.empty()) app.win.show_message(cp(kNoPdf) + pdf_fault);
  return current_field;
}

/// Esc leaves the trip record without the texts of the last day read; its number,
/// day, allowance and kind stay.
void clear_trip_record(ReiseRecord& r) {
  r.NAME.clear();
  r.MJ.clear();
  clear_day(r);
}

// The window hands over F1, F2 and F3 only.
const ReportKey& report_of(Key k) {
  for (const ReportKey& r : kReportKeys)
    if (k.is_scan(r.scan)) return r;
  return kReportKeys.front();
}

}  // namespace

void month_heading(std::string_view date, std::string& heading) {
  const std::string month = month_of_datum(date);
  for (std::size_t m = 0; m < kMonthNames.size(); ++m) {
    const char digits[] = {static_cast<char>('0' + (m + 1) / 10),
                           static_cast<char>('0' + (m + 1) % 10)};
    if (month == std::string_view(digits, 2)) {
      heading = std::string(kMonthNames[m]) + year_of_datum(date);
      return;
    }
  }
}

void print_menu(App& app) {
  open_period_window(app, kMenu);
  MenuState state;
  run_period_window(app, kMenu, [&](Key k, const PeriodTexts& texts) {
    return run_report(app, state, report_of(k), texts);
  });
  clear_trip_record(app.rec.reise);
}

}  // namespace velmor
