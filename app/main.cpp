// velmor: business-travel days, their allowances and the papers for the tax office.
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "app/actions.h"
#include "app/command_line.h"
#include "app/program.h"
#include "app/standard_error.h"
#include "app/subcommands.h"
#include "reports/file_printer.h"
#include "reports/pdf_converter.h"
#include "text/system_errors.h"

namespace {

/// The help or the version on standard output; a write that fails is said and is status 1,
/// as with every program whose output may go to a full disk or a closed pipe.
int print(const std::string& text) {
  if (std::fputs(text.c_str(), stdout) >= 0 && std::fflush(stdout) == 0) return 0;
  velmor::say("", "Schreibfehler: " + velmor::errno_reason(errno));
  return velmor::kExitFault;
}

}  // namespace

int main(int argc, char** argv) {
  using velmor::CommandLine;
  const CommandLine line = velmor::parse_command_line({argv + (argc > 0 ? 1 : 0), argv + argc});
  switch (line.action) {
    case CommandLine::Action::ShowHelp:
      return print(velmor::usage_text());
    case CommandLine::Action::ShowVersion:
      return print(velmor::version_text());
    case CommandLine::Action::Refused:
      velmor::say("", line.fault);
      velmor::say_hint(velmor::usage_hint());
      return velmor::kExitUsage;
    case CommandLine::Action::Run:
      break;
  }
  if (!line.directory.empty()) {
    if (const std::string fault = velmor::enter_directory(line.directory); !fault.empty()) {
      velmor::say("", fault);
      return velmor::kExitFault;
    }
  }

  if (!line.command.empty()) {
    const velmor::Invocation invocation{line.directory,
                                        {line.command.begin() + 1, line.command.end()}};
    return velmor::find_subcommand(line.command.front())->run(invocation);
  }

  // A printer that went away (a pipe without its reader) and a VELMOR.PRN grown to the
  // file-size limit make a write fail, which is the printer's fault; by default either
  // would end the program at once, without giving the terminal back.
  std::signal(SIGPIPE, SIG_IGN);
  std::signal(SIGXFSZ, SIG_IGN);
  velmor::FilePrinter printer;     // appends to VELMOR.PRN in the current directory
  velmor::ConverterPdfWriter pdf;  // each report also as a PDF in the current directory
  return velmor::run_program(velmor::program_actions(), printer, pdf, line.directory);
}
