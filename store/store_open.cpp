#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstring>
#include <filesystem>

#include "files/output_files.h"
#include "store/file_checks.h"
#include "store/store.h"
#include "store/store_impl.h"

// Opening the database file: judged before anything is written to it, so that a file
// that is not this program's database is refused and left exactly as it was.

namespace velmor {

namespace {

/// Opens (or creates empty) the file and takes the lock that keeps a second velmor away.
FileLock open_and_lock(const std::string& path, bool& created) {
  struct stat st {};
  created = false;
  int fd;
  if (::stat(path.c_str(), &st) == 0) {
    if (!S_ISREG(st.st_mode)) refuse(path, "es ist keine normale Datei");
    fd = ::open(path.c_str(), O_RDWR | O_CLOEXEC);
    if (fd < 0) {
      const int error = errno;
      refuse(path, error == EACCES || error == EPERM ? "keine Schreibrechte für die Datei"
                                                     : errno_reason(error));
    }
  } else {
    fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd < 0) {
      const int error = errno;
      // A link to nothing: the file it names is not made where the link leads.
      if (error == EEXIST && ::lstat(path.c_str(), &st) == 0 && S_ISLNK(st.st_mode))
        refuse(path, "die Verknüpfung führt zu keiner Datei");
      refuse(path, error == EACCES || error == EPERM ? "das Verzeichnis ist schreibgeschützt"
                                                     : errno_reason(error));
    }
    created = true;
  }
  FileLock lock(fd);
  if (!take_program_lock(fd)) refuse(path, kInUse);
  return lock;
}

/// Every write puts a journal file beside the database.
void judge_directory(const DatabasePaths& paths) {
  const std::string directory = directory_of(paths.real);
  if (::faccessat(AT_FDCWD, directory.c_str(), W_OK | X_OK, AT_EACCESS) == 0) return;
  refuse(paths.given, (paths.linked ? "das Verzeichnis " + directory +
                                          ", in das die Verknüpfung führt, ist schreibgeschützt"
                                    : std::string("das Verzeichnis ist schreibgeschützt")) +
                          " (velmor legt dort beim Schreiben eine Journaldatei an)");
}

/// The first look at the schema, on a connection that can write nothing: read-only and
/// immutable, SQLite neither rolls back a journal beside the file nor reads a WAL.
/// Beside a hot journal the look sees the pages a killed writer had written already;
/// a save of the program changes no table's definition, so the program's own file still
/// shows its own tables. Only the page count in the file's header may then name pages
/// not written yet, which SQLite is told to allow.
void judge_at_first_look(const std::string& path, bool hot_journal,
                         const SchemaVersions& versions) {
  Database look =
      connect(path, file_uri(path) + "?immutable=1", SQLITE_OPEN_READONLY | SQLITE_OPEN_URI);
  try {
    if (hot_journal) look.read_beyond_written_pages();
    judge_schema(path, look, versions);
  } catch (const SqliteFailure& failure) {
    refuse_for(path, failure);
  }
}

/// Brings a file of an older version to the current one inside the open transaction that
/// judged it, the copy of it as it was written beside it first; true when parts of the
/// current schema are missing.
bool bring_to_version(const DatabasePaths& paths, Database& db, int from,
                      const SchemaVersions& versions) {
  try {
    return migrate_schema(db, paths.beside((".bak-" + std::to_string(from)).c_str()), from,
                          versions);
  } catch (const StoreError& error) {
    const auto* failure = dynamic_cast<const SqliteFailure*>(&error);
    if (failure != nullptr && failure->busy()) throw;
    refuse(paths.given, "sie lässt sich nicht von Version " + std::to_string(from) +
                            " auf Version " + std::to_string(versions.current) + " umstellen (" +
                            error.what() + ")" + kUnchanged);
  }
}

/// Records the version in a file written before there were versions. Only a record: the
/// file reads as version 1 without it, so a start that cannot write just now (another
/// program holds the file) goes on without waiting, and a later start records it.
void record_version(Database& db, int version) {
  db.set_busy_wait(std::chrono::milliseconds(0));
  try {
    db.set_user_version(version);
  } catch (const SqliteFailure&) {
  }
  db.set_busy_wait(Store::kBusyWait);
}

}  // namespace

std::unique_ptr<Store> Store::open_database(const std::string& path) {
  return open_database(path, velmor_schema_versions());
}

std::unique_ptr<Store> Store::open_database(const std::string& path,
                                            const SchemaVersions& versions) {
  if (!initialise_sqlite()) throw StoreUnavailable("Isam ist nicht geladen");

  bool created = false;
  FileLock lock = open_and_lock(path, created);
  try {
    const DatabasePaths paths(path);
    judge_directory(paths);
    const bool hot_journal = judge_companions(paths);
    struct stat st {};
    if (::fstat(lock.fd(), &st) != 0) refuse(path, errno_reason(errno));
    const bool empty_file = st.st_size == 0;  // a new database
    if (!empty_file && !has_sqlite_header(lock.fd())) refuse_no_database(path);
    if (!empty_file) judge_at_first_look(path, hot_journal, versions);

    // Judged again on the connection that writes: its first read rolls back the
    // journal of a killed save, as every connection does. The journal mode and a
    // missing table come only after the judgement.
    Database db = connect(path, path, SQLITE_OPEN_READWRITE);
    try {
      db.exec("PRAGMA synchronous = FULL");  // a migration's commit is durable too
      bool incomplete = false;
      int recorded = 0;
      if (!empty_file) {
        // One read transaction for the whole judgement: the file is locked once. A
        // migration writes in it, so that the file it copied is the file it changes.
        db.exec("BEGIN");
        incomplete = judge_schema(path, db, versions);
        read_first_rows(db);
        judge_values(path, db, versions);
        if (const int version = schema_version(db); version < versions.current)
          incomplete = bring_to_version(paths, db, version, versions);
        recorded = db.user_version();
        db.exec("COMMIT");
      }
      db.exec("PRAGMA journal_mode = DELETE");  // the database stays one file
      if (empty_file || incomplete)
        create_missing_schema(db, versions);
      else if (recorded == 0)
        record_version(db, versions.current);
    } catch (const DuplicateKey&) {
      refuse(path,
             std::string(
                 "die Datei ist keine Datenbank von velmor (eine Tabelle enthält einen Schlüssel "
                 "doppelt, der eindeutig sein muss)") +
                 kUnchanged);
    } catch (const SqliteFailure& failure) {
      refuse_for(path, failure);
    }

    auto impl = std::make_unique<Impl>(std::move(lock), std::move(db));
    impl->created_file = created;
    impl->found_empty = empty_file && !created;
    std::unique_ptr<Store> store(new Store(std::move(impl)));
    // The first rows read in one transaction; reading them is also where damaged
    // tables show.
    store->impl_->db.exec("BEGIN");
    for (const TableDef& def : table_defs()) store->move_first(def.table);
    store->impl_->db.exec("COMMIT");
    return store;
  } catch (...) {
    // A file this call created holds nothing worth keeping.
    if (created) ::unlink(path.c_str());
    throw;
  }
}

}  // namespace velmor
