#pragma once
#include <optional>
#include <string>
#include <type_traits>
#include <vector>

#include "store/records.h"
#include "store/sqlite_db.h"
#include "store/store.h"

namespace velmor {

// The schema of the database file: the four tables with the columns of their row
// types, and the unique indexes.

/// Calls f(column name, member) for each column of the record, in column order.
template <class R, class F>
void visit_columns(R& r, F&& f) {
  using T = std::remove_const_t<R>;
  if constexpr (std::is_same_v<T, AGRecord>) {
    f("AGANREDE", r.AGANREDE), f("AGTITEL", r.AGTITEL), f("AGZUSATZ", r.AGZUSATZ);
    f("AGNAME", r.AGNAME), f("AGPLZ", r.AGPLZ), f("AGSTRASSE", r.AGSTRASSE);
    f("AGORT", r.AGORT), f("AGFIAMT", r.AGFIAMT), f("AGFIPLZ", r.AGFIPLZ);
  } else if constexpr (std::is_same_v<T, ANRecord>) {
    f("ANNAME", r.ANNAME), f("ANSTRASSE", r.ANSTRASSE), f("ANPLZ", r.ANPLZ);
    f("ANORT", r.ANORT), f("ANFIAMT", r.ANFIAMT), f("ANFIPLZ", r.ANFIPLZ);
  } else if constexpr (std::is_same_v<T, KSRecord>) {
    f("ST35", r.ST35), f("KS35", r.KS35), f("ST28", r.ST28), f("KS28", r.KS28);
    f("ST17", r.ST17), f("KS17", r.KS17), f("ST10", r.ST10), f("KS10", r.KS10);
    f("MINENTF", r.MINENTF), f("MINSTD", r.MINSTD), f("MINKM", r.MINKM);
    f("DGDM", r.DGDM), f("KMGELD", r.KMGELD);
  } else {
    static_assert(std::is_same_v<T, ReiseRecord>);
    f("SATZNR", r.SATZNR), f("MJ", r.MJ), f("NAME", r.NAME), f("TAG", r.TAG);
    f("VON", r.VON), f("BIS", r.BIS), f("STD", r.STD), f("KMA", r.KMA), f("KME", r.KME);
    f("KM", r.KM), f("DM", r.DM), f("ZIEL", r.ZIEL), f("KUNDE", r.KUNDE);
    f("KUNDE1", r.KUNDE1), f("DATUM", r.DATUM), f("DR", r.DR), f("BEMERK", r.BEMERK);
  }
}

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

struct ColumnDef {
  std::string name;
  const char* sql_type;
};

struct TableDef {
  Table table;
  std::string name;
  std::vector<ColumnDef> columns;
  std::vector<IndexDef> indexes;
};

/// The four tables, in the order AGTable, ANTable, KSTable, ReiseTable (Table's order).
const std::vector<TableDef>& table_defs();
inline const TableDef& table_def(Table t) {
  return table_defs()[static_cast<std::size_t>(t)];
}

/// What the database holds of the schema.
struct SchemaFinding {
  /// Set when the file is not this program's database: which object differs, in German
  /// ("die Tabelle ReiseTable hat andere Spalten"; a column whose type would change what
  /// is stored in it; only tables of other names).
  std::optional<std::string> foreign;
  bool incomplete = false;  ///< some table or index is missing
};
/// Reads the schema only; throws StoreError when SQLite cannot read it.
SchemaFinding inspect_schema(Database& db);

/// Creates the missing tables and indexes in one transaction (nothing stays on failure).
void create_missing_schema(Database& db);

}  // namespace velmor
