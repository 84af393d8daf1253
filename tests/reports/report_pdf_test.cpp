// Every report the print menu prints also goes out as a PDF, named from what was printed.
#include <gtest/gtest.h>

#include "reports/pdf_name.h"
#include "reports/print_menu.h"
#include "support/memory_printer.h"
#include "support/test_app.h"
#include "tests/reports/fixture.h"
#include "tests/reports/report_test.h"

namespace velmor::testing {
namespace {

TEST(PdfFileName, OnlyAsciiLettersAndDigitsFromWhatWasPrinted) {
  struct Case {
    const char* report;
    const char* from;
    const char* to;
    std::string name;  // code page 437, as stored
    const char* file_name;
  };
  // German letters become two ASCII ones, so "Müßig" gives "Muessig". Blanks at the end of the
  // name are dropped, but those in a date are kept as "_": "3105  " gives "3105__", and the
  // separator adds a third. "../../" turns into six underscores after the separator.
  const Case cases[] = {
      {"Abrechnung", "010593", "310593", "Anna Berger              ",
       "Abrechnung_010593-310593_Anna_Berger.pdf"},
      {"Fahrtenliste", "010593", "310593", cp("Jörg Müßig-Bäcker ÄÖÜ"),
       "Fahrtenliste_010593-310593_Joerg_Muessig_Baecker_AeOeUe.pdf"},
      // Nothing of a name can lead out of the directory or hide the file.
      {"Kundenliste", "010593", "310593", "../../etc/passwd",
       "Kundenliste_010593-310593_______etc_passwd.pdf"},
      {"Kundenliste", "010593", "310593", ".hidden", "Kundenliste_010593-310593__hidden.pdf"},
      // Other letters than the German ones, and blanks and signs, each become "_".
      {"Abrechnung", "0105", "3105  ", cp("Renée D'Arcy \"Bo\"; 50%"),
       "Abrechnung_0105-3105___Ren_e_D_Arcy__Bo___50_.pdf"},
      {"Abrechnung", "010593", "310593", "", "Abrechnung_010593-310593_.pdf"},
  };
  for (const Case& c : cases)
    EXPECT_EQ(pdf_file_name(c.report, c.from, c.to, c.name), c.file_name) << c.file_name;
}

struct ReportCase {
  std::uint8_t key;
  const char* golden;
  const char* pdf;
};
// All three run with the same period and employee, so only the first word of the PDF name tells
// the reports apart.
constexpr ReportCase kReports[] = {
    {scan::F1, "statement_may93.txt", "Abrechnung_010593-310593_Anna_Berger.pdf"},
    {scan::F2, "trip_list_may93.txt", "Fahrtenliste_010593-310593_Anna_Berger.pdf"},
    {scan::F3, "customer_list_may93.txt", "Kundenliste_010593-310593_Anna_Berger.pdf"},
};

TEST(ReportPdf, EachReportIsPrintedAndMadeAPdfOfTheSameBytes) {
  for (const ReportCase& c : kReports) {
    SCOPED_TRACE(c.pdf);
    TestApp t;
    seed_fixture(t.store());
    // The report key is sent twice without retyping, since the fields keep their texts after a
    // report.
    fill_menu(t.term, "010593", "310593", "Anna Berger").ext(c.key).ext(c.key).esc();
    print_menu(t.app);
    // A second print of the same report makes the same PDF again, which replaces the first.
    ASSERT_EQ(t.pdf.pdfs.size(), 2u);
    // The test's PDF writer lists both PDFs although they share a name, so each one is checked for
    // itself.
    for (const auto& [name, bytes] : t.pdf.pdfs) {
      EXPECT_EQ(name, c.pdf);
      EXPECT_EQ(bytes, golden(c.golden));
    }
    // The printer receives both pages one after the other, while each PDF above holds just one:
    // the bytes gathered for a PDF must start empty with each report.
    EXPECT_EQ(t.printer.output, golden(c.golden) + golden(c.golden));
  }
}

// The fixture has no day in January 1993, so the statement ends in a message, while the two lists
// are still printed.
TEST(ReportPdf, AStatementWithoutADayMakesNoPdfButEmptyListsDo) {
  TestApp t;
  seed_fixture(t.store());
  // The pause captures the message and Enter dismisses it, before the next report key is sent.
  fill_menu(t.term, "010193", "310193", "Anna Berger").ext(scan::F1).pause().enter();
  t.term.ext(scan::F2).ext(scan::F3).esc();
  print_menu(t.app);
  ASSERT_EQ(t.term.shown_at_pause.size(), 1u);
  EXPECT_TRUE(shows(t.term.shown_at_pause[0], "Keine Verrechnung erfolgt"));
  // Two entries for three report keys: the refused statement added none.
  ASSERT_EQ(t.pdf.pdfs.size(), 2u);
  EXPECT_EQ(t.pdf.pdfs[0].first, "Fahrtenliste_010193-310193_Anna_Berger.pdf");
  EXPECT_EQ(t.pdf.pdfs[1].first, "Kundenliste_010193-310193_Anna_Berger.pdf");
  // Nothing of the refused statement may have reached the printer either.
  EXPECT_EQ(t.printer.output, t.pdf.pdfs[0].second + t.pdf.pdfs[1].second);
}

TEST(ReportPdf, APrinterFaultAndAPdfFaultStopNeitherTheOtherNorTheMenu) {
  struct Case {
    const char* what;
    bool printer_fails;
    bool pdf_fails;
    // In the order they must appear: the printer's message comes before the one about the PDF.
    std::vector<std::string> messages;
  };
  const Case cases[] = {
      {"printer", true, false, {"Drucker antwortet nicht"}},
      {"PDF", false, true, {"PDF nicht erstellt: Verzeichnis nicht beschreibbar"}},
      {"both",
       true,
       true,
       {"Drucker antwortet nicht", "PDF nicht erstellt: Verzeichnis nicht beschreibbar"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TestApp t;
    seed_fixture(t.store());
    // The statement is longer than 20 writes, so the printer fails in the middle of the page.
    if (c.printer_fails) t.printer.fail_after_writes = 20;
    // The menu shows this text after its own "PDF nicht erstellt: ".
    if (c.pdf_fails) t.pdf.fault = "Verzeichnis nicht beschreibbar";
    fill_menu(t.term, "010593", "310593", "Anna Berger").ext(scan::F1);
    // One pause and one Enter for each expected message; the pause after the loop then shows the
    // menu. With both faults that makes three screens: two messages and the menu.
    for (std::size_t i = 0; i < c.messages.size(); ++i) t.term.pause().enter();
    t.term.pause().esc();
    print_menu(t.app);
    // An ASSERT, because the screens are indexed below.
    ASSERT_EQ(t.term.shown_at_pause.size(), c.messages.size() + 1);
    for (std::size_t i = 0; i < c.messages.size(); ++i)
      EXPECT_TRUE(shows(t.term.shown_at_pause[i], c.messages[i])) << c.messages[i];
    // Back in the menu, the texts typed still there.
    EXPECT_EQ(row_text(t.term.shown_at_pause.back(), 11).substr(17, 6), "010593");
    const std::string page = golden("statement_may93.txt");
    if (!c.pdf_fails) {
      ASSERT_EQ(t.pdf.pdfs.size(), 1u);
      EXPECT_EQ(t.pdf.pdfs[0].second, page);  // whole, though the printer stopped part-way
    }
    // After a printer fault the output is only the start of the page, so it is compared only when
    // the printer worked.
    if (!c.printer_fails) {
      EXPECT_EQ(t.printer.output, page);
    }
  }
}

}  // namespace
}  // namespace velmor::testing
