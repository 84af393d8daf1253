// The column tables: every member of a record is reached by exactly one column, and a
// record filled through its columns comes back from the file unchanged.
#include "store/record_columns.h"

#include <gtest/gtest.h>

#include <string>

#include "store/store.h"
#include "support/test_app.h"

namespace velmor {
namespace {

using velmor::testing::TempDir;

/// Column i of a fresh record set to a value of its own: the text of its name (cut or
/// padded to its width), the number i + 1.
template <class R>
void set_distinct(R& r, std::size_t i) {
  const Column<R>& column = columns_of<R>()[i];
  if (column.kind == ColumnKind::Text)
    column.set_text(r, std::string(column.name) + std::to_string(i));
  else
    column.set_number(r, static_cast<std::int64_t>(i) + 1);
}

template <class R>
bool untouched(const Column<R>& column, const R& r) {
  if (column.kind == ColumnKind::Text) return column.text(r) == std::string(column.width, ' ');
  return column.number(r) == 0;
}

// The build counts a record's members against its columns; this finds a column that
// reaches no member or the member of another, so that together each member has one.
template <class R>
void expect_each_column_its_own_member() {
  const auto& columns = columns_of<R>();
  for (std::size_t i = 0; i < columns.size(); ++i) {
    R r;
    set_distinct(r, i);
    EXPECT_FALSE(r == R{}) << columns[i].name << " reaches no member";
    for (std::size_t j = 0; j < columns.size(); ++j) {
      if (j == i) continue;
      EXPECT_TRUE(untouched(columns[j], r))
          << columns[i].name << " and " << columns[j].name << " reach one member";
    }
  }
}

TEST(RecordColumns, EachColumnReachesAMemberOfItsOwn) {
  expect_each_column_its_own_member<AGRecord>();
  expect_each_column_its_own_member<ANRecord>();
  expect_each_column_its_own_member<KSRecord>();
  expect_each_column_its_own_member<ReiseRecord>();
}

template <class R>
R filled() {
  R r;
  for (std::size_t i = 0; i < columns_of<R>().size(); ++i) set_distinct(r, i);
  return r;
}

TEST(RecordColumns, ARecordFilledThroughItsColumnsComesBackFromTheFileUnchanged) {
  TempDir dir;
  const std::string path = dir.file("VELMOR.DAT");
  {
    auto store = Store::open_database(path);
    store->insert_row(filled<AGRecord>());
    store->insert_row(filled<ANRecord>());
    store->insert_row(filled<KSRecord>());
    store->insert_row(filled<ReiseRecord>());
  }
  auto store = Store::open_database(path);  // each table on its first row
  AGRecord ag;
  ANRecord an;
  KSRecord ks;
  ReiseRecord reise;
  store->retrieve_row(ag);
  store->retrieve_row(an);
  store->retrieve_row(ks);
  store->retrieve_row(reise);
  EXPECT_EQ(ag, filled<AGRecord>());
  EXPECT_EQ(an, filled<ANRecord>());
  EXPECT_EQ(ks, filled<KSRecord>());
  EXPECT_EQ(reise, filled<ReiseRecord>());
}

}  // namespace
}  // namespace velmor
