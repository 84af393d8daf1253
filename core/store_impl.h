#pragma once
#include <array>
#include <string>
#include <vector>

#include "core/sqlite_db.h"
#include "core/store.h"
#include "core/store_schema.h"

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

/// The SQL of one order of a table: by rowid (insertion order) or by an index's key and rowid.
struct OrderSql {
  const IndexDef* index = nullptr;  ///< nothing: insertion order
  std::size_t key_size = 0;         ///< number of key columns before the rowid
  std::string first, last, next, previous, seek, key_of_row;
};

struct TableSql {
  std::string count, any, select_row, insert, update, remove;
  std::vector<OrderSql> orders;  ///< [0] insertion order, then the table's indexes
};

/// A table's current position: a row (its rowid and key as stored) or an end.
struct Position {
  enum Kind { BeforeFirst, Row, AfterLast } kind = BeforeFirst;
  std::int64_t rowid = 0;
  std::vector<SqlValue> key;
};

struct TableState {
  std::size_t order = 0;  ///< into TableSql::orders
  Position pos;
};

struct Store::Impl {
  Impl(FileLock lock, Database db);

  FileLock lock;  // declared before db: released after the connection is closed
  Database db;
  std::array<TableSql, 4> sql;
  std::array<TableState, 4> state;
  int transaction_depth = 0;

  TableState& of(Table t) { return state[static_cast<std::size_t>(t)]; }
  const TableSql& sql_of(Table t) const { return sql[static_cast<std::size_t>(t)]; }
  const OrderSql& order_of(Table t) { return sql_of(t).orders[of(t).order]; }

  /// Runs a positioning query (binding the current position when it has any
  /// parameters) and makes its row, or the given end, the position.
  void position_by(Table t, const std::string& query, bool bind_position, Position::Kind none);
  /// The position of the row with this rowid in the current order.
  void position_at_row(Table t, std::int64_t rowid);
  bool empty(Table t);
  std::int64_t current_rowid(Table t);
};

}  // namespace velmor
