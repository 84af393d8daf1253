#pragma once
#include <array>
#include <deque>
#include <functional>
#include <string>
#include <variant>
#include <vector>

#include "store/sqlite_db.h"
#include "store/store.h"
#include "store/store_schema.h"

namespace velmor {

/// An open file descriptor holding an advisory flock on the database file. It is
/// closed only after SQLite has closed the file: closing any descriptor of a file
/// drops the POSIX locks SQLite holds on it.
class FileLock {
 public:
  explicit FileLock(int fd = -1) : fd_(fd) {}
  ~FileLock();
  FileLock(FileLock&& other) noexcept : fd_(other.fd_) { other.fd_ = -1; }
  FileLock& operator=(FileLock&&) = delete;
  int fd() const { return fd_; }

 private:
  int fd_;
};

constexpr int kFirstReadAhead = 2;
constexpr int kReadAhead = 32;

/// The SQL of one order of a table: by rowid (insertion order) or by an index's key and rowid.
struct OrderSql {
  const IndexDef* index = nullptr;  ///< nothing: insertion order
  std::size_t key_size = 0;         ///< number of key columns before the rowid
  /// Each selects the key, the rowid and then every column of the row.
  std::string first, last, next, previous, seek, key_of_row;
  std::string next_rows;  ///< like next, with the number of rows as the last parameter
  std::string order_by;   ///< the key columns and the rowid, for an ORDER BY
};

struct TableSql {
  std::string count, any, insert, update, remove;
  std::vector<OrderSql> orders;  ///< [0] insertion order, then the table's indexes
};

using CachedRow = std::variant<std::monostate, AGRecord, ANRecord, KSRecord, ReiseRecord>;

/// A table's current position: a row (its rowid, key and columns as the step that
/// reached it read them) or an end. Only this store writes the file, and every write
/// positions anew, so the columns are the row's.
struct Position {
  enum Kind { BeforeFirst, Row, AfterLast } kind = BeforeFirst;
  std::int64_t rowid = 0;
  std::vector<SqlValue> key;
  CachedRow row;
};

struct TableState {
  std::size_t order = 0;  ///< into TableSql::orders
  Position pos;
  /// The rows after pos in the current order, read ahead by a step forward; dropped
  /// by every other positioning, and so by every write to the table.
  std::deque<Position> ahead;
  int read_ahead = kFirstReadAhead;  ///< rows the next read ahead asks for
};

/// The lock a transaction takes at its start: a read lock, or at once the write lock
/// (for a change known to write, so that it waits for another writer like a single write).
enum class LockAtStart { Read, Write };

struct Store::Impl {
  Impl(FileLock lock, Database db);

  FileLock lock;  // declared before db: released after the connection is closed
  Database db;
  std::array<TableSql, 4> sql;
  std::array<TableState, 4> state;
  int transaction_depth = 0;
  bool created_file = false;  // open_database made the file
  bool found_empty = false;   // it was there with 0 bytes
  std::function<bool(const Holdup&)> retry_prompt;
  /// The outermost transaction that failed last held only a read lock then.
  bool write_refused_after_reading = false;
  /// The operation that attempt runs has begun to write: a storage fault is asked about.
  bool writing = false;

  /// Runs op, an operation that leaves nothing behind when it throws; while another
  /// program keeps the file locked, or a write of it fails on the storage, op runs again
  /// as long as the prompt says so. Inside a transaction op runs once: the outermost
  /// transaction is what is repeated, since SQLite wants a transaction rolled back after
  /// a busy statement or a failed write.
  template <class Op>
  decltype(auto) attempt(Op&& op) {
    if (transaction_depth > 0) return op();
    for (;;) {
      writing = false;
      try {
        return op();
      } catch (const SqliteFailure& failure) {
        if (failure.busy()) {
          if (!retry_prompt || !retry_prompt({})) throw StoreBusy(failure.what());
          continue;
        }
        // A read that fails is the reading mask's to say; only a save is asked about.
        if (!writing || !failure.storage_fault() || !retry_prompt) throw;
        // Its message is the German reason, made where SQLite failed.
        const Holdup fault{Holdup::Kind::Fault, failure.what()};
        if (!retry_prompt(fault)) throw StoreFaultGivenUp(fault.reason);
      }
    }
  }
  /// Runs fn as a transaction of its own, or inside the one that is open (see in_transaction).
  void transaction(LockAtStart lock_at_start, const std::function<void()>& fn);
  /// A write: its statements are one transaction, repeated whole while the file is busy.
  void change(const std::function<void()>& write);

  TableState& of(Table t) { return state[static_cast<std::size_t>(t)]; }
  const TableSql& sql_of(Table t) const { return sql[static_cast<std::size_t>(t)]; }
  const OrderSql& order_of(Table t) { return sql_of(t).orders[of(t).order]; }

  Position row_position(Table t, const Query& q);
  /// A positioning query with the current position bound as its start.
  Query query_from_position(Table t, const std::string& query);
  /// move_next from a row.
  void step_forward(Table t);
  /// Steps a bound positioning query and makes its row, or the given end, the position.
  void position_from(Table t, Query& q, Position::Kind none);
  /// Runs a positioning query (binding the current position when it has any
  /// parameters) and makes its row, or the given end, the position.
  void position_by(Table t, const std::string& query, bool bind_position, Position::Kind none);
  /// The position of the row with this rowid in the current order.
  void position_at_row(Table t, std::int64_t rowid);
  bool empty(Table t);
  std::int64_t current_rowid(Table t);
};

}  // namespace velmor
