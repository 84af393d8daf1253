#include "app/copy_names.h"

#include <algorithm>
#include <cstring>

#include "app/command_line.h"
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
