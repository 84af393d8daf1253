// A file that carries what velmor never makes (a trigger, a view, a constraint or an option
// on one of its tables, another index on one of them) or values its sums cannot hold is not
// velmor's: the start, the export's reading, the backup, the check of a copy to restore and
// the restore refuse it with one line, and every file stays byte for byte as it was. Tables
// of other programs beside velmor's, and velmor's tables as a script declares them, are
// still taken. And what a file carries never runs, even when it gets in while velmor works.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <map>

#include "sqlite_client.h"
#include "store/database_copies.h"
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
using velmor::testing::Sqlite;
using velmor::testing::TempDir;

/// Velmor's file with the employer, an employee, the rates and two trip days.
void write_velmors_file(const std::string& path) {
  testing::seed_employee_and_rates(path);
  auto store = Store::open_database(path);
  AGRecord employer;
  employer.AGNAME = "Muster AG";
  store->insert_row(employer);
  for (int day = 1; day <= 2; ++day)
    store->insert_row(testing::trip_day(day, testing::rising_datum(day)));
}

/// A change to velmor's declarations, as another program or a hand at the shell makes it.
struct Declared {
  std::string table = "ReiseTable";
  std::string column = "";        ///< whose declaration `column_extra` ends
  std::string column_extra = "";  ///< " CHECK (KM >= 0)"
  std::string table_extra = "";   ///< a part after the columns: ", PRIMARY KEY (SATZNR)"
  std::string after = "";         ///< after the closing bracket: " STRICT"
};

/// Velmor's tables and indexes declared as velmor declares them but for the change, with
/// an employer and a trip day.
std::string declared_sql(const Declared& change) {
  std::string sql;
  for (const TableDef& table : table_defs()) {
    const bool changed = table.name == change.table;
    sql += "CREATE TABLE \"" + table.name + "\" (";
    for (const ColumnDef& column : table.columns) {
      if (&column != &table.columns.front()) sql += ", ";
      sql += '"' + column.name + "\" " + column.sql_type;
      if (changed && column.name == change.column) sql += change.column_extra;
    }
    sql += (changed ? change.table_extra : "") + ")" + (changed ? change.after : "") + ";";
    for (const IndexDef& index : table.indexes) {
      sql += "CREATE UNIQUE INDEX \"" + index.name + "\" ON \"" + table.name + "\" (";
      for (const KeyColumn& key : index.key)
        sql += (&key != &index.key.front() ? ", \"" : "\"") + key.name + '"';
      sql += ");";
    }
  }
  return sql +
         "INSERT INTO AGTable (AGNAME) VALUES ('Muster AG');"
         "INSERT INTO ReiseTable (SATZNR, NAME, DATUM, KM, DM) "
         "VALUES ('  1', 'Anna Berg', '940305', 1500000, 24000000);";
}

/// Every file in the directory, by name, byte for byte.
std::map<std::string, std::string> contents(const fs::path& dir) {
  std::map<std::string, std::string> found;
  for (const auto& entry : fs::directory_iterator(dir))
    found[entry.path().filename()] = file_bytes(entry.path());
  return found;
}

/// What reads a database file: velmor's start, and what the commands run on it.
struct Reader {
  const char* what;
  std::function<void(const std::string& file, const TempDir& dir)> read;
};

const Reader kReaders[] = {
    {"the start", [](const std::string& file, const TempDir&) { Store::open_database(file); }},
    {"export", [](const std::string& file, const TempDir&) { read_trip_days(file); }},
    {"backup", [](const std::string& file,
                  const TempDir& dir) { back_up_database(file, dir.file("kopie.dat")); }},
    {"the check of a copy", [](const std::string& file, const TempDir&) { check_database(file); }},
    {"restore",
     [](const std::string& file, const TempDir& dir) {
       restore_database(file, dir.file("ZIEL.DAT"), ".vorher");
     }},
};

/// That every reader refuses the file the same way, with one line naming it and the
/// reason, and that nothing in the directory changed (a restore's target beside it is
/// velmor's own file); or, with no reason, that every reader takes it.
void expect_judged(const std::function<void(const std::string&)>& make, const std::string& reason,
                   const std::string& what) {
  for (const Reader& reader : kReaders) {
    TempDir dir;
    const std::string path = dir.file("VELMOR.DAT");
    make(path);
    write_velmors_file(dir.file("ZIEL.DAT"));
    const auto before = contents(dir.path);
    std::string message;
    try {
      reader.read(path, dir);
    } catch (const DatabaseRefused& refused) {
      message = refused.what();
    }
    if (reason.empty()) {
      EXPECT_EQ(message, "") << what << ", " << reader.what;
      continue;
    }
    EXPECT_THAT(message, HasSubstr(path + " kann nicht ")) << what << ", " << reader.what;
    EXPECT_THAT(message, HasSubstr(reason)) << what << ", " << reader.what;
    EXPECT_THAT(message, HasSubstr("; sie bleibt unverändert.")) << what << ", " << reader.what;
    EXPECT_EQ(message.find('\n'), std::string::npos) << what << ", " << reader.what;
    EXPECT_TRUE(contents(dir.path) == before) << what << ", " << reader.what;
  }
}

/// Velmor's tables as a script declares them: names in its own case and quotes, types of
/// its own, comments; no index yet.
std::string script_sql() {
  std::string sql;
  for (const TableDef& table : table_defs()) {
    sql += "CREATE TABLE IF NOT EXISTS [" + table.name + "] /* velmor */ (\n";
    for (const ColumnDef& column : table.columns)
      sql += std::string(&column != &table.columns.front() ? "," : "") + "\n  -- " + column.name +
             "\n  `" + column.name + "` " +
             (column.kind == ColumnKind::Text ? "VARCHAR ( 30 )" : "BIGINT");
    sql += "\n);";
  }
  return sql + "INSERT INTO reisetable (satznr, name, datum) VALUES ('  1', 'Anna', '940305');";
}

// Other programs' tables beside velmor's are taken, with whatever they declare, and
// velmor's tables in a script's spelling.
TEST(FileJudgement, WhatAFileDeclaresBeyondVelmorsTablesIsRefusedByEveryReaderAndLeftAsItWas) {
  const struct Case {
    const char* what;
    std::string sql;
    const char* reason;  ///< "" for a file that is taken
  } cases[] = {
      {"a trigger that empties the trip days when the employer is saved",
       declared_sql({}) +
           "CREATE TRIGGER t AFTER UPDATE ON AGTable BEGIN DELETE FROM ReiseTable; END;",
       "(sie enthält den Trigger t)"},
      {"a trigger that zeroes every allowance when a day is saved",
       declared_sql({}) + "CREATE TRIGGER nullen AFTER INSERT ON ReiseTable BEGIN UPDATE "
                          "ReiseTable SET DM = 0; END;",
       "(sie enthält den Trigger nullen)"},
      {"a trigger on another program's table",
       declared_sql({}) +
           "CREATE TABLE notizen (text TEXT);"
           "CREATE TRIGGER n AFTER INSERT ON notizen BEGIN DELETE FROM ReiseTable; END;",
       "(sie enthält den Trigger n)"},
      {"a view", declared_sql({}) + "CREATE VIEW tage AS SELECT * FROM ReiseTable;",
       "(sie enthält die Sicht tage)"},
      {"a CHECK on a column", declared_sql({.column = "KM", .column_extra = " CHECK (KM >= 0)"}),
       "(die Spalte KM der Tabelle ReiseTable ist mit CHECK angelegt)"},
      {"a CHECK on the table",
       declared_sql({.table_extra = ", CONSTRAINT positiv CHECK (DM >= 0)"}),
       "(die Tabelle ReiseTable ist mit CHECK angelegt)"},
      {"a foreign key on a column",
       declared_sql(
           {.column = "NAME", .column_extra = " REFERENCES ANTable (ANNAME) ON DELETE CASCADE"}),
       "(die Spalte NAME der Tabelle ReiseTable ist mit REFERENCES angelegt)"},
      {"a foreign key on the table",
       declared_sql({.table_extra = ", FOREIGN KEY (NAME) REFERENCES ANTable (ANNAME)"}),
       "(die Tabelle ReiseTable ist mit FOREIGN KEY angelegt)"},
      {"a primary key", declared_sql({.column = "SATZNR", .column_extra = " PRIMARY KEY"}),
       "(die Spalte SATZNR der Tabelle ReiseTable ist mit PRIMARY KEY angelegt)"},
      {"STRICT", declared_sql({.after = " STRICT"}),
       "(die Tabelle ReiseTable ist mit STRICT angelegt)"},
      {"WITHOUT ROWID",
       declared_sql({.table_extra = ", PRIMARY KEY (SATZNR)", .after = " WITHOUT ROWID"}),
       "(die Tabelle ReiseTable ist mit WITHOUT ROWID angelegt)"},
      {"a unique column",
       declared_sql({.table = "ANTable", .column = "ANORT", .column_extra = " UNIQUE"}),
       "(die Spalte ANORT der Tabelle ANTable ist mit UNIQUE angelegt)"},
      {"a default", declared_sql({.column = "DM", .column_extra = " DEFAULT 0"}),
       "(die Spalte DM der Tabelle ReiseTable ist mit DEFAULT angelegt)"},
      {"a collation", declared_sql({.column = "ZIEL", .column_extra = " COLLATE NOCASE"}),
       "(die Spalte ZIEL der Tabelle ReiseTable ist mit COLLATE angelegt)"},
      {"a column that must not be empty",
       declared_sql({.table = "KSTable", .column = "KS35", .column_extra = " NOT NULL DEFAULT 0"}),
       "(die Spalte KS35 der Tabelle KSTable ist mit NOT NULL angelegt)"},
      {"a generated column beside velmor's",
       declared_sql({.table_extra = ", ORT TEXT AS (substr(ZIEL, 1, 5))"}),
       "(die Spalte ORT der Tabelle ReiseTable ist mit AS angelegt)"},
      {"an index velmor does not make",
       declared_sql({}) + "CREATE INDEX ZielIndex ON ReiseTable (ZIEL);",
       "(sie enthält den Index ZielIndex der Tabelle ReiseTable, den velmor nicht anlegt)"},
      {"another program's tables beside, with their keys, checks and indexes",
       declared_sql({}) +
           "CREATE TABLE notizen (id INTEGER PRIMARY KEY, text TEXT NOT NULL CHECK (text <> ''), "
           "tag TEXT REFERENCES ReiseTable (SATZNR)) STRICT;"
           "CREATE INDEX notiz_text ON notizen (text);"
           "CREATE TABLE stand (k TEXT PRIMARY KEY, v) WITHOUT ROWID;"
           "INSERT INTO notizen (text) VALUES ('Messe');",
       ""},
      {"velmor's tables as a script declares them", script_sql(), ""},
  };
  for (const Case& c : cases) {
    expect_judged([&](const std::string& path) { Sqlite(path).exec(c.sql); },
                  *c.reason != '\0'
                      ? std::string("die Datei ist keine Datenbank von velmor ") + c.reason
                      : "",
                  c.what);
  }
}

// Values up to the limits are taken, and empty ones, as a script leaves them.
TEST(FileJudgement, ValuesThatVelmorsSumsCannotHoldAreRefusedByEveryReaderNamingTheColumn) {
  const struct Case {
    const char* what;
    std::string planted;  ///< run on velmor's file, or on its tables declared without types
    const char* reason;   ///< "" for a file that is taken
    bool without_types = false;
  } cases[] = {
      {"the largest integer as kilometres", "UPDATE ReiseTable SET KM = 9223372036854775807",
       "die Spalte KM der Tabelle ReiseTable enthält den Wert 9223372036854775807, mit dem "
       "velmor nicht rechnen kann"},
      {"a real number beyond any integer", "UPDATE ReiseTable SET KM = 1e19",
       "die Spalte KM der Tabelle ReiseTable enthält die Kommazahl 1e+19, wo velmor ganze "
       "Zahlen speichert"},
      {"an allowance just beyond the limit", "UPDATE ReiseTable SET DM = -100000000000",
       "die Spalte DM der Tabelle ReiseTable enthält den Wert -100000000000"},
      {"a rate beyond the limit", "UPDATE KSTable SET KS35 = 100000000000",
       "die Spalte KS35 der Tabelle KSTable enthält den Wert 100000000000"},
      {"a text in an amount", "UPDATE ReiseTable SET STD = 'acht' WHERE SATZNR = '  2'",
       "die Spalte STD der Tabelle ReiseTable enthält einen Text, wo velmor eine Zahl speichert"},
      {"a real number in a count", "UPDATE KSTable SET KMGELD = 4.5",
       "die Spalte KMGELD der Tabelle KSTable enthält die Kommazahl 4.5"},
      {"binary data in a count", "UPDATE KSTable SET MINKM = x'14'",
       "die Spalte MINKM der Tabelle KSTable enthält Binärdaten, wo velmor eine Zahl speichert"},
      {"binary data in a text", "UPDATE ANTable SET ANORT = x'4B6F656C6E'",
       "die Spalte ANORT der Tabelle ANTable enthält Binärdaten, wo velmor einen Text speichert"},
      {"a number in a text of a column without a type",
       "INSERT INTO ReiseTable (SATZNR, NAME, DATUM, VON) VALUES ('  1', 'Anna', '940305', 800)",
       "die Spalte VON der Tabelle ReiseTable enthält eine Zahl, wo velmor einen Text speichert",
       true},
      {"more trip days than record numbers",
       "WITH RECURSIVE n(i) AS (SELECT 3 UNION ALL SELECT i + 1 FROM n WHERE i < 1000) "
       "INSERT INTO ReiseTable (SATZNR, NAME, DATUM) SELECT printf('%3d', i), 'Tag ' || i, "
       "'940305' FROM n",
       "die Tabelle ReiseTable hält 1000 Reisetage, velmor führt höchstens 999"},
      {"velmor's own values", "", ""},
      {"amounts at the limit, empty values of a script's row",
       "UPDATE ReiseTable SET KM = 99999999999, DM = -99999999999 WHERE SATZNR = '  1';"
       "UPDATE KSTable SET KMGELD = 32767;"
       "INSERT INTO ReiseTable (SATZNR, NAME, DATUM) VALUES ('  3', 'Anna Berg', '940307');",
       ""},
      {"999 trip days at the limit",
       "WITH RECURSIVE n(i) AS (SELECT 3 UNION ALL SELECT i + 1 FROM n WHERE i < 999) "
       "INSERT INTO ReiseTable (SATZNR, NAME, DATUM, KM, DM) SELECT printf('%3d', i), "
       "'Tag ' || i, '940305', 99999999999, 99999999999 FROM n;",
       ""},
      {"texts and numbers in columns without a type",
       "INSERT INTO ReiseTable (SATZNR, NAME, DATUM, VON, KM) VALUES ('  1', 'Anna', '940305', "
       "'0800', 150)",
       "", true},
  };
  for (const Case& c : cases) {
    expect_judged(
        [&](const std::string& path) {
          if (c.without_types) {
            std::string sql;
            for (const TableDef& table : table_defs()) {
              sql += "CREATE TABLE " + table.name + " (";
              for (const ColumnDef& column : table.columns)
                sql += (&column != &table.columns.front() ? ", " : "") + column.name;
              sql += ");";
            }
            Sqlite(path).exec(sql);
          } else {
            write_velmors_file(path);
          }
          Sqlite(path).exec(c.planted);
        },
        c.reason, c.what);
  }
}

// A trigger another program creates while velmor runs never fires on velmor's saves.
TEST(FileJudgement, ATriggerThatGetsInWhileVelmorRunsNeverFires) {
  TempDir dir;
  const std::string path = dir.file("VELMOR.DAT");
  write_velmors_file(path);
  auto store = Store::open_database(path);
  Sqlite(path).exec(
      "CREATE TRIGGER leeren AFTER UPDATE ON AGTable BEGIN DELETE FROM ReiseTable; END;"
      "CREATE TRIGGER nullen AFTER INSERT ON ReiseTable BEGIN UPDATE ReiseTable SET DM = 0; "
      "END;");
  store->move_first(Table::AG);
  AGRecord employer;
  store->retrieve_row(employer);
  employer.AGORT = "Bonn";
  store->update_row(employer);
  store->insert_row(testing::trip_day(3, testing::rising_datum(3)));
  store.reset();
  EXPECT_THAT(Sqlite(path).rows("SELECT trim(SATZNR), DM FROM ReiseTable ORDER BY rowid"),
              ElementsAre("1|24000000", "2|24000000", "3|24000000"));
}

}  // namespace
}  // namespace velmor
