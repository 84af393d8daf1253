#include "store/store_schema.h"

#include <strings.h>

#include <algorithm>
#include <cctype>
#include <cstdio>

namespace velmor {

namespace {

template <class R>
TableDef define(Table table, std::string name, std::vector<IndexDef> indexes) {
  TableDef def{table, std::move(name), {}, std::move(indexes)};
  for (const Column<R>& column : columns_of<R>())
    def.columns.push_back({column.name, column.kind == ColumnKind::Text ? "TEXT" : "INTEGER",
                           column.kind, column.width});
  return def;
}

bool same_name(std::string_view a, std::string_view b) {
  return a.size() == b.size() && ::strncasecmp(a.data(), b.data(), a.size()) == 0;
}

/// How SQLite stores a value into a column declared with this type (its affinity).
enum class Affinity { Text, Numeric, Integer, Real, Blob };
Affinity affinity_of(std::string_view declared) {
  auto has = [&](std::string_view part) {
    return std::search(declared.begin(), declared.end(), part.begin(), part.end(),
                       [](char a, char b) {
                         return std::toupper(static_cast<unsigned char>(a)) == b;
                       }) != declared.end();
  };
  if (has("INT")) return Affinity::Integer;
  if (has("CHAR") || has("CLOB") || has("TEXT")) return Affinity::Text;
  if (has("BLOB") || declared.empty()) return Affinity::Blob;
  if (has("REAL") || has("FLOA") || has("DOUB")) return Affinity::Real;
  return Affinity::Numeric;
}

/// True when the column keeps what the program stores in it: a text stays a text (an
/// integer affinity would make "0800" the number 800), a number a number. A column
/// declared without a type keeps every value as it is given.
bool keeps_values(std::string_view declared, const ColumnDef& ours) {
  const Affinity found = affinity_of(declared);
  return found == Affinity::Blob || found == affinity_of(ours.sql_type);
}

std::string quoted(std::string_view name) {
  return '"' + std::string(name) + '"';
}

/// What the file holds of the schema, read in three statements.
struct FoundSchema {
  struct Object {
    std::string name, type, table;
  };
  struct Column {
    std::string table, name, type;
  };
  struct KeyPart {
    std::string table, index;
    bool unique_whole;  ///< unique and not partial
    std::string column, coll;
    bool descending;
  };
  std::vector<Object> objects;  ///< in the order of sqlite_schema
  std::vector<Column> columns;  ///< of the program's tables, in column order
  std::vector<KeyPart> keys;    ///< of their indexes, in key order

  const std::vector<TableDef>& tables;  ///< the program's, those judged

  FoundSchema(Database& db, const std::vector<TableDef>& tables) : tables(tables) {
    auto all = db.query("SELECT name, type, tbl_name FROM sqlite_schema");
    while (all.step())
      objects.push_back(
          {std::string(all.text(0)), std::string(all.text(1)), std::string(all.text(2))});
    auto column = db.query(
        "SELECT m.name, p.name, p.type FROM sqlite_schema AS m, pragma_table_info(m.name) AS p "
        "WHERE m.type = 'table' AND m.name COLLATE NOCASE IN (" +
        name_params() + ") ORDER BY m.rowid, p.cid");
    bind_names(column);
    while (column.step())
      columns.push_back(
          {std::string(column.text(0)), std::string(column.text(1)), std::string(column.text(2))});
    auto key = db.query(
        "SELECT m.name, i.name, i.\"unique\" = 1 AND i.partial = 0, x.name, x.coll, x.\"desc\" "
        "FROM sqlite_schema AS m, pragma_index_list(m.name) AS i, pragma_index_xinfo(i.name) AS x "
        "WHERE m.type = 'table' AND m.name COLLATE NOCASE IN (" +
        name_params() + ") AND x.key = 1 ORDER BY m.rowid, i.name, x.seqno");
    bind_names(key);
    while (key.step())
      keys.push_back({std::string(key.text(0)), std::string(key.text(1)), key.int64(2) != 0,
                      std::string(key.text(3)), std::string(key.text(4)), key.int64(5) != 0});
  }

  /// "?1, ?2, …", one parameter a table's name, which bind_names binds.
  std::string name_params() const {
    std::string params;
    for (std::size_t i = 1; i <= tables.size(); ++i)
      params += (i > 1 ? ", ?" : "?") + std::to_string(i);
    return params;
  }
  void bind_names(Query& q) const {
    int i = 1;
    for (const TableDef& table : tables) q.bind_text(i++, table.name);
  }

  /// The type and table of whatever object carries a name (names are case-blind in SQLite).
  const Object* object(const std::string& name) const {
    for (const Object& o : objects)
      if (same_name(o.name, name)) return &o;
    return nullptr;
  }

  /// Why the existing table is not the one of def, or nothing when it is.
  std::optional<std::string> foreign_table(const TableDef& table) const {
    std::vector<const Column*> found;
    for (const Column& c : columns)
      if (same_name(c.table, table.name)) found.push_back(&c);
    const bool same =
        std::equal(found.begin(), found.end(), table.columns.begin(), table.columns.end(),
                   [](const Column* a, const ColumnDef& b) { return same_name(a->name, b.name); });
    if (!same) return "die Tabelle " + table.name + " hat andere Spalten";
    for (std::size_t i = 0; i < found.size(); ++i)
      if (!keeps_values(found[i]->type, table.columns[i]))
        return "die Spalte " + table.columns[i].name + " der Tabelle " + table.name +
               " hat einen anderen Typ (" + found[i]->type + ")";
    return std::nullopt;
  }

  /// True when the file holds tables of its own but none of the program's.
  bool only_other_tables() const {
    bool any = false;
    for (const Object& o : objects) {
      if (o.type != "table" || o.name.starts_with("sqlite_")) continue;
      for (const TableDef& table : tables)
        if (same_name(o.name, table.name)) return false;
      any = true;
    }
    return any;
  }

  /// Why the existing index is not the one of def, or nothing when it is.
  std::optional<std::string> foreign_index(const TableDef& table, const IndexDef& index) const {
    std::vector<std::string> found;
    bool whole = false, plain = true;
    for (const KeyPart& k : keys) {
      if (!same_name(k.table, table.name) || !same_name(k.index, index.name)) continue;
      found.push_back(k.column);
      whole = k.unique_whole;
      plain = plain && same_name(k.coll, "BINARY") && !k.descending;
    }
    const bool same_key =
        std::equal(found.begin(), found.end(), index.key.begin(), index.key.end(),
                   [](const std::string& a, const KeyColumn& b) { return same_name(a, b.name); });
    if (whole && plain && same_key) return std::nullopt;
    return "der Index " + index.name + " ist anders angelegt";
  }
};

}  // namespace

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

SchemaFinding inspect_schema(Database& db, const std::vector<TableDef>& tables) {
  SchemaFinding finding;
  const FoundSchema found(db, tables);
  finding.only_other_tables = found.only_other_tables();
  for (const TableDef& table : tables) {
    const FoundSchema::Object* object = found.object(table.name);
    if (object == nullptr) {
      finding.incomplete = true;
    } else if (object->type != "table") {
      finding.foreign = table.name + " ist keine Tabelle";
      return finding;
    } else if (auto why = found.foreign_table(table)) {
      finding.foreign = why;
      return finding;
    }
    for (const IndexDef& index : table.indexes) {
      const FoundSchema::Object* found_index = found.object(index.name);
      if (found_index == nullptr) {
        finding.incomplete = true;
      } else if (found_index->type != "index" || !same_name(found_index->table, table.name)) {
        finding.foreign = "der Name " + index.name + " ist anders belegt";
        return finding;
      } else if (auto why = found.foreign_index(table, index)) {
        finding.foreign = why;
        return finding;
      }
    }
  }
  // Another program's database; the program's tables are not added to it.
  if (finding.only_other_tables) finding.foreign = "sie enthält nur andere Tabellen";
  return finding;
}

void create_missing_schema(Database& db, const SchemaVersions& versions) {
  db.exec("BEGIN IMMEDIATE");
  try {
    for (const TableDef& table : *versions.tables) {
      std::string sql = "CREATE TABLE IF NOT EXISTS " + quoted(table.name) + " (";
      for (const ColumnDef& column : table.columns) {
        if (&column != &table.columns.front()) sql += ", ";
        sql += quoted(column.name) + ' ' + column.sql_type;
      }
      db.exec((sql + ')').c_str());
    }
    for (const TableDef& table : *versions.tables) {
      for (const IndexDef& index : table.indexes) {
        std::string sql = "CREATE UNIQUE INDEX IF NOT EXISTS " + quoted(index.name) + " ON " +
                          quoted(table.name) + " (";
        for (const KeyColumn& column : index.key) {
          if (&column != &index.key.front()) sql += ", ";
          sql += quoted(column.name);
        }
        db.exec((sql + ')').c_str());
      }
    }
    db.set_user_version(versions.current);
    db.exec("COMMIT");
  } catch (...) {
    db.try_exec("ROLLBACK");
    throw;
  }
}

int schema_version(Database& db) {
  return std::max(db.user_version(), 1);
}

bool migrate_schema(Database& db, const std::string& backup_path, int from,
                    const SchemaVersions& versions) {
  db.copy_to(backup_path);
  try {
    for (int version = from; version < versions.current; ++version) {
      const auto step = std::find_if(versions.steps.begin(), versions.steps.end(),
                                     [&](const MigrationStep& s) { return s.from == version; });
      if (step == versions.steps.end())
        throw SqliteFailure("no step from schema version " + std::to_string(version),
                            SQLITE_INTERNAL);
      for (const std::string& sql : step->sql) db.exec(sql.c_str());
    }
    // Only now do the file's tables have to be the program's: the steps exist to make them so.
    const SchemaFinding finding = inspect_schema(db, *versions.tables);
    if (finding.foreign) throw StoreError(*finding.foreign);
    db.set_user_version(versions.current);
    return finding.incomplete;
  } catch (...) {
    std::remove(backup_path.c_str());  // the file stays as it is copied there
    throw;
  }
}

}  // namespace velmor
