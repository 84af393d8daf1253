#include "store/file_checks.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <charconv>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <optional>
#include <variant>

#include "store/sqlite_vfs.h"
#include "store/store_schema.h"

// The judgement of a database file before anything is written to it, shared by the start,
// which then opens it for writing, and by the commands that only read it.

namespace velmor {

const char kUnchanged[] = "; sie bleibt unverändert";

namespace {

std::string refusal(const std::string& path, const std::string& reason) {
  return path + " kann nicht geöffnet werden: " + reason + ".";
}

}  // namespace

[[noreturn]] void refuse(const std::string& path, const std::string& reason) {
  throw DatabaseRefused(refusal(path, reason));
}

[[noreturn]] void refuse_damaged(const std::string& path) {
  throw DatabaseDamaged(refusal(path, std::string("die Datei ist beschädigt") + kUnchanged), path);
}

[[noreturn]] void refuse_no_database(const std::string& path) {
  throw DatabaseDamaged(
      refusal(path, std::string("die Datei ist keine SQLite-Datenbank") + kUnchanged), path);
}

bool take_program_lock(int fd) {
  return ::flock(fd, LOCK_EX | LOCK_NB) == 0 || errno != EWOULDBLOCK;
}

DatabasePaths::DatabasePaths(const std::string& path) : given(path), real(path) {
  std::error_code error;
  linked = std::filesystem::is_symlink(path, error);
  const std::filesystem::path resolved = std::filesystem::canonical(path, error);
  if (!error) real = resolved.string();
}

namespace {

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

}  // namespace

bool judge_companions(const DatabasePaths& paths) {
  struct stat st {};
  const std::string wal = paths.beside("-wal");
  if (::lstat(wal.c_str(), &st) == 0)
    refuse(paths.given, "daneben liegt " + wal +
                            ": ein anderes Programm schreibt sie im WAL-Modus; sie bleibt mit "
                            "allen Dateien daneben unverändert");
  const std::string journal = paths.beside("-journal");
  const int fd = ::open(journal.c_str(), O_RDONLY | O_NONBLOCK | O_NOFOLLOW | O_CLOEXEC);
  if (fd < 0 && errno != ELOOP) return false;
  JournalFault fault = JournalFault::Link;  // O_NOFOLLOW refuses nothing else with ELOOP
  bool hot = false, names_super = false;
  if (fd >= 0) {
    struct stat database {};
    const uid_t owner = ::stat(paths.given.c_str(), &database) == 0 ? database.st_uid : ::geteuid();
    fault = ::fstat(fd, &st) == 0 ? journal_fault(st, owner) : JournalFault::NotRegular;
    if (fault == JournalFault::None) {
      unsigned char first = 0;
      hot = ::pread(fd, &first, 1, 0) == 1 && first != 0;
      names_super = names_super_journal(fd, st.st_size);
    }
    ::close(fd);
  }
  static constexpr const char* kFaults[] = {
      // by JournalFault
      "",
      " ist eine Verknüpfung",
      // SQLite would open a FIFO there and wait for a writer that never comes.
      " ist keine normale Datei",
      // Rolled back, it would write another user's pages into the file.
      " gehört einem anderen Benutzer",
  };
  if (fault != JournalFault::None)
    refuse(paths.given, "die Journaldatei " + journal + kFaults[static_cast<int>(fault)] +
                            "; sie und alle anderen Dateien bleiben unverändert");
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

[[noreturn]] void refuse_for(const std::string& path, const SqliteFailure& failure) {
  switch (failure.code & 0xFF) {
    case SQLITE_NOTADB:
      refuse_no_database(path);
    case SQLITE_CORRUPT:
      refuse_damaged(path);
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

bool judge_schema(const std::string& path, Database& db, const SchemaVersions& versions) {
  const SchemaFinding finding = inspect_schema(db, versions);
  // A newer velmor's tables may well differ, and its number says why. A file with no table
  // of ours is another program's, which may count versions of its own.
  const int version = schema_version(db);
  if (version > versions.current && !finding.only_other_tables)
    refuse(path, "die Datei hat die Version " + std::to_string(version) +
                     " eines neueren velmor, dieses kennt nur bis Version " +
                     std::to_string(versions.current) + kUnchanged);
  auto not_velmors = [&](const std::string& why) {
    refuse(path, "die Datei ist keine Datenbank von velmor (" + why + ")" + kUnchanged);
  };
  if (finding.foreign && (version == versions.current || finding.only_other_tables))
    not_velmors(*finding.foreign);
  if (finding.never_velmors) not_velmors(*finding.never_velmors);
  return finding.incomplete;
}

namespace {

/// What a column of that kind never holds that the value is, in German, or nothing. An
/// empty value reads as blanks or 0.
std::optional<std::string> foreign_value(const SqlValue& value, ColumnKind kind) {
  const bool text = kind == ColumnKind::Text;
  if (std::holds_alternative<std::monostate>(value)) return std::nullopt;
  if (std::holds_alternative<Blob>(value))
    return std::string("Binärdaten, wo velmor ") + (text ? "einen Text" : "eine Zahl") +
           " speichert";
  if (std::holds_alternative<std::string>(value))
    return text ? std::nullopt
                : std::optional<std::string>("einen Text, wo velmor eine Zahl speichert");
  if (text) return "eine Zahl, wo velmor einen Text speichert";
  if (const double* real = std::get_if<double>(&value)) {
    char shown[32];
    const auto end = std::to_chars(shown, shown + sizeof shown, *real).ptr;
    return "die Kommazahl " + std::string(shown, end) + ", wo velmor ganze Zahlen speichert";
  }
  const std::int64_t number = std::get<std::int64_t>(value);
  if (kind == ColumnKind::Amount && (number > kAmountLimit || number < -kAmountLimit))
    return "den Wert " + std::to_string(number) + ", mit dem velmor nicht rechnen kann";
  return std::nullopt;
}

}  // namespace

void judge_values(const std::string& path, Database& db, const SchemaVersions& versions) {
  for (const TableDef& table : *versions.tables) {
    std::vector<const ColumnDef*> columns;  // those the file has; none without the table
    auto names = db.query("SELECT name FROM pragma_table_info(?1)");
    names.bind_text(1, table.name);
    while (names.step()) {
      for (const ColumnDef& column : table.columns)
        if (same_name(column.name, names.text(0))) columns.push_back(&column);
    }
    if (columns.empty()) continue;
    std::string selected;
    for (const ColumnDef* column : columns)
      selected += (selected.empty() ? "\"" : ", \"") + column->name + '"';
    // Read in the table's own order, never through an index: a damaged index shows where
    // the program uses it.
    auto rows = db.query("SELECT " + selected + " FROM \"" + table.name + "\" ORDER BY rowid");
    std::int64_t count = 0;
    while (rows.step()) {
      ++count;
      for (std::size_t i = 0; i < columns.size(); ++i)
        if (auto why = foreign_value(rows.value(static_cast<int>(i)), columns[i]->kind))
          refuse(path, "die Spalte " + columns[i]->name + " der Tabelle " + table.name +
                           " enthält " + *why + kUnchanged);
    }
    if (table.table == Table::Reise && count > kMostTripDays)
      refuse(path, "die Tabelle " + table.name + " hält " + std::to_string(count) +
                       " Reisetage, velmor führt höchstens " + std::to_string(kMostTripDays) +
                       kUnchanged);
  }
}

bool holds_table(Database& db, const std::string& name) {
  auto present =
      db.query("SELECT 1 FROM sqlite_schema WHERE type = 'table' AND name = ?1 COLLATE NOCASE");
  present.bind_text(1, name);
  return present.step();
}

void read_first_rows(Database& db) {
  for (const TableDef& table : table_defs()) {
    if (!holds_table(db, table.name)) continue;
    db.query("SELECT * FROM \"" + table.name + "\" ORDER BY rowid LIMIT 1").run();
  }
}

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

}  // namespace velmor
