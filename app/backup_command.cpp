#include "app/backup_command.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <limits>

#include "store/database_copies.h"

namespace velmor {

namespace {

constexpr char kCommand[] = "backup";

constexpr OptionSpec kOptions[] = {
    {"keep", 0, "eine Anzahl"},
    {"help", 'h', nullptr},
};

/// A count of at least 1, written as digits alone; 0 for anything else.
int count_of(const std::string& text) {
  if (text.empty() || text.size() > 6 ||
      !std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; }))
    return 0;
  return std::stoi(text);
}

}  // namespace

BackupRequest parse_backup(const std::vector<std::string>& arguments) {
  BackupRequest request;
  const OptionsRead read = read_options(arguments, kOptions, false);
  request.fault = read.fault;
  for (const OptionsRead::Given& given : read.options) {
    if (given.option->letter == 'h') {
      request.help = true;
      continue;
    }
    request.keep = count_of(given.argument);
    if (request.keep == 0 && request.fault.empty())
      request.fault = "--keep verlangt eine Anzahl ab 1, nicht " + in_quotes(given.argument);
  }
  // The copy's name, the one word it takes; none beside --help.
  const std::size_t words = request.help ? 0 : 1;
  if (!request.help && !read.others.empty()) request.file = read.others.front();
  if (read.others.size() > words && request.fault.empty())
    request.fault = stray_argument(read.others[words]);
  return request;
}

std::string backup_help() {
  return "Aufruf: velmor [-C VERZEICHNIS] backup [--keep N] [DATEI]\n"
         "\n"
         "Schreibt eine Kopie von VELMOR.DAT als neue DATEI, auch während ein velmor\n"
         "darauf arbeitet: sie hält den zuletzt gespeicherten Stand. Ohne DATEI heißt die\n"
         "Kopie VELMOR.DAT.JJJJMMTT-HHMMSS (Ortszeit) und liegt neben VELMOR.DAT. Eine\n"
         "vorhandene DATEI wird nie überschrieben. Die Kopie wird geprüft wie VELMOR.DAT\n"
         "beim Start, dann steht ihr Name auf der Standardausgabe. VELMOR.DAT selbst wird\n"
         "nur gelesen. Speichert ein anderes Programm gerade, wartet backup bis zu 5\n"
         "Sekunden.\n"
         "\n"
         "Optionen:\n"
         "  --keep N    danach nur die N neuesten Kopien mit Namen\n"
         "              VELMOR.DAT.JJJJMMTT-HHMMSS im Verzeichnis der Kopie behalten,\n"
         "              die älteren löschen\n"
         "  -h, --help  diese Hilfe zeigen und beenden\n";
}

std::string copy_name(const std::string& stamp) {
  return std::string(kDatabaseFile) + "." + stamp;
}

bool is_copy_name(std::string_view name) {
  const std::string prefix = copy_name("");
  if (!name.starts_with(prefix)) return false;
  const std::string_view stamp = name.substr(prefix.size());
  if (stamp.size() != 15 || stamp[8] != '-') return false;
  for (std::size_t i = 0; i < stamp.size(); ++i)
    if (i != 8 && (stamp[i] < '0' || stamp[i] > '9')) return false;
  return true;
}

std::vector<std::string> copies_to_remove(std::vector<std::string> names, int keep,
                                          const std::string& made) {
  std::erase_if(names, [](const std::string& name) { return !is_copy_name(name); });
  // The time stamp sorts as text: the newest first.
  std::sort(names.begin(), names.end(), std::greater<>());
  std::vector<std::string> removed;
  for (std::size_t i = static_cast<std::size_t>(keep); i < names.size(); ++i)
    if (names[i] != made) removed.push_back(names[i]);
  return removed;
}

int run_backup(const std::vector<std::string>& arguments) {
  const BackupRequest request = parse_backup(arguments);
  return run_request(kCommand, request, backup_help(), [&] {
    const std::string file = request.file.empty() ? copy_name(time_stamp()) : request.file;
    back_up_database(kDatabaseFile, file);
    if (const int status = print_out(kCommand, file + "\n"); status != 0) return status;
    if (request.keep == 0) return 0;

    const std::filesystem::path copy(file);
    const std::filesystem::path directory =
        copy.parent_path().empty() ? std::filesystem::path(".") : copy.parent_path();
    std::vector<std::string> names;
    std::error_code error;
    for (const auto& entry : std::filesystem::directory_iterator(directory, error))
      if (entry.is_regular_file(error)) names.push_back(entry.path().filename().string());
    if (error)
      return file_fault(kCommand, "das Verzeichnis " + directory.string() +
                                      " kann nicht gelesen werden: " + error.message());
    int status = 0;
    for (const std::string& name : copies_to_remove(names, request.keep, copy.filename()))
      if (!std::filesystem::remove(directory / name, error))
        status = file_fault(kCommand, "die alte Kopie " + (directory / name).string() +
                                          " kann nicht gelöscht werden: " + error.message());
    return status;
  });
}

}  // namespace velmor
