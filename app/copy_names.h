#pragma once
#include <compare>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <system_error>
#include <vector>

namespace velmor {

// The copies of VELMOR.DAT beside it, told by their names: those velmor backup makes,
// VELMOR.DAT.YYYYMMDD-HHMMSS, with -2, -3 … for a second one of the same second; the one a
// conversion to a newer layout leaves, VELMOR.DAT.bak-<version>; which of them is the
// newest, and the line that says how to take it back. A file velmor restore kept
// (VELMOR.DAT.vor-restore-…) is no copy: it is what a restore replaced.

/// The name of a copy made at this time stamp (YYYYMMDD-HHMMSS): VELMOR.DAT.<stamp>.
std::string copy_name(const std::string& stamp);

/// Where a copy's name sorts among the others: by its time stamp, then by its number (1
/// without -N), so that VELMOR.DAT.<stamp>-10 is newer than VELMOR.DAT.<stamp>-9.
struct CopyAge {
  std::string stamp;
  int number = 1;
  auto operator<=>(const CopyAge&) const = default;
};

/// The age of a name copy_name gives, also with -N (2 or more) after it; nothing for any
/// other name, and for a stamp that names no day and second of the calendar.
std::optional<CopyAge> copy_age(std::string_view name);

/// The names in `names` that --keep removes: copies with an age, all but the `keep`
/// newest, and never `made`, the copy just made.
std::vector<std::string> copies_to_remove(std::vector<std::string> names, int keep,
                                          const std::string& made);

/// The copy among `names` a restore would take back: the newest with an age; where there
/// is none, the .bak of the highest version; else nothing.
std::optional<std::string> newest_copy(const std::vector<std::string>& names);

/// What to do about a damaged VELMOR.DAT, the files beside it being `names`: the command
/// that takes the newest copy back, with velmor's -C (`directory`, empty where none was
/// given); without a copy, the command with DATEI for the copy. One line of at most 79
/// columns where it fits in them, else the command on a line of its own.
std::string restore_hint(const std::vector<std::string>& names, std::string_view directory);

/// restore_hint for the files in the current directory, where VELMOR.DAT is.
std::string restore_hint_here(std::string_view directory);
/// restore_hint_here where a copy lies in the current directory; nothing where none does.
std::optional<std::string> copy_hint_here(std::string_view directory);

/// The names of the plain files in the directory; `error` says when it cannot be read.
std::vector<std::string> file_names_in(const std::filesystem::path& directory,
                                       std::error_code& error);

}  // namespace velmor
