#pragma once
#include <sqlite3.h>

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <variant>

#include "store/store.h"

namespace velmor {

// A thin RAII layer over the sqlite3 C API for the table store.

/// A failed SQLite call that is no duplicate key, with SQLite's extended result code.
struct SqliteFailure : StoreError {
  SqliteFailure(const std::string& message, int code) : StoreError(message), code(code) {}
  /// Another connection held a lock the call needed, past the busy wait. (SQLITE_LOCKED
  /// is a conflict inside this connection, which no waiting for another program mends.)
  bool busy() const { return (code & 0xFF) == SQLITE_BUSY; }
  int code;
};

/// The exception a failed call turns into: DuplicateKey for a unique index, SqliteFailure
/// otherwise.
[[noreturn]] void throw_sqlite_error(sqlite3* db, int rc, std::string_view doing);

struct SqliteCloser {
  void operator()(sqlite3* db) const { sqlite3_close_v2(db); }
};
using DbHandle = std::unique_ptr<sqlite3, SqliteCloser>;

struct StatementFinalizer {
  void operator()(sqlite3_stmt* s) const { sqlite3_finalize(s); }
};
using StatementHandle = std::unique_ptr<sqlite3_stmt, StatementFinalizer>;

/// One value of a column as SQLite holds it, so that a key read from a row can be
/// bound again unchanged (a text stays a text, whoever wrote it).
struct Blob {
  std::string bytes;
  friend bool operator==(const Blob&, const Blob&) = default;
};
using SqlValue = std::variant<std::monostate, std::int64_t, double, std::string, Blob>;

/// A prepared statement in use: bound, stepped, and reset when it goes out of scope,
/// so that no statement stays stepped (and holds a read lock) between operations.
class Query {
 public:
  Query(sqlite3* db, sqlite3_stmt* stmt) : db_(db), stmt_(stmt) {}
  ~Query() {
    if (stmt_ == nullptr) return;
    sqlite3_reset(stmt_);
    sqlite3_clear_bindings(stmt_);
  }
  Query(Query&& other) noexcept : db_(other.db_), stmt_(other.stmt_) { other.stmt_ = nullptr; }
  Query(const Query&) = delete;
  Query& operator=(const Query&) = delete;

  Query& bind(int i, std::int64_t v);
  Query& bind_text(int i, std::string_view utf8);
  /// Binds without copying: v must outlive the step.
  Query& bind(int i, const SqlValue& v);

  /// True while there is a row; throws on any error.
  bool step();
  /// Runs a statement that returns no rows.
  void run();

  std::int64_t int64(int col) const { return sqlite3_column_int64(stmt_, col); }
  std::string_view text(int col) const;
  SqlValue value(int col) const;
  sqlite3_stmt* raw() const { return stmt_; }

 private:
  sqlite3* db_;
  sqlite3_stmt* stmt_;
};

/// A database connection with its prepared statements, each prepared once per SQL text.
class Database {
 public:
  Database(DbHandle db) : db_(std::move(db)) {}
  sqlite3* raw() const { return db_.get(); }
  Query query(const std::string& sql);
  /// Runs SQL without parameters or results (pragmas, transaction control).
  void exec(const char* sql);

 private:
  DbHandle db_;  // declared first: closed after every statement below is finalized
  std::unordered_map<std::string, StatementHandle> statements_;
};

}  // namespace velmor
