// The invariant check must see each kind of damage, or the fuzz run proves nothing.
#include <gtest/gtest.h>
#include <sqlite3.h>

#include "fuzz/fuzz_support.h"
#include "store/store.h"
#include "support/joined.h"
#include "support/test_app.h"
#include "text/dates.h"

namespace velmor {
namespace {

// Three days of one employee, TAG 01 to 03, inserted in the order of their numbers, so the row
// numbered 3 is the newest.
void seed_three_days(Store& store) {
  for (int i = 1; i <= 3; ++i) {
    ReiseRecord r;
    r.SATZNR = record_number_text(i);
    r.MJ = "0593";
    r.NAME = "Hans";
    r.TAG = testing::joined("0", i);
    r.DATUM = datum_from("0593", r.TAG.view());
    store.insert_row(r);
  }
}

TEST(Invariants, SeeEachKindOfDamage) {
  // sql damages a good database; expected is a piece of the message that must turn up in the
  // result.
  struct Case {
    const char* sql;
    const char* expected;
  };
  // Number 4 in place of 3 leaves the gap 1, 2, 4; an unpadded "Hans" is shorter than its column;
  // 99000000000000000 lies above the limit of 10 to the power of 12.
  const Case cases[] = {
      {"", ""},
      {"UPDATE ReiseTable SET SATZNR = '  4' WHERE SATZNR = '  3'", "not 1 to"},
      {"UPDATE ReiseTable SET SATZNR = '2  ' WHERE SATZNR = '  2'", "right-aligned"},
      {"UPDATE ReiseTable SET NAME = 'Hans' WHERE SATZNR = '  1'", "width"},
      {"UPDATE ReiseTable SET KM = 99000000000000000 WHERE SATZNR = '  1'", "out of range"},
      {"UPDATE ReiseTable SET DM = 1.5 WHERE SATZNR = '  1'", "not an integer"},
      {"INSERT INTO KSTable SELECT * FROM KSTable", "more than one row"},
  };
  for (const Case& c : cases) {
    // A fresh file for each case keeps one damage from showing up in the next.
    testing::TempDir dir;
    const std::string path = dir.file("VELMOR.DAT");
    {
      auto store = Store::open_database(path);
      seed_three_days(*store);
      // One row in KSTable, so that the INSERT from the table itself makes it two.
      store->insert_row(KSRecord{});
    }
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(path.c_str(), &db), SQLITE_OK);
    // The damage goes in through a plain SQLite connection after the store was released, so no
    // rule of Store stands in its way.
    ASSERT_EQ(sqlite3_exec(db, c.sql, nullptr, nullptr, nullptr), SQLITE_OK) << c.sql;
    sqlite3_close(db);
    std::string found = fuzz::check_invariants(path);
    // find with an empty text matches at position 0 of any string, so a case without a message
    // needs an exact comparison.
    if (*c.expected == '\0')
      EXPECT_EQ(found, "");
    else
      EXPECT_NE(found.find(c.expected), std::string::npos) << c.sql << " gave: " << found;
  }
}

TEST(Invariants, SeeEachFaultOfTheNewestDay) {
  const struct {
    const char* sql;
    const char* expected;
  } cases[] = {
      {"", ""},
      {"UPDATE ReiseTable SET MJ = '1393' WHERE SATZNR = '  3'", "month/year"},
      {"UPDATE ReiseTable SET MJ = '0 93' WHERE SATZNR = '  3'", "month/year"},
      {"UPDATE ReiseTable SET TAG = '0 ' WHERE SATZNR = '  3'", "day"},
      {"UPDATE ReiseTable SET TAG = '32' WHERE SATZNR = '  3'", "day"},
      {"DELETE FROM ANTable", "no employee"},
      // Only the day inserted last is judged.
      {"UPDATE ReiseTable SET TAG = '32' WHERE SATZNR = '  1'", ""},
  };
  for (const auto& c : cases) {
    testing::TempDir dir;
    const std::string path = dir.file("VELMOR.DAT");
    {
      auto store = Store::open_database(path);
      seed_three_days(*store);
      ANRecord hans;
      hans.ANNAME = "Hans";
      // The employee named by the three days; without this row even an undamaged day would be
      // reported.
      store->insert_row(hans);
    }
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(path.c_str(), &db), SQLITE_OK);
    ASSERT_EQ(sqlite3_exec(db, c.sql, nullptr, nullptr, nullptr), SQLITE_OK) << c.sql;
    sqlite3_close(db);
    const std::string found = fuzz::check_newest_trip_day(path);
    if (*c.expected == '\0')
      EXPECT_EQ(found, "") << c.sql;
    else
      EXPECT_NE(found.find(c.expected), std::string::npos) << c.sql << " gave: " << found;
  }
}

}  // namespace
}  // namespace velmor
