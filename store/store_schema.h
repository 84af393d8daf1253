#pragma once
#include <optional>
#include <string>
#include <type_traits>
#include <vector>

#include "store/record_columns.h"
#include "store/records.h"
#include "store/schema_versions.h"
#include "store/sqlite_db.h"
#include "store/store.h"

namespace velmor {

// The schema of the database file: the four tables with the columns of their record
// types (store/record_columns.h), and the unique indexes.

template <class R>
constexpr Table table_of() {
  if constexpr (std::is_same_v<R, AGRecord>) return Table::AG;
  if constexpr (std::is_same_v<R, ANRecord>) return Table::AN;
  if constexpr (std::is_same_v<R, KSRecord>) return Table::KS;
  if constexpr (std::is_same_v<R, ReiseRecord>) return Table::Reise;
}

struct KeyColumn {
  std::string name;
  std::size_t width;  ///< its share of a seek_equal key text
};

struct IndexDef {
  std::string name;
  std::vector<KeyColumn> key;
};

/// A column of a table, as its record's column table gives it.
struct ColumnDef {
  std::string name;
  const char* sql_type;
  ColumnKind kind;
  std::size_t width;  ///< a text's characters; 0 for a number
};

struct TableDef {
  Table table;
  std::string name;
  std::vector<ColumnDef> columns;
  std::vector<IndexDef> indexes;
};

// table_defs() (store/schema_versions.h): the four tables, in the order AGTable, ANTable,
// KSTable, ReiseTable (Table's order).
inline const TableDef& table_def(Table t) {
  return table_defs()[static_cast<std::size_t>(t)];
}

/// True when the two name the same table, column or index: names are case-blind in SQLite.
bool same_name(std::string_view a, std::string_view b);

/// What the database holds of the schema.
struct SchemaFinding {
  /// Set when the file is not this program's database: which object differs, in German
  /// ("die Tabelle ReiseTable hat andere Spalten"; a column whose type would change what
  /// is stored in it; only tables of other names).
  std::optional<std::string> foreign;
  /// Set when the file holds what velmor never makes, of any version, in German ("sie
  /// enthält den Trigger t"; a CHECK, a key, a default or a collation on one of the
  /// program's tables or columns, STRICT or WITHOUT ROWID; another index on one of them).
  /// A column that a step of the versions adds may be declared as the step declares it.
  std::optional<std::string> never_velmors;
  bool incomplete = false;  ///< some table or index is missing
  /// True when the file holds tables of its own but none of the program's.
  bool only_other_tables = false;
};
/// Reads the schema only, against the tables of the versions; throws StoreError when SQLite
/// cannot read it.
SchemaFinding inspect_schema(Database& db, const SchemaVersions& versions);

/// Creates the missing tables and indexes of the current version in one transaction
/// (nothing stays on failure), and records the version.
void create_missing_schema(Database& db, const SchemaVersions& versions);

/// The file's schema version: what it records, or 1 for a file written before versions.
int schema_version(Database& db);

/// Brings the database, inside a transaction that has read it and is still open, from
/// version `from` to versions.current: writes the copy at backup_path first, then runs each
/// step, judges the schema they made against the current version's tables and records the
/// new version. True when parts of the current schema are missing, as in a file of the
/// current version. Throws StoreError (SQLite's failure, or what differs from the current
/// tables), having removed the copy; the rollback of the transaction then leaves the file
/// as it was.
bool migrate_schema(Database& db, const std::string& backup_path, int from,
                    const SchemaVersions& versions);

}  // namespace velmor
