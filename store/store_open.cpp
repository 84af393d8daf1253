#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstring>
#include <filesystem>

#include "store/store.h"
#include "store/store_impl.h"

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
      // A link to nothing: the file it names is not made where the link leads.
      if (error == EEXIST && ::lstat(path.c_str(), &st) == 0 && S_ISLNK(st.st_mode))
        refuse(path, "die Verknüpfung führt zu keiner Datei");
      refuse(path, error == EACCES || error == EPERM ? "das Verzeichnis ist schreibgeschützt"
                                                     : errno_reason(error));
    }
    created = true;
  }
  FileLock lock(fd);
  if (::flock(fd, LOCK_EX | LOCK_NB) != 0 && errno == EWOULDBLOCK)
    refuse(path, "die Datei wird bereits von einem anderen velmor benutzt");
  return lock;
}

/// The file as SQLite names it: a symbolic link resolved, for SQLite keeps the journal
/// and the WAL beside the file the link leads to, under that file's name.
struct DatabasePaths {
  std::string given, real;
  bool linked;

  explicit DatabasePaths(const std::string& path) : given(path), real(path) {
    std::error_code error;
    linked = std::filesystem::is_symlink(path, error);
    const std::filesystem::path resolved = std::filesystem::canonical(path, error);
    if (!error) real = resolved.string();
  }
  /// A file beside the database under SQLite's name for it, as the user would look for it.
  std::string beside(const char* suffix) const { return (linked ? real : given) + suffix; }
};

/// Every write puts a journal file beside the database.
void judge_directory(const DatabasePaths& paths) {
  const std::string directory = directory_of(paths.real);
  if (::faccessat(AT_FDCWD, directory.c_str(), W_OK | X_OK, AT_EACCESS) == 0) return;
  refuse(paths.given, (paths.linked ? "das Verzeichnis " + directory +
                                          ", in das die Verknüpfung führt, ist schreibgeschützt"
                                    : std::string("das Verzeichnis ist schreibgeschützt")) +
                          " (velmor legt dort beim Schreiben eine Journaldatei an)");
}

/// True when the journal ends in the record that names a super-journal: the name's
/// length and checksum, then the journal's magic number.
bool names_super_journal(int fd, off_t size) {
  static constexpr unsigned char kMagic[8] = {0xd9, 0xd5, 0x05, 0xf9, 0x20, 0xa1, 0x63, 0xd7};
  unsigned char tail[16];
  if (size < 16 || ::pread(fd, tail, sizeof tail, size - 16) != 16) return false;
  const std::uint32_t length = std::uint32_t{tail[0]} << 24 | std::uint32_t{tail[1]} << 16 |
                               std::uint32_t{tail[2]} << 8 | tail[3];
  return std::memcmp(tail + 8, kMagic, sizeof kMagic) == 0 && length > 0 &&
         length <= static_cast<std::uint64_t>(size - 16);
}

/// Looks at the files SQLite would act on beside the database before any connection
/// may: SQLite reads a WAL into the database and checkpoints it, rolls a hot journal
/// back, and follows the super-journal a journal names, deleting that file. The
/// program writes neither (one database, journal mode DELETE). True when a journal
/// holds a transaction to roll back (its first byte is not zero, SQLite's test).
bool judge_companions(const DatabasePaths& paths) {
  struct stat st {};
  const std::string wal = paths.beside("-wal");
  if (::lstat(wal.c_str(), &st) == 0)
    refuse(paths.given, "daneben liegt " + wal +
                            ": ein anderes Programm schreibt sie im WAL-Modus; sie bleibt mit "
                            "allen Dateien daneben unverändert");
  const std::string journal = paths.beside("-journal");
  const int fd = ::open(journal.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) return false;
  bool hot = false, names_super = false, regular = false;
  if (::fstat(fd, &st) == 0 && S_ISREG(st.st_mode)) {
    regular = true;
    unsigned char first = 0;
    hot = ::pread(fd, &first, 1, 0) == 1 && first != 0;
    names_super = names_super_journal(fd, st.st_size);
  }
  ::close(fd);
  // SQLite would open a FIFO there and wait for a writer that never comes.
  if (!regular)
    refuse(paths.given, "die Journaldatei " + journal +
                            " ist keine normale Datei; sie und alle anderen Dateien bleiben "
                            "unverändert");
  if (names_super)
    refuse(paths.given, "die Journaldatei " + journal +
                            " nennt ein Super-Journal mehrerer Datenbanken, wie velmor es nie "
                            "anlegt; sie und alle anderen Dateien bleiben unverändert");
  return hot;
}

bool has_sqlite_header(int fd) {
  static constexpr char kHeader[] = "SQLite format 3";  // and its terminating zero
  char header[sizeof kHeader] = {};
  return ::pread(fd, header, sizeof header, 0) == static_cast<ssize_t>(sizeof header) &&
         std::memcmp(header, kHeader, sizeof header) == 0;
}

/// A connection used by one thread only, so without SQLite's mutexes; filename is the
/// path or a URI of it.
Database connect(const std::string& path, const std::string& filename, int flags) {
  try {
    Database db = Database::open(filename, flags | SQLITE_OPEN_NOMUTEX);
    // Another SQLite client may be reading the file just now.
    db.set_busy_wait(Store::kBusyWait);
    return db;
  } catch (const SqliteFailure& failure) {
    if ((failure.code & 0xFF) == SQLITE_NOMEM) throw StoreUnavailable("Isam ist nicht geladen");
    refuse(path, failure.what());
  }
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
      // Not the file's fault: the start can be tried again in a moment.
      throw StoreBusy(path +
                      " kann nicht geöffnet werden: ein anderes Programm schreibt gerade "
                      "darin.");
    default:
      refuse(path, failure.what());
  }
}

/// Refuses a file whose schema is not this program's or of a newer version than the
/// program knows; true when parts are missing. A file of an older version only has to be
/// velmor's: its tables are those of its version, judged once its steps have run.
bool judge_schema(const std::string& path, Database& db, const SchemaVersions& versions) {
  const SchemaFinding finding = inspect_schema(db, *versions.tables);
  // A newer velmor's tables may well differ, and its number says why. A file with no table
  // of ours is another program's, which may count versions of its own.
  const int version = schema_version(db);
  if (version > versions.current && !finding.only_other_tables)
    refuse(path, "die Datei hat die Version " + std::to_string(version) +
                     " eines neueren velmor, dieses kennt nur bis Version " +
                     std::to_string(versions.current) + kUnchanged);
  if (finding.foreign && (version == versions.current || finding.only_other_tables))
    refuse(path,
           "die Datei ist keine Datenbank von velmor (" + *finding.foreign + ")" + kUnchanged);
  return finding.incomplete;
}

/// Reads the first row of each of the program's tables that the file holds, in insertion
/// order, as the store does once it is open: a damaged table shows here, before a
/// missing table would be added to the file.
void read_first_rows(Database& db) {
  for (const TableDef& table : table_defs()) {
    auto present =
        db.query("SELECT 1 FROM sqlite_schema WHERE type = 'table' AND name = ?1 COLLATE NOCASE");
    present.bind_text(1, table.name);
    if (!present.step()) continue;
    db.query("SELECT * FROM \"" + table.name + "\" ORDER BY rowid LIMIT 1").run();
  }
}

/// The path as a file URI, so that SQLite takes parameters with it.
std::string file_uri(const std::string& path) {
  std::string uri = path.starts_with('/') ? "file://" : "file:";
  for (const unsigned char ch : path) {
    const bool plain = (ch >= 'a' && ch <= 'z') || (ch >= 'A' && ch <= 'Z') ||
                       (ch >= '0' && ch <= '9') || std::strchr("/._-~", ch) != nullptr;
    if (plain) {
      uri += static_cast<char>(ch);
    } else {
      static constexpr char kHex[] = "0123456789ABCDEF";
      uri += {'%', kHex[ch >> 4], kHex[ch & 0xF]};
    }
  }
  return uri;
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
    if (hot_journal) look.exec("PRAGMA writable_schema = ON");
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
    if (!empty_file && !has_sqlite_header(lock.fd()))
      refuse(path, std::string("die Datei ist keine SQLite-Datenbank") + kUnchanged);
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
