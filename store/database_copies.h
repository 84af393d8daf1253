#pragma once
#include <chrono>
#include <string>
#include <string_view>
#include <vector>

#include "store/records.h"

namespace velmor {

// The database file read by a command that works beside a running velmor: read-only, so
// that it changes nothing (no journal, no rollback, no WAL, no file made), without the
// lock that keeps a second velmor away, inside one read transaction, so that it sees the
// last committed state as a whole. Faults are DatabaseRefused (the file cannot be used;
// it stays as it was), StoreBusy (another program's commit outlasted the wait) and
// FileFault (a file to be written), each with one German line.

/// How long a reader waits for another program's commit in progress before it gives up.
inline constexpr std::chrono::milliseconds kCommitWait{5000};

/// A trip day as the file holds it: its record as the program reads it, and the text of
/// each of its text columns as stored, UTF-8 with the blanks that pad it, also where code
/// page 437 has no such character or shows a control character as a picture.
struct StoredTripDay {
  ReiseRecord day;
  std::vector<std::string> texts;  ///< by the column's place in its table; "" for a number

  /// The stored text of the named column of ReiseTable.
  std::string_view text(std::string_view column) const;
};

/// Every trip day of the database at path, in the order they were stored.
std::vector<StoredTripDay> read_trip_days(const std::string& path);

/// True when the file open at fd is one of velmor's databases: SQLite's header, and
/// velmor's tables as the start judges them, of its version or an older one. Judged from
/// the file's bytes, as they are: nothing is written, and no file beside it is looked at.
bool is_velmor_database(int fd);

/// Refuses the file unless SQLite's integrity check finds nothing and velmor would start
/// on it (the check at start: its tables are velmor's, of its version or an older one).
void check_database(const std::string& path);

/// A copy of the database at path, checked as check_database checks, as the new file
/// target; the name it was given. A file of that name stays as it was: the copy is then not
/// made, or with `next_free` takes the first free name of target-2, target-3 … instead.
/// A target that is the database or one of SQLite's files beside it, however it is spelt,
/// is refused. Damage the check finds in the copy is the file's.
std::string back_up_database(const std::string& path, const std::string& target,
                             bool next_free = false);

/// What restore_database kept of the file it replaced: the name it took, empty when there
/// was no file, and the name its journal took beside it, empty when it had none.
struct KeptFile {
  std::string name, journal;
};

/// Puts the database at copy, once it passes check_database, in the place of the one at
/// path, in the rollback-journal mode velmor uses whatever mode the copy is in. Of the file
/// there, if any, it asks only whether another program works on it: a velmor, or an SQLite
/// client writing in it; however damaged, it is kept, byte for byte, under the first free
/// name of its name with `kept` after it (-2, -3 … after that), and a journal beside it as
/// that name with -journal, so that the two stay a pair and the journal is never rolled
/// back into the copy. A crash leaves at path either the file that was there or the copy.
/// Where path is a symbolic link, the link stays and all this happens to the file it leads
/// to, in that file's directory; a link to nothing is refused.
KeptFile restore_database(const std::string& copy, const std::string& path,
                          const std::string& kept);

}  // namespace velmor
