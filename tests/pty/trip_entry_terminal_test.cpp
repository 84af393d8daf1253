// The real program on a pseudo-terminal: one trip day typed into the twelve fields of
// the main screen, saved, and found in VELMOR.DAT column by column; a day without a name
// refused.
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <memory>
#include <string>

#include "expected_screens.h"
#include "store/store.h"
#include "support/example_rates.h"

namespace velmor::testing {
namespace {

/// The columns of every ReiseTable row as SQLite holds them, text or integer.
std::vector<std::vector<std::string>> trip_rows(const std::string& path) {
  sqlite3* raw = nullptr;
  EXPECT_EQ(sqlite3_open_v2(path.c_str(), &raw, SQLITE_OPEN_READONLY, nullptr), SQLITE_OK);
  std::unique_ptr<sqlite3, decltype(&sqlite3_close)> db(raw, sqlite3_close);
  sqlite3_stmt* raw_stmt = nullptr;
  EXPECT_EQ(sqlite3_prepare_v2(db.get(),
                               "SELECT SATZNR, MJ, NAME, TAG, VON, BIS, STD, KMA, KME, KM, DM, "
                               "ZIEL, KUNDE, KUNDE1, DATUM, DR, BEMERK FROM ReiseTable",
                               -1, &raw_stmt, nullptr),
            SQLITE_OK)
      << sqlite3_errmsg(db.get());
  std::unique_ptr<sqlite3_stmt, decltype(&sqlite3_finalize)> stmt(raw_stmt, sqlite3_finalize);
  std::vector<std::vector<std::string>> rows;
  while (sqlite3_step(stmt.get()) == SQLITE_ROW) {
    auto& row = rows.emplace_back();
    for (int c = 0; c < sqlite3_column_count(stmt.get()); ++c) {
      const auto* text = sqlite3_column_text(stmt.get(), c);
      row.emplace_back(text ? reinterpret_cast<const char*>(text) : "NULL");
    }
  }
  return rows;
}

TEST(TripEntryTerminal, TypedDayIsStoredWithItsComputedColumns) {
  PtySession s;
  seed_employee_and_rates(s.file("VELMOR.DAT"));
  s.start();
  ASSERT_TRUE(wait_for_main_screen(s)) << s.dump();

  // Field 6 is left empty: the readings give the kilometres.
  s.type("0193\rHans Muster\r5\r0800\r1730\r\r12000\r12150\rKöln\rFirma Beispiel\rWerk 2\r\r");
  ASSERT_TRUE(s.wait_for([&] {
    return s.text_at(17, 18, 6) == "12150 " && s.cursor().row == 10 && s.cursor().col == 18;
  })) << s.dump();
  EXPECT_EQ(s.text_at(10, 18, 2), "05");
  EXPECT_EQ(s.text_at(8, 18, 11), "Hans Muster");
  EXPECT_EQ(s.text_at(20, 18, 4), "    ");
  EXPECT_EQ(s.bells(), 0);
  s.key(TermKey::Esc);
  ASSERT_EQ(s.wait_exit(), 0);

  const auto rows = trip_rows(s.file("VELMOR.DAT"));
  ASSERT_EQ(rows.size(), 1u);
  const std::vector<std::string> expected{
      "  1",
      "0193",
      "Hans Muster" + std::string(14, ' '),
      "05",
      "0800",
      "1730",
      "95000",  // 9.5 hours in ten-thousandths
      "12000 ",
      "12150 ",
      "1500000",   // 150 km
      "24000000",  // tier 2: 2400 hundredths of a DM
      "Köln" + std::string(26, ' '),
      "Firma Beispiel" + std::string(16, ' '),
      "Werk 2" + std::string(24, ' '),
      "930105",
      "DR",
      std::string(20, ' '),
  };
  EXPECT_EQ(rows[0], expected);
}

TEST(TripEntryTerminal, SavingWithoutANameAsksForIt) {
  PtySession s;
  seed_employee_and_rates(s.file("VELMOR.DAT"));
  s.start();
  ASSERT_TRUE(wait_for_main_screen(s)) << s.dump();

  // Up leaves month/year unchecked and goes round to the remark: a day of leave needs no
  // times, so only month, name and day are checked.
  s.type("0193");
  s.key(TermKey::Up);
  s.type("Urlaub\r");
  ASSERT_TRUE(s.wait_for([&] { return shown_anywhere(s, "Namensangabe fehlt"); })) << s.dump();
  EXPECT_FALSE(shown_anywhere(s, "Name Noch nicht angelegt"));
  s.key(TermKey::Enter);
  ASSERT_TRUE(s.wait_for([&] {
    return !shown_anywhere(s, "Namensangabe fehlt") && s.cursor().row == 6 && s.cursor().col == 18;
  })) << s.dump();
  EXPECT_EQ(s.text_at(6, 18, 4), "0193");
  EXPECT_EQ(s.cell(6, 18).bg, 7);  // field 1 current
  EXPECT_EQ(s.text_at(24, 18, 6), "Urlaub");
  s.key(TermKey::Esc);
  ASSERT_EQ(s.wait_exit(), 0);
  EXPECT_TRUE(trip_rows(s.file("VELMOR.DAT")).empty());
}

}  // namespace
}  // namespace velmor::testing
