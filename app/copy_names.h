#pragma once
#include <sys/types.h>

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

/// The copies velmor backup made in a directory, those --keep may remove: regular files of
/// the user running the program (no link, FIFO or directory, no other user's file, none
/// with a second name) whose names copy_age knows, and which are velmor's databases. A
/// file is judged through a descriptor opened without following a link, and removed only
/// while its name still leads to the file judged.
class OwnCopies {
 public:
  /// Opens the directory and judges its files; `error` says when it cannot be read.
  OwnCopies(const std::filesystem::path& directory, std::error_code& error);
  ~OwnCopies();
  OwnCopies(const OwnCopies&) = delete;
  OwnCopies& operator=(const OwnCopies&) = delete;

  /// Their names, as copies_to_remove takes them.
  std::vector<std::string> names() const;
  /// Removes the copy of that name: 0 once it is removed, -1 where the name no longer
  /// leads to the file judged (whatever it leads to stays), else the errno of the failure.
  int remove(const std::string& name) const;

 private:
  struct Found {
    std::string name;
    dev_t device;
    ino_t inode;
  };
  int directory_ = -1;
  std::vector<Found> found_;
};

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
