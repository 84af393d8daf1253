// velmor export: the stored trip days as CSV, byte for byte, read back by a real CSV reader,
// selected and ordered as asked, and the faults of the command line and of the file.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>

#include "app/export_command.h"
#include "store/database_copies.h"
#include "support/device_nodes.h"
#include "support/export_fixture.h"
#include "support/files.h"
#include "support/joined.h"
#include "support/run_velmor.h"
#include "support/stored_bytes.h"
#include "support/test_app.h"
#include "text/dates.h"
#include "text/formats.h"

namespace velmor::testing {
namespace {

namespace fs = std::filesystem;

// Tests the CSV export along two paths: csv() calls parse_export, read_trip_days and trips_csv
// inside the test process for the exact text, while run_velmor starts the program for its exit
// status, its output streams and the file it writes. The tests on the fixture each begin with a
// new directory and a freshly written VELMOR.DAT, so they may change or rename it. Expected values
// are literals, rows that cells_of works out again from the stored records, or the text of csv()
// where only the way out of the program is in question.
constexpr char kHeader[] =
    "Satz;Datum;Name;Von;Bis;Stunden;km Anfang;km Ende;km;Tagegeld;Ziel;Kunde;Kunde 2;Bemerkung;"
    "Art\r\n";

/// The words of `first`, then those of `more`.
std::vector<std::string> followed_by(std::vector<std::string> first,
                                     const std::vector<std::string>& more) {
  // `first` is taken by value, so the caller's list stays as it was. The order matters to callers:
  // words appended last override earlier options, as with --no-bom.
  first.insert(first.end(), more.begin(), more.end());
  return first;
}

// GoogleTest builds a new object for each test. `dir` must stay declared before `database`, whose
// initializer asks it for the path.
struct ExportFixture : ::testing::Test {
  TempDir dir;
  std::string database = dir.file("VELMOR.DAT");
  void SetUp() override { write_export_fixture(database); }
  // The text the export would produce, without running the program. An -o among the arguments
  // writes no file here, but it still decides whether the byte order mark stands in front. The
  // fault is checked with EXPECT, since an ASSERT cannot return from a function that has a result.
  std::string csv(const std::vector<std::string>& arguments) {
    const ExportRequest request = parse_export(arguments);
    EXPECT_EQ(request.fault, "");
    // The database is read again on every call, so a test that has just changed a row sees the
    // change.
    return trips_csv(read_trip_days(database), request);
  }
};

TEST_F(ExportFixture, WritesEveryDayAsAGermanSpreadsheetOpensItOrInternationally) {
  // The same six days in both forms. The delimiter decides what is quoted: "Koeln; Dom" needs
  // quotes between semicolons and none between commas. Rows end in CRLF in the German form and in
  // LF in the international one, while the break inside the first remark stays a bare LF in both.
  // Days 3 and 4 have no odometer readings and leave those two cells empty, yet their km cell is
  // filled.
  const std::pair<std::vector<std::string>, std::string> cases[] = {
      {{},
       std::string(kHeader) +
           "1;1993-05-17;Anna Berg;08:00;16:30;12,67;12000;12150;150;24,00;\"Koeln; Dom\";"
           "\"Meier \"\"Eisen\"\" GmbH\";Lager Nord;\"Zeile 1\nZeile 2\";DR\r\n"
           "2;1993-05-17;Bernd Kurz;08:00;16:30;8,50;12000;12150;150;46,00;Köln;Meier GmbH;"
           "Lager Nord;;DR\r\n"
           "3;1993-05-18;Anna Berg;08:00;16:30;0,13;;;12;5,00;\"'=HYPERLINK(\"\"x\"\")\";;;"
           "'-Abzug;DG\r\n"
           "4;1993-05-19;Anna Berg;;;0,00;;;0;0,00;;;;Urlaub;\r\n"
           "5;1999-12-31;Anna Berg;08:00;16:30;8,50;12000;12150;150;24,00;Koeln;Meier GmbH;"
           "Lager Nord;;DR\r\n"
           "17;2005-12-24;Anna Berg;08:00;16:30;8,50;12000;12150;150;24,00;Koeln;Meier GmbH;"
           "Lager Nord;;DR\r\n"},
      {{"--international"},
       "Satz,Datum,Name,Von,Bis,Stunden,km Anfang,km Ende,km,Tagegeld,Ziel,Kunde,Kunde 2,"
       "Bemerkung,Art\n"
       "1,1993-05-17,Anna Berg,08:00,16:30,12.67,12000,12150,150,24.00,Koeln; Dom,"
       "\"Meier \"\"Eisen\"\" GmbH\",Lager Nord,\"Zeile 1\nZeile 2\",DR\n"
       "2,1993-05-17,Bernd Kurz,08:00,16:30,8.50,12000,12150,150,46.00,Köln,Meier GmbH,"
       "Lager Nord,,DR\n"
       "3,1993-05-18,Anna Berg,08:00,16:30,0.13,,,12,5.00,\"'=HYPERLINK(\"\"x\"\")\",,,"
       "'-Abzug,DG\n"
       "4,1993-05-19,Anna Berg,,,0.00,,,0,0.00,,,,Urlaub,\n"
       "5,1999-12-31,Anna Berg,08:00,16:30,8.50,12000,12150,150,24.00,Koeln,Meier GmbH,"
       "Lager Nord,,DR\n"
       "17,2005-12-24,Anna Berg,08:00,16:30,8.50,12000,12150,150,24.00,Koeln,Meier GmbH,"
       "Lager Nord,,DR\n"},
  };
  for (const auto& [arguments, expected] : cases) {
    EXPECT_EQ(csv(arguments), expected) << ::testing::PrintToString(arguments);
    // --bom may add its three bytes in front and change nothing else in either form.
    std::vector<std::string> with_bom = arguments;
    with_bom.push_back("--bom");
    EXPECT_EQ(csv(with_bom), "\xEF\xBB\xBF" + expected);
  }
}

TEST_F(ExportFixture, SelectsByDateAcrossTheCenturyAndByTheNameAsStored) {
  // Both limits include their own day: --from 180593 keeps day 3 of that date, and --to 311299
  // keeps day 5 where 301299 drops it. Two-digit years are compared as full dates, so 010100 is 1
  // January 2000 and leaves only day 17. A name must match whole and in its case; only blanks at
  // its end do not count.
  const std::pair<std::vector<std::string>, std::vector<std::string>> cases[] = {
      {{}, {"1", "2", "3", "4", "5", "17"}},
      {{"--from", "180593"}, {"3", "4", "5", "17"}},
      {{"--to", "311299"}, {"1", "2", "3", "4", "5"}},
      {{"--to", "301299"}, {"1", "2", "3", "4"}},
      {{"--from", "010100"}, {"17"}},
      {{"--from", "2000-01-01", "--to", "2069-12-31"}, {"17"}},
      {{"--from", "170593", "--to", "1993-05-17"}, {"1", "2"}},
      {{"--from", "200593", "--to", "301299"}, {}},
      {{"--name", "Bernd Kurz"}, {"2"}},
      {{"--name", "Bernd Kurz  "}, {"2"}},
      {{"--name", "bernd kurz"}, {}},
      {{"--name", "Bernd"}, {}},
      {{"--name", "Anna Berg", "--to", "180593"}, {"1", "3"}},
  };
  for (const auto& [arguments, numbers] : cases) {
    std::vector<std::string> found;
    const std::string text = csv(arguments);
    // Goes from row end to row end, starting behind the header. It relies on the text ending in
    // CRLF: the last step then lands on text.size() and stops the loop. When no day is selected
    // this is so from the start, and `found` stays empty.
    for (std::size_t at = text.find("\r\n") + 2; at < text.size(); at = text.find("\r\n", at) + 2)
      if (text.compare(at, 1, "\"") != 0) found.push_back(text.substr(at, text.find(';', at) - at));
    // The first day's remark breaks its line; the row after it starts behind the quote.
    std::erase_if(found, [](const std::string& cell) { return cell.starts_with("Zeile 2"); });
    EXPECT_EQ(found, numbers) << ::testing::PrintToString(arguments);
  }
}

TEST_F(ExportFixture, TakesOnlyDatesTheCalendarHasAsLimits) {
  // 2000 is a leap year, 1900 and 2100 are not; 00 in TTMMJJ is 2000, 70 is 1970.
  const std::pair<const char*, bool> cases[] = {
      {"290224", true},      {"290200", true},      {"2000-02-29", true},  {"311226", true},
      {"2026-04-30", true},  {"010170", true},      {"2026-02-30", false}, {"300226", false},
      {"310626", false},     {"2026-04-31", false}, {"2026-13-01", false}, {"290225", false},
      {"1900-02-29", false}, {"2100-02-29", false}, {"000126", false},     {"010026", false},
      {"2026-00-10", false}, {"2026-4-01", false},  {"31.12.26", false},   {"3112266", false},
      {"", false},
  };
  for (const auto& [date, exists] : cases) {
    // Both options must accept and refuse the same dates.
    for (const std::string option : {"--from", "--to"}) {
      const Finished run = run_velmor(dir.path, {"export", option, date});
      if (exists) {
        EXPECT_EQ(run.status, 0) << option << " " << date << ": " << run.err;
        // Only the header is required, because a valid limit may select no day: --from 311226 lies
        // after the last stored day and still succeeds.
        EXPECT_TRUE(run.out.starts_with(kHeader)) << date;
        EXPECT_EQ(run.err, "");
        continue;
      }
      // Status 2 stands for a wrong command line, as against 1 for an export that fails while it
      // runs.
      EXPECT_EQ(run.status, 2) << option << " " << date;
      EXPECT_EQ(run.out, "");
      // The date is quoted as it was typed, so the empty one appears as a pair of quotes with
      // nothing between.
      EXPECT_EQ(run.err, joined("velmor export: ", option, " „", date,
                                "“ ist kein gültiges Datum (TTMMJJ oder JJJJ-MM-TT)\n"
                                "„velmor export --help“ zeigt, wie der Befehl aufgerufen wird.\n"));
    }
  }
}

/// The cells of the file as Python's csv module reads them: one line a row, cells split
/// by the unit separator, with the record separator after each row.
std::vector<std::vector<std::string>> python_cells(const std::string& file, char delimiter) {
  // A directory of its own, so the script and its output do not turn up beside the files under
  // test.
  const TempDir scratch;
  const std::string script = scratch.file("read.py");
  // newline='' leaves line ends inside cells to the csv module, utf-8-sig drops a byte order mark,
  // and strict=True turns malformed quoting into an exception. Python then exits with a status
  // other than 0, which the check on std::system reports.
  write_file(script,
             "import csv, sys\n"
             "with open(sys.argv[1], newline='', encoding='utf-8-sig') as f:\n"
             "    for row in csv.reader(f, delimiter=sys.argv[2], strict=True):\n"
             "        sys.stdout.write('\\x1f'.join(row) + '\\x1e')\n");
  const std::string out = scratch.file("cells");
  // The delimiter is quoted for the shell, where a bare semicolon would end the command.
  const std::string command = "python3 " + script + " " + file + " '" + delimiter + "' > " + out;
  EXPECT_EQ(std::system(command.c_str()), 0) << command;
  std::vector<std::vector<std::string>> rows;
  const std::string text = file_bytes(out);
  for (std::size_t at = 0; at < text.size();) {
    const std::size_t end = text.find('\x1e', at);
    std::vector<std::string> row;
    // `<=` keeps an empty last cell. For "a", unit separator, record separator, the second pass
    // starts with cell == end == 2, stores "" and moves on to 3, which ends the row.
    for (std::size_t cell = at; cell <= end;) {
      // The minimum with `end` stops the last cell at its own row; the next unit separator may
      // belong to a later one.
      const std::size_t next = std::min(text.find('\x1f', cell), end);
      row.push_back(text.substr(cell, next - cell));
      cell = next + 1;
    }
    rows.push_back(row);
    at = end + 1;
  }
  return rows;
}

/// The cells a day's row must have, from its record as the fixture stored it.
std::vector<std::string> cells_of(const ReiseRecord& day, bool international) {
  // Record fields are padded with blanks and hold code page 437, so they are trimmed first and
  // then converted to the UTF-8 of the file.
  const auto text = [](const auto& field) { return cp437_to_utf8(trim_right(field.view())); };
  const auto decimal = [&](std::string whole, std::string fraction) {
    return whole + (international ? "." : ",") + fraction;
  };
  // The record number is padded on the left: "  1" becomes "1". A blank time gives an empty cell
  // and is not passed to time_with_colon.
  std::vector<std::string> cells = {
      std::string(trim_right(day.SATZNR.view()).substr(day.SATZNR.view().find_first_not_of(' '))),
      iso_date(day.DATUM),
      text(day.NAME),
      day.VON.blank() ? "" : time_with_colon(day.VON),
      day.BIS.blank() ? "" : time_with_colon(day.BIS),
  };
  // Ticks are ten-thousandths; adding 50 before the division rounds to the nearest hundredth. 1250
  // ticks give 1300 / 100 = 13, written as 0,13.
  const std::int64_t hundredths = (day.STD.ticks() + 50) / 100;
  cells.push_back(
      decimal(std::to_string(hundredths / 100),
              std::string(hundredths % 100 < 10 ? "0" : "") + std::to_string(hundredths % 100)));
  // One reading other than zero is enough for both to be written; with both at zero the two cells
  // stay empty, which is not the same as "0".
  const bool readings = number_value(day.KMA) != 0 || number_value(day.KME) != 0;
  cells.push_back(readings ? std::to_string(static_cast<int>(number_value(day.KMA))) : "");
  cells.push_back(readings ? std::to_string(static_cast<int>(number_value(day.KME))) : "");
  cells.push_back(std::to_string(day.KM.ticks() / Currency::kScale));
  const std::int64_t dm = day.DM.ticks() / Currency::kScale;
  // For "DG" the amount is in whole units, otherwise already in hundredths: 5 with "DG" becomes
  // 500 and is written 5,00, while 2400 with "DR" is written 24,00.
  const std::int64_t cents = day.DR.view() == "DG" ? dm * 100 : dm;
  cells.push_back(
      decimal(std::to_string(cents / 100), joined(cents % 100 < 10 ? "0" : "", cents % 100)));
  // Only these four free texts get the apostrophe that keeps a spreadsheet from taking them for a
  // formula: "-Abzug" becomes "'-Abzug". For record 1 the expected remark is kStoredRemark, not
  // the BEMERK of the record.
  for (const std::string& free :
       {text(day.ZIEL), text(day.KUNDE), text(day.KUNDE1),
        day.SATZNR.view() == "  1" ? std::string(kStoredRemark) : text(day.BEMERK)})
    cells.push_back(free.starts_with('=') || free.starts_with('-') ? joined("'", free) : free);
  cells.push_back(text(day.DR));
  return cells;
}

TEST_F(ExportFixture, ARealCsvReaderFindsTheStoredRowsCellForCell) {
  std::vector<ReiseRecord> days = export_fixture_days();
  // Puts the records in the order of the export, by date and then by name. ISO dates sort
  // correctly as text, also past 1999. std::sort keeps no order among equals, so no two fixture
  // days may share both date and name.
  std::sort(days.begin(), days.end(), [](const ReiseRecord& a, const ReiseRecord& b) {
    return std::pair(iso_date(a.DATUM), a.NAME.str()) < std::pair(iso_date(b.DATUM), b.NAME.str());
  });
  for (const bool international : {false, true}) {
    // The program starts in "/" and changes to the directory through -C, so the relative name
    // after -o has to be resolved there for the file to be found below.
    std::vector<std::string> arguments = {"-C", dir.path.string(), "export", "-o", "reisen.csv"};
    if (international) arguments.push_back("--international");
    arguments.push_back("--bom");
    const Finished run = run_velmor("/", arguments);
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.out + run.err, "");
    const auto rows = python_cells(dir.file("reisen.csv"), international ? ',' : ';');
    // Must stop the test on failure, since the loop below indexes rows[i + 1]; the extra row is
    // the header.
    ASSERT_EQ(rows.size(), days.size() + 1);
    EXPECT_EQ(rows[0].size(), 15u);
    EXPECT_EQ(rows[0][0], "Satz");
    for (std::size_t i = 0; i < days.size(); ++i)
      EXPECT_EQ(rows[i + 1], cells_of(days[i], international)) << i;
  }
}

TEST_F(ExportFixture, WritesValidUtf8OnlyWhateverBytesAnotherProgramStored) {
  const std::string bad = "\xEF\xBF\xBD";  // U+FFFD, for each byte that is no part of a character
  struct Case {
    std::string_view column;
    std::string stored, cell;
  };
  const Case cases[] = {
      {"ZIEL", "Koeln\x80", joined("Koeln", bad)},                  // a lone continuation byte
      {"ZIEL", "\xC0\xAF", joined(bad, bad)},                       // "/" overlong in two bytes
      {"ZIEL", "\xE0\x80\xAF", joined(bad, bad, bad)},              // and in three
      {"ZIEL", "\xF0\x9F\x98x", joined(bad, bad, bad, "x")},        // a four-byte one cut short
      {"ZIEL", "Ende\xF0\x9F\x98", joined("Ende", bad, bad, bad)},  // also at the end
      {"ZIEL", "\xED\xA0\x80", joined(bad, bad, bad)},              // a surrogate
      {"ZIEL", "\xF4\x90\x80\x80", joined(bad, bad, bad, bad)},     // past U+10FFFF
      {"ZIEL", "\xFF\xFE", joined(bad, bad)},
      {"ZIEL", std::string("A\0B", 3), "AB"},
      // Left out before the formula check: no "=" comes out unguarded.
      {"ZIEL", std::string("\0=1+2", 5), "'=1+2"},
      // Valid UTF-8 is written as stored, also what code page 437 has no code for.
      {"ZIEL", "K\xC3\xB6ln \xE2\x82\xAC \xF0\x9F\x98\x80",
       "K\xC3\xB6ln \xE2\x82\xAC \xF0\x9F\x98\x80"},
      // Other control characters are text a program reads back; line ends are quoted.
      {"ZIEL", "\x1B[2J\r\n\x7F", "\"\x1B[2J\r\n\x7F\""},
      // A time is cut from its stored text: a character it splits is no UTF-8 either.
      {"VON",
       "1\xC3\xA4"
       "2",
       joined("1", bad, ":", bad, "2")},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::PrintToString(c.stored));
    // The day of 31 December 1999 as the fixture stored it, but for the one text.
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(database.c_str(), &db), SQLITE_OK);
    // The cases share one database, so both columns are set back first; otherwise the text of the
    // case before would still stand in the other column.
    exec_sql(db, "UPDATE ReiseTable SET ZIEL = 'Koeln', VON = '0800' WHERE SATZNR = '  5'");
    exec_sql(db, joined("UPDATE ReiseTable SET ", c.column, " = ", sql_text_of(c.stored),
                        " WHERE SATZNR = '  5'"));
    sqlite3_close(db);
    // The expected cell for a column: the one of the case if it is the column changed, else what
    // the fixture's day shows there.
    const auto cell = [&](std::string_view column, std::string_view otherwise) {
      return c.column == column ? std::string_view(c.cell) : otherwise;
    };
    // With the same day as both limits, day 5 is the only row, and the whole text can be compared.
    EXPECT_EQ(csv({"--from", "311299", "--to", "311299"}),
              joined(kHeader, "5;1999-12-31;Anna Berg;", cell("VON", "08:00"),
                     ";16:30;8,50;12000;12150;150;24,00;", cell("ZIEL", "Koeln"),
                     ";Meier GmbH;Lager Nord;;DR\r\n"));
  }
}

TEST_F(ExportFixture, AFileAskedForAppearsOnlyWholeAndAFailedExportLeavesTheOldOne) {
  write_file(dir.file("reisen.csv"), "alt");
  const std::vector<std::string> options = {"--from", "010100", "-o", "reisen.csv"};
  Finished run = run_velmor(dir.path, followed_by({"export"}, options));
  ASSERT_EQ(run.status, 0) << run.err;
  // `options` includes -o, so csv() puts the same byte order mark in front that the file carries.
  EXPECT_EQ(file_bytes(dir.file("reisen.csv")), csv(options));
  EXPECT_EQ(fs::status(dir.file("reisen.csv")).permissions() & fs::perms::owner_read,
            fs::perms::owner_read);

  // A database that cannot be read: the file asked for stays as it was, nothing beside it.
  write_file(dir.file("reisen.csv"), "alt");
  fs::rename(database, dir.file("woanders.dat"));
  run = run_velmor(dir.path, {"export", "-o", "reisen.csv"});
  EXPECT_EQ(run.status, 1);
  EXPECT_EQ(run.err,
            "velmor export: VELMOR.DAT kann nicht geöffnet werden: die Datei gibt es "
            "nicht.\n");
  EXPECT_EQ(file_bytes(dir.file("reisen.csv")), "alt");
  // SQLite creates a missing file when it opens one by default; a failed export must not leave an
  // empty database under the old name.
  EXPECT_FALSE(fs::exists(database));
  std::vector<std::string> names;
  for (const auto& entry : fs::directory_iterator(dir.path))
    names.push_back(entry.path().filename().string());
  // Directory iteration has no defined order, so the names are sorted before they are compared.
  std::sort(names.begin(), names.end());
  EXPECT_EQ(names, (std::vector<std::string>{"reisen.csv", "woanders.dat"}));
}

TEST_F(ExportFixture, AFileInTheGermanFormHasAByteOrderMarkAndWhatProgramsReadHasNone) {
  const std::string bom = "\xEF\xBB\xBF";
  struct Case {
    std::vector<std::string> options;
    std::string first;  ///< the bytes the file or standard output begins with
  };
  // Without --bom or --no-bom, the mark appears only when the German form goes to a file through
  // -o.
  const Case cases[] = {
      {{"-o", "reisen.csv"}, bom + "Satz;"},
      {{"-o", "reisen.csv", "--no-bom"}, "Satz;"},
      {{}, "Satz;"},
      {{"--bom"}, bom + "Satz;"},
      {{"--international", "-o", "reisen.csv"}, "Satz,"},
      {{"--international", "-o", "reisen.csv", "--bom"}, bom + "Satz,"},
      {{"--international"}, "Satz,"},
      {{"--international", "--bom"}, bom + "Satz,"},
      // Of --bom and --no-bom the last counts, as a later option overrides an earlier one.
      {{"--bom", "--no-bom", "-o", "reisen.csv"}, "Satz;"},
      {{"--no-bom", "--bom"}, bom + "Satz;"},
      {{"--no-bom", "-o", "reisen.csv", "--bom"}, bom + "Satz;"},
  };
  for (const Case& c : cases) {
    const std::string shown = ::testing::PrintToString(c.options);
    // Removes the file of the case before, so that a run which wrote nothing cannot pass on old
    // bytes. Removing a file that does not exist is no error.
    fs::remove(dir.file("reisen.csv"));
    const Finished run = run_velmor(dir.path, followed_by({"export"}, c.options));
    ASSERT_EQ(run.status, 0) << shown << run.err;
    const bool to_file = std::ranges::find(c.options, "-o") != c.options.end();
    const std::string bytes = to_file ? file_bytes(dir.file("reisen.csv")) : run.out;
    EXPECT_EQ(bytes.substr(0, c.first.size()), c.first) << shown;
    EXPECT_EQ(to_file ? run.out : "", "") << shown;
    // The mark alone differs: the rest is the CSV of the form asked for.
    EXPECT_EQ(bytes.substr(c.first.starts_with(bom) ? bom.size() : 0),
              csv(followed_by(c.options, {"--no-bom"})))
        << shown;
  }
}

TEST_F(ExportFixture, StandardOutputIsTheDefaultAndAFailedWriteIsAFault) {
  const Finished run = run_velmor(dir.path, {"export", "--name", "Bernd Kurz"});
  EXPECT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(run.out, csv({"--name", "Bernd Kurz"}));

  // Standard output goes to a device that refuses writes as a full disk does, so the export fails
  // only when it delivers its text.
  const Finished full = run_velmor(dir.path, {"export"}, full_device());
  EXPECT_EQ(full.status, 1);
  EXPECT_TRUE(full.err.starts_with("velmor export: Schreibfehler: ")) << full.err;
  // One line break means one fault line, with no usage hint after it.
  EXPECT_EQ(std::count(full.err.begin(), full.err.end(), '\n'), 1) << full.err;
}

TEST(ExportFaults, AFileThatIsNotVelmorsOrEmptiedIsRefusedByTheReadersAndStaysAsItWas) {
  struct Case {
    std::string bytes, reason, hint;
  };
  const Case cases[] = {
      {"Reisetage, als Text notiert\n",
       "die Datei ist keine SQLite-Datenbank; sie bleibt unverändert.",
       "Eine Kopie zurückholen: velmor restore DATEI\n"},
      // Emptied by a full disk or a shell's `>`: no database, and no export of no days.
      {"", "die Datei ist leer (0 Bytes).", ""},
  };
  for (const Case& c : cases) {
    // Both commands have to refuse the file in the same words; only the name of the command
    // differs.
    for (const std::string command : {"export", "backup"}) {
      const TempDir dir;
      write_file(dir.file("VELMOR.DAT"), c.bytes);
      const Finished run = run_velmor(dir.path, {command});
      EXPECT_EQ(run.status, 1) << command;
      EXPECT_EQ(run.out, "") << command;
      // A hint brings its own line break, so an empty one adds nothing to the fault line.
      EXPECT_EQ(run.err, "velmor " + command + ": VELMOR.DAT kann nicht geöffnet werden: " +
                             c.reason + "\n" + c.hint);
      EXPECT_EQ(file_bytes(dir.file("VELMOR.DAT")), c.bytes);
      // VELMOR.DAT is the only entry left: no copy, temporary file or journal has appeared beside
      // it.
      EXPECT_EQ(std::distance(fs::directory_iterator(dir.path), fs::directory_iterator()), 1);
    }
  }
  // Another program's database.
  const TempDir dir;
  {
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(dir.file("VELMOR.DAT").c_str(), &db), SQLITE_OK);
    exec_sql(db, "CREATE TABLE kunden (name TEXT)");
    // Closed before its bytes are read for the comparison, so that the file is complete and
    // nothing holds it open while velmor runs.
    sqlite3_close(db);
  }
  const std::string before = file_bytes(dir.file("VELMOR.DAT"));
  const Finished run = run_velmor(dir.path, {"export"});
  EXPECT_EQ(run.status, 1);
  EXPECT_EQ(run.err,
            "velmor export: VELMOR.DAT kann nicht geöffnet werden: die Datei ist keine Datenbank "
            "von velmor (sie enthält nur andere Tabellen); sie bleibt unverändert.\n");
  EXPECT_EQ(file_bytes(dir.file("VELMOR.DAT")), before);
}

}  // namespace
}  // namespace velmor::testing
