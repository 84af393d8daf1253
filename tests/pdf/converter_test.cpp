// velmor-pdf as velmor runs it: printer bytes in, a PDF out that reads as the printed page.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "reports/print_lines.h"
#include "reports/statement.h"
#include "reports/trip_lists.h"
#include "support/memory_printer.h"
#include "tests/pdf/pdf_reading.h"
#include "tests/reports/fixture.h"
#include "text/cp437.h"

namespace velmor::testing {
namespace {

/// The page a report's lines make: the form feed at the end of its last line ends the page,
/// and the line end after it belongs to it.
PageText page_of(const PrintedLines& report) {
  std::vector<std::string> lines;
  for (std::size_t i = 0; i < report.size(); ++i) {
    std::string line = report[i];
    EXPECT_EQ(line.find('\f'), i + 1 == report.size() ? line.size() - 1 : std::string::npos)
        << "a report ends its one page with a form feed: " << line;
    if (line.ends_with('\f')) {
      line.pop_back();
      if (line.empty()) break;
    }
    lines.push_back(cp437_to_utf8(line));
  }
  return as_read(lines);
}

/// What velmor prints for a report: each line followed by CR LF.
std::string printed(const std::vector<PrintedLines>& reports) {
  MemoryPrinter printer;
  for (const PrintedLines& report : reports) print_lines(printer, report);
  return printer.output;
}

/// The fixture's days of one employee in one month, in date order, as the print menu hands
/// them to the reports.
ReportInput fixture_month(const ANRecord& employee, std::string_view mj, const char* heading) {
  ReportInput input{fixture_rates(), fixture_employer(), employee, {}, heading, heading};
  for (const FixtureDay& d : kFixtureDays) {
    ReiseRecord day = day_of(d);
    // Both names padded as stored.
    if (day.NAME.view() == employee.ANNAME.view() && d.mj == mj) input.days.push_back(day);
  }
  std::ranges::sort(input.days, {}, [](const ReiseRecord& r) { return r.DATUM.str(); });
  return input;
}

struct ReportCase {
  const char* name;
  std::vector<PrintedLines> reports;  ///< printed one after another, one page each
};

class PrintedReports : public ::testing::TestWithParam<ReportCase> {};

TEST_P(PrintedReports, EveryPageReadsAsThePrintedLinesOfIt) {
  const ReportCase& c = GetParam();
  const TempDir dir;
  const ConverterRun run = run_converter(dir, {}, printed(c.reports));
  ASSERT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(run.err, "");
  write_file(dir.file("report.pdf"), run.out);
  std::vector<PageText> expected;
  for (const PrintedLines& report : c.reports) expected.push_back(page_of(report));
  EXPECT_EQ(pages_read_back(dir.file("report.pdf")), expected);
  for (const PdfFont& font : fonts_of(dir.file("report.pdf"))) {
    EXPECT_TRUE(font.embedded && font.subset && font.unicode_map) << font.name;
    EXPECT_TRUE(font.name.ends_with("+DejaVuSansMono")) << font.name;
  }
}

const ReportInput kAnnaMay = fixture_month(fixture_anna(), "0593", "Mai 93");
const ReportInput kBerndMay = fixture_month(fixture_bernd(), "0593", "Mai 93");

INSTANTIATE_TEST_SUITE_P(
    FixtureMonth, PrintedReports,
    ::testing::Values(ReportCase{"Statement", {statement_of(kAnnaMay).lines}},
                      ReportCase{"StatementOfAnUmlautName", {statement_of(kBerndMay).lines}},
                      ReportCase{"TripList", {trip_list_lines(kAnnaMay)}},
                      ReportCase{"TripListOfAnUmlautName", {trip_list_lines(kBerndMay)}},
                      ReportCase{"CustomerList", {customer_list_lines(kAnnaMay)}},
                      ReportCase{"AllThreeInOneFile",
                                 {statement_of(kAnnaMay).lines, trip_list_lines(kAnnaMay),
                                  customer_list_lines(kAnnaMay), trip_list_lines(kBerndMay)}}),
    [](const auto& info) { return std::string(info.param.name); });

/// `count` lines "1" to "count", each ended as `end` says.
std::string numbered_lines(int first, int last, const char* end = "\r\n") {
  std::string bytes;
  for (int i = first; i <= last; ++i) bytes += std::to_string(i) + end;
  return bytes;
}

PageText numbers(int first, int last) {
  PageText lines;
  for (int i = first; i <= last; ++i) lines.push_back(std::to_string(i));
  return lines;
}

/// Every character code page 437 prints, in lines of 80 (code page 437); the blank and the
/// no-break space, which print nothing, left out.
std::vector<std::string> every_character() {
  std::vector<std::string> lines(1);
  for (int code = 0x21; code < 0xFF; ++code) {
    if (code == 0x7F) continue;
    if (lines.back().size() == kPageColumns) lines.emplace_back();
    lines.back() += static_cast<char>(code);
  }
  return lines;
}

std::string every_character_printed() {
  std::string bytes;
  for (const std::string& line : every_character()) bytes += line + "\r\n";
  return bytes;
}

PageText every_character_read() {
  PageText lines;
  for (const std::string& line : every_character()) lines.push_back(cp437_to_utf8(line));
  return lines;
}

struct ConversionCase {
  const char* name;
  std::string bytes;
  int status;
  std::vector<PageText> pages;
  std::string warning = "";  ///< in what standard error says; empty: it says nothing
};

class Conversion : public ::testing::TestWithParam<ConversionCase> {};

TEST_P(Conversion, GivesThePagesOrRefuses) {
  const ConversionCase& c = GetParam();
  const TempDir dir;
  const ConverterRun run = run_converter(dir, {}, c.bytes);
  EXPECT_EQ(run.status, c.status) << run.err;
  if (c.warning.empty()) {
    EXPECT_EQ(run.err, "");
  } else {
    EXPECT_NE(run.err.find(c.warning), std::string::npos) << run.err;
  }
  if (c.status != 0) {
    EXPECT_EQ(run.out, "") << "a refused input leaves no PDF";
    // velmor shows the last line in a window of its own.
    EXPECT_TRUE(run.last_line().starts_with("velmor-pdf: ")) << run.err;
    EXPECT_LE(characters_in(run.last_line()), 12u + 50u) << run.err;
    return;
  }
  write_file(dir.file("out.pdf"), run.out);
  EXPECT_EQ(pages_read_back(dir.file("out.pdf")), c.pages);
}

INSTANTIATE_TEST_SUITE_P(
    Bytes, Conversion,
    ::testing::Values(
        ConversionCase{"APageThatRunsOverGoesOnOnTheNext",
                       numbered_lines(1, 80),
                       0,
                       {numbers(1, 72), numbers(73, 80)}},
        ConversionCase{"AFormFeedAtTheEndAddsNoPage", "eins\r\n\f\r\n", 0, {{"eins"}}},
        ConversionCase{"FormFeedsBetweenPages",
                       "eins\r\n\f\r\nzwei\f\r\n\r\n  drei\r\n\f",
                       0,
                       {{"eins"}, {"zwei"}, {"", "  drei"}}},
        ConversionCase{"CrLfAndLfAlike",
                       numbered_lines(1, 3, "\n") + numbered_lines(4, 5),
                       0,
                       {numbers(1, 5)}},
        ConversionCase{"BoxLinesAndGreek",
                       "\xC9\xCD\xCD\xCD\xBB  \xDA\xC4\xBF\r\n"
                       "\xBA\xE0\xE1\xE2\xBA  \xB3\xEA\xB3\r\n"
                       "\xC8\xCD\xCD\xCD\xBC  \xC0\xC4\xD9 \xB0\xB1\xB2\xDB\r\n",
                       0,
                       {{"╔═══╗  ┌─┐", "║αßΓ║  │Ω│", "╚═══╝  └─┘ ░▒▓█"}}},
        ConversionCase{
            "EveryPrintableCharacter", every_character_printed(), 0, {every_character_read()}},
        ConversionCase{"ControlBytesDropped",
                       "Fe\x1bttdruck\x07\r\nzwei\rte\r\n",
                       0,
                       {{"Fettdruck", "zweite"}},
                       "velmor-pdf: 3 Steuerzeichen ausgelassen\n"},
        ConversionCase{"AnOverlongLineIsCut",
                       "kurz\r\n" + std::string(79, '-') + "abc\r\n",
                       0,
                       {{"kurz", std::string(79, '-') + "a"}},
                       "velmor-pdf: 1 Zeile(n) nach 80 Zeichen abgeschnitten, zuerst Seite 1 "
                       "Zeile 2\n"},
        ConversionCase{"NoBytesAtAll", "", 1, {}, "velmor-pdf: die Eingabe ist leer\n"},
        ConversionCase{
            "NothingButLineEnds", "\r\n\r\n\f\r\n", 1, {}, "velmor-pdf: die Eingabe ist leer\n"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(Conversion, EveryFontIsEmbeddedAsASubsetWithItsUnicodeMap) {
  const TempDir dir;
  // Umlauts are in WinAnsi, box lines and Greek letters in a second subset.
  const ConverterRun run = run_converter(dir, {}, "M\x81hle \xC9\xCD\xBB \xE0\xE3\r\n");
  ASSERT_EQ(run.status, 0) << run.err;
  write_file(dir.file("out.pdf"), run.out);
  const std::vector<PdfFont> fonts = fonts_of(dir.file("out.pdf"));
  EXPECT_EQ(fonts.size(), 2u);
  for (const PdfFont& font : fonts) {
    EXPECT_TRUE(font.embedded) << font.name;
    EXPECT_TRUE(font.subset) << font.name;
    EXPECT_TRUE(font.unicode_map) << font.name;
  }
  // Copied out as text, the characters come back.
  EXPECT_EQ(output_of(PDFTOTEXT " '" + dir.file("out.pdf") + "' -"), "Mühle ╔═╗ απ\n\n\f");
}

}  // namespace
}  // namespace velmor::testing
