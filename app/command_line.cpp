#include "app/command_line.h"

#include <getopt.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "app/subcommands.h"
#include "text/system_errors.h"

namespace velmor {

namespace {

constexpr OptionSpec kOptions[] = {
    {"directory", 'C', "ein Verzeichnis"},
    {"help", 'h', nullptr},
    {"version", 'V', nullptr},
};

/// The line as read so far, refused for the fault.
CommandLine refused(std::string fault, CommandLine line = {}) {
  line.action = CommandLine::Action::Refused;
  line.fault = std::move(fault);
  return line;
}

/// What getopt_long returns for the option at index i: its letter, or a number past every
/// character for one without.
int value_of(std::span<const OptionSpec> options, std::size_t i) {
  return options[i].letter != 0 ? options[i].letter : 256 + static_cast<int>(i);
}

const OptionSpec* option_of(std::span<const OptionSpec> options, int value) {
  for (std::size_t i = 0; i < options.size(); ++i)
    if (value_of(options, i) == value) return &options[i];
  return nullptr;
}

/// What getopt_long refused. It has stepped past the word it could not take, which is
/// the last it read; a short option it names in optopt (a long one too, when it was given
/// an argument it takes none of, or missed the one it needs).
std::string refused_option(std::span<const OptionSpec> options, int result,
                           const std::string& word) {
  const bool long_option = word.starts_with("--");
  const std::string name =
      long_option ? word.substr(0, word.find('=')) : std::string("-") + static_cast<char>(optopt);
  const OptionSpec* option = option_of(options, optopt);
  if (result == ':' && option != nullptr && option->argument != nullptr)
    return "die Option " + in_quotes(name) + " verlangt " + option->argument;
  if (long_option && optopt != 0) return "die Option " + in_quotes(name) + " nimmt kein Argument";
  // An abbreviation of more than one long option (--n for --name and --no-bom), which
  // getopt_long refuses as it refuses an unknown one.
  std::string meant;
  for (const OptionSpec& spec : options)
    if (long_option && name.size() > 2 &&
        std::string_view(spec.name).starts_with(std::string_view(name).substr(2)))
      meant += (meant.empty() ? "--" : ", --") + std::string(spec.name);
  if (meant.find(',') != std::string::npos)
    return "die Option " + in_quotes(name) + " ist mehrdeutig: " + meant;
  return "unbekannte Option " + in_quotes(name);
}

}  // namespace

std::string in_quotes(std::string_view word) {
  return "„" + std::string(word) + "“";
}

std::string stray_argument(std::string_view word) {
  return "überzähliges Argument " + in_quotes(word);
}

OptionsRead read_options(const std::vector<std::string>& arguments,
                         std::span<const OptionSpec> options, bool options_first) {
  std::vector<option> long_options;
  // "+": the first word that is no option ends the options; ":": a missing argument is
  // told apart from an unknown option.
  std::string short_options = options_first ? "+:" : ":";
  for (std::size_t i = 0; i < options.size(); ++i) {
    const int takes = options[i].argument != nullptr ? required_argument : no_argument;
    long_options.push_back({options[i].name, takes, nullptr, value_of(options, i)});
    if (options[i].letter == 0) continue;
    short_options += options[i].letter;
    if (takes == required_argument) short_options += ':';
  }
  long_options.push_back({nullptr, 0, nullptr, 0});

  // getopt_long takes the C form, and may reorder its words where "+" allows it.
  std::vector<std::string> words{"velmor"};
  words.insert(words.end(), arguments.begin(), arguments.end());
  std::vector<char*> argv;
  for (std::string& word : words) argv.push_back(word.data());
  argv.push_back(nullptr);
  const int argc = static_cast<int>(words.size());

  OptionsRead read;
  optind = 0;  // getopt starts afresh, for every call reads a new command line
  opterr = 0;  // its own English messages replaced by ours
  for (;;) {
    const int result =
        getopt_long(argc, argv.data(), short_options.c_str(), long_options.data(), nullptr);
    if (result == -1) break;
    const OptionSpec* given = result == '?' || result == ':' ? nullptr : option_of(options, result);
    if (given == nullptr) {
      // The word getopt_long read last, as it stands in argv, which it may have reordered.
      read.fault = refused_option(options, result, argv[std::clamp(optind - 1, 1, argc - 1)]);
      return read;
    }
    read.options.push_back({given, optarg != nullptr ? optarg : ""});
  }
  for (int i = optind; i < argc; ++i) read.others.emplace_back(argv[i]);
  return read;
}

CommandLine parse_command_line(const std::vector<std::string>& arguments) {
  const OptionsRead read = read_options(arguments, kOptions, true);
  if (!read.fault.empty()) return refused(read.fault);
  CommandLine line;
  for (const OptionsRead::Given& given : read.options) {
    switch (given.option->letter) {
      case 'C':
        // An empty name is no directory: a script's unset variable, not the current one.
        if (given.argument.empty())
          return refused("die Option " + in_quotes("-C") + " verlangt ein Verzeichnis, nicht " +
                         "den leeren Namen " + in_quotes(""));
        line.directory = given.argument;
        break;
      case 'h':
        line.action = CommandLine::Action::ShowHelp;
        break;
      case 'V':
        if (line.action != CommandLine::Action::ShowHelp)
          line.action = CommandLine::Action::ShowVersion;
        break;
    }
  }
  line.command = read.others;
  if (line.command.empty()) return line;
  std::string fault;
  if (line.action != CommandLine::Action::Run)
    fault = stray_argument(line.command.front());
  else if (find_subcommand(line.command.front()) == nullptr)
    fault = "unbekannter Befehl " + in_quotes(line.command.front());
  return fault.empty() ? line : refused(std::move(fault), std::move(line));
}

std::string usage_text() {
  std::string commands;
  for (const Subcommand& subcommand : subcommands()) {
    std::string name(subcommand.name);
    name.resize(9, ' ');
    commands += "  " + name + std::string(subcommand.summary) + "\n";
  }
  return "Aufruf: velmor [-C VERZEICHNIS] [--help] [--version]\n"
         "       velmor [-C VERZEICHNIS] BEFEHL [OPTIONEN DES BEFEHLS]\n"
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
         "Befehle, ohne den Bildschirm („velmor BEFEHL --help“ zeigt ihre Optionen):\n" +
         commands +
         "\n"
         "Die Daten stehen in VELMOR.DAT im Verzeichnis, in dem velmor arbeitet; die\n"
         "Berichte werden an VELMOR.PRN daneben angehängt und jeder auch als PDF\n"
         "daneben geschrieben. Die Tasten beschreibt „man velmor“.\n";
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
    default:  // a name too long among them
      reason = errno_reason(error);
  }
  return "in das Verzeichnis " + in_quotes(directory) + " kann nicht gewechselt werden: " + reason;
}

}  // namespace velmor
