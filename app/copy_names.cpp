#include "app/copy_names.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <memory>

#include "app/command_line.h"
#include "store/database_copies.h"
#include "text/cp437.h"
#include "text/dates.h"

namespace velmor {

namespace {

/// The widest a line on standard error should be: one column short of the terminal's 80.
constexpr std::size_t kLineColumns = 79;

constexpr std::string_view kMigrationCopy = ".bak-";

/// The number written in `digits` alone, without a leading zero; nothing for anything else.
std::optional<int> number_in(std::string_view digits) {
  if (digits.empty() || digits.size() > 6 || digits.front() == '0') return std::nullopt;
  int number = 0;
  for (const char c : digits) {
    if (c < '0' || c > '9') return std::nullopt;
    number = number * 10 + (c - '0');
  }
  return number;
}

/// A word as the shell takes it back unchanged: as it is where it holds no character the
/// shell would act on, else in single quotes.
std::string shell_word(std::string_view word) {
  const bool plain =
      !word.empty() && word.front() != '~' && std::all_of(word.begin(), word.end(), [](char c) {
        return (c & 0x80) != 0 || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') ||
               (c >= '0' && c <= '9') || std::strchr("/._-+,:@%=~", c) != nullptr;
      });
  if (plain) return std::string(word);
  std::string quoted = "'";
  for (const char c : word) quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return quoted + "'";
}

}  // namespace

std::string copy_name(const std::string& stamp) {
  return std::string(kDatabaseFile) + "." + stamp;
}

std::optional<CopyAge> copy_age(std::string_view name) {
  const std::string prefix = copy_name("");
  if (!name.starts_with(prefix)) return std::nullopt;
  name.remove_prefix(prefix.size());
  constexpr std::size_t kStamp = std::string_view("YYYYMMDD-HHMMSS").size();
  CopyAge age{std::string(name.substr(0, kStamp))};
  if (!is_time_stamp(age.stamp)) return std::nullopt;
  name.remove_prefix(age.stamp.size());
  if (name.empty()) return age;
  const std::optional<int> number = name.front() == '-' ? number_in(name.substr(1)) : std::nullopt;
  if (!number || *number < 2) return std::nullopt;
  age.number = *number;
  return age;
}

std::vector<std::string> copies_to_remove(std::vector<std::string> names, int keep,
                                          const std::string& made) {
  std::erase_if(names, [](const std::string& name) { return !copy_age(name); });
  std::sort(names.begin(), names.end(), [](const std::string& a, const std::string& b) {
    return copy_age(a) > copy_age(b);  // the newest first
  });
  std::vector<std::string> removed;
  for (std::size_t i = static_cast<std::size_t>(keep); i < names.size(); ++i)
    if (names[i] != made) removed.push_back(names[i]);
  return removed;
}

namespace {

/// A file as a copy of the user's own is: a regular file with one name, the user's.
bool own_plain_file(const struct stat& status) {
  return S_ISREG(status.st_mode) && status.st_uid == ::geteuid() && status.st_nlink == 1;
}

bool same_file(const struct stat& a, const struct stat& b) {
  return a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

}  // namespace

OwnCopies::OwnCopies(const std::filesystem::path& directory, std::error_code& error) {
  directory_ = ::open(directory.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  // Read through a descriptor of its own: closedir closes it, the directory stays open.
  const int listed = directory_ < 0 ? -1 : ::fcntl(directory_, F_DUPFD_CLOEXEC, 0);
  const std::unique_ptr<DIR, int (*)(DIR*)> entries(listed < 0 ? nullptr : ::fdopendir(listed),
                                                    ::closedir);
  if (entries == nullptr) {
    error.assign(errno, std::system_category());
    if (listed >= 0) ::close(listed);
    return;
  }
  while (const dirent* entry = ::readdir(entries.get())) {
    const std::string name = entry->d_name;
    struct stat named {
    }, opened{};
    // Looked at before it is opened: opening a device or a FIFO may act on it.
    if (!copy_age(name) || ::fstatat(directory_, name.c_str(), &named, AT_SYMLINK_NOFOLLOW) != 0 ||
        !own_plain_file(named))
      continue;
    const int fd = ::openat(directory_, name.c_str(),
                            O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0) continue;
    const bool ours = ::fstat(fd, &opened) == 0 && own_plain_file(opened) &&
                      same_file(named, opened) && is_velmor_database(fd);
    ::close(fd);
    if (ours) found_.push_back({name, opened.st_dev, opened.st_ino});
  }
}

OwnCopies::~OwnCopies() {
  if (directory_ >= 0) ::close(directory_);
}

std::vector<std::string> OwnCopies::names() const {
  std::vector<std::string> names;
  for (const Found& found : found_) names.push_back(found.name);
  return names;
}

int OwnCopies::remove(const std::string& name) const {
  const auto found =
      std::find_if(found_.begin(), found_.end(), [&](const Found& f) { return f.name == name; });
  struct stat now {};
  if (found == found_.end() ||
      ::fstatat(directory_, name.c_str(), &now, AT_SYMLINK_NOFOLLOW) != 0 ||
      now.st_dev != found->device || now.st_ino != found->inode)
    return -1;
  // Between the look and the removal, only the user, as the file's owner, or the owner of
  // the directory can put another file under the name, where the directory has the
  // sticky bit, as a shared one has.
  return ::unlinkat(directory_, name.c_str(), 0) == 0 ? 0 : errno;
}

std::optional<std::string> newest_copy(const std::vector<std::string>& names) {
  const std::string* newest = nullptr;
  for (const std::string& name : names)
    if (copy_age(name) && (newest == nullptr || copy_age(name) > copy_age(*newest))) newest = &name;
  if (newest != nullptr) return *newest;
  const std::string migrated = std::string(kDatabaseFile) + std::string(kMigrationCopy);
  std::optional<int> highest;
  for (const std::string& name : names) {
    if (!name.starts_with(migrated)) continue;
    const std::optional<int> version = number_in(std::string_view(name).substr(migrated.size()));
    if (version && (!highest || *version > *highest)) highest = version;
  }
  if (highest) return migrated + std::to_string(*highest);
  return std::nullopt;
}

std::string restore_hint(const std::vector<std::string>& names, std::string_view directory) {
  const std::optional<std::string> copy = newest_copy(names);
  const std::string lead = copy ? "Neueste Kopie zurückholen:" : "Eine Kopie zurückholen:";
  // Appended word by word: GCC 12 warns wrongly on a literal before a temporary string
  // (-Wrestrict, its bug 105329).
  std::string command = "velmor ";
  if (!directory.empty()) command.append("-C ").append(shell_word(directory)).append(" ");
  command.append("restore ").append(copy ? shell_word(*copy) : "DATEI");
  if (utf8_characters(lead) + 1 + utf8_characters(command) <= kLineColumns)
    return lead + " " + command;
  return lead + "\n  " + command;
}

namespace {

std::vector<std::string> names_here() {
  std::error_code error;  // a directory that cannot be read holds no copy to name
  return file_names_in(".", error);
}

}  // namespace

std::string restore_hint_here(std::string_view directory) {
  return restore_hint(names_here(), directory);
}

std::optional<std::string> copy_hint_here(std::string_view directory) {
  const std::vector<std::string> names = names_here();
  if (!newest_copy(names)) return std::nullopt;
  return restore_hint(names, directory);
}

std::vector<std::string> file_names_in(const std::filesystem::path& directory,
                                       std::error_code& error) {
  std::vector<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(directory, error))
    if (entry.is_regular_file(error)) names.push_back(entry.path().filename().string());
  return names;
}

}  // namespace velmor
