#include "app/export_command.h"

#include <algorithm>
#include <span>
#include <tuple>

#include "store/whole_file.h"
#include "text/csv.h"
#include "text/currency.h"
#include "text/dates.h"
#include "text/formats.h"

namespace velmor {

namespace {

constexpr char kCommand[] = "export";

constexpr OptionSpec kOptions[] = {
    {"from", 0, "ein Datum"},      {"to", 0, "ein Datum"}, {"name", 0, "einen Namen"},
    {"output", 'o', "eine Datei"}, {"bom", 0, nullptr},    {"no-bom", 0, nullptr},
    {"international", 0, nullptr}, {"help", 'h', nullptr},
};

/// How the numbers of a row are written.
struct NumberStyle {
  bool decimal_point;
};

/// The value to the places given, rounded half away from zero, without thousands separators.
std::string number(Decimal value, int places, const NumberStyle& style) {
  // Zero places need a pattern of their own, since "0," would end in a bare decimal comma; two
  // places give "0,00". As the pattern has no thousands separator, the one comma in the result is
  // the decimal mark, and replacing it turns 1234,50 into 1234.50.
  std::string text = patterned(value, places == 0 ? "0" : "0," + std::string(places, '0'));
  if (style.decimal_point) std::replace(text.begin(), text.end(), ',', '.');
  return text;
}

Decimal decimal_of(Currency amount) {
  // The amount is held as whole ticks of 1/kScale; dividing as Decimal avoids a detour through
  // floating point.
  return Decimal::from_int(amount.ticks()) / Decimal::from_int(Currency::kScale);
}

std::string stored(const StoredTripDay& d, const char* column) {
  // Only the padding on the right goes. Leading blanks stay, which is why the "Satz" column strips
  // them itself.
  return std::string(trim_right(d.text(column)));
}

/// A time as HH:MM; a day without it (one with a remark) has an empty cell.
std::string time_cell(const StoredTripDay& d, const char* column) {
  const std::string hhmm = stored(d, column);
  return hhmm.empty() ? "" : time_with_colon(hhmm);
}

/// A reading as a whole number; both empty on a day without readings.
std::string reading_cell(const StoredTripDay& d, std::string_view reading,
                         const NumberStyle& style) {
  // Both readings are tested whichever one is asked for, so the two cells are empty together. A
  // start of 0 with an end of 120 is a real pair and gives "0" and "120".
  if (number_value(d.day.KMA) == 0 && number_value(d.day.KME) == 0) return "";
  return number(Decimal::from_double(number_value(reading)), 0, style);
}

/// A "DR" day's allowance is stored in hundredths of a DM, as the rate mask takes the tier
/// rates; a "DG" day's in whole DM, as it takes the errand's amount.
Decimal allowance_in_dm(const ReiseRecord& day) {
  const Decimal dm = decimal_of(day.DM);
  // A stored 2400 on a "DR" day becomes 24 DM, while a stored 24 on a "DG" day stays 24. Any mark
  // other than "DG" takes the division by 100.
  return day.DR.view() == "DG" ? dm : dm / Decimal::from_int(100);
}

struct CsvColumn {
  const char* heading;
  std::string (*cell)(const StoredTripDay&, const NumberStyle&);
  /// A text another program may have stored anything in: written so that no spreadsheet
  /// runs it as a formula. The numbers are the program's own.
  bool free_text;
};

// The order here is the order of the columns in the file. The lambdas capture nothing, as they
// must to convert to the plain function pointer in CsvColumn.
const CsvColumn kColumns[] = {
    {"Satz",
     [](const StoredTripDay& d, const NumberStyle&) {
       const std::string number = stored(d, "SATZNR");
       // For an empty field find_first_not_of gives npos, and substr would throw on it; min turns
       // it into the size, which yields an empty cell. "  12" becomes "12".
       return number.substr(std::min(number.find_first_not_of(' '), number.size()));
     },
     true},
    {"Datum", [](const StoredTripDay& d, const NumberStyle&) { return iso_date(d.day.DATUM); },
     true},
    {"Name", [](const StoredTripDay& d, const NumberStyle&) { return stored(d, "NAME"); }, true},
    {"Von", [](const StoredTripDay& d, const NumberStyle&) { return time_cell(d, "VON"); }, true},
    {"Bis", [](const StoredTripDay& d, const NumberStyle&) { return time_cell(d, "BIS"); }, true},
    {"Stunden",
     [](const StoredTripDay& d, const NumberStyle& s) {
       return number(decimal_of(d.day.STD), 2, s);
     },
     false},
    {"km Anfang",
     [](const StoredTripDay& d, const NumberStyle& s) { return reading_cell(d, d.day.KMA, s); },
     false},
    {"km Ende",
     [](const StoredTripDay& d, const NumberStyle& s) { return reading_cell(d, d.day.KME, s); },
     false},
    {"km",
     [](const StoredTripDay& d, const NumberStyle& s) {
       return number(decimal_of(d.day.KM), 0, s);
     },
     false},
    {"Tagegeld",
     [](const StoredTripDay& d, const NumberStyle& s) {
       return number(allowance_in_dm(d.day), 2, s);
     },
     false},
    {"Ziel", [](const StoredTripDay& d, const NumberStyle&) { return stored(d, "ZIEL"); }, true},
    {"Kunde", [](const StoredTripDay& d, const NumberStyle&) { return stored(d, "KUNDE"); }, true},
    {"Kunde 2", [](const StoredTripDay& d, const NumberStyle&) { return stored(d, "KUNDE1"); },
     true},
    {"Bemerkung", [](const StoredTripDay& d, const NumberStyle&) { return stored(d, "BEMERK"); },
     true},
    {"Art", [](const StoredTripDay& d, const NumberStyle&) { return stored(d, "DR"); }, true},
};

bool selected(const StoredTripDay& d, const std::string& iso, const ExportRequest& request) {
  // Dates as YYYY-MM-DD have a fixed width with the year first, so comparing the texts compares
  // the days. A bound or name that was not given lets each day through.
  return (!request.from || iso >= *request.from) && (!request.to || iso <= *request.to) &&
         (!request.name || trim_right(d.text("NAME")) == *request.name);
}

}  // namespace

ExportRequest parse_export(const std::vector<std::string>& arguments) {
  ExportRequest request;
  std::optional<bool> bom;
  const OptionsRead read = read_options(arguments, kOptions, false);
  request.fault = read.fault;
  for (const OptionsRead::Given& given : read.options) {
    const std::string_view option = given.option->name;
    if (option == "from" || option == "to") {
      std::optional<std::string> iso = iso_date_given(given.argument);
      // A day the calendar lacks (300226) is refused as a wrong form is: a program that
      // reads the export gets only dates that exist.
      if (!iso && request.fault.empty())
        request.fault = "--" + std::string(option) + " " + in_quotes(given.argument) +
                        " ist kein gültiges Datum (TTMMJJ oder JJJJ-MM-TT)";
      (option == "from" ? request.from : request.to) = iso;
    } else if (option == "name") {
      request.name = std::string(trim_right(given.argument));
    } else if (option == "output") {
      // "-" is standard output, as for other programs; a file of that name is "./-".
      request.output = given.argument == "-" ? "" : given.argument;
    } else if (option == "bom" || option == "no-bom") {
      bom = option == "bom";
    } else if (option == "international") {
      request.international = true;
    } else if (option == "help") {
      request.help = true;
    }
  }
  // A spreadsheet opened on a file with a double click takes it for UTF-8 only with the
  // mark; a pipeline and a program reading the international form get the bytes alone.
  request.bom = bom.value_or(!request.output.empty() && !request.international);
  if (request.fault.empty() && !read.others.empty())
    request.fault = stray_argument(read.others.front());
  if (request.fault.empty() && request.from && request.to && *request.from > *request.to)
    request.fault =
        "--from " + in_quotes(*request.from) + " liegt nach --to " + in_quotes(*request.to);
  return request;
}

std::string export_help() {
  return "Aufruf: velmor [-C VERZEICHNIS] export [--from DATUM] [--to DATUM]\n"
         "                                       [--name NAME] [-o DATEI]\n"
         "                                       [--bom | --no-bom] [--international]\n"
         "\n"
         "Schreibt die Reisetage aus VELMOR.DAT als CSV, wie eine deutsche\n"
         "Tabellenkalkulation sie öffnet: UTF-8, Trennzeichen „;“, Dezimalkomma,\n"
         "Zeilenende CR LF, eine Kopfzeile, ein Tag je Zeile, nach Datum und Name.\n"
         "\n"
         "Optionen:\n"
         "  --from DATUM        nur Tage ab DATUM (einschließlich)\n"
         "  --to DATUM          nur Tage bis DATUM (einschließlich)\n"
         "  --name NAME         nur die Tage dieses Arbeitnehmers (Groß- und\n"
         "                      Kleinschreibung zählt)\n"
         "  -o, --output DATEI  in DATEI schreiben statt auf die Standardausgabe („-“);\n"
         "                      eine vorhandene Datei wird erst ersetzt, wenn alles\n"
         "                      geschrieben ist, und behält ihre Rechte\n"
         "  --bom               eine Byte-Order-Mark an den Anfang, auch auf der\n"
         "                      Standardausgabe und in der internationalen Form\n"
         "  --no-bom            keine Byte-Order-Mark, auch nicht in einer DATEI\n"
         "  --international     Trennzeichen „,“, Dezimalpunkt, Zeilenende LF\n"
         "  -h, --help          diese Hilfe zeigen und beenden\n"
         "\n"
         "Eine DATEI, die VELMOR.DAT ist oder eine Datei, die SQLite daneben führt\n"
         "(-journal, -wal, -shm), wie auch immer geschrieben, wird abgelehnt, ebenso eine\n"
         "vorhandene, die keine normale Datei ist: ein Gerät, eine FIFO, ein\n"
         "Verzeichnis, eine symbolische Verknüpfung.\n"
         "\n"
         "Eine DATEI in der deutschen Form beginnt mit einer Byte-Order-Mark, damit eine\n"
         "Tabellenkalkulation, die sie per Doppelklick öffnet, die Umlaute richtig zeigt;\n"
         "die Standardausgabe und die internationale Form, die Programme und Skripte\n"
         "lesen, bekommen nur mit --bom eine. Von --bom und --no-bom gilt die zuletzt\n"
         "genannte.\n"
         "\n"
         "DATUM ist TTMMJJ wie in den Masken oder JJJJ-MM-TT, ein Tag, den es gibt. Ein\n"
         "zweistelliges Jahr 00 bis 69 ist 20JJ, 70 bis 99 ist 19JJ; so steht das Datum\n"
         "auch in der Spalte „Datum“ (JJJJ-MM-TT). Ein Text, der mit =, +, -, @,\n"
         "Tabulator oder Wagenrücklauf beginnt, bekommt einen Apostroph davor, damit\n"
         "keine Tabellenkalkulation ihn als Formel ausführt. Der Tagegeld-Betrag steht\n"
         "in DM.\n";
}

std::string trips_csv(const std::vector<StoredTripDay>& days, const ExportRequest& request) {
  const NumberStyle style{request.international};
  const char separator = request.international ? ',' : ';';
  const std::string_view line_end = request.international ? "\n" : "\r\n";

  struct Row {
    std::string iso;
    std::string_view name;  ///< as stored, padded: DatumIndex's order within a century
    const StoredTripDay* day;
  };
  std::vector<Row> rows;
  for (const StoredTripDay& d : days)
    if (std::string iso = iso_date(d.day.DATUM); selected(d, iso, request))
      rows.push_back({std::move(iso), d.text("NAME"), &d});
  std::stable_sort(rows.begin(), rows.end(), [](const Row& a, const Row& b) {
    return std::tie(a.iso, a.name) < std::tie(b.iso, b.name);
  });

  std::string csv = request.bom ? "\xEF\xBB\xBF" : "";
  std::vector<std::string> fields;
  for (const CsvColumn& column : kColumns) fields.emplace_back(column.heading);
  csv += csv_line(fields, separator, line_end);
  for (const Row& row : rows) {
    fields.clear();
    for (const CsvColumn& column : kColumns) {
      // Every cell, also a time cut from a stored text, is made valid, and before the
      // formula check: a NUL left out must not uncover an "=".
      std::string cell = csv_text(column.cell(*row.day, style));
      fields.push_back(column.free_text ? spreadsheet_text(cell) : std::move(cell));
    }
    csv += csv_line(fields, separator, line_end);
  }
  return csv;
}

int run_export(const Invocation& invocation) {
  const ExportRequest request = parse_export(invocation.arguments);
  return run_request(kCommand, invocation, request, export_help(), [&] {
    const std::string csv = trips_csv(read_trip_days(kDatabaseFile), request);
    if (request.output.empty()) return print_out(kCommand, csv);
    WholeFile file(request.output, WholeFile::Existing::Replace, database_files(kDatabaseFile));
    file.write(csv);
    file.place(new_file_mode());
    return 0;
  });
}

}  // namespace velmor
