/*
 * Reads the words after the backup command into a request, makes the copy, prints its name and
 * then, when a count was given, thins out the older copies in the same directory. parse_backup
 * only collects values and the first fault; run_backup hands both to run_request together with the
 * work as a lambda. The order within that lambda matters: nothing is deleted until the new copy
 * exists and its name has been printed.
 */
#include "app/backup_command.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <limits>

#include "app/copy_names.h"
#include "app/standard_error.h"
#include "store/database_copies.h"
#include "store/file_checks.h"

namespace velmor {

namespace {

constexpr char kCommand[] = "backup";

constexpr OptionSpec kOptions[] = {
    {"keep", 0, "eine Anzahl"},
    {"help", 'h', nullptr},
};

/// A count of at least 1, written as digits alone; 0 for anything else.
int count_of(const std::string& text) {
  // Six digits at most keep the value at 999999 or below, so std::stoi cannot overflow; "+3", "-1"
  // and "1000000" all give 0.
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
    // The last --keep wins, but a fault from an earlier one stays: "--keep x --keep 3" is still
    // refused.
    request.keep = count_of(given.argument);
    if (request.keep == 0 && request.fault.empty())
      request.fault = "--keep verlangt eine Anzahl ab 1, nicht " + in_quotes(given.argument);
  }
  // The copy's name, the one word it takes; none beside --help.
  const std::size_t words = request.help ? 0 : 1;
  if (!request.help && !read.others.empty()) request.file = read.others.front();
  // `words` is also the index of the first word too many: others[1] normally, others[0] beside
  // --help.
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
         "              die älteren löschen; es zählen nur eigene Dateien, die\n"
         "              velmor-Datenbanken sind, alle anderen bleiben\n"
         "  -h, --help  diese Hilfe zeigen und beenden\n";
}

int run_backup(const Invocation& invocation) {
  const BackupRequest request = parse_backup(invocation.arguments);
  return run_request(kCommand, invocation, request, backup_help(), [&] {
    // A copy of its own each time, two in one second too; a FILE named is never replaced.
    const std::string file = request.file.empty()
                                 ? back_up_database(kDatabaseFile, copy_name(time_stamp()), true)
                                 : back_up_database(kDatabaseFile, request.file);
    // A name that could not be printed ends the run here, before any older copy is removed.
    if (const int status = print_out(kCommand, file + "\n"); status != 0) return status;
    if (request.keep == 0) return 0;

    const std::filesystem::path copy(file);
    // A bare file name has an empty parent, which cannot be opened as a directory, hence ".".
    const std::filesystem::path directory =
        copy.parent_path().empty() ? std::filesystem::path(".") : copy.parent_path();
    std::error_code error;
    const OwnCopies copies(directory, error);
    if (error)
      return file_fault(
          kCommand, "das Verzeichnis " + directory.string() +
                        " kann nicht gelesen werden: " + errno_reason(error.value(), Access::Read));
    int status = 0;
    // With --keep 2 and copies stamped 10, 11 and 12 o'clock of one day, only the 10 o'clock one
    // goes. The new copy is spared even if its name sorts as older, so more than N may remain.
    for (const std::string& name :
         copies_to_remove(copies.names(), request.keep, copy.filename())) {
      // Named as the copy was, so that the user finds it where it was.
      const std::string removed = (copy.parent_path() / name).string();
      // A result of -1 (the name now leads to another file) is passed over silently. A real
      // failure sets the exit status, yet the loop goes on to the remaining copies.
      if (const int fault = copies.remove(name); fault == 0)
        say(kCommand, "entfernt: " + removed);
      else if (fault > 0)
        status = file_fault(kCommand, "die alte Kopie " + removed +
                                          " kann nicht gelöscht werden: " + errno_reason(fault));
    }
    return status;
  });
}

}  // namespace velmor
