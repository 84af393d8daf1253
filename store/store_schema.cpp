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

/// A word of SQL as SQLite's tokenizer reads it; blanks and comments are none.
struct Token {
  enum class Kind { Word, Quoted, String, Number, Mark } kind;
  std::string text;  ///< a quoted name without its quotes

  bool is(std::string_view keyword) const { return kind == Kind::Word && same_name(text, keyword); }
  bool is_mark(char mark) const {
    return kind == Kind::Mark && text.size() == 1 && text[0] == mark;
  }
  bool is_name() const { return kind == Kind::Word || kind == Kind::Quoted; }
  /// Names match whatever their case and quotes, as SQLite matches them.
  friend bool operator==(const Token& a, const Token& b) {
    if (a.is_name() && b.is_name()) return same_name(a.text, b.text);
    return a.kind == b.kind && a.text == b.text;
  }
};
using Tokens = std::vector<Token>;

bool word_byte(char ch) {
  const auto c = static_cast<unsigned char>(ch);
  return std::isalnum(c) != 0 || c == '_' || c == '$' || c >= 0x80;
}

Tokens tokens_of(std::string_view sql) {
  Tokens tokens;
  std::size_t i = 0;
  // From an opening quote at i to its closing one, a doubled one standing for itself.
  auto quoted_until = [&](char close, bool doubled) {
    std::string text;
    for (++i; i < sql.size(); ++i) {
      if (sql[i] != close) {
        text += sql[i];
      } else if (doubled && i + 1 < sql.size() && sql[i + 1] == close) {
        text += sql[++i];
      } else {
        ++i;
        break;
      }
    }
    return text;
  };
  while (i < sql.size()) {
    const char ch = sql[i];
    if (std::isspace(static_cast<unsigned char>(ch)) != 0) {
      ++i;
    } else if (sql.substr(i, 2) == "--") {
      i = std::min(sql.find('\n', i), sql.size());
    } else if (sql.substr(i, 2) == "/*") {
      const std::size_t end = sql.find("*/", i + 2);
      i = end == std::string_view::npos ? sql.size() : end + 2;
    } else if (ch == '\'') {
      tokens.push_back({Token::Kind::String, quoted_until('\'', true)});
    } else if (ch == '"' || ch == '`') {
      tokens.push_back({Token::Kind::Quoted, quoted_until(ch, true)});
    } else if (ch == '[') {
      tokens.push_back({Token::Kind::Quoted, quoted_until(']', false)});
    } else if (std::isdigit(static_cast<unsigned char>(ch)) != 0 ||
               (ch == '.' && i + 1 < sql.size() &&
                std::isdigit(static_cast<unsigned char>(sql[i + 1])) != 0)) {
      const std::size_t start = i;
      while (i < sql.size() &&
             (word_byte(sql[i]) || sql[i] == '.' ||
              ((sql[i] == '+' || sql[i] == '-') && (sql[i - 1] == 'e' || sql[i - 1] == 'E'))))
        ++i;
      tokens.push_back({Token::Kind::Number, std::string(sql.substr(start, i - start))});
    } else if (word_byte(ch)) {
      const std::size_t start = i;
      while (i < sql.size() && word_byte(sql[i])) ++i;
      tokens.push_back({Token::Kind::Word, std::string(sql.substr(start, i - start))});
    } else {
      tokens.push_back({Token::Kind::Mark, std::string(1, ch)});
      ++i;
    }
  }
  return tokens;
}

/// The words that begin a column's constraint, and those of a table's.
constexpr std::string_view kColumnConstraints[] = {"CONSTRAINT", "PRIMARY",   "NOT",     "NULL",
                                                   "UNIQUE",     "CHECK",     "DEFAULT", "COLLATE",
                                                   "REFERENCES", "GENERATED", "AS"};
constexpr std::string_view kTableConstraints[] = {"CONSTRAINT", "PRIMARY", "UNIQUE", "CHECK",
                                                  "FOREIGN"};

template <std::size_t N>
bool is_one_of(const Token& token, const std::string_view (&keywords)[N]) {
  return std::any_of(std::begin(keywords), std::end(keywords),
                     [&](std::string_view keyword) { return token.is(keyword); });
}

/// The constraint or option that begins at `from`, as its keywords read: "CHECK",
/// "PRIMARY KEY", "WITHOUT ROWID"; a constraint's own name left out.
std::string clause_at(const Tokens& tokens, std::size_t from) {
  if (tokens[from].is("CONSTRAINT") && from + 2 < tokens.size()) from += 2;
  std::string clause = tokens[from].text;
  for (const std::string_view two : {"PRIMARY", "NOT", "FOREIGN", "WITHOUT", "GENERATED"})
    if (tokens[from].is(two) && from + 1 < tokens.size()) clause += ' ' + tokens[from + 1].text;
  std::transform(clause.begin(), clause.end(), clause.begin(),
                 [](unsigned char c) { return static_cast<char>(std::toupper(c)); });
  return clause;
}

/// Where a column's declaration goes on beyond its name and type: its type is words,
/// perhaps with one or two numbers in brackets ("VARCHAR(25)"). Its end when it does not.
std::size_t past_name_and_type(const Tokens& column) {
  std::size_t i = 1;
  while (i < column.size() && column[i].kind != Token::Kind::Mark &&
         column[i].kind != Token::Kind::Number && !is_one_of(column[i], kColumnConstraints))
    ++i;
  if (i == column.size() || !column[i].is_mark('(')) return i;
  std::size_t j = i + 1;
  for (int number = 0; number < 2; ++number) {
    if (j < column.size() && (column[j].is_mark('+') || column[j].is_mark('-'))) ++j;
    if (j >= column.size() || column[j].kind != Token::Kind::Number) return i;
    ++j;
    if (j < column.size() && column[j].is_mark(')')) return j + 1;
    if (j >= column.size() || !column[j].is_mark(',')) return i;
    ++j;
  }
  return i;
}

/// A column a migration step adds, as the step declares it: a default, say, which a file
/// made new of that version lacks.
struct AddedColumn {
  std::string table;
  Tokens declaration;  ///< from the column's name on
};

std::vector<AddedColumn> added_columns(const SchemaVersions& versions) {
  std::vector<AddedColumn> added;
  for (const MigrationStep& step : versions.steps) {
    for (const std::string& sql : step.sql) {
      Tokens tokens = tokens_of(sql);
      if (tokens.size() < 5 || !tokens[0].is("ALTER") || !tokens[1].is("TABLE") ||
          !tokens[3].is("ADD"))
        continue;
      const std::size_t from = tokens[4].is("COLUMN") ? 5 : 4;
      if (!tokens.empty() && tokens.back().is_mark(';')) tokens.pop_back();
      added.push_back(
          {tokens[2].text, Tokens(tokens.begin() + static_cast<long>(from), tokens.end())});
    }
  }
  return added;
}

/// Why the table is declared otherwise than velmor declares it (its columns by name and
/// type, and nothing else but what a step added), or nothing. Its columns are judged
/// beside, by their names and types.
std::optional<std::string> declared_otherwise(const std::string& table, std::string_view sql,
                                              const std::vector<AddedColumn>& added) {
  const Tokens tokens = tokens_of(sql);
  const std::string otherwise = "die Tabelle " + table + " ist anders angelegt";
  if (tokens.size() < 5 || !tokens[0].is("CREATE") || !tokens[1].is("TABLE") ||
      !tokens[3].is_mark('('))
    return otherwise;
  // The parts between the brackets, split at the commas outside inner brackets.
  std::vector<Tokens> parts(1);
  std::size_t i = 4;
  for (int depth = 0; i < tokens.size(); ++i) {
    if (tokens[i].is_mark('(')) ++depth;
    if (tokens[i].is_mark(')') && depth-- == 0) break;
    if (tokens[i].is_mark(',') && depth == 0)
      parts.emplace_back();
    else
      parts.back().push_back(tokens[i]);
  }
  if (i == tokens.size()) return otherwise;
  if (i + 1 < tokens.size())  // WITHOUT ROWID, STRICT
    return "die Tabelle " + table + " ist mit " + clause_at(tokens, i + 1) + " angelegt";
  for (const Tokens& part : parts) {
    if (part.empty()) return otherwise;
    if (is_one_of(part.front(), kTableConstraints))
      return "die Tabelle " + table + " ist mit " + clause_at(part, 0) + " angelegt";
    const std::size_t end = past_name_and_type(part);
    if (end == part.size()) continue;
    const bool a_steps = std::any_of(added.begin(), added.end(), [&](const AddedColumn& a) {
      return same_name(a.table, table) && a.declaration == part;
    });
    if (!a_steps)
      return "die Spalte " + part.front().text + " der Tabelle " + table + " ist mit " +
             clause_at(part, end) + " angelegt";
  }
  return std::nullopt;
}

/// What the file holds of the schema, read in three statements.
struct FoundSchema {
  struct Object {
    std::string name, type, table, sql;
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
    auto all = db.query("SELECT name, type, tbl_name, sql FROM sqlite_schema");
    while (all.step())
      objects.push_back({std::string(all.text(0)), std::string(all.text(1)),
                         std::string(all.text(2)), std::string(all.text(3))});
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

  /// What the file holds that velmor never makes, whatever its version, or nothing: a
  /// trigger, a view, one of the program's tables declared with more than its columns'
  /// names and types, an index on one of them that is not the program's.
  std::optional<std::string> never_velmors(const std::vector<AddedColumn>& added) const {
    for (const Object& o : objects) {
      if (o.type == "trigger") return "sie enthält den Trigger " + o.name;
      if (o.type == "view") return "sie enthält die Sicht " + o.name;
    }
    for (const TableDef& table : tables) {
      const Object* found = object(table.name);
      if (found == nullptr || found->type != "table") continue;
      if (auto why = declared_otherwise(table.name, found->sql, added)) return why;
      for (const Object& o : objects) {
        const auto velmors = [&](const IndexDef& index) { return same_name(index.name, o.name); };
        if (o.type == "index" && same_name(o.table, table.name) &&
            std::none_of(table.indexes.begin(), table.indexes.end(), velmors))
          return "sie enthält den Index " + o.name + " der Tabelle " + table.name +
                 ", den velmor nicht anlegt";
      }
    }
    return std::nullopt;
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

bool same_name(std::string_view a, std::string_view b) {
  return a.size() == b.size() && ::strncasecmp(a.data(), b.data(), a.size()) == 0;
}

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

SchemaFinding inspect_schema(Database& db, const SchemaVersions& versions) {
  const std::vector<TableDef>& tables = *versions.tables;
  SchemaFinding finding;
  const FoundSchema found(db, tables);
  finding.only_other_tables = found.only_other_tables();
  finding.never_velmors = found.never_velmors(added_columns(versions));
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
    const SchemaFinding finding = inspect_schema(db, versions);
    if (finding.foreign) throw StoreError(*finding.foreign);
    if (finding.never_velmors) throw StoreError(*finding.never_velmors);
    db.set_user_version(versions.current);
    return finding.incomplete;
  } catch (...) {
    std::remove(backup_path.c_str());  // the file stays as it is copied there
    throw;
  }
}

}  // namespace velmor
