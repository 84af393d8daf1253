#pragma once
#include <string>
#include <vector>

namespace velmor {

/// What velmor-pdf's command line asks for: `velmor-pdf [-o AUSGABE] [EINGABE]`.
struct PdfCommandLine {
  enum class Action { Convert, ShowHelp, ShowVersion, Refused };
  Action action = Action::Convert;
  std::string input;   ///< the printer bytes' file; empty or "-" for standard input
  std::string output;  ///< -o: the PDF's file; empty for standard output (also "-o -")
  std::string fault;   ///< Refused: the one line that says what is wrong
};

/// The arguments after the program's name, read as getopt_long reads them.
PdfCommandLine parse_pdf_command_line(const std::vector<std::string>& arguments);

/// The lines --help and --version print, and the hint after a usage fault.
std::string pdf_usage_text();
std::string pdf_version_text();
std::string pdf_usage_hint();

/// The exit statuses besides 0, the same as velmor's own.
constexpr int kPdfExitFault = 1;  ///< the input, the font or the output could not be used
constexpr int kPdfExitUsage = 2;  ///< the command line itself is wrong

}  // namespace velmor
