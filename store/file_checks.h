#pragma once
#include <sys/types.h>

#include <string>

#include "store/schema_versions.h"
#include "store/sqlite_db.h"
#include "store/store.h"
#include "text/system_errors.h"

namespace velmor {

// What is judged of a database file before any connection may act on it, and the German
// lines a refusal gives: shared by the start, which then writes the file, and by the
// commands that only read it.

/// Ends a refusal's reason for a file that was not touched.
extern const char kUnchanged[];
/// The reason of a file that another velmor holds.
inline constexpr char kInUse[] = "die Datei wird bereits von einem anderen velmor benutzt";

/// Throws DatabaseRefused: "<path> kann nicht geöffnet werden: <reason>."
[[noreturn]] void refuse(const std::string& path, const std::string& reason);
/// Throws DatabaseDamaged, as refuse says it: the file is damaged.
[[noreturn]] void refuse_damaged(const std::string& path);
/// Throws DatabaseDamaged, as refuse says it: the file is no SQLite database.
[[noreturn]] void refuse_no_database(const std::string& path);

/// Takes the lock that keeps a second velmor away from the file open at fd (an flock,
/// independent of SQLite's locks); false when another velmor holds it.
bool take_program_lock(int fd);

/// The file as SQLite names it: a symbolic link resolved, for SQLite keeps the journal
/// and the WAL beside the file the link leads to, under that file's name.
struct DatabasePaths {
  std::string given, real;
  bool linked;

  explicit DatabasePaths(const std::string& path);
  /// A file beside the database under SQLite's name for it, as the user would look for it.
  std::string beside(const char* suffix) const { return (linked ? real : given) + suffix; }
};

/// Refuses the file when a WAL lies beside it, or a journal that is a link, no plain file,
/// another user's (neither the database file's owner nor the user running velmor) or
/// names a super-journal: things SQLite would act on, or hang on, which velmor never
/// makes. True when a journal holds a transaction to roll back (its first byte is not
/// zero, SQLite's test); whether it is hot, a writer's lock decides, which only SQLite
/// can tell.
bool judge_companions(const DatabasePaths& paths);

/// True when the file open at fd begins with SQLite's header.
bool has_sqlite_header(int fd);

/// A connection used by one thread only, so without SQLite's mutexes; filename is the
/// path or a URI of it. Refuses the file when SQLite cannot open it.
Database connect(const std::string& path, const std::string& filename, int flags);

/// The reason the file is refused, from what SQLite found reading its schema.
[[noreturn]] void refuse_for(const std::string& path, const SqliteFailure& failure);

/// The check at start: refuses a file whose schema is not this program's or of a newer
/// version than the program knows; true when parts are missing. A file of an older version
/// only has to be velmor's: its tables are those of its version, judged once its steps have
/// run.
bool judge_schema(const std::string& path, Database& db, const SchemaVersions& versions);

/// Refuses a file whose tables of the program hold what velmor cannot use, so that no
/// sum of them overflows: a value of another kind than its column's (a number in a text
/// column; a real number, a text or binary data in a number column), an amount beyond
/// kAmountLimit, more trip days than kMostTripDays. An empty value reads as blanks or 0.
/// Reads every row, inside the caller's transaction, after judge_schema.
void judge_values(const std::string& path, Database& db, const SchemaVersions& versions);

/// True when the file has a table of that name (names are case-blind in SQLite).
bool holds_table(Database& db, const std::string& name);

/// Reads the first row of each of the program's tables that the file holds, in insertion
/// order, as the store does once it is open: a damaged table shows here, before a
/// missing table would be added to the file.
void read_first_rows(Database& db);

/// The path as a file URI, so that SQLite takes parameters with it.
std::string file_uri(const std::string& path);

}  // namespace velmor
