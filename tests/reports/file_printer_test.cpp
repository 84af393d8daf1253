// The program's printer: VELMOR.PRN, appended to, report after report.
#include "reports/file_printer.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "reports/print_lines.h"
#include "reports/print_menu.h"
#include "support/test_app.h"
#include "tests/reports/fixture.h"
#include "tests/reports/report_test.h"

namespace velmor::testing {
namespace {

std::string contents(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream bytes;
  bytes << in.rdbuf();
  return bytes.str();
}

TEST(FilePrinter, AppendsEveryReport) {
  TempDir dir;
  const std::string path = dir.file("VELMOR.PRN");
  {
    std::ofstream earlier(path, std::ios::binary);
    earlier << "earlier\r\n";
  }
  FilePrinter printer(path);
  print_lines(printer, {"eins", "zwei\f"});
  print_lines(printer, {"\x81"});
  EXPECT_EQ(contents(path), "earlier\r\neins\r\nzwei\f\r\n\x81\r\n");
}

TEST(FilePrinter, FailuresAreDeviceFaults) {
  TempDir dir;
  FilePrinter unopenable(dir.path.string());  // a directory
  EXPECT_THROW(unopenable.open(), PrinterFault);

  FilePrinter full("/dev/full");
  full.open();
  EXPECT_THROW(full.write(" \r\n"), PrinterFault);
  full.close();

  FilePrinter closed(dir.file("VELMOR.PRN"));
  EXPECT_THROW(closed.write(" \r\n"), PrinterFault);
}

TEST(FilePrinter, ThePrintMenuWritesTheStatementToTheFile) {
  TestApp t;
  seed_fixture(t.store());
  FilePrinter printer(t.dir.file("VELMOR.PRN"));
  App app{t.con, t.win, t.store(), printer, {}};
  fill_menu(t.term, "010593", "310593", "Anna Berger").ext(scan::F1).esc();
  print_menu(app);
  EXPECT_EQ(contents(t.dir.file("VELMOR.PRN")), golden("statement_may93.txt"));
}

TEST(FilePrinter, AMissingDirectoryIsTheMenusDeviceFault) {
  TestApp t;
  seed_fixture(t.store());
  FilePrinter printer(t.dir.file("gone/VELMOR.PRN"));
  App app{t.con, t.win, t.store(), printer, {}};
  fill_menu(t.term, "010593", "310593", "Anna Berger").ext(scan::F2).pause().enter().esc();
  print_menu(app);
  ASSERT_EQ(t.term.shown_at_pause.size(), 1u);
  EXPECT_TRUE(shows(t.term.shown_at_pause[0], "Drucker antwortet nicht"));
}

}  // namespace
}  // namespace velmor::testing
