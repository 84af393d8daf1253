#pragma once
#include <sqlite3.h>

#include <chrono>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <variant>

#include "store/store.h"

namespace velmor {

// A thin RAII layer over the sqlite3 C API for the table store.

/// A failed SQLite call that is no duplicate key, with SQLite's extended result code and
/// the errno behind it (0 when unknown). The message is sqlite_reason's German reason
/// where there is one, else the statement and what SQLite said of it.
struct SqliteFailure : StoreError {
  SqliteFailure(const std::string& message, int code, int system_error = 0)
      : StoreError(message), code(code), system_error(system_error) {}
  /// Another connection held a lock the call needed, past the busy wait. (SQLITE_LOCKED
  /// is a conflict inside this connection, which no waiting for another program mends.)
  bool busy() const { return (code & 0xFF) == SQLITE_BUSY; }
  /// A full disk, a size limit, an input/output error...: see storage_fault.
  bool storage_fault() const;
  int code;
  int system_error;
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

 private:
  sqlite3* db_;
  sqlite3_stmt* stmt_;
};

/// Sets SQLite up for this program before its first connection; false when it cannot run.
bool initialise_sqlite();

/// SQLite's shared lock on a database file, the lock a reader holds, taken through SQLite's
/// own file layer as its connections take it but without reading a page: for a file that
/// may be damaged. While it is held no other program can commit into the file. Released
/// when the object goes; a descriptor of the file opened elsewhere must stay open until
/// then, for closing one drops the locks of every other.
class SharedFileLock {
 public:
  /// Opens the file for its locks, taking none yet; SqliteFailure when it cannot.
  explicit SharedFileLock(const std::string& path);
  ~SharedFileLock();
  SharedFileLock(const SharedFileLock&) = delete;
  SharedFileLock& operator=(const SharedFileLock&) = delete;

  /// Takes the lock unless another program writes in the file (it holds a write lock or
  /// is committing); false then, and nothing is held.
  bool take_unless_written();

 private:
  void release();

  char* name_ = nullptr;          // as SQLite names a database file to its file layer
  sqlite3_file* file_ = nullptr;  // opened once its methods are set
};

/// What a statement run by Database::try_exec came to.
struct ExecResult {
  int code;              ///< SQLite's (extended) result code
  int system_error = 0;  ///< the errno behind a failure, 0 when unknown
  std::string message;   ///< SQLite's message when it failed
  bool ok() const { return code == SQLITE_OK; }
};

/// The SqliteFailure of a statement that try_exec ran and that failed.
[[noreturn]] void throw_failure(const ExecResult& failed, std::string_view doing);

/// A database connection with its prepared statements, each prepared once per SQL text.
class Database {
 public:
  Database(DbHandle db) : db_(std::move(db)) {}
  /// Opens filename (a path, or a URI with SQLITE_OPEN_URI) through velmor's file layer,
  /// with the extended result codes and SQLite's defences: no trigger fires, no view is
  /// read, no function a schema names runs, and the schema is never written as data.
  /// SqliteFailure with SQLite's message alone when it cannot.
  static Database open(const std::string& filename, int flags);
  /// A read-only connection to the database whose file holds `bytes`, held in memory: what
  /// it reads, it reads of those bytes, never of a file.
  static Database in_memory(std::string_view bytes);
  /// On a read-only connection only: reads a file whose header counts pages that are not
  /// written yet, as a killed writer leaves it beside its journal.
  void read_beyond_written_pages();

  Query query(const std::string& sql);
  /// Runs SQL without parameters or results (pragmas, transaction control).
  void exec(const char* sql);
  /// Runs SQL as exec does, handing a failure back instead of throwing it: for the end of
  /// a transaction, whose failure is answered by the caller, and for a rollback on the way
  /// out of another failure.
  ExecResult try_exec(const char* sql);

  /// How long a lock another connection holds is waited for.
  void set_busy_wait(std::chrono::milliseconds wait);
  std::int64_t last_insert_rowid() const { return sqlite3_last_insert_rowid(db_.get()); }
  /// Rows changed by the last INSERT, UPDATE or DELETE.
  int changes() const { return sqlite3_changes(db_.get()); }
  /// True while a transaction is open.
  bool in_transaction() const { return sqlite3_get_autocommit(db_.get()) == 0; }
  /// True while the open transaction has read and not yet written.
  bool only_reading() const { return sqlite3_txn_state(db_.get(), nullptr) == SQLITE_TXN_READ; }

  /// The schema version the file records (PRAGMA user_version).
  int user_version();
  void set_user_version(int version);
  /// A complete copy of the database, as this connection sees it, in a new file at path,
  /// made durable (the file and its name in the directory) before this returns; written
  /// without a journal, for nothing reads it before it is whole.
  void copy_to(const std::string& path);

 private:
  DbHandle db_;  // declared first: closed after every statement below is finalized
  std::unordered_map<std::string, StatementHandle> statements_;
};

}  // namespace velmor
