// The file's schema version: a file without a number is version 1 and gets it recorded, an
// older version is brought up to date in one transaction after a copy of it is written
// beside it and must then hold the current version's tables, a newer one is refused. The
// versions past 1 are the tests' own: none ships yet.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <set>

#include "refusal.h"
#include "sqlite_client.h"
#include "store/store.h"
#include "store/store_schema.h"
#include "support/example_rates.h"
#include "support/files.h"
#include "support/test_app.h"
#include "support/trip_days.h"

namespace velmor {
namespace {

namespace fs = std::filesystem;
using ::testing::ElementsAre;
using ::testing::HasSubstr;
using velmor::testing::file_bytes;
using velmor::testing::refusal;
using velmor::testing::Sqlite;
using velmor::testing::TempDir;

std::string user_version(const std::string& path) {
  return Sqlite(path).rows("PRAGMA user_version").at(0);
}

/// Every file in the directory, by name.
std::set<std::string> files_in(const fs::path& dir) {
  std::set<std::string> names;
  for (const auto& entry : fs::directory_iterator(dir)) names.insert(entry.path().filename());
  return names;
}

constexpr char kEveryTrip[] = "SELECT SATZNR, NAME, DATUM FROM ReiseTable ORDER BY rowid";
constexpr char kAddNote[] = "ALTER TABLE ReiseTable ADD COLUMN NOTIZ TEXT DEFAULT ''";

/// The tables of a version 2 that gives each trip day a note: velmor's, and NOTIZ last in
/// ReiseTable, where kAddNote puts it. The store does not know the column.
const std::vector<TableDef>& tables_with_note() {
  static const std::vector<TableDef> tables = [] {
    std::vector<TableDef> defs = table_defs();
    defs[static_cast<std::size_t>(Table::Reise)].columns.push_back(
        {"NOTIZ", "TEXT", ColumnKind::Text, 40});
    return defs;
  }();
  return tables;
}

/// That version 2, reached from version 1 by the statements given.
SchemaVersions version_two(std::vector<std::string> step = {kAddNote}) {
  return {2, {{1, std::move(step)}}, &tables_with_note()};
}

/// Velmor's tables with an employee, the rates and two trip days, recording the version.
void write_file_of_version(const std::string& path, int version) {
  testing::seed_employee_and_rates(path);
  {
    auto store = Store::open_database(path);
    for (int day = 1; day <= 2; ++day)
      store->insert_row(testing::trip_day(day, testing::rising_datum(day)));
  }
  Sqlite(path).exec("PRAGMA user_version = " + std::to_string(version));
}

TEST(SchemaVersions, ANewFileIsVersionOne) {
  TempDir dir;
  const std::string path = dir.file("VELMOR.DAT");
  Store::open_database(path).reset();
  EXPECT_EQ(user_version(path), "1");
}

TEST(SchemaVersions, AFileWithoutANumberIsVersionOneAndGetsItRecordedWithoutACopy) {
  TempDir dir;
  const std::string path = dir.file("VELMOR.DAT");
  write_file_of_version(path, 0);
  const auto trips = Sqlite(path).rows(kEveryTrip);
  Store::open_database(path).reset();
  EXPECT_EQ(user_version(path), "1");
  EXPECT_EQ(Sqlite(path).rows(kEveryTrip), trips);
  // Only the number changed: a copy would hold nothing the file does not.
  EXPECT_THAT(files_in(dir.path), ElementsAre("VELMOR.DAT"));
}

TEST(SchemaVersions, AStartWhileAnotherProgramWritesOpensAFileWithoutANumberAndRecordsItLater) {
  TempDir dir;
  const std::string path = dir.file("VELMOR.DAT");
  write_file_of_version(path, 0);
  {
    Sqlite writer(path);
    writer.exec("BEGIN IMMEDIATE");
    auto store = Store::open_database(path);
    EXPECT_EQ(store->row_count(Table::Reise), 2);
    EXPECT_THAT(writer.rows("PRAGMA user_version"), ElementsAre("0"));
    writer.exec("COMMIT");
  }
  Store::open_database(path).reset();
  EXPECT_EQ(user_version(path), "1");
}

// Version 2's tables hold a column the file lacks: judged before its step, the file would
// be refused as another program's.
TEST(SchemaVersions, AnOlderVersionIsMigratedInOneTransactionAfterACopyBesideIt) {
  const SchemaVersions two = version_two();
  for (const int recorded : {0, 1}) {  // a file without a number is version 1
    TempDir dir;
    const std::string path = dir.file("VELMOR.DAT");
    write_file_of_version(path, recorded);
    const auto trips = Sqlite(path).rows(kEveryTrip);
    {
      auto store = Store::open_database(path, two);
      EXPECT_EQ(store->row_count(Table::Reise), 2);
      ReiseRecord r;
      store->insert_row(r);  // the store writes the migrated table
    }
    Sqlite migrated(path);
    EXPECT_THAT(migrated.rows("PRAGMA user_version"), ElementsAre("2")) << recorded;
    EXPECT_THAT(migrated.rows("SELECT count(*) FROM pragma_table_info('ReiseTable') "
                              "WHERE name = 'NOTIZ'"),
                ElementsAre("1"));
    auto kept = migrated.rows(kEveryTrip);
    ASSERT_EQ(kept.size(), 3u);
    kept.pop_back();
    EXPECT_EQ(kept, trips) << recorded;

    // The copy is the file as it was: version 1, every row, no new column.
    const std::string backup = path + ".bak-1";
    EXPECT_THAT(files_in(dir.path), ElementsAre("VELMOR.DAT", "VELMOR.DAT.bak-1"));
    Sqlite copy(backup);
    EXPECT_THAT(copy.rows("PRAGMA integrity_check"), ElementsAre("ok"));
    EXPECT_THAT(copy.rows("PRAGMA user_version"), ElementsAre(std::to_string(recorded)));
    EXPECT_EQ(copy.rows(kEveryTrip), trips);
    EXPECT_THAT(copy.rows("SELECT count(*) FROM pragma_table_info('ReiseTable')"),
                ElementsAre("17"));
  }
}

TEST(SchemaVersions, AMigratedFileOpensAgainUnderItsVersionWithItsRowsAndNoSecondCopy) {
  const SchemaVersions two = version_two();
  TempDir dir;
  const std::string path = dir.file("VELMOR.DAT");
  write_file_of_version(path, 1);
  Store::open_database(path, two).reset();
  const std::string backup = path + ".bak-1";
  const std::string copied = file_bytes(backup);
  // Another program's note on the first day, which the store's writes must keep.
  Sqlite(path).exec("UPDATE ReiseTable SET NOTIZ = 'Messe' WHERE SATZNR = '  1'");

  const ReiseRecord third = testing::trip_day(3, testing::rising_datum(3), "Carl Dorn");
  {
    auto store = Store::open_database(path, two);
    ASSERT_EQ(store->row_count(Table::Reise), 2);
    ReiseRecord first;
    store->move_first(Table::Reise);
    store->retrieve_row(first);
    EXPECT_EQ(first, testing::trip_day(1, testing::rising_datum(1)));
    first.ZIEL = "Bonn";
    store->update_row(first);
    store->insert_row(third);
    ReiseRecord read;
    store->move_last(Table::Reise);
    store->retrieve_row(read);
    EXPECT_EQ(read, third);
  }
  EXPECT_THAT(Sqlite(path).rows("SELECT SATZNR, rtrim(ZIEL), NOTIZ FROM ReiseTable ORDER BY rowid"),
              ElementsAre("  1|Bonn|Messe", "  2|Koeln|", "  3|Koeln|"));
  EXPECT_EQ(user_version(path), "2");
  EXPECT_THAT(files_in(dir.path), ElementsAre("VELMOR.DAT", "VELMOR.DAT.bak-1"));
  EXPECT_TRUE(file_bytes(backup) == copied);
}

TEST(SchemaVersions, AMigrationThatFailsLeavesTheFileAsItWasAndNoCopy) {
  const struct {
    const char* what;
    SchemaVersions versions;
    const char* reason;
  } cases[] = {
      {"the second statement of a step fails",
       version_two({kAddNote, "INSERT INTO Unbekannt VALUES (1)"}), "no such table: Unbekannt"},
      {"the second step fails", {3, {{1, {kAddNote}}, {2, {"DROP TABLE Unbekannt"}}}}, "Unbekannt"},
      {"a step is missing", {3, {{1, {kAddNote}}}}, "no step from schema version 2"},
      // The steps ran, but what they made is not version 2's schema.
      {"the step adds nothing", version_two({}), "die Tabelle ReiseTable hat andere Spalten"},
      {"the step adds another column",
       version_two({"ALTER TABLE ReiseTable ADD COLUMN BEMERKUNG TEXT"}),
       "die Tabelle ReiseTable hat andere Spalten"},
      {"the step adds the column as a number",
       version_two({"ALTER TABLE ReiseTable ADD COLUMN NOTIZ INTEGER"}),
       "die Spalte NOTIZ der Tabelle ReiseTable hat einen anderen Typ (INTEGER)"},
      {"the step makes an index not unique",
       version_two(
           {kAddNote, "DROP INDEX SatzNrIndex", "CREATE INDEX SatzNrIndex ON ReiseTable (SATZNR)"}),
       "der Index SatzNrIndex ist anders angelegt"},
      {"the step puts a view in a table's place",
       version_two({kAddNote, "DROP TABLE KSTable", "CREATE VIEW KSTable AS SELECT 1 AS x"}),
       "KSTable ist keine Tabelle"},
  };
  for (const auto& c : cases) {
    TempDir dir;
    const std::string path = dir.file("VELMOR.DAT");
    write_file_of_version(path, 1);
    const std::string before = file_bytes(path);
    const std::string message = refusal(path, c.versions);
    EXPECT_THAT(message, HasSubstr(path)) << c.what;
    EXPECT_THAT(message, HasSubstr("von Version 1 auf Version " +
                                   std::to_string(c.versions.current) + " umstellen ("))
        << c.what;
    EXPECT_THAT(message, HasSubstr(c.reason)) << c.what;
    EXPECT_THAT(message, HasSubstr("unverändert")) << c.what;
    EXPECT_TRUE(file_bytes(path) == before) << c.what;
    EXPECT_THAT(files_in(dir.path), ElementsAre("VELMOR.DAT")) << c.what;
  }
}

// Before its steps, an older file only has to be velmor's; another program's is refused as
// ever, and nothing is copied or changed.
TEST(SchemaVersions, AnOlderFileOfAnotherProgramIsRefusedBeforeAnyStep) {
  for (const int recorded : {0, 1}) {
    TempDir dir;
    const std::string path = dir.file("VELMOR.DAT");
    Sqlite(path).exec("CREATE TABLE kunden (name TEXT); PRAGMA user_version = " +
                      std::to_string(recorded));
    const std::string before = file_bytes(path);
    EXPECT_THAT(refusal(path, version_two()),
                HasSubstr("die Datei ist keine Datenbank von velmor (sie enthält nur andere "
                          "Tabellen); sie bleibt unverändert"))
        << recorded;
    EXPECT_TRUE(file_bytes(path) == before) << recorded;
    EXPECT_THAT(files_in(dir.path), ElementsAre("VELMOR.DAT")) << recorded;
  }
}

TEST(SchemaVersions, ANewerVersionIsRefusedWithItsNumber) {
  const struct {
    const char* what;
    std::function<void(const std::string& path)> write;
    const char* reason;
  } cases[] = {
      {"velmor's tables, version 7",
       [](const std::string& path) { write_file_of_version(path, 7); },
       "die Datei hat die Version 7 eines neueren velmor, dieses kennt nur bis Version 1"},
      {"migrated to a version 2 with a column more",
       [](const std::string& path) {
         write_file_of_version(path, 1);
         Store::open_database(path, version_two()).reset();
         fs::remove(path + ".bak-1");
       },
       "die Datei hat die Version 2 eines neueren velmor"},
      // Another program's file counts versions of its own.
      {"another program's tables, version 5",
       [](const std::string& path) {
         Sqlite(path).exec("CREATE TABLE kunden (name TEXT); PRAGMA user_version = 5");
       },
       "sie enthält nur andere Tabellen"},
  };
  for (const auto& c : cases) {
    TempDir dir;
    const std::string path = dir.file("VELMOR.DAT");
    c.write(path);
    const std::string before = file_bytes(path);
    const std::string message = refusal(path);
    EXPECT_THAT(message, HasSubstr(path)) << c.what;
    EXPECT_THAT(message, HasSubstr(c.reason)) << c.what;
    EXPECT_THAT(message, HasSubstr("unverändert")) << c.what;
    EXPECT_TRUE(file_bytes(path) == before) << c.what;
    EXPECT_THAT(files_in(dir.path), ElementsAre("VELMOR.DAT")) << c.what;
  }
}

}  // namespace
}  // namespace velmor
