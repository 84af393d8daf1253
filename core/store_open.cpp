#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>

#include "core/store.h"
#include "core/store_impl.h"

// Opening the database file: judged before anything is written to it, so that a file
// that is not this program's database is refused and left exactly as it was.

namespace velmor {

namespace {

constexpr char kUnchanged[] = "; sie bleibt unverändert";

[[noreturn]] void refuse(const std::string& path, const std::string& reason) {
  throw DatabaseRefused(path + " kann nicht geöffnet werden: " + reason + ".");
}

std::string errno_reason(int error) {
  switch (error) {
    case EACCES:
    case EPERM:
      return "keine Schreibrechte";
    case EROFS:
      return "das Dateisystem ist schreibgeschützt";
    case ENOENT:
      return "das Verzeichnis gibt es nicht";
    case ENOSPC:
    case EDQUOT:
      return "der Datenträger ist voll";
    case EISDIR:
      return "es ist ein Verzeichnis";
    default:
      return std::strerror(error);
  }
}

std::string directory_of(const std::string& path) {
  const std::filesystem::path parent = std::filesystem::path(path).parent_path();
  return parent.empty() ? "." : parent.string();
}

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
      refuse(path, error == EACCES || error == EPERM ? "das Verzeichnis ist schreibgeschützt"
                                                     : errno_reason(error));
    }
    created = true;
  }
  FileLock lock(fd);
  if (::flock(fd, LOCK_EX | LOCK_NB) != 0 && errno == EWOULDBLOCK)
    refuse(path, "die Datei wird bereits von einem anderen velmor benutzt");
  // Every write puts a journal file beside the database.
  if (::faccessat(AT_FDCWD, directory_of(path).c_str(), W_OK | X_OK, AT_EACCESS) != 0)
    refuse(path,
           "das Verzeichnis ist schreibgeschützt (velmor legt dort beim Schreiben eine "
           "Journaldatei an)");
  return lock;
}

bool has_sqlite_header(int fd) {
  static constexpr char kHeader[] = "SQLite format 3";  // and its terminating zero
  char header[sizeof kHeader] = {};
  return ::pread(fd, header, sizeof header, 0) == static_cast<ssize_t>(sizeof header) &&
         std::memcmp(header, kHeader, sizeof header) == 0;
}

/// A connection used by one thread only, so without SQLite's mutexes.
Database connect(const std::string& path, int flags) {
  sqlite3* raw = nullptr;
  const int rc = sqlite3_open_v2(path.c_str(), &raw,
                                 flags | SQLITE_OPEN_EXRESCODE | SQLITE_OPEN_NOMUTEX, nullptr);
  DbHandle db(raw);
  if (rc == SQLITE_NOMEM || raw == nullptr) throw StoreUnavailable("Isam ist nicht geladen");
  if (rc != SQLITE_OK) refuse(path, sqlite3_errmsg(raw));
  sqlite3_busy_timeout(raw, 2000);  // another SQLite client may be reading the file just now
  return Database(std::move(db));
}

/// The reason the file is refused, from what SQLite found reading its schema.
[[noreturn]] void refuse_for(const std::string& path, const SqliteFailure& failure) {
  switch (failure.code & 0xFF) {
    case SQLITE_NOTADB:
      refuse(path, std::string("die Datei ist keine SQLite-Datenbank") + kUnchanged);
    case SQLITE_CORRUPT:
      refuse(path, std::string("die Datei ist beschädigt") + kUnchanged);
    case SQLITE_FULL:
      refuse(path, "der Datenträger ist voll");
    case SQLITE_READONLY:
    case SQLITE_CANTOPEN:
    case SQLITE_PERM:
      refuse(path, "keine Schreibrechte für die Datei oder ihr Verzeichnis");
    case SQLITE_BUSY:
    case SQLITE_LOCKED:
      refuse(path, "ein anderes Programm schreibt gerade darin");
    default:
      refuse(path, failure.what());
  }
}

/// Refuses a file whose schema is not this program's; true when parts are missing.
bool judge_schema(const std::string& path, Database& db) {
  const SchemaFinding finding = inspect_schema(db);
  if (finding.foreign)
    refuse(path,
           "die Datei ist keine Datenbank von velmor (" + *finding.foreign + ")" + kUnchanged);
  return finding.incomplete;
}

}  // namespace

std::unique_ptr<Store> Store::open_database(const std::string& path) {
  // No memory statistics: they cost a global mutex on every allocation. Refused
  // harmlessly when SQLite is running already.
  sqlite3_config(SQLITE_CONFIG_MEMSTATUS, 0);
  // No page cache taken in advance: the file is small, and its pages are read as needed.
  sqlite3_config(SQLITE_CONFIG_PAGECACHE, nullptr, 0, 0);
  if (sqlite3_initialize() != SQLITE_OK) throw StoreUnavailable("Isam ist nicht geladen");

  bool created = false;
  FileLock lock = open_and_lock(path, created);
  try {
    struct stat st {};
    if (::fstat(lock.fd(), &st) != 0) refuse(path, errno_reason(errno));
    const bool empty_file = st.st_size == 0;  // a new database
    if (!empty_file && !has_sqlite_header(lock.fd()))
      refuse(path, std::string("die Datei ist keine SQLite-Datenbank") + kUnchanged);

    // Judged before anything is written: reading the schema writes nothing (a journal
    // left by a crash is rolled back first, as every connection does), and the
    // settings below and a missing table come only after the judgement.
    Database db = connect(path, SQLITE_OPEN_READWRITE);
    try {
      bool incomplete = false;
      if (!empty_file) {
        // One read transaction for the whole judgement: the file is locked once.
        db.exec("BEGIN");
        incomplete = judge_schema(path, db);
        db.exec("COMMIT");
      }
      db.exec("PRAGMA journal_mode = DELETE");  // the database stays one file
      db.exec("PRAGMA synchronous = FULL");
      if (empty_file || incomplete) create_missing_schema(db);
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
