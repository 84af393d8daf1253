#include "store/sqlite_db.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <utility>

#include "files/output_files.h"
#include "store/sqlite_reasons.h"
#include "store/sqlite_vfs.h"

namespace velmor {

namespace {

constexpr char kNoFileLayer[] = "SQLite hat keine Dateischicht für Unix";

/// A statement as a reader of the message needs it: its kind and table, not every
/// column (the user sees this line when the program ends on the error).
std::string statement_summary(std::string_view sql) {
  if (sql.starts_with("SELECT ")) {
    const std::size_t from = sql.find(" FROM ");
    if (from != std::string_view::npos) {
      // The search starts behind the six characters of " FROM ", so "SELECT A, B FROM T WHERE C =
      // 1" becomes "SELECT ... FROM T". With no blank after the table, end is npos and substr runs
      // to the end of the text.
      const std::size_t end = sql.find(' ', from + 6);
      return "SELECT ... " + std::string(sql.substr(from + 1, end - from - 1));
    }
  }
  for (std::string_view verb : {"INSERT INTO ", "UPDATE ", "DELETE FROM "}) {
    if (!sql.starts_with(verb)) continue;
    const std::size_t end = sql.find(' ', verb.size());
    return std::string(sql.substr(0, end));
  }
  return std::string(sql.substr(0, 60));
}

/// The errno behind the connection's last failure: the one SQLite kept for it, else the
/// database file's own last one, for SQLite loses the first when a rollback follows the
/// failed write.
int system_error_of(sqlite3* db) {
  int error = sqlite3_system_errno(db);
  if (error == 0) sqlite3_file_control(db, "main", SQLITE_FCNTL_LAST_ERRNO, &error);
  return error;
}

/// What a failure says: velmor's reason for it, or what SQLite said of the statement.
std::string failure_message(int code, int system_error, std::string_view doing,
                            std::string_view said) {
  if (std::optional<std::string> reason = sqlite_reason(code, system_error)) return *reason;
  std::string message = statement_summary(doing);
  message += ": ";
  return message += said;
}

}  // namespace

bool SqliteFailure::storage_fault() const {
  return velmor::storage_fault(code);
}

void throw_sqlite_error(sqlite3* db, int rc, std::string_view doing) {
  const int extended = db != nullptr ? sqlite3_extended_errcode(db) : rc;
  const int system_error = db != nullptr ? system_error_of(db) : 0;
  const std::string message = failure_message(
      extended, system_error, doing, db != nullptr ? sqlite3_errmsg(db) : sqlite3_errstr(rc));
  if (extended == SQLITE_CONSTRAINT_UNIQUE || extended == SQLITE_CONSTRAINT_PRIMARYKEY)
    throw DuplicateKey(message);
  throw SqliteFailure(message, extended, system_error);
}

void throw_failure(const ExecResult& failed, std::string_view doing) {
  throw SqliteFailure(failure_message(failed.code, failed.system_error, doing, failed.message),
                      failed.code, failed.system_error);
}

// Parameters count from 1, while the columns read back count from 0.
Query& Query::bind(int i, std::int64_t v) {
  if (int rc = sqlite3_bind_int64(stmt_, i, v); rc != SQLITE_OK)
    throw_sqlite_error(db_, rc, "bind");
  return *this;
}

// SQLITE_TRANSIENT has SQLite copy the text during the call, so utf8 may be gone before the step.
Query& Query::bind_text(int i, std::string_view utf8) {
  const int rc =
      sqlite3_bind_text64(stmt_, i, utf8.data(), utf8.size(), SQLITE_TRANSIENT, SQLITE_UTF8);
  if (rc != SQLITE_OK) throw_sqlite_error(db_, rc, "bind");
  return *this;
}

Query& Query::bind(int i, const SqlValue& v) {
  int rc = SQLITE_OK;
  if (std::holds_alternative<std::monostate>(v)) {
    rc = sqlite3_bind_null(stmt_, i);
  } else if (auto n = std::get_if<std::int64_t>(&v)) {
    rc = sqlite3_bind_int64(stmt_, i, *n);
  } else if (auto d = std::get_if<double>(&v)) {
    rc = sqlite3_bind_double(stmt_, i, *d);
  } else if (auto s = std::get_if<std::string>(&v)) {
    rc = sqlite3_bind_text64(stmt_, i, s->data(), s->size(), SQLITE_STATIC, SQLITE_UTF8);
  } else {
    // data() of an empty string is not null, so an empty blob is bound as a blob of length zero
    // and not as NULL.
    const std::string& bytes = std::get<Blob>(v).bytes;
    rc = sqlite3_bind_blob64(stmt_, i, bytes.data(), bytes.size(), SQLITE_STATIC);
  }
  if (rc != SQLITE_OK) throw_sqlite_error(db_, rc, "bind");
  return *this;
}

bool Query::step() {
  const int rc = sqlite3_step(stmt_);
  if (rc == SQLITE_ROW) return true;
  if (rc == SQLITE_DONE) return false;
  throw_sqlite_error(db_, rc, sqlite3_sql(stmt_));
}

void Query::run() {
  while (step()) {
  }
}

std::string_view Query::text(int col) const {
  // The text is fetched before its length, because fetching may convert the value and the bytes
  // must be those of the converted text. The view points into SQLite's memory and ends with the
  // next step or reset.
  const auto* p = reinterpret_cast<const char*>(sqlite3_column_text(stmt_, col));
  if (p == nullptr) return {};
  return {p, static_cast<std::size_t>(sqlite3_column_bytes(stmt_, col))};
}

SqlValue Query::value(int col) const {
  // The type is asked first: once a read has converted the value, SQLite no longer defines it.
  switch (sqlite3_column_type(stmt_, col)) {
    case SQLITE_INTEGER:
      return sqlite3_column_int64(stmt_, col);
    case SQLITE_FLOAT:
      return sqlite3_column_double(stmt_, col);
    case SQLITE_TEXT:
      return std::string(text(col));
    case SQLITE_BLOB: {
      // SQLite returns a null pointer for an empty blob; the range is then empty and the result is
      // still a Blob.
      const auto* p = static_cast<const char*>(sqlite3_column_blob(stmt_, col));
      return Blob{std::string(p, p + sqlite3_column_bytes(stmt_, col))};
    }
    default:
      return std::monostate{};
  }
}

Query Database::query(const std::string& sql) {
  auto it = statements_.find(sql);
  if (it == statements_.end()) {
    sqlite3_stmt* stmt = nullptr;
    // The length includes the closing zero byte, which spares SQLite a copy of the text.
    const int rc = sqlite3_prepare_v3(db_.get(), sql.c_str(), static_cast<int>(sql.size()) + 1,
                                      SQLITE_PREPARE_PERSISTENT, &stmt, nullptr);
    if (rc != SQLITE_OK) throw_sqlite_error(db_.get(), rc, sql);
    it = statements_.emplace(sql, StatementHandle(stmt)).first;
  }
  // Queries of the same text share one statement, so one must end before the next begins;
  // otherwise they would move and reset each other's rows.
  return Query(db_.get(), it->second.get());
}

void Database::exec(const char* sql) {
  if (const ExecResult result = try_exec(sql); !result.ok())
    throw_sqlite_error(db_.get(), result.code, sql);
}

ExecResult Database::try_exec(const char* sql) {
  char* error = nullptr;
  const int rc = sqlite3_exec(db_.get(), sql, nullptr, nullptr, &error);
  ExecResult result{rc, 0, ""};
  if (rc != SQLITE_OK) {
    result.system_error = system_error_of(db_.get());
    result.message = error != nullptr ? error : sqlite3_errstr(rc);
  }
  sqlite3_free(error);
  return result;
}

SharedFileLock::SharedFileLock(const std::string& path) {
  sqlite3_vfs* vfs = file_layer();
  if (vfs == nullptr) throw SqliteFailure(kNoFileLayer, SQLITE_ERROR);
  std::string full(static_cast<std::size_t>(vfs->mxPathname) + 1, '\0');
  // A link is followed to its file (SQLITE_OK_SYMLINK), whose locks are the ones to take.
  int rc = vfs->xFullPathname(vfs, path.c_str(), vfs->mxPathname + 1, full.data());
  if ((rc & 0xFF) == SQLITE_OK) {
    rc = SQLITE_OK;
    name_ = const_cast<char*>(sqlite3_create_filename(full.c_str(), "", "", 0, nullptr));
    file_ = static_cast<sqlite3_file*>(sqlite3_malloc(vfs->szOsFile));
    if (name_ == nullptr || file_ == nullptr) rc = SQLITE_NOMEM;
  }
  int system_error = 0;
  if (rc == SQLITE_OK) {
    std::memset(static_cast<void*>(file_), 0, static_cast<std::size_t>(vfs->szOsFile));
    int opened = 0;
    rc = vfs->xOpen(vfs, name_, file_, SQLITE_OPEN_READONLY | SQLITE_OPEN_MAIN_DB, &opened);
    if (rc != SQLITE_OK) system_error = errno;  // the open's, made by the file layer
  }
  if (rc == SQLITE_OK) return;
  release();  // the methods are set where the file needs closing even after a failure
  throw SqliteFailure(sqlite_reason(rc, system_error).value_or(sqlite3_errstr(rc)), rc,
                      system_error);
}

SharedFileLock::~SharedFileLock() {
  release();
}

void SharedFileLock::release() {
  if (file_ != nullptr && file_->pMethods != nullptr) {
    file_->pMethods->xUnlock(file_, SQLITE_LOCK_NONE);
    file_->pMethods->xClose(file_);
  }
  sqlite3_free(file_);
  file_ = nullptr;
  sqlite3_free_filename(name_);
  name_ = nullptr;
}

bool SharedFileLock::take_unless_written() {
  if (file_->pMethods->xLock(file_, SQLITE_LOCK_SHARED) != SQLITE_OK) return false;
  int reserved = 0;
  if (file_->pMethods->xCheckReservedLock(file_, &reserved) == SQLITE_OK && reserved == 0)
    return true;
  file_->pMethods->xUnlock(file_, SQLITE_LOCK_NONE);
  return false;
}

bool initialise_sqlite() {
  // No memory statistics: they cost a global mutex on every allocation. Refused
  // harmlessly when SQLite is running already.
  sqlite3_config(SQLITE_CONFIG_MEMSTATUS, 0);
  // No page cache taken in advance: the file is small, and its pages are read as needed.
  sqlite3_config(SQLITE_CONFIG_PAGECACHE, nullptr, 0, 0);
  return sqlite3_initialize() == SQLITE_OK;
}

Database Database::open(const std::string& filename, int flags) {
  const sqlite3_vfs* layer = file_layer();
  if (layer == nullptr) throw SqliteFailure(kNoFileLayer, SQLITE_ERROR);
  sqlite3* raw = nullptr;
  const int rc =
      sqlite3_open_v2(filename.c_str(), &raw, flags | SQLITE_OPEN_EXRESCODE, layer->zName);
  DbHandle db(raw);
  if (rc != SQLITE_OK) {
    const int system_error = raw != nullptr ? sqlite3_system_errno(raw) : 0;
    throw SqliteFailure(sqlite_reason(rc, system_error)
                            .value_or(raw != nullptr ? sqlite3_errmsg(raw) : sqlite3_errstr(rc)),
                        rc, system_error);
  }
  // velmor makes no trigger and no view, and runs nothing a file's schema names: whatever
  // another program put there stays inert, and the schema cannot be written as data.
  for (const auto& [option, value] :
       {std::pair{SQLITE_DBCONFIG_DEFENSIVE, 1}, std::pair{SQLITE_DBCONFIG_TRUSTED_SCHEMA, 0},
        std::pair{SQLITE_DBCONFIG_ENABLE_TRIGGER, 0}, std::pair{SQLITE_DBCONFIG_ENABLE_VIEW, 0}}) {
    int set = -1;
    if (sqlite3_db_config(raw, option, value, &set) != SQLITE_OK || set != value)
      throw SqliteFailure("SQLite kann seine Schutzeinstellungen nicht setzen", SQLITE_ERROR);
  }
  return Database(std::move(db));
}

Database Database::in_memory(std::string_view bytes) {
  Database db = open(":memory:", SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOMUTEX);
  auto* image = static_cast<unsigned char*>(sqlite3_malloc64(bytes.size()));
  if (image == nullptr) throw SqliteFailure(sqlite3_errstr(SQLITE_NOMEM), SQLITE_NOMEM);
  std::memcpy(image, bytes.data(), bytes.size());
  // SQLite frees the image with the connection, or at once when it cannot take it.
  const auto size = static_cast<sqlite3_int64>(bytes.size());
  const int rc = sqlite3_deserialize(db.db_.get(), "main", image, size, size,
                                     SQLITE_DESERIALIZE_FREEONCLOSE | SQLITE_DESERIALIZE_READONLY);
  if (rc != SQLITE_OK) throw_sqlite_error(db.db_.get(), rc, "deserialize");
  return db;
}

void Database::read_beyond_written_pages() {
  // The defences forbid writable_schema, which is what lets SQLite read such a file;
  // a connection that cannot write has nothing they guard.
  if (sqlite3_db_readonly(db_.get(), "main") != 1)
    throw SqliteFailure("only a read-only connection reads beyond the written pages",
                        SQLITE_MISUSE);
  int set = -1;
  sqlite3_db_config(db_.get(), SQLITE_DBCONFIG_DEFENSIVE, 0, &set);
  exec("PRAGMA writable_schema = ON");
}

void Database::set_busy_wait(std::chrono::milliseconds wait) {
  sqlite3_busy_timeout(db_.get(), static_cast<int>(wait.count()));
}

int Database::user_version() {
  auto q = query("PRAGMA user_version");
  return q.step() ? static_cast<int>(q.int64(0)) : 0;
}

void Database::set_user_version(int version) {
  // A pragma takes no parameter; the number is the program's own.
  exec(("PRAGMA user_version = " + std::to_string(version)).c_str());
}

void Database::copy_to(const std::string& path) {
  Database copy = open(path, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX);
  // SQLite opens a file it cannot write read-only instead.
  if (sqlite3_db_readonly(copy.db_.get(), "main") == 1)
    throw SqliteFailure("die Kopie lässt sich nicht zum Schreiben öffnen", SQLITE_READONLY);
  // A new file, which no one reads before it is whole: no journal to roll back into it, or to
  // leave beside it. So every fault of the copy is one of the file's own, whose errno SQLite
  // keeps. (The defences refuse journal_mode OFF; a journal in memory is none on the disk.)
  copy.exec("PRAGMA journal_mode = MEMORY");
  copy.exec("PRAGMA synchronous = FULL");  // the copy is on the disk when its commit returns
  sqlite3_backup* backup = sqlite3_backup_init(copy.db_.get(), "main", db_.get(), "main");
  if (backup == nullptr)
    throw_sqlite_error(copy.db_.get(), sqlite3_errcode(copy.db_.get()), "backup");
  const int stepped = sqlite3_backup_step(backup, -1);
  const int rc = sqlite3_backup_finish(backup);
  // Finish records a failure of the copy's file on the copy's connection.
  if (rc != SQLITE_OK) throw_sqlite_error(copy.db_.get(), rc, "backup");
  if (stepped != SQLITE_DONE) throw_sqlite_error(nullptr, stepped, "backup");
  // The new file's name is durable only once its directory is.
  if (!sync_directory(directory_of(path))) {
    const int error = errno;
    throw SqliteFailure(*sqlite_reason(SQLITE_IOERR_DIR_FSYNC, error), SQLITE_IOERR_DIR_FSYNC,
                        error);
  }
}

}  // namespace velmor
