#pragma once
#include <optional>
#include <string>

namespace velmor {

// What SQLite reports, said in velmor's own words: the reasons a user meets and can mend,
// for the question while saving and for every line that carries a failure of SQLite.

/// A short German reason (UTF-8) for SQLite's extended result code and the errno behind
/// it (0 when unknown): no space, file too large, an input/output error, no permission,
/// read-only, missing... Nothing for a fault of velmor's own SQL (a statement SQLite
/// refuses), which SQLite's own message names better.
std::optional<std::string> sqlite_reason(int code, int system_error);

/// True for a failure of the storage that the user can mend and then try again: a full
/// disk or a size limit, an input/output error, a file or journal that cannot be made or
/// written. A damaged file, a lack of memory or a fault of velmor's SQL are not.
bool storage_fault(int code);

}  // namespace velmor
