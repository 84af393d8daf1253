#include "app/command_line.h"

#include <getopt.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

namespace velmor {

namespace {

constexpr option kLongOptions[] = {
    {"directory", required_argument, nullptr, 'C'},
    {"help", no_argument, nullptr, 'h'},
    {"version", no_argument, nullptr, 'V'},
    {nullptr, 0, nullptr, 0},
};
// "+": the first word that is no option ends velmor's options (a subcommand's own follow);
// ":": a missing argument is told apart from an unknown option.
constexpr char kShortOptions[] = "+:C:hV";

std::string quoted(const std::string& word) {
  return "„" + word + "“";
}

/// The line as read so far, refused for the fault.
CommandLine refused(std::string fault, CommandLine line = {}) {
  line.action = CommandLine::Action::Refused;
  line.fault = "velmor: " + std::move(fault);
  return line;
}

/// What getopt_long refused. It has stepped past the word it could not take, which is
/// the last it read; a short option it names in optopt (a long one too, when it was given
/// an argument it takes none of, or missed the one it needs).
CommandLine refused_option(int result, const std::string& word) {
  const bool long_option = word.starts_with("--");
  const std::string name =
      long_option ? word.substr(0, word.find('=')) : std::string("-") + static_cast<char>(optopt);
  if (result == ':') return refused("die Option " + quoted(name) + " verlangt ein Verzeichnis");
  if (long_option && optopt != 0)
    return refused("die Option " + quoted(name) + " nimmt kein Argument");
  return refused("unbekannte Option " + quoted(name));
}

}  // namespace

CommandLine parse_command_line(const std::vector<std::string>& arguments) {
  // getopt_long takes the C form; it may reorder nothing, for "+" forbids that.
  std::vector<std::string> words{"velmor"};
  words.insert(words.end(), arguments.begin(), arguments.end());
  std::vector<char*> argv;
  for (std::string& word : words) argv.push_back(word.data());
  argv.push_back(nullptr);
  const int argc = static_cast<int>(words.size());

  CommandLine line;
  optind = 0;  // getopt starts afresh, for every call reads a new command line
  opterr = 0;  // its own English messages replaced by ours
  for (;;) {
    const int result = getopt_long(argc, argv.data(), kShortOptions, kLongOptions, nullptr);
    if (result == -1) break;
    switch (result) {
      case 'C':
        line.directory = optarg;
        break;
      case 'h':
        line.action = CommandLine::Action::ShowHelp;
        break;
      case 'V':
        if (line.action != CommandLine::Action::ShowHelp)
          line.action = CommandLine::Action::ShowVersion;
        break;
      default:
        return refused_option(result, words[std::clamp(optind - 1, 1, argc - 1)]);
    }
  }
  line.command.assign(words.begin() + optind, words.end());
  if (line.action == CommandLine::Action::Run && !line.command.empty()) {
    std::string fault = "unbekannter Befehl " + quoted(line.command.front());
    return refused(std::move(fault), std::move(line));
  }
  return line;
}

std::string usage_text() {
  return "Aufruf: velmor [-C VERZEICHNIS] [--help] [--version]\n"
         "\n"
         "velmor erfasst die Reisetage eines Arbeitnehmers (Zeiten, Kilometer, Ziele,\n"
         "Kunden), berechnet jeden Tag nach der Tabelle der Verpflegungspauschalen und\n"
         "druckt die Anlage zur Reisekostenabrechnung, die Fahrtenliste und die\n"
         "Kundenliste. Es läuft bildschirmfüllend in einem Terminal von 80×25 Zeichen.\n"
         "\n"
         "Optionen:\n"
         "  -C, --directory=VERZEICHNIS  in VERZEICHNIS arbeiten statt im aktuellen\n"
         "  -h, --help                   diese Hilfe zeigen und beenden\n"
         "  -V, --version                die Version zeigen und beenden\n"
         "\n"
         "Die Daten stehen in VELMOR.DAT im Verzeichnis, in dem velmor arbeitet; die\n"
         "Berichte werden an VELMOR.PRN daneben angehängt. Die Tasten beschreibt\n"
         "„man velmor“.\n";
}

std::string version_text() {
  return "velmor " VELMOR_VERSION "\n";
}

std::string usage_hint() {
  return "„velmor --help“ zeigt, wie velmor aufgerufen wird.";
}

std::string enter_directory(const std::string& directory) {
  if (::chdir(directory.c_str()) == 0) return {};
  const int error = errno;
  std::string reason;
  switch (error) {
    case ENOENT:
      reason = "es existiert nicht";
      break;
    case ENOTDIR:
      reason = "es ist kein Verzeichnis";
      break;
    case EACCES:
    case EPERM:
      reason = "keine Berechtigung";
      break;
    default:
      reason = std::strerror(error);
  }
  return "velmor: in das Verzeichnis " + quoted(directory) +
         " kann nicht gewechselt werden: " + reason;
}

}  // namespace velmor
