#include "store/store.h"

#include <strings.h>
#include <unistd.h>

#include <map>
#include <optional>

#include "store/record_columns.h"
#include "store/record_rows.h"
#include "store/store_impl.h"
#include "text/cp437.h"
#include "text/formats.h"

namespace velmor {

namespace {

std::string quoted(std::string_view name) {
  return '"' + std::string(name) + '"';
}

std::string joined(const std::vector<std::string>& parts, const char* separator) {
  std::string out;
  for (const std::string& part : parts) out += (out.empty() ? "" : separator) + part;
  return out;
}

// Appended to, not concatenated: GCC 12 at -O3 warns falsely (-Wrestrict, its bug 105329)
// on a one-character literal put before a temporary string.
std::string parenthesised(const std::string& list) {
  std::string text(1, '(');
  text += list;
  return text += ')';
}

OrderSql order_sql(const std::string& table, const IndexDef* index, const std::string& columns) {
  // The rowid ends every order: it is insertion order, and it makes every step well defined.
  std::vector<std::string> key;
  if (index != nullptr)
    for (const KeyColumn& column : index->key) key.push_back(quoted(column.name));
  std::vector<std::string> key_and_rowid = key;
  key_and_rowid.push_back("rowid");
  std::vector<std::string> params, descending;
  for (std::size_t i = 1; i <= key_and_rowid.size(); ++i) params.push_back('?' + std::to_string(i));
  for (const std::string& column : key_and_rowid) descending.push_back(column + " DESC");

  // Each step reads the whole row as well, so that retrieving the current row reads nothing.
  const std::string select =
      "SELECT " + joined(key_and_rowid, ", ") + ", " + columns + " FROM " + table;
  const std::string ascending = " ORDER BY " + joined(key_and_rowid, ", ") + " LIMIT 1";
  const std::string backwards = " ORDER BY " + joined(descending, ", ") + " LIMIT 1";
  const std::string row = parenthesised(joined(key_and_rowid, ", "));
  const std::string place = parenthesised(joined(params, ", "));

  OrderSql sql;
  sql.index = index;
  sql.key_size = key.size();
  sql.first = select + ascending;
  sql.last = select + backwards;
  sql.next = select + " WHERE " + row + " > " + place + ascending;
  sql.next_rows =
      sql.next.substr(0, sql.next.size() - 1) + '?' + std::to_string(key_and_rowid.size() + 1);
  sql.previous = select + " WHERE " + row + " < " + place + backwards;
  std::vector<std::string> equal;
  for (std::size_t i = 0; i < key.size(); ++i) equal.push_back(key[i] + " = " + params[i]);
  if (!key.empty()) sql.seek = select + " WHERE " + joined(equal, " AND ") + ascending;
  sql.key_of_row = select + " WHERE rowid = ?1";
  sql.order_by = joined(key_and_rowid, ", ");
  return sql;
}

TableSql table_sql(const TableDef& def) {
  const std::string table = quoted(def.name);
  std::vector<std::string> columns, params, assignments;
  for (std::size_t i = 0; i < def.columns.size(); ++i) {
    columns.push_back(quoted(def.columns[i].name));
    params.push_back('?' + std::to_string(i + 1));
    assignments.push_back(columns.back() + " = " + params.back());
  }
  const std::string rowid_param = '?' + std::to_string(def.columns.size() + 1);
  TableSql sql;
  sql.count = "SELECT count(*) FROM " + table;
  sql.any = "SELECT EXISTS (SELECT 1 FROM " + table + ")";
  sql.insert = "INSERT INTO " + table + " (" + joined(columns, ", ") + ") VALUES (" +
               joined(params, ", ") + ")";
  sql.update =
      "UPDATE " + table + " SET " + joined(assignments, ", ") + " WHERE rowid = " + rowid_param;
  sql.remove = "DELETE FROM " + table + " WHERE rowid = ?1";
  sql.orders.push_back(order_sql(table, nullptr, joined(columns, ", ")));
  for (const IndexDef& index : def.indexes)
    sql.orders.push_back(order_sql(table, &index, joined(columns, ", ")));
  return sql;
}

const char* table_name(Table t) {
  return table_def(t).name.c_str();
}

[[noreturn]] void no_current_row(Table t) {
  throw NoCurrentRow(std::string("no current row in ") + table_name(t));
}

CachedRow read_cached_row(Table t, const Query& q, int first_column) {
  switch (t) {
    case Table::AG:
      return read_record<AGRecord>(q, first_column);
    case Table::AN:
      return read_record<ANRecord>(q, first_column);
    case Table::KS:
      return read_record<KSRecord>(q, first_column);
    case Table::Reise:
      break;
  }
  return read_record<ReiseRecord>(q, first_column);
}

template <class R>
void bind_record(Query& q, const R& r) {
  int i = 1;
  for (const Column<R>& column : columns_of<R>()) {
    if (column.kind == ColumnKind::Text)
      q.bind_text(i++, cp437_to_utf8(column.text(r)));
    else
      q.bind(i++, column.number(r));
  }
}

/// After a delete in record-number order every row behind the gap takes the number of
/// the row before it: one plain UPDATE shifts them down by one, at half the cost of
/// writing them one by one. False where a row would take a number another still holds
/// on the way (rowid order crossing number order); the statement is undone then.
bool shifted_down(Database& db, const std::string& table, const std::string& first_moved) {
  try {
    // "+" keeps the index out of the search: one pass over the table costs less than a
    // walk of the index that changes under it.
    db.query("UPDATE " + table +
             " SET \"SATZNR\" = printf('%3d', CAST(\"SATZNR\" AS INTEGER) - 1) WHERE "
             "+\"SATZNR\" >= ?1")
        .bind_text(1, first_moved)
        .run();
  } catch (const DuplicateKey&) {
    return false;
  }
  return true;
}

}  // namespace

FileLock::~FileLock() {
  if (fd_ >= 0) ::close(fd_);
}

Store::Impl::Impl(FileLock file_lock, Database database)
    : lock(std::move(file_lock)), db(std::move(database)) {
  for (const TableDef& def : table_defs())
    sql[static_cast<std::size_t>(def.table)] = table_sql(def);
  // Another SQLite client (a backup, the sqlite3 shell) may hold the file for a moment:
  // each lock is waited for this long before the operation counts as busy.
  db.set_busy_wait(kBusyWait);
}

Position Store::Impl::row_position(Table t, const Query& q) {
  const std::size_t key_size = order_of(t).key_size;
  Position found;
  found.kind = Position::Row;
  found.key.reserve(key_size);
  for (std::size_t i = 0; i < key_size; ++i) found.key.push_back(q.value(static_cast<int>(i)));
  found.rowid = q.int64(static_cast<int>(key_size));
  found.row = read_cached_row(t, q, static_cast<int>(key_size + 1));
  return found;
}

void Store::Impl::position_from(Table t, Query& q, Position::Kind none) {
  TableState& state = of(t);
  state.ahead.clear();
  state.read_ahead = kFirstReadAhead;
  if (q.step()) {
    state.pos = row_position(t, q);
  } else {
    state.pos = Position{};
    state.pos.kind = none;
  }
}

Query Store::Impl::query_from_position(Table t, const std::string& query) {
  const OrderSql& order = order_of(t);
  const Position& pos = of(t).pos;
  auto q = db.query(query);
  for (std::size_t i = 0; i < order.key_size; ++i) q.bind(static_cast<int>(i + 1), pos.key[i]);
  q.bind(static_cast<int>(order.key_size + 1), pos.rowid);
  return q;
}

void Store::Impl::position_by(Table t, const std::string& query, bool bind_position,
                              Position::Kind none) {
  if (!bind_position) {
    auto q = db.query(query);
    return position_from(t, q, none);
  }
  auto q = query_from_position(t, query);
  position_from(t, q, none);
}

void Store::Impl::step_forward(Table t) {
  TableState& state = of(t);
  if (!state.ahead.empty()) {
    state.pos = std::move(state.ahead.front());
    state.ahead.pop_front();
    return;
  }
  // A walk forward reads the rows that follow in one statement, more of them the
  // longer it goes on (a single step after a write reads only a few).
  auto q = query_from_position(t, order_of(t).next_rows);
  q.bind(static_cast<int>(order_of(t).key_size + 2), std::int64_t{state.read_ahead});
  state.read_ahead = std::min(state.read_ahead * 4, kReadAhead);
  std::deque<Position> rows;
  while (q.step()) rows.push_back(row_position(t, q));
  if (rows.empty()) {
    state.pos = Position{};
    state.pos.kind = Position::AfterLast;
    return;
  }
  state.pos = std::move(rows.front());
  rows.pop_front();
  state.ahead = std::move(rows);
}

void Store::Impl::position_at_row(Table t, std::int64_t rowid) {
  // Its key as the database now holds it, so that the next step starts from there.
  auto q = db.query(order_of(t).key_of_row);
  q.bind(1, rowid);
  position_from(t, q, Position::AfterLast);
  if (of(t).pos.kind != Position::Row) no_current_row(t);
}

bool Store::Impl::empty(Table t) {
  auto q = db.query(sql_of(t).any);
  return !q.step() || q.int64(0) == 0;
}

std::int64_t Store::Impl::current_rowid(Table t) {
  const Position& pos = of(t).pos;
  if (pos.kind != Position::Row) no_current_row(t);
  return pos.rowid;
}

Store::Store(std::unique_ptr<Impl> impl) : impl_(std::move(impl)) {}
Store::~Store() = default;

bool Store::created_file() const {
  return impl_->created_file;
}

bool Store::found_empty() const {
  return impl_->found_empty;
}

std::int32_t Store::row_count(Table t) {
  return impl_->attempt([&] {
    auto q = impl_->db.query(impl_->sql_of(t).count);
    q.step();
    return static_cast<std::int32_t>(q.int64(0));
  });
}

void Store::set_index(Table t, std::string_view index_name) {
  const auto& orders = impl_->sql_of(t).orders;
  for (std::size_t i = 0; i < orders.size(); ++i) {
    const std::string_view name =
        orders[i].index != nullptr ? std::string_view(orders[i].index->name) : "";
    if (name.size() == index_name.size() &&
        ::strncasecmp(name.data(), index_name.data(), name.size()) == 0) {
      TableState& state = impl_->of(t);
      const std::size_t before = state.order;
      state.order = i;
      try {
        move_first(t);
      } catch (...) {
        state.order = before;  // the position is still one of the old order
        throw;
      }
      return;
    }
  }
  throw IndexNotFound("no index " + std::string(index_name) + " on " + table_name(t));
}

// A positioning changes the position only once its statement has stepped, so a busy
// one can run again.
void Store::move_first(Table t) {
  impl_->attempt(
      [&] { impl_->position_by(t, impl_->order_of(t).first, false, Position::AfterLast); });
}

void Store::move_last(Table t) {
  impl_->attempt(
      [&] { impl_->position_by(t, impl_->order_of(t).last, false, Position::BeforeFirst); });
}

void Store::move_next(Table t) {
  switch (impl_->of(t).pos.kind) {
    case Position::BeforeFirst:
      return move_first(t);
    case Position::Row:
      return impl_->attempt([&] { impl_->step_forward(t); });
    case Position::AfterLast:
      return;
  }
}

void Store::move_previous(Table t) {
  switch (impl_->of(t).pos.kind) {
    case Position::AfterLast:
      return move_last(t);
    case Position::Row:
      return impl_->attempt(
          [&] { impl_->position_by(t, impl_->order_of(t).previous, true, Position::BeforeFirst); });
    case Position::BeforeFirst:
      return;
  }
}

bool Store::at_end(Table t) {
  const Position::Kind kind = impl_->of(t).pos.kind;
  if (kind == Position::AfterLast) return true;
  return kind == Position::BeforeFirst && impl_->attempt([&] { return impl_->empty(t); });
}

bool Store::at_beginning(Table t) {
  const Position::Kind kind = impl_->of(t).pos.kind;
  if (kind == Position::BeforeFirst) return true;
  return kind == Position::AfterLast && impl_->attempt([&] { return impl_->empty(t); });
}

void Store::seek_equal(Table t, std::string_view key) {
  const OrderSql& order = impl_->order_of(t);
  if (order.index == nullptr)
    throw IndexNotFound(std::string("no current index on ") + table_name(t));
  impl_->attempt([&] {
    // The key text holds the key columns one after the other, each at its width.
    auto q = impl_->db.query(order.seek);
    std::size_t offset = 0;
    for (std::size_t i = 0; i < order.index->key.size(); ++i) {
      const std::size_t width = order.index->key[i].width;
      const std::string_view part =
          offset < key.size() ? key.substr(offset, width) : std::string_view();
      q.bind_text(static_cast<int>(i + 1), cp437_to_utf8(fixed_width(part, width)));
      offset += width;
    }
    impl_->position_from(t, q, Position::AfterLast);
  });
}

template <class R>
static void retrieve(Store::Impl& impl, R& r) {
  constexpr Table t = table_of<R>();
  const Position& pos = impl.of(t).pos;
  if (pos.kind != Position::Row) no_current_row(t);
  r = std::get<R>(pos.row);  // read by the step that made the row current
}

template <class R>
static void insert(Store::Impl& impl, const R& r) {
  constexpr Table t = table_of<R>();
  {
    auto q = impl.db.query(impl.sql_of(t).insert);
    bind_record(q, r);
    q.run();
  }
  impl.position_at_row(t, impl.db.last_insert_rowid());
}

template <class R>
static void update(Store::Impl& impl, const R& r) {
  constexpr Table t = table_of<R>();
  const std::int64_t rowid = impl.current_rowid(t);
  {
    auto q = impl.db.query(impl.sql_of(t).update);
    bind_record(q, r);
    q.bind(static_cast<int>(table_def(t).columns.size() + 1), rowid);
    q.run();
  }
  if (impl.db.changes() != 1) no_current_row(t);
  impl.position_at_row(t, rowid);  // it stays current wherever its key now sorts
}

void Store::retrieve_row(AGRecord& r) {
  retrieve(*impl_, r);
}
void Store::retrieve_row(ANRecord& r) {
  retrieve(*impl_, r);
}
void Store::retrieve_row(KSRecord& r) {
  retrieve(*impl_, r);
}
void Store::retrieve_row(ReiseRecord& r) {
  retrieve(*impl_, r);
}
void Store::insert_row(const AGRecord& r) {
  impl_->change([&] { insert(*impl_, r); });
}
void Store::insert_row(const ANRecord& r) {
  impl_->change([&] { insert(*impl_, r); });
}
void Store::insert_row(const KSRecord& r) {
  impl_->change([&] { insert(*impl_, r); });
}
void Store::insert_row(const ReiseRecord& r) {
  impl_->change([&] { insert(*impl_, r); });
}
void Store::update_row(const AGRecord& r) {
  impl_->change([&] { update(*impl_, r); });
}
void Store::update_row(const ANRecord& r) {
  impl_->change([&] { update(*impl_, r); });
}
void Store::update_row(const KSRecord& r) {
  impl_->change([&] { update(*impl_, r); });
}
void Store::update_row(const ReiseRecord& r) {
  impl_->change([&] { update(*impl_, r); });
}

void Store::delete_row(Table t) {
  const std::int64_t rowid = impl_->current_rowid(t);
  impl_->change([&] {
    {
      auto q = impl_->db.query(impl_->sql_of(t).remove);
      q.bind(1, rowid);
      q.run();
    }
    if (impl_->db.changes() != 1) no_current_row(t);
    // The deleted row's key still marks the place: the row after it becomes current.
    impl_->position_by(t, impl_->order_of(t).next, true, Position::AfterLast);
  });
}

void Store::renumber_trips() {
  constexpr Table t = Table::Reise;
  Impl& impl = *impl_;
  const std::string table = quoted(table_def(t).name);
  const std::string numbers =
      "SELECT rowid, \"SATZNR\" FROM " + table + " ORDER BY " + impl.order_of(t).order_by;
  const std::string renumber = "UPDATE " + table + " SET \"SATZNR\" = ?1 WHERE rowid = ?2";
  impl.change([&] {
    // One walk in the current order reads every day's number; only the rows whose number
    // changes are written, each found by its rowid.
    struct Renumbered {
      std::int64_t rowid;
      std::optional<std::string> before;  ///< nothing: no text
      std::string number;
    };
    std::vector<Renumbered> changes;
    std::vector<std::string> texts;  // the numbers the rows hold now
    int rows = 0;
    {
      auto q = impl.db.query(numbers);
      for (int k = 1; q.step(); ++k) {
        rows = k;
        // Past 999 days this throws before anything is written.
        std::string number = record_number_text(k);
        const SqlValue found = q.value(1);
        const auto* text = std::get_if<std::string>(&found);
        if (text != nullptr) texts.push_back(*text);
        if (text != nullptr && *text == number) continue;
        changes.push_back(
            {q.int64(0), text != nullptr ? std::optional(*text) : std::nullopt, std::move(number)});
      }
    }
    // In number order, the rows behind one gap: every row from the first that changes to
    // the last, each taking the number one below its own.
    const IndexDef* index = impl.order_of(t).index;
    bool one_gap = !changes.empty() && rows < 999 && index != nullptr && index->key.size() == 1 &&
                   index->key[0].name == "SATZNR";
    const int first = rows - static_cast<int>(changes.size()) + 1;
    for (std::size_t i = 0; one_gap && i < changes.size(); ++i) {
      const int k = first + static_cast<int>(i);
      one_gap = changes[i].number == record_number_text(k) &&
                changes[i].before == record_number_text(k + 1);
    }
    if (one_gap && shifted_down(impl.db, table, *changes.front().before)) return;
    std::map<std::string, int> held;  // the rows that hold each number now
    for (const std::string& text : texts) ++held[text];
    // Row after row in the order of the new numbers, each row takes its number: where
    // numbers only fall, as after a delete, none is held by another row on the way. Where
    // one would be (the unique SatzNrIndex refuses it), each row first takes "#" and its
    // number, which no number looks like, and then the number.
    bool in_one_step = true;
    for (const Renumbered& change : changes) {
      in_one_step = in_one_step && held[change.number] == 0;
      if (change.before) --held[*change.before];
      ++held[change.number];
    }
    auto write = [&](std::int64_t rowid, const std::string& number) {
      auto q = impl.db.query(renumber);
      q.bind_text(1, number);
      q.bind(2, rowid);
      q.run();
    };
    if (!in_one_step)
      for (const Renumbered& change : changes) write(change.rowid, '#' + change.number);
    for (const Renumbered& change : changes) write(change.rowid, change.number);
  });
  TableState& state = impl.of(t);
  state.ahead.clear();
  state.pos = Position{};
  state.pos.kind = Position::AfterLast;
}

void Store::in_transaction(const std::function<void()>& fn) {
  impl_->attempt([&] {
    if (impl_->transaction_depth > 0) return impl_->transaction(LockAtStart::Read, fn);
    try {
      impl_->transaction(LockAtStart::Read, fn);
    } catch (const SqliteFailure& failure) {
      // While another program writes, SQLite refuses a write in a transaction that has
      // read already at once, without the busy wait. Undone, it runs again from the start
      // with the write lock taken first, which waits as a single write does.
      if (!failure.busy() || !impl_->write_refused_after_reading) throw;
      impl_->transaction(LockAtStart::Write, fn);
    }
  });
}

void Store::set_retry_prompt(std::function<bool(const Holdup&)> try_again) {
  impl_->retry_prompt = std::move(try_again);
}

void Store::set_busy_wait(std::chrono::milliseconds wait) {
  impl_->db.set_busy_wait(wait);
}

void Store::Impl::change(const std::function<void()>& write) {
  attempt([&] {
    writing = true;  // also for a change inside a transaction, which attempt runs once
    transaction(LockAtStart::Write, write);
  });
}

void Store::Impl::transaction(LockAtStart lock_at_start, const std::function<void()>& fn) {
  // The outermost call is the transaction; an inner one is a savepoint in it, so that
  // only the outermost commit makes the writes durable.
  const bool outermost = transaction_depth == 0;
  if (outermost) write_refused_after_reading = false;
  // The positions to go back to; the rows read ahead are a cache, dropped on the way back.
  struct Saved {
    std::size_t order;
    Position pos;
  };
  std::array<Saved, 4> positions;
  for (std::size_t i = 0; i < positions.size(); ++i) positions[i] = {state[i].order, state[i].pos};
  auto restore = [&] {
    for (std::size_t i = 0; i < positions.size(); ++i) {
      TableState& table = state[i];
      table.order = positions[i].order;
      table.pos = positions[i].pos;
      table.ahead.clear();
      table.read_ahead = kFirstReadAhead;
    }
  };
  if (outermost)
    db.exec(lock_at_start == LockAtStart::Write ? "BEGIN IMMEDIATE" : "BEGIN");
  else
    db.exec("SAVEPOINT velmor_change");
  ++transaction_depth;
  auto undo = [&] {
    // The outermost call rolls the whole transaction back, so the file is not even touched.
    if (outermost) {
      db.try_exec("ROLLBACK");
    } else {
      db.try_exec("ROLLBACK TO velmor_change");
      db.try_exec("RELEASE velmor_change");
    }
    --transaction_depth;
    restore();  // the positions of the rows as they are again
  };
  try {
    // Locked for reading before fn runs: what fn reads can no longer be busy, only a
    // write or the commit can.
    if (outermost && lock_at_start == LockAtStart::Read)
      db.query("SELECT 1 FROM sqlite_schema LIMIT 1").run();
    fn();
  } catch (...) {
    write_refused_after_reading = outermost && db.only_reading();
    undo();
    throw;
  }
  const ExecResult end = db.try_exec(outermost ? "COMMIT" : "RELEASE velmor_change");
  if (!end.ok()) {
    // The commit failed (disk full, I/O, a reader that stays): nothing of the change stays.
    if (outermost && db.in_transaction()) db.try_exec("ROLLBACK");
    --transaction_depth;
    restore();
    throw_failure(end, "commit");
  }
  --transaction_depth;
}

}  // namespace velmor
