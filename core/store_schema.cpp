/*
 * Turns the record types into table definitions and compares an open database with them. The
 * definitions drive both directions: inspection looks up each table and index by name and sorts
 * the result into foreign or incomplete, and creation builds its SQL from the same list.
 * Inspection only reads, so the caller can refuse a file before creation changes it. Creation
 * leaves existing objects as they are and therefore relies on inspection having accepted them.
 */
#include "core/store_schema.h"

#include <strings.h>

#include <algorithm>

namespace velmor {

namespace {

// The overloads are chosen by the member's type alone and its value is never read. The length N
// does not reach the schema.
template <std::size_t N>
const char* sql_type(const FixedText<N>&) {
  return "TEXT";
}
const char* sql_type(const Currency&) {
  return "INTEGER";  // ten-thousandths
}
const char* sql_type(const std::int16_t&) {
  return "INTEGER";
}

template <class R>
TableDef define(Table table, std::string name, std::vector<IndexDef> indexes) {
  TableDef def{table, std::move(name), {}, std::move(indexes)};
  const R record;
  // Columns are taken in the order visit_columns yields them, and foreign_table demands that same
  // order from an existing file.
  visit_columns(record, [&](const char* column, const auto& member) {
    def.columns.push_back({column, sql_type(member)});
  });
  return def;
}

// Comparing the sizes first keeps a mere prefix from matching and strncasecmp within both views,
// which need not end in a zero.
bool same_name(std::string_view a, std::string_view b) {
  return a.size() == b.size() && ::strncasecmp(a.data(), b.data(), a.size()) == 0;
}

std::string quoted(std::string_view name) {
  return '"' + std::string(name) + '"';
}

/// Why the existing index is not the one of def, or nothing when it is.
std::optional<std::string> foreign_index(Database& db, const TableDef& table,
                                         const IndexDef& index) {
  auto unique = db.query(
      "SELECT \"unique\", partial FROM pragma_index_list(?1) WHERE name = ?2 COLLATE NOCASE");
  unique.bind_text(1, table.name).bind_text(2, index.name);
  // No row means the index is not on this table. A partial index is refused too, since it would
  // let duplicates through outside its condition.
  const bool ok = unique.step() && unique.int64(0) == 1 && unique.int64(1) == 0;
  std::vector<std::string> key;
  bool plain = true;
  // key = 1 leaves out the auxiliary columns, such as the rowid, that SQLite appends to an index.
  auto columns = db.query(
      "SELECT name, coll, \"desc\" FROM pragma_index_xinfo(?1) WHERE key = 1 ORDER BY seqno");
  columns.bind_text(1, index.name);
  while (columns.step()) {
    key.emplace_back(columns.text(0));
    plain = plain && same_name(columns.text(1), "BINARY") && columns.int64(2) == 0;
  }
  // Length and order count as well: for DatumIndex, a key of DATUM alone or of NAME, DATUM is
  // foreign.
  const bool same_key =
      std::equal(key.begin(), key.end(), index.key.begin(), index.key.end(),
                 [](const std::string& a, const KeyColumn& b) { return same_name(a, b.name); });
  if (ok && plain && same_key) return std::nullopt;
  return "der Index " + index.name + " ist anders angelegt";
}

std::optional<std::string> foreign_table(Database& db, const TableDef& table) {
  std::vector<std::string> columns;
  auto info = db.query("SELECT name FROM pragma_table_info(?1) ORDER BY cid");
  info.bind_text(1, table.name);
  while (info.step()) columns.emplace_back(info.text(0));
  // Only names and their order are compared, not the declared types; one extra column already
  // makes the table foreign.
  const bool same =
      std::equal(columns.begin(), columns.end(), table.columns.begin(), table.columns.end(),
                 [](const std::string& a, const ColumnDef& b) { return same_name(a, b.name); });
  if (same) return std::nullopt;
  return "die Tabelle " + table.name + " hat andere Spalten";
}

}  // namespace

// Adding or reordering a record's columns makes existing files foreign, whereas a new table or
// index only makes them incomplete, so it is created on the next opening.
const std::vector<TableDef>& table_defs() {
  static const std::vector<TableDef> defs = {
      define<AGRecord>(Table::AG, "AGTable", {}),
      define<ANRecord>(Table::AN, "ANTable", {{"NameIndex", {{"ANNAME", 25}}}}),
      define<KSRecord>(Table::KS, "KSTable", {}),
      define<ReiseRecord>(
          Table::Reise, "ReiseTable",
          {{"DatumIndex", {{"DATUM", 6}, {"NAME", 25}}}, {"SatzNrIndex", {{"SATZNR", 3}}}}),
  };
  return defs;
}

SchemaFinding inspect_schema(Database& db) {
  SchemaFinding finding;
  // The type of whatever object carries a name (names are case-blind in SQLite).
  auto object = [&](const std::string& name) -> std::optional<std::pair<std::string, std::string>> {
    auto q = db.query("SELECT type, tbl_name FROM sqlite_schema WHERE name = ?1 COLLATE NOCASE");
    q.bind_text(1, name);
    if (!q.step()) return std::nullopt;
    return std::pair{std::string(q.text(0)), std::string(q.text(1))};
  };
  for (const TableDef& table : table_defs()) {
    const auto found = object(table.name);
    if (!found) {
      // The indexes are still looked up: if ANTable is missing but NameIndex belongs to another
      // table, the file is foreign.
      finding.incomplete = true;
    } else if (found->first != "table") {
      finding.foreign = table.name + " ist keine Tabelle";
      return finding;
    } else if (auto why = foreign_table(db, table)) {
      finding.foreign = why;
      return finding;
    }
    for (const IndexDef& index : table.indexes) {
      const auto found_index = object(index.name);
      if (!found_index) {
        finding.incomplete = true;
      } else if (found_index->first != "index" || !same_name(found_index->second, table.name)) {
        finding.foreign = "der Name " + index.name + " ist anders belegt";
        return finding;
      } else if (auto why = foreign_index(db, table, index)) {
        finding.foreign = why;
        return finding;
      }
    }
  }
  return finding;
}

void create_missing_schema(Database& db) {
  // IMMEDIATE takes the write lock at once, so a competing writer shows up before the first
  // CREATE.
  db.exec("BEGIN IMMEDIATE");
  try {
    for (const TableDef& table : table_defs()) {
      std::string sql = "CREATE TABLE IF NOT EXISTS " + quoted(table.name) + " (";
      for (const ColumnDef& column : table.columns) {
        // The address marks the first column, so the loop variable must stay a reference.
        if (&column != &table.columns.front()) sql += ", ";
        sql += quoted(column.name) + ' ' + column.sql_type;
      }
      db.exec((sql + ')').c_str());
    }
    for (const TableDef& table : table_defs()) {
      for (const IndexDef& index : table.indexes) {
        std::string sql = "CREATE UNIQUE INDEX IF NOT EXISTS " + quoted(index.name) + " ON " +
                          quoted(table.name) + " (";
        for (const KeyColumn& column : index.key) {
          if (&column != &index.key.front()) sql += ", ";
          sql += quoted(column.name);
        }
        // Building a unique index over rows already stored fails if they repeat a key; the
        // rollback then also removes whatever was created before it.
        db.exec((sql + ')').c_str());
      }
    }
    db.exec("COMMIT");
  } catch (...) {
    // The result is ignored, as SQLite may have rolled back by itself, and the original exception
    // must reach the caller.
    sqlite3_exec(db.raw(), "ROLLBACK", nullptr, nullptr, nullptr);
    throw;
  }
}

}  // namespace velmor
