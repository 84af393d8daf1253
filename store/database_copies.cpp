#include "store/database_copies.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <optional>
#include <thread>

#include "store/file_checks.h"
#include "store/record_rows.h"
#include "store/store_impl.h"
#include "store/store_schema.h"
#include "store/whole_file.h"

namespace velmor {

namespace {

/// Runs reads of the file named `shown` (the file at `file`), a failure of SQLite's turned
/// into the line that says why the file cannot be read.
template <class Reads>
decltype(auto) reading(const std::string& file, const std::string& shown, Reads&& reads) {
  try {
    return reads();
  } catch (const SqliteFailure& failure) {
    // A read-only connection cannot roll back the journal a killed writer left, and a
    // copy taken past it would hold half of that writer's commit.
    if (failure.code == SQLITE_READONLY_ROLLBACK)
      refuse(shown, "daneben liegt " + DatabasePaths(file).beside("-journal") +
                        ", das Journal eines beim Speichern abgebrochenen Programms; einmal "
                        "velmor starten, das macht das Speichern rückgängig" +
                        kUnchanged);
    if (failure.busy())
      throw StoreBusy(shown + " kann nicht gelesen werden: ein anderes Programm speichert " +
                      "seit " + std::to_string(kCommitWait.count() / 1000) +
                      " Sekunden darin; später noch einmal versuchen.");
    refuse_for(shown, failure);
  }
}

/// The file at `file` opened read-only, with its read lock taken and held in a transaction
/// until the connection ends; `status` its permissions and size. A file that is not there
/// is refused, never made.
Database open_reading(const std::string& file, const std::string& shown, struct stat& status) {
  if (!initialise_sqlite()) throw StoreUnavailable("Isam ist nicht geladen");
  if (::stat(file.c_str(), &status) != 0)
    refuse(shown, errno == ENOENT ? "die Datei gibt es nicht" : errno_reason(errno));
  if (!S_ISREG(status.st_mode)) refuse(shown, "es ist keine normale Datei");
  // An emptied file (a full disk, a shell's `>`) holds no database, not an empty one.
  if (status.st_size == 0) refuse(shown, "die Datei ist leer (0 Bytes)");
  judge_companions(DatabasePaths(file));
  // Read before SQLite opens the file: closing a descriptor later would drop its locks.
  const int fd = ::open(file.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0)
    refuse(shown, errno == EACCES || errno == EPERM ? "keine Leserechte für die Datei"
                                                    : errno_reason(errno));
  const bool sqlite = has_sqlite_header(fd);
  ::close(fd);
  if (!sqlite) refuse_no_database(shown);

  Database db = connect(shown, file, SQLITE_OPEN_READONLY);
  db.set_busy_wait(kCommitWait);
  reading(file, shown, [&] {
    db.exec("BEGIN");
    db.query("SELECT count(*) FROM sqlite_schema").run();
  });
  return db;
}

/// SQLite's integrity check, then the check velmor makes at its start.
void check_reading(Database& db, const std::string& file, const std::string& shown) {
  reading(file, shown, [&] {
    auto check = db.query("PRAGMA integrity_check");
    const std::string found = check.step() ? std::string(check.text(0)) : "";
    // SQLite's findings run over many lines, of pages: the user learns the file is damaged.
    if (found != "ok") refuse_damaged(shown);
    judge_schema(shown, db, velmor_schema_versions());
    read_first_rows(db);
    judge_values(shown, db, velmor_schema_versions());
  });
}

/// The copy at `file` of the file named `shown`, checked.
void check_copy(const std::string& file, const std::string& shown) {
  struct stat status {};
  Database copy = open_reading(file, shown, status);
  check_reading(copy, file, shown);
}

/// The database as the connection sees it, into the temporary of a file to be placed.
void copy_into(Database& db, const WholeFile& target) {
  try {
    db.copy_to(target.temporary());
  } catch (const SqliteFailure& failure) {
    const bool full = (failure.code & 0xFF) == SQLITE_FULL;
    throw FileFault(target.path() + " kann nicht geschrieben werden: " +
                        (full ? "der Datenträger ist voll" : failure.what()),
                    full ? ENOSPC : EIO);
  }
}

/// SQLite's shared lock on the file at path, taken once no other program writes in it,
/// waited for as a reader waits for a commit; the file is refused while it is written.
void take_unless_written(std::optional<SharedFileLock>& lock, const std::string& path) {
  try {
    lock.emplace(path);
  } catch (const SqliteFailure& failure) {
    refuse(path, failure.what());
  }
  const auto given_up = std::chrono::steady_clock::now() + kCommitWait;
  while (!lock->take_unless_written()) {
    if (std::chrono::steady_clock::now() >= given_up)
      refuse(path,
             std::string("die Datei wird gerade von einem anderen Programm benutzt") + kUnchanged);
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
}

/// Keeps the file open at fd, which is to be replaced at path, under the first free name
/// of `kept`, and its journal, if it has one, beside it under that name, moved away from
/// the file that takes its place. A fault leaves no file kept and the journal where it was.
KeptFile keep_replaced(int fd, const std::string& path, mode_t mode, const std::string& kept,
                       const std::string& journal) {
  WholeFile keep(kept, WholeFile::Existing::NextFree);
  keep.copy_from(fd, path);
  keep.place(mode);
  KeptFile kept_file{keep.path(), {}};
  if (journal.empty()) return kept_file;
  try {
    struct OpenFile {
      int fd;
      ~OpenFile() {
        if (fd >= 0) ::close(fd);
      }
    } const read{::open(journal.c_str(), O_RDONLY | O_CLOEXEC)};
    struct stat status {};
    if (read.fd < 0 || ::fstat(read.fd, &status) != 0)
      throw FileFault(journal + " kann nicht gelesen werden: " + errno_reason(errno), errno);
    WholeFile beside(kept_file.name + "-journal", WholeFile::Existing::Refuse);
    beside.copy_from(read.fd, journal);
    beside.place(status.st_mode & 07777);
    kept_file.journal = beside.path();
    if (::unlink(journal.c_str()) != 0) {
      const int error = errno;
      ::unlink(kept_file.journal.c_str());
      throw FileFault(journal + " kann nicht entfernt werden: " + errno_reason(error), error);
    }
  } catch (...) {
    ::unlink(kept_file.name.c_str());
    throw;
  }
  return kept_file;
}

}  // namespace

std::string_view StoredTripDay::text(std::string_view column) const {
  const std::vector<ColumnDef>& columns = table_def(Table::Reise).columns;
  for (std::size_t i = 0; i < columns.size(); ++i)
    if (columns[i].name == column) return texts[i];
  throw std::out_of_range("no text column " + std::string(column) + " in ReiseTable");
}

std::vector<StoredTripDay> read_trip_days(const std::string& path) {
  struct stat status {};
  Database db = open_reading(path, path, status);
  return reading(path, path, [&] {
    const SchemaVersions& versions = velmor_schema_versions();
    judge_schema(path, db, versions);
    if (const int version = schema_version(db); version < versions.current)
      refuse(path, "die Datei hat die Version " + std::to_string(version) +
                       "; velmor stellt sie bei seinem nächsten Start auf Version " +
                       std::to_string(versions.current) + " um" + kUnchanged);
    judge_values(path, db, versions);
    std::vector<StoredTripDay> days;
    const TableDef& table = table_def(Table::Reise);
    if (!holds_table(db, table.name)) return days;  // a file velmor has not finished making
    std::string columns;
    for (const ColumnDef& column : table.columns)
      columns += (columns.empty() ? "\"" : ", \"") + column.name + '"';
    auto rows = db.query("SELECT " + columns + " FROM \"" + table.name + "\" ORDER BY rowid");
    while (rows.step()) {
      StoredTripDay stored{read_record<ReiseRecord>(rows, 0), {}};
      for (std::size_t i = 0; i < table.columns.size(); ++i)
        stored.texts.emplace_back(table.columns[i].kind == ColumnKind::Text
                                      ? rows.text(static_cast<int>(i))
                                      : std::string_view());
      days.push_back(std::move(stored));
    }
    return days;
  });
}

void check_database(const std::string& path) {
  check_copy(path, path);
}

std::string back_up_database(const std::string& path, const std::string& target, bool next_free) {
  struct stat status {};
  Database source = open_reading(path, path, status);
  reading(path, path, [&] {
    judge_schema(path, source, velmor_schema_versions());
    judge_values(path, source, velmor_schema_versions());
  });
  WholeFile copy(target, next_free ? WholeFile::Existing::NextFree : WholeFile::Existing::Refuse);
  copy_into(source, copy);
  try {
    check_copy(copy.temporary(), target);
  } catch (const DatabaseDamaged&) {
    refuse_damaged(path);  // the copy holds the file's pages as they are, and their damage
  }
  copy.place(status.st_mode & 07777);
  return copy.path();
}

KeptFile restore_database(const std::string& copy, const std::string& path,
                          const std::string& kept) {
  struct stat copy_status {};
  Database source = open_reading(copy, copy, copy_status);
  check_reading(source, copy, copy);

  // Of the file replaced, only whether another program works on it counts, never whether
  // it can be read: a damaged one is the reason for many a restore. The descriptor holds
  // the lock a second velmor would take and is the one the file is copied through; it
  // stays open until SQLite's lock is released.
  struct stat status {};
  const bool current = ::stat(path.c_str(), &status) == 0;
  FileLock lock(current ? ::open(path.c_str(), O_RDONLY | O_CLOEXEC) : -1);
  std::optional<SharedFileLock> unwritten;
  std::string journal;
  if (current) {
    if (!S_ISREG(status.st_mode)) refuse(path, "es ist keine normale Datei");
    if (lock.fd() < 0) refuse(path, errno_reason(errno));
    if (!take_program_lock(lock.fd())) refuse(path, kInUse);
    const DatabasePaths paths(path);
    judge_companions(paths);
    // No other program's commit while the file changes places: its journal would lie
    // beside the restored file, and be rolled back into it.
    if (has_sqlite_header(lock.fd())) take_unless_written(unwritten, path);
    journal = paths.beside("-journal");
    if (::access(journal.c_str(), F_OK) != 0) journal.clear();
  }
  WholeFile restored(path, current ? WholeFile::Existing::Replace : WholeFile::Existing::Refuse);
  copy_into(source, restored);
  check_copy(restored.temporary(), copy);
  KeptFile kept_file;
  if (current) kept_file = keep_replaced(lock.fd(), path, status.st_mode & 07777, kept, journal);
  restored.place(current ? status.st_mode & 07777 : WholeFile::new_file_mode());
  return kept_file;
}

}  // namespace velmor
