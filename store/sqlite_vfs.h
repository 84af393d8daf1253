#pragma once
#include <sqlite3.h>
#include <sys/stat.h>
#include <sys/types.h>

namespace velmor {

// velmor's file layer under SQLite: SQLite's own for Unix, with two differences. A journal
// beside a database is opened only when it is the user's own, and one made for a write is
// always a new file, never a name another user put there first: so no journal planted
// while velmor runs is rolled back into the file or written through. And a name that
// SQLite's own layer cannot spell in full (it takes 512 bytes) is given relative to the
// directory velmor works in, which velmor never leaves once it has started; one that is
// still too long fails with SQLITE_CANTOPEN_FULLPATH.

/// Why a journal beside a database must not be used, from what lstat says of it.
enum class JournalFault {
  None,
  Link,        ///< SQLite never follows one, and a link to nothing would be made where it leads
  NotRegular,  ///< a FIFO would hang the reader
  OtherOwner,  ///< neither the database file's owner nor the user running velmor
};
JournalFault journal_fault(const struct stat& journal, uid_t database_owner);

/// The file layer, registered with SQLite on the first call (after initialise_sqlite):
/// every connection and every lock of velmor goes through it. Null where SQLite has no
/// layer for Unix.
sqlite3_vfs* file_layer();

}  // namespace velmor
