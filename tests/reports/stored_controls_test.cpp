// Texts another program stored with control characters in them: every report prints each
// such character as a blank, and the printer gets only the line ends, form feeds and
// bytes of the report's own layout.
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <algorithm>

#include "reports/print_menu.h"
#include "support/hot_journal.h"
#include "support/stored_bytes.h"
#include "support/test_app.h"
#include "tests/reports/fixture.h"
#include "tests/reports/report_test.h"

namespace velmor::testing {
namespace {

struct StoredColumn {
  const char* table;
  const char* column;
};

// Every text the three reports print from a row. The employee's name stays: the menu
// asks for it as typed, and what can be typed holds no control character.
constexpr StoredColumn kPrintedTexts[] = {
    {"AGTable", "AGTITEL"},   {"AGTable", "AGZUSATZ"}, {"AGTable", "AGNAME"},
    {"AGTable", "AGSTRASSE"}, {"AGTable", "AGPLZ"},    {"AGTable", "AGORT"},
    {"ANTable", "ANSTRASSE"}, {"ANTable", "ANPLZ"},    {"ANTable", "ANORT"},
    {"ANTable", "ANFIAMT"},   {"ANTable", "ANFIPLZ"},  {"ReiseTable", "VON"},
    {"ReiseTable", "BIS"},    {"ReiseTable", "ZIEL"},  {"ReiseTable", "KUNDE"},
    {"ReiseTable", "KUNDE1"}, {"ReiseTable", "DR"},
};

/// Every printed text of every row holds `text`, written by SQL as another program
/// writes it, byte for byte.
void store_everywhere(const std::string& database, std::string_view text) {
  sqlite3* db = nullptr;
  ASSERT_EQ(sqlite3_open(database.c_str(), &db), SQLITE_OK);
  for (const StoredColumn& c : kPrintedTexts)
    exec_sql(db, std::string("UPDATE ") + c.table + " SET " + c.column + " = " + sql_text_of(text));
  sqlite3_close(db);
}

struct Printed {
  std::string printer;  ///< the bytes VELMOR.PRN gets
  std::string pdf;      ///< the bytes the converter gets
};

Printed printed(std::string_view stored, std::uint8_t report_key) {
  TestApp t;
  seed_fixture(t.store());
  store_everywhere(t.dir.file("VELMOR.DAT"), stored);
  fill_menu(t.term, "010593", "310593", "Anna Berger").ext(report_key).esc();
  print_menu(t.app);
  EXPECT_EQ(t.pdf.pdfs.size(), 1u);
  return {t.printer.output, t.pdf.pdfs.empty() ? "" : t.pdf.pdfs.front().second};
}

bool is_control(char c) {
  return static_cast<unsigned char>(c) < 0x20 || c == '\x7F';
}

/// The text with each control character as `c`.
std::string controls_as(std::string text, char c) {
  std::replace_if(text.begin(), text.end(), is_control, c);
  return text;
}

TEST(StoredControls, EachPrintsAsABlankAndTheReportKeepsItsLinesAndPages) {
  // Near the start, so that the narrowest columns (a kind of two, a time of four) hold
  // them as well.
  const std::string stored_texts[] = {
      "\x1B[2JText",  // a terminal's "clear the screen"
      "\x1B"
      "E\x1B(s3BFett",         // a printer's reset and bold
      "A\r\nB\nC\rD",          // line ends
      std::string("A\0B", 3),  // NUL
      "A\x7F"
      "B",                       // DEL
      "A\fB\x0B\x07\x08\t\x1F",  // a page end, and other control characters
      "AB\x1B",                  // a lone ESC at the end
  };
  const std::pair<std::uint8_t, const char*> reports[] = {
      {scan::F1, "statement_may93.txt"},
      {scan::F2, "trip_list_may93.txt"},
      {scan::F3, "customer_list_may93.txt"},
  };
  for (const auto& [key, page] : reports) {
    const std::string layout = golden(page);
    for (const std::string& stored : stored_texts) {
      SCOPED_TRACE(std::string(page) + " with " + ::testing::PrintToString(stored));
      const Printed with_controls = printed(stored, key);
      // Each prints as a blank where a mark stored in its place prints.
      std::string expected = printed(controls_as(stored, '~'), key).printer;
      std::replace(expected.begin(), expected.end(), '~', ' ');
      EXPECT_EQ(with_controls.printer, expected);
      EXPECT_EQ(with_controls.pdf, with_controls.printer);
      // The lines and pages of the report, and no control character but their ends.
      const std::vector<std::string> lines = lines_of(with_controls.printer);
      EXPECT_EQ(lines.size(), lines_of(layout).size());
      EXPECT_EQ(std::ranges::count(with_controls.printer, '\f'), std::ranges::count(layout, '\f'));
      for (std::string_view line : lines) {
        // The layout's form feeds end their lines.
        if (line.ends_with('\f')) line.remove_suffix(1);
        EXPECT_EQ(std::ranges::count_if(line, is_control), 0) << line;
      }
    }
  }
}

}  // namespace
}  // namespace velmor::testing
