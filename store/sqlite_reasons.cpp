#include "store/sqlite_reasons.h"

#include <sqlite3.h>

#include <cerrno>

#include "store/file_checks.h"

namespace velmor {

namespace {

/// The reason of a result code: velmor's own words, or those of errno_reason for the
/// system error the code stands for.
struct CodeReason {
  int code;  ///< an extended code, or a primary one for all codes of its kind
  const char* words;
  int as_error;  ///< without words: the errno whose reason it is
};

// Extended codes before the primary ones: the first that matches decides.
constexpr CodeReason kReasons[] = {
    {SQLITE_IOERR_NOMEM, "zu wenig Arbeitsspeicher", 0},
    {SQLITE_READONLY_DBMOVED, "die Datei wurde verschoben oder gelöscht", 0},
    {SQLITE_READONLY_DIRECTORY, "das Verzeichnis ist schreibgeschützt", 0},
    {SQLITE_CANTOPEN_FULLPATH, "der Name der Datei ist länger als die 512 Bytes, die SQLite nimmt",
     0},
    {SQLITE_FULL, nullptr, ENOSPC},
    {SQLITE_IOERR, nullptr, EIO},
    {SQLITE_CANTOPEN, "die Datei lässt sich nicht öffnen", 0},
    {SQLITE_READONLY, "die Datei ist schreibgeschützt", 0},
    {SQLITE_PERM, nullptr, EPERM},
    {SQLITE_NOLFS, nullptr, EFBIG},
    {SQLITE_NOMEM, "zu wenig Arbeitsspeicher", 0},
    {SQLITE_CORRUPT, "die Datei ist beschädigt", 0},
    {SQLITE_NOTADB, "die Datei ist keine SQLite-Datenbank", 0},
    {SQLITE_BUSY, "ein anderes Programm benutzt die Datei gerade", 0},
    {SQLITE_LOCKED, "ein anderes Programm benutzt die Datei gerade", 0},
};

const CodeReason* reason_of(int code) {
  for (const CodeReason& reason : kReasons)
    if (reason.code == code) return &reason;
  for (const CodeReason& reason : kReasons)
    if (reason.code == (code & 0xFF)) return &reason;
  return nullptr;
}

}  // namespace

std::optional<std::string> sqlite_reason(int code, int system_error) {
  const CodeReason* reason = reason_of(code);
  if (reason == nullptr) return std::nullopt;
  // An extended code with words of its own says more than its errno. SQLite keeps the
  // errno of a failed open or input/output only; with any other code it is left over from
  // an earlier failure.
  const int primary = code & 0xFF;
  if (reason->code == code && code != primary && reason->words != nullptr) return reason->words;
  if (system_error != 0 && (primary == SQLITE_IOERR || primary == SQLITE_CANTOPEN))
    return errno_reason(system_error);
  if (reason->words != nullptr) return reason->words;
  return errno_reason(reason->as_error);
}

bool storage_fault(int code) {
  switch (code & 0xFF) {
    case SQLITE_FULL:
    case SQLITE_IOERR:
    case SQLITE_CANTOPEN:
    case SQLITE_READONLY:
    case SQLITE_PERM:
    case SQLITE_NOLFS:
      return code != SQLITE_IOERR_NOMEM;
    default:
      return false;
  }
}

}  // namespace velmor
