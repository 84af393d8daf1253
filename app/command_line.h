#pragma once
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace velmor {

/// The database file in the directory velmor works in, the screen and every subcommand.
inline constexpr char kDatabaseFile[] = "VELMOR.DAT";

/// What velmor's command line asks for. velmor's own options come first; the first word
/// that is no option begins a subcommand, and what follows it is the subcommand's. Beside
/// --help and --version there is no such word.
struct CommandLine {
  enum class Action { Run, ShowHelp, ShowVersion, Refused };
  Action action = Action::Run;
  std::string directory;             ///< -C: where to work; empty for where velmor started
  std::vector<std::string> command;  ///< the subcommand and its arguments, if any
  std::string fault;                 ///< Refused: the one line that says what is wrong
};

/// The arguments after the program's name, read as getopt_long reads them.
CommandLine parse_command_line(const std::vector<std::string>& arguments);

/// An option of velmor's or of a subcommand's.
struct OptionSpec {
  const char* name;  ///< the long name, without "--"
  char letter;       ///< the short one, or 0 for none
  /// What its argument is, as the line that misses it says ("ein Verzeichnis"); nullptr
  /// for an option that takes none.
  const char* argument;
};

/// The options and other words of a command line, as getopt_long reads them.
struct OptionsRead {
  struct Given {
    const OptionSpec* option;
    std::string argument;
  };
  std::vector<Given> options;       ///< in the order given
  std::vector<std::string> others;  ///< the words that are no options
  std::string fault;                ///< the one line that says what is wrong, or empty
};

/// Reads the arguments with getopt_long. `options_first`: the first word that is no
/// option ends the options (velmor's own, before a subcommand's); else options and other
/// words may be mixed, as GNU programs take them.
OptionsRead read_options(const std::vector<std::string>& arguments,
                         std::span<const OptionSpec> options, bool options_first);

/// A word as the program's lines quote it: „word“.
std::string in_quotes(std::string_view word);

/// The fault of a word the command line has no place for: one past the words a command
/// takes, or any word beside --help and --version, which take none.
std::string stray_argument(std::string_view word);

/// The lines --help and --version print, and the hint after a usage fault.
std::string usage_text();
std::string version_text();
std::string usage_hint();

/// Enters the directory of -C; the line that says why it cannot, or empty.
std::string enter_directory(const std::string& directory);

/// velmor's exit statuses besides 0 and 128 + a signal, as Debian's programs use them.
constexpr int kExitFault = 1;  ///< a file or the terminal could not be used
constexpr int kExitUsage = 2;  ///< the command line itself is wrong

}  // namespace velmor
