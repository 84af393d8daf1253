#include "store/database_copies.h"

#include <fcntl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <memory>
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

/// SQLite's shared lock on the file at path, taken once no other program writes in it,
/// waited for as a reader waits for a commit; the file is refused while it is written.
std::unique_ptr<SharedFileLock> take_unless_written(const std::string& path) {
  std::unique_ptr<SharedFileLock> lock;
  try {
    lock = std::make_unique<SharedFileLock>(path);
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
  return lock;
}

/// True when the file open at fd is in WAL mode, as its header says (bytes 18 and 19).
bool in_wal_mode(int fd) {
  unsigned char versions[2] = {};
  return ::pread(fd, versions, sizeof versions, 18) == 2 && (versions[0] == 2 || versions[1] == 2);
}

/// A file open for reading. One in WAL mode that no program writes in (no WAL beside it,
/// no killed writer's journal) holds all its pages itself: it is read immutable, for a
/// read-only connection would make a -wal and a -shm beside it. SQLite's shared lock,
/// held meanwhile, keeps a program that comes to write in it from putting its WAL back
/// into the file as it ends; any such program leaves its WAL beside the file.
struct Reading {
  std::unique_ptr<SharedFileLock> wal_lock;  // declared first: released after the connection
  Database db;
  DatabasePaths paths;

  /// Refuses the file when a program began to write in it while it was read immutable:
  /// what was read may then be part of its commit.
  void read_whole() const {
    if (wal_lock != nullptr) judge_companions(paths);
  }
};

/// The file at `file` opened read-only, with its read lock taken and held in a transaction
/// until the connection ends; `status` its permissions and size. A file that is not there
/// is refused, never made.
Reading open_reading(const std::string& file, const std::string& shown, struct stat& status) {
  if (!initialise_sqlite()) throw StoreUnavailable("Isam ist nicht geladen");
  if (::stat(file.c_str(), &status) != 0)
    refuse(shown, errno == ENOENT ? "die Datei gibt es nicht" : errno_reason(errno));
  if (!S_ISREG(status.st_mode)) refuse(shown, "es ist keine normale Datei");
  // An emptied file (a full disk, a shell's `>`) holds no database, not an empty one.
  if (status.st_size == 0) refuse(shown, "die Datei ist leer (0 Bytes)");
  DatabasePaths paths(file);
  const bool hot_journal = judge_companions(paths);
  // Read before SQLite opens the file: closing a descriptor later would drop its locks.
  const int fd = ::open(file.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0)
    refuse(shown, errno == EACCES || errno == EPERM ? "keine Leserechte für die Datei"
                                                    : errno_reason(errno));
  const bool sqlite = has_sqlite_header(fd);
  const bool wal = sqlite && !hot_journal && in_wal_mode(fd);
  ::close(fd);
  if (!sqlite) refuse_no_database(shown);

  std::unique_ptr<SharedFileLock> wal_lock = wal ? take_unless_written(file) : nullptr;
  Database db =
      wal ? connect(shown, file_uri(file) + "?immutable=1", SQLITE_OPEN_READONLY | SQLITE_OPEN_URI)
          : connect(shown, file, SQLITE_OPEN_READONLY);
  db.set_busy_wait(kCommitWait);
  reading(file, shown, [&] {
    db.exec("BEGIN");
    db.query("SELECT count(*) FROM sqlite_schema").run();
  });
  return Reading{std::move(wal_lock), std::move(db), std::move(paths)};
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
  Reading copy = open_reading(file, shown, status);
  check_reading(copy.db, file, shown);
  copy.read_whole();
}

/// The errno behind SQLite's "full": a file grown to the file-size limit has had its last
/// write cut short, which SQLite cannot tell from a full disk.
int full_error(const WholeFile& target) {
  struct rlimit limit {};
  struct stat status {};
  const bool at_limit = ::getrlimit(RLIMIT_FSIZE, &limit) == 0 && limit.rlim_cur != RLIM_INFINITY &&
                        ::fstat(target.fd(), &status) == 0 &&
                        static_cast<rlim_t>(status.st_size) >= limit.rlim_cur;
  return at_limit ? EFBIG : ENOSPC;
}

/// The database as the reading sees it, into the temporary of a file to be placed, in the
/// rollback-journal mode velmor uses: the copy of a file in WAL mode is in WAL mode too,
/// and each connection to it would make a WAL beside it.
void copy_into(Reading& source, const WholeFile& target) {
  try {
    source.db.copy_to(target.temporary());
  } catch (const SqliteFailure& failure) {
    const int error =
        (failure.code & 0xFF) == SQLITE_FULL ? full_error(target) : failure.system_error;
    throw FileFault(target.path() + " kann nicht geschrieben werden: " +
                        (error != 0 ? errno_reason(error) : failure.what()),
                    error != 0 ? error : EIO);
  }
  source.read_whole();
  // The copy holds all its pages and no WAL: its header's versions, 2 for WAL, become 1,
  // as PRAGMA journal_mode = DELETE would make them, without a WAL opened first.
  static constexpr unsigned char kRollbackJournal[2] = {1, 1};
  if (in_wal_mode(target.fd()) && ::pwrite(target.fd(), kRollbackJournal, 2, 18) != 2)
    throw FileFault(target.path() + " kann nicht geschrieben werden: " + errno_reason(errno),
                    errno);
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
      throw FileFault(journal + " kann nicht gelesen werden: " + errno_reason(errno, Access::Read),
                      errno);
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
  Reading read = open_reading(path, path, status);
  Database& db = read.db;
  std::vector<StoredTripDay> days = reading(path, path, [&] {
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
  read.read_whole();
  return days;
}

bool is_velmor_database(int fd) {
  struct stat status {};
  if (!has_sqlite_header(fd) || ::fstat(fd, &status) != 0) return false;
  std::string bytes(static_cast<std::size_t>(status.st_size), '\0');
  for (std::size_t at = 0; at < bytes.size();) {
    const ssize_t got = ::pread(fd, bytes.data() + at, bytes.size() - at, static_cast<off_t>(at));
    if (got < 0 && errno == EINTR) continue;
    if (got <= 0) return false;
    at += static_cast<std::size_t>(got);
  }
  // Its journal mode says nothing of its tables, and SQLite reads no WAL-mode file in memory.
  bytes[18] = bytes[19] = 1;
  try {
    if (!initialise_sqlite()) return false;
    Database db = Database::in_memory(bytes);
    judge_schema("", db, velmor_schema_versions());
    for (const TableDef& table : table_defs())
      if (holds_table(db, table.name)) return true;
    return false;
  } catch (const StoreError&) {
    return false;  // refused, damaged, or what SQLite cannot read
  }
}

void check_database(const std::string& path) {
  check_copy(path, path);
}

std::string back_up_database(const std::string& path, const std::string& target, bool next_free) {
  struct stat status {};
  Reading source = open_reading(path, path, status);
  reading(path, path, [&] {
    judge_schema(path, source.db, velmor_schema_versions());
    judge_values(path, source.db, velmor_schema_versions());
  });
  WholeFile copy(target, next_free ? WholeFile::Existing::NextFree : WholeFile::Existing::Refuse,
                 database_files(path));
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
  Reading source = open_reading(copy, copy, copy_status);
  check_reading(source.db, copy, copy);

  // Of the file replaced, only whether another program works on it counts, never whether
  // it can be read: a damaged one is the reason for many a restore. The descriptor holds
  // the lock a second velmor would take and is the one the file is copied through; it
  // stays open until SQLite's lock is released.
  struct stat status {};
  const bool current = ::stat(path.c_str(), &status) == 0;
  // As at the start, a link to nothing makes no file where it leads.
  if (!current && ::lstat(path.c_str(), &status) == 0)
    refuse(path, "die Verknüpfung führt zu keiner Datei" + std::string(kUnchanged));
  FileLock lock(current ? ::open(path.c_str(), O_RDONLY | O_CLOEXEC) : -1);
  const int open_error = errno;
  // A link stays: the file it leads to is replaced in its own directory, and kept beside
  // itself under its own name, where SQLite keeps its journal too.
  const DatabasePaths paths(path);
  const std::string& file = paths.linked ? paths.real : paths.given;
  std::unique_ptr<SharedFileLock> unwritten;
  std::string journal;
  if (current) {
    if (!S_ISREG(status.st_mode)) refuse(path, "es ist keine normale Datei");
    if (lock.fd() < 0) refuse(path, errno_reason(open_error));
    // The file opened is the one replaced, also where a link changed meanwhile.
    struct stat opened {};
    struct stat named {};
    if (::fstat(lock.fd(), &opened) != 0 || ::stat(file.c_str(), &named) != 0 ||
        opened.st_dev != named.st_dev || opened.st_ino != named.st_ino)
      refuse(path, "die Datei wurde eben durch eine andere ersetzt" + std::string(kUnchanged));
    if (!take_program_lock(lock.fd())) refuse(path, kInUse);
    judge_companions(paths);
    // No other program's commit while the file changes places: its journal would lie
    // beside the restored file, and be rolled back into it.
    if (has_sqlite_header(lock.fd())) unwritten = take_unless_written(path);
    journal = paths.beside("-journal");
    if (::access(journal.c_str(), F_OK) != 0) journal.clear();
  }
  WholeFile restored(file, current ? WholeFile::Existing::Replace : WholeFile::Existing::Refuse);
  copy_into(source, restored);
  check_copy(restored.temporary(), copy);
  KeptFile kept_file;
  if (current)
    kept_file =
        keep_replaced(lock.fd(), file, status.st_mode & 07777, paths.beside(kept.c_str()), journal);
  restored.place(current ? status.st_mode & 07777 : new_file_mode());
  return kept_file;
}

}  // namespace velmor
