/*
 * Reads the words after `restore` into a RestoreRequest and hands it to run_request together with
 * the help text and the real work as a lambda, so run_request decides whether the work runs at
 * all. A fault found while reading travels in the request instead of being written here. The work
 * puts the copy in place through restore_database and then reports on standard output which names
 * the previous file and its journal were kept under.
 */
#include "app/restore_command.h"

#include "store/database_copies.h"

namespace velmor {

namespace {

constexpr char kCommand[] = "restore";

constexpr OptionSpec kOptions[] = {
    {"help", 'h', nullptr},
};

}  // namespace

RestoreRequest parse_restore(const std::vector<std::string>& arguments) {
  RestoreRequest request;
  const OptionsRead read = read_options(arguments, kOptions, false);
  // The first fault found wins, because each later check runs only while fault is empty. With
  // `restore a b`, words is 1 and two words were read, so others[1], the b, is refused.
  request.fault = read.fault;
  for (const OptionsRead::Given& given : read.options)
    if (given.option->letter == 'h') request.help = true;
  // The copy's name, the one word it takes; none beside --help.
  const std::size_t words = request.help ? 0 : 1;
  if (!request.help && !read.others.empty()) request.file = read.others.front();
  if (request.fault.empty() && read.others.size() > words)
    request.fault = stray_argument(read.others[words]);
  // An empty argument ends here too, since it leaves file empty.
  if (request.fault.empty() && !request.help && request.file.empty())
    request.fault = "es fehlt die Kopie, die zurückgeholt werden soll";
  return request;
}

std::string restore_help() {
  return "Aufruf: velmor [-C VERZEICHNIS] restore DATEI\n"
         "\n"
         "Holt die Kopie DATEI (etwa eine von „velmor backup“) an die Stelle von\n"
         "VELMOR.DAT zurück. DATEI wird vorher geprüft wie VELMOR.DAT beim Start; eine\n"
         "Datei, auf der velmor nicht starten würde, wird abgelehnt, und nichts ändert\n"
         "sich. Die bisherige VELMOR.DAT wird zuerst als\n"
         "VELMOR.DAT.vor-restore-JJJJMMTT-HHMMSS daneben aufbewahrt. Während ein velmor\n"
         "auf VELMOR.DAT arbeitet, wird nichts zurückgeholt.\n"
         "\n"
         "Optionen:\n"
         "  -h, --help  diese Hilfe zeigen und beenden\n";
}

int run_restore(const Invocation& invocation) {
  const RestoreRequest request = parse_restore(invocation.arguments);
  return run_request(kCommand, invocation, request, restore_help(), [&] {
    const KeptFile kept =
        restore_database(request.file, kDatabaseFile, ".vor-restore-" + time_stamp());
    std::string said = std::string(kDatabaseFile) + " aus " + request.file + " zurückgeholt";
    if (!kept.name.empty()) said += "; die bisherige liegt als " + kept.name + " daneben";
    if (!kept.journal.empty()) said += ", ihr Journal als " + kept.journal;
    return print_out(kCommand, said + "\n");
  });
}

}  // namespace velmor
