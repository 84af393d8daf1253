#pragma once
#include <string>
#include <vector>

namespace velmor {

/// What velmor's command line asks for. velmor's own options come first; the first word
/// that is no option begins a subcommand, and what follows it is the subcommand's.
struct CommandLine {
  enum class Action { Run, ShowHelp, ShowVersion, Refused };
  Action action = Action::Run;
  std::string directory;             ///< -C: where to work; empty for where velmor started
  std::vector<std::string> command;  ///< the subcommand and its arguments, if any
  std::string fault;                 ///< Refused: the one line that says what is wrong
};

/// The arguments after the program's name, read as getopt_long reads them.
CommandLine parse_command_line(const std::vector<std::string>& arguments);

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
