// velmor-pdf: a report as velmor prints it for a line printer, as a PDF of A4 pages.
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "files/temporaries.h"
#include "pdf/command_line.h"
#include "pdf/files.h"
#include "pdf/pages.h"
#include "pdf/pdf_document.h"

namespace {

// Standard error, because standard output may be carrying the PDF.
void say(const std::string& line) {
  std::fprintf(stderr, "velmor-pdf: %s\n", line.c_str());
}

// Returns the exit status. The flush belongs to the check: stdout is buffered, so a full disk may
// show only there.
int print(const std::string& text) {
  if (std::fputs(text.c_str(), stdout) >= 0 && std::fflush(stdout) == 0) return 0;
  say("Schreibfehler");
  return velmor::kPdfExitFault;
}

/// What was changed to fit the page, said on standard error; the PDF is made all the same.
void warn(const velmor::PrintedPages& laid_out) {
  if (laid_out.cut_lines > 0)
    say(std::to_string(laid_out.cut_lines) + " Zeile(n) nach 80 Zeichen abgeschnitten, zuerst " +
        "Seite " + std::to_string(laid_out.first_cut_page) + " Zeile " +
        std::to_string(laid_out.first_cut_line));
  if (laid_out.dropped_controls > 0)
    say(std::to_string(laid_out.dropped_controls) + " Steuerzeichen ausgelassen");
}

/// The font file: VELMOR_PDF_FONT names another one of the same kind.
std::string font_file() {
  // A variable that is set but empty counts as unset.
  const char* chosen = std::getenv("VELMOR_PDF_FONT");
  return chosen != nullptr && *chosen != '\0' ? chosen : std::string(velmor::kDefaultFont);
}

}  // namespace

int main(int argc, char** argv) {
  using velmor::PdfCommandLine;
  // With argc 0 both ends of the range are argv, which gives an empty list instead of stepping
  // past the end.
  const PdfCommandLine line =
      velmor::parse_pdf_command_line({argv + (argc > 0 ? 1 : 0), argv + argc});
  switch (line.action) {
    case PdfCommandLine::Action::ShowHelp:
      return print(velmor::pdf_usage_text());
    case PdfCommandLine::Action::ShowVersion:
      return print(velmor::pdf_version_text());
    case PdfCommandLine::Action::Refused:
      std::fprintf(stderr, "%s\n%s\n", line.fault.c_str(), velmor::pdf_usage_hint().c_str());
      return velmor::kPdfExitUsage;
    case PdfCommandLine::Action::Convert:
      break;
  }
  // Asked before any input is read, so the refusal comes at once instead of after a wait on
  // standard input.
  if (line.output.empty() && ::isatty(STDOUT_FILENO)) {
    say("ein PDF gehört nicht auf das Terminal: -o DATEI");
    return velmor::kPdfExitUsage;
  }
  // Must precede write_output, whose temporary file is to vanish when a signal ends the program.
  velmor::remove_temporaries_on_signals();
  try {
    // Reading, layout and rendering all finish before write_output touches the output, so a fault
    // in the input or the font leaves an existing file alone.
    const velmor::PrintedPages laid_out = velmor::split_pages(velmor::read_input(line.input));
    // Also catches input of nothing but blanks, line ends and form feeds: it may yield pages, but
    // none has a mark.
    if (laid_out.empty()) throw velmor::ConversionFault("die Eingabe ist leer");
    warn(laid_out);
    const std::string version = velmor::pdf_version_text();
    const std::string pdf =
        velmor::render_pdf(laid_out.pages, font_file(), version.substr(0, version.size() - 1));
    velmor::write_output(pdf, line.output, line.input);
  } catch (const velmor::ConversionFault& fault) {
    // The detail is optional and goes out first, leaving the fault itself as the last line.
    if (!fault.detail().empty()) say(fault.detail());
    say(fault.what());
    return velmor::kPdfExitFault;
  }
  return 0;
}
