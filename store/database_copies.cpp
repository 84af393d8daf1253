#include "store/database_copies.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <optional>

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
  judge_companions(DatabasePaths(file));
  // Read before SQLite opens the file: closing a descriptor later would drop its locks.
  const int fd = ::open(file.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0)
    refuse(shown, errno == EACCES || errno == EPERM ? "keine Leserechte für die Datei"
                                                    : errno_reason(errno));
  const bool sqlite = status.st_size == 0 || has_sqlite_header(fd);
  ::close(fd);
  if (!sqlite) refuse(shown, std::string("die Datei ist keine SQLite-Datenbank") + kUnchanged);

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
    if (found != "ok") refuse(shown, std::string("die Datei ist beschädigt") + kUnchanged);
    judge_schema(shown, db, velmor_schema_versions());
    read_first_rows(db);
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

void back_up_database(const std::string& path, const std::string& target) {
  struct stat status {};
  Database source = open_reading(path, path, status);
  reading(path, path, [&] { judge_schema(path, source, velmor_schema_versions()); });
  WholeFile copy(target, WholeFile::Existing::Refuse);
  copy_into(source, copy);
  check_copy(copy.temporary(), target);
  copy.place(status.st_mode & 07777);
}

bool restore_database(const std::string& copy, const std::string& path, const std::string& kept) {
  struct stat copy_status {};
  Database source = open_reading(copy, copy, copy_status);
  check_reading(source, copy, copy);

  // The lock a second velmor would take; kept until SQLite has closed the file, and the
  // descriptor the file is copied through.
  struct stat status {};
  const bool current = ::stat(path.c_str(), &status) == 0;
  FileLock lock(current ? ::open(path.c_str(), O_RDONLY | O_CLOEXEC) : -1);
  std::optional<Database> held;
  if (current) {
    if (!S_ISREG(status.st_mode)) refuse(path, "es ist keine normale Datei");
    if (lock.fd() < 0) refuse(path, errno_reason(errno));
    if (!take_program_lock(lock.fd())) refuse(path, kInUse);
    // No other program's commit while the file changes places: its journal would lie
    // beside the restored file, and be rolled back into it. A file that is no database
    // (the reason for the restore, perhaps) is only kept.
    const DatabasePaths paths(path);
    judge_companions(paths);
    if (has_sqlite_header(lock.fd())) {
      struct stat held_status {};
      held.emplace(open_reading(path, path, held_status));
    }
    const std::string journal = paths.beside("-journal");
    if (::access(journal.c_str(), F_OK) == 0)
      refuse(path, "daneben liegt " + journal +
                       ", das Journal eines Programms, das gerade darin schreibt" + kUnchanged);
    WholeFile keep(kept, WholeFile::Existing::Refuse);
    keep.copy_from(lock.fd(), path);
    keep.place(status.st_mode & 07777);
  }
  WholeFile restored(path, current ? WholeFile::Existing::Replace : WholeFile::Existing::Refuse);
  copy_into(source, restored);
  check_copy(restored.temporary(), copy);
  restored.place(current ? status.st_mode & 07777 : WholeFile::new_file_mode());
  return current;
}

}  // namespace velmor
