// The real program prints: F2, the period and the name, F1, and VELMOR.PRN in its
// directory holds the statement byte for byte.
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>

#include "expected_screens.h"
#include "support/files.h"
#include "tests/reports/fixture.h"
#include "tests/reports/report_test.h"

namespace velmor::testing {
namespace {

TEST(Printing, TheStatementGoesToVelmorPrn) {
  PtySession s;
  {
    std::unique_ptr<Store> store = Store::open_database(s.file("VELMOR.DAT"));
    seed_fixture(*store);
  }
  s.start();
  ASSERT_TRUE(s.wait_for_text(3, "Reisekosten-Abrechnung")) << s.dump();

  ASSERT_NO_FATAL_FAILURE(fill_print_menu(s));
  s.key(TermKey::F1);

  const std::string expected = golden("statement_may93.txt");
  EXPECT_TRUE(s.wait_for([&] {
    return file_bytes(s.file("VELMOR.PRN")).size() >= expected.size();
  })) << s.dump();
  EXPECT_EQ(file_bytes(s.file("VELMOR.PRN")), expected);

  // Still in the menu, the typed texts on the screen; Esc twice ends the program.
  EXPECT_EQ(s.text_at(11, 18, 6), "010593");
  s.key(TermKey::Esc);
  ASSERT_TRUE(s.wait_for([&] { return s.row_text(5).find("Drucken") == std::string::npos; }))
      << s.dump();
  s.key(TermKey::Esc);
  EXPECT_EQ(s.wait_exit(), 0);
}

}  // namespace
}  // namespace velmor::testing
