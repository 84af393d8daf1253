/*
 * Holds the table of subcommands and the frame their work runs in. run_request takes a request
 * that is already parsed and ends it as a usage fault, as the help text or by running the work,
 * whose exceptions it turns into a line and an exit status. Text goes out through print_out, and
 * usage_fault and file_fault each pair a written line with its status.
 */
#include "app/subcommands.h"

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <ctime>

#include "app/backup_command.h"
#include "app/copy_names.h"
#include "app/export_command.h"
#include "app/restore_command.h"
#include "app/standard_error.h"
#include "store/file_checks.h"
#include "store/store.h"
#include "store/whole_file.h"

namespace velmor {

const std::vector<Subcommand>& subcommands() {
  static const std::vector<Subcommand> all = {
      {"export", "die Reisetage als CSV-Datei für eine Tabellenkalkulation", run_export},
      {"backup", "eine geprüfte Kopie von VELMOR.DAT, auch während velmor läuft", run_backup},
      {"restore", "eine Kopie an die Stelle von VELMOR.DAT zurückholen", run_restore},
  };
  return all;
}

// The pointer leads into the static table, so it stays valid after the return.
const Subcommand* find_subcommand(std::string_view name) {
  for (const Subcommand& subcommand : subcommands())
    if (subcommand.name == name) return &subcommand;
  return nullptr;
}

int print_out(std::string_view command, std::string_view text) {
  // A full disk may show only when the buffer is flushed, so both results count.
  if (std::fwrite(text.data(), 1, text.size(), stdout) == text.size() && std::fflush(stdout) == 0)
    return 0;
  return file_fault(command, "Schreibfehler: " + errno_reason(errno));
}

int usage_fault(std::string_view command, const std::string& fault) {
  say(command, fault);
  std::string help = "velmor ";
  help.append(command).append(" --help");
  say_hint(in_quotes(help) + " zeigt, wie der Befehl aufgerufen wird.");
  return kExitUsage;
}

int file_fault(std::string_view command, const std::string& fault) {
  say(command, fault);
  return kExitFault;
}

int run_request(std::string_view command, const Invocation& invocation, const Request& request,
                std::string_view help, const std::function<int()>& act) {
  // A fault outranks the help: `restore --help x` ends as a usage fault.
  if (!request.fault.empty()) return usage_fault(command, request.fault);
  if (request.help) return print_out(command, help);
  // A file grown to the file-size limit is a write that fails, with its line, rather than
  // the end of the program with its temporary left; a signal that ends the program takes
  // the temporaries with it.
  std::signal(SIGXFSZ, SIG_IGN);
  remove_temporaries_on_signals();
  try {
    return act();
  } catch (const DatabaseDamaged& e) {
    const int status = file_fault(command, e.what());
    // The hint concerns VELMOR.DAT alone; a damaged copy named on the command line gets just the
    // fault line.
    if (e.path == kDatabaseFile) say_hint(restore_hint_here(invocation.directory));
    return status;
  } catch (const StoreError& e) {
    return file_fault(command, e.what());
  } catch (const std::exception& e) {
    return file_fault(command, std::string("Programmfehler: ") + e.what());
  }
}

std::string time_stamp() {
  const std::time_t now = std::time(nullptr);
  std::tm local{};
  ::localtime_r(&now, &local);
  // Eight digits, a hyphen and six digits make 15 characters plus the terminator, well within 32.
  // Two calls in the same second give the same text.
  char text[32];
  std::strftime(text, sizeof text, "%Y%m%d-%H%M%S", &local);
  return text;
}

}  // namespace velmor
