// SQLite's result codes and the errno behind them, as velmor says them: short German
// reasons for what a user meets, and SQLite's own message for a fault of velmor's SQL.
#include "store/sqlite_reasons.h"

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <cerrno>
#include <optional>
#include <string>

#include "store/file_checks.h"

namespace velmor {
namespace {

// Several rows give one result code with different errnos, since the code alone does not settle
// the reason: SQLITE_CANTOPEN expects "keine Schreibrechte" with EACCES, the missing directory
// with ENOENT, and a general sentence with 0.
TEST(SqliteReason, EachCodeAUserMeetsHasAGermanReason) {
  const struct {
    const char* what;
    int code;
    // 0 means no errno is known. An input/output error must then still get a reason, so
    // SQLITE_IOERR_READ with 0 expects the same text as EIO.
    int system_error;
    // nullopt expects no German reason at all; an empty string would not compare equal. Rows built
    // with errno_reason check that both functions agree, not the wording itself.
    std::optional<std::string> reason;
  } cases[] = {
      {"a full disk", SQLITE_FULL, 0, "der Datenträger ist voll"},
      {"a write past a size limit", SQLITE_IOERR_WRITE, EFBIG, errno_reason(EFBIG)},
      {"a write on a full disk", SQLITE_IOERR_WRITE, ENOSPC, "der Datenträger ist voll"},
      {"a sync on a read-only file system", SQLITE_IOERR_FSYNC, EROFS,
       "das Dateisystem ist schreibgeschützt"},
      {"an input/output error of no errno", SQLITE_IOERR_READ, 0, errno_reason(EIO)},
      {"an input/output error", SQLITE_IOERR_SHORT_READ, EIO, errno_reason(EIO)},
      {"a journal without permission", SQLITE_CANTOPEN, EACCES, "keine Schreibrechte"},
      {"a journal in a directory that is gone", SQLITE_CANTOPEN, ENOENT,
       "das Verzeichnis gibt es nicht"},
      {"a file that cannot be opened, of no errno", SQLITE_CANTOPEN, 0,
       "die Datei lässt sich nicht öffnen"},
      {"a name longer than SQLite takes", SQLITE_CANTOPEN_FULLPATH, ENAMETOOLONG,
       "der Name der Datei ist länger als die 512 Bytes, die SQLite nimmt"},
      // SQLite keeps the errno of an open or an input/output only: any other is left over.
      {"read-only", SQLITE_READONLY, EACCES, "die Datei ist schreibgeschützt"},
      {"read-only for its directory", SQLITE_READONLY_DIRECTORY, ENOENT,
       "das Verzeichnis ist schreibgeschützt"},
      {"moved away", SQLITE_READONLY_DBMOVED, 0, "die Datei wurde verschoben oder gelöscht"},
      {"no permission", SQLITE_PERM, 0, "keine Schreibrechte"},
      {"larger than the file system takes", SQLITE_NOLFS, 0, errno_reason(EFBIG)},
      {"no memory", SQLITE_NOMEM, 0, "zu wenig Arbeitsspeicher"},
      {"no memory for input/output", SQLITE_IOERR_NOMEM, ENOMEM, "zu wenig Arbeitsspeicher"},
      {"damaged", SQLITE_CORRUPT_INDEX, 0, "die Datei ist beschädigt"},
      {"no database", SQLITE_NOTADB, 0, "die Datei ist keine SQLite-Datenbank"},
      {"locked", SQLITE_BUSY_SNAPSHOT, 0, "ein anderes Programm benutzt die Datei gerade"},
      {"velmor's SQL refused", SQLITE_ERROR, 0, std::nullopt},
      {"a unique key", SQLITE_CONSTRAINT_UNIQUE, 0, std::nullopt},
      {"a misuse", SQLITE_MISUSE, 0, std::nullopt},
  };
  for (const auto& c : cases) EXPECT_EQ(sqlite_reason(c.code, c.system_error), c.reason) << c.what;
}

TEST(SqliteReason, OnlyWhatTheUserCanMendIsAStorageFault) {
  // Extended codes carry the primary code in their low byte: SQLITE_IOERR_WRITE is 778, that is 10
  // + 3 * 256, so a comparison with SQLITE_IOERR (10) alone would miss it.
  for (int code :
       {SQLITE_FULL, SQLITE_IOERR, SQLITE_IOERR_WRITE, SQLITE_IOERR_FSYNC, SQLITE_IOERR_DIR_FSYNC,
        SQLITE_CANTOPEN, SQLITE_READONLY, SQLITE_READONLY_DIRECTORY, SQLITE_PERM, SQLITE_NOLFS})
    EXPECT_TRUE(storage_fault(code)) << code;
  // A German reason does not make a storage fault: SQLITE_NOMEM and SQLITE_NOTADB have one above,
  // yet count as none here. SQLITE_IOERR_NOMEM shares its low byte with SQLITE_IOERR, so it has to
  // be told apart by its full code.
  for (int code :
       {SQLITE_OK, SQLITE_ERROR, SQLITE_BUSY, SQLITE_LOCKED, SQLITE_NOMEM, SQLITE_IOERR_NOMEM,
        SQLITE_CORRUPT, SQLITE_NOTADB, SQLITE_CONSTRAINT_UNIQUE, SQLITE_MISUSE})
    EXPECT_FALSE(storage_fault(code)) << code;
}

}  // namespace
}  // namespace velmor
