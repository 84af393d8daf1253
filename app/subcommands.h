#pragma once
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "app/command_line.h"

namespace velmor {

// The subcommands, `velmor NAME …`: each works without the full screen, in the directory
// velmor works in, reads its options after velmor's own, and says each fault in one German
// line on standard error, "velmor NAME: " before it. Statuses: 0 done, kExitFault a file or
// data fault, kExitUsage a wrong command line.

/// How a subcommand was called: velmor's -C as given (empty without one), for a command
/// it tells the user to run, and the words after the subcommand's name.
struct Invocation {
  std::string directory;
  std::vector<std::string> arguments;
};

struct Subcommand {
  std::string_view name;
  std::string_view summary;  ///< its line in velmor's --help
  /// Runs it; the exit status.
  int (*run)(const Invocation& invocation);
};

/// Every subcommand, in the order velmor's --help names them.
const std::vector<Subcommand>& subcommands();
/// The subcommand of that name, or nullptr.
const Subcommand* find_subcommand(std::string_view name);

/// What a subcommand's command line asks for besides its own options.
struct Request {
  bool help = false;  ///< --help: its help text, nothing else
  std::string fault;  ///< the line that says what is wrong with the command line
};

/// The text on standard output; kExitFault, said on standard error, when it cannot be
/// written (a full disk, a closed pipe).
int print_out(std::string_view command, std::string_view text);

/// The command line's fault and the hint to the command's --help; kExitUsage.
int usage_fault(std::string_view command, const std::string& fault);

/// A fault of a file or of its data, in one line; kExitFault.
int file_fault(std::string_view command, const std::string& fault);

/// Runs a subcommand whose command line was read into `request`: its help, its usage fault,
/// or `act`, whose store and file faults end it with their line; a damaged VELMOR.DAT also
/// with the line that says how to take a copy back.
int run_request(std::string_view command, const Invocation& invocation, const Request& request,
                std::string_view help, const std::function<int()>& act);

/// The local time as the names of kept copies carry it: YYYYMMDD-HHMMSS.
std::string time_stamp();

}  // namespace velmor
