/*
 * Turns the program's arguments into one PdfCommandLine and supplies the German texts for help,
 * version and usage faults. The parser runs getopt_long over its own copy of the words and neither
 * prints nor exits: a fault comes back as a record with action Refused, and main does the
 * printing. getopt_long keeps its state in globals, so two calls must not run at the same time.
 */
#include "pdf/command_line.h"

#include <getopt.h>

#include <algorithm>

namespace velmor {

namespace {

// With a null flag pointer getopt_long returns the last member, so "--output" and "-o" reach the
// same case; the all-null entry ends the table.
constexpr option kLongOptions[] = {
    {"output", required_argument, nullptr, 'o'},
    {"help", no_argument, nullptr, 'h'},
    {"version", no_argument, nullptr, 'V'},
    {nullptr, 0, nullptr, 0},
};
// ":": a missing argument is told apart from an unknown option.
constexpr char kShortOptions[] = ":o:hV";

std::string quoted(const std::string& word) {
  return "„" + word + "“";
}

// Starts from a fresh record, so options read before the fault are dropped. The text already
// carries the program's name and is printed without say().
PdfCommandLine refused(std::string fault) {
  PdfCommandLine line;
  line.action = PdfCommandLine::Action::Refused;
  line.fault = "velmor-pdf: " + std::move(fault);
  return line;
}

}  // namespace

PdfCommandLine parse_pdf_command_line(const std::vector<std::string>& arguments) {
  std::vector<std::string> words{"velmor-pdf"};
  words.insert(words.end(), arguments.begin(), arguments.end());
  // getopt_long wants writable, null-terminated pointers and reorders them. They point into the
  // strings of words, which must not grow or change from here on.
  std::vector<char*> argv;
  for (std::string& word : words) argv.push_back(word.data());
  argv.push_back(nullptr);
  const int argc = static_cast<int>(words.size());

  PdfCommandLine line;
  // In glibc 0, unlike 1, also drops a position left inside a cluster such as "-xh" when an
  // earlier call returned early.
  optind = 0;  // afresh for every command line
  opterr = 0;  // its English messages replaced by ours
  for (;;) {
    const int result = getopt_long(argc, argv.data(), kShortOptions, kLongOptions, nullptr);
    if (result == -1) break;
    switch (result) {
      case 'o':
        line.output = optarg;
        // Has to come before "-" is cleared below, since an empty output means standard output
        // from then on.
        if (line.output.empty()) return refused("die Option „-o“ verlangt eine Datei");
        // "-" is standard output, as for other programs; a file of that name is "./-".
        if (line.output == "-") line.output.clear();
        break;
      case 'h':
        line.action = PdfCommandLine::Action::ShowHelp;
        break;
      case 'V':
        // Help wins in either order: "-h -V" keeps ShowHelp, and "-V -h" overwrites ShowVersion.
        if (line.action != PdfCommandLine::Action::ShowHelp)
          line.action = PdfCommandLine::Action::ShowVersion;
        break;
      default: {
        // getopt_long has stepped past the word it refused; a short option it names in optopt.
        const std::string word = argv[std::clamp(optind - 1, 1, argc - 1)];
        const std::string name = word.starts_with("--") ? word.substr(0, word.find('='))
                                                        : std::string("-") + char(optopt);
        if (result == ':') return refused("die Option " + quoted(name) + " verlangt eine Datei");
        // For "--help=x" optopt holds 'h' and the name is cut to "--help"; for an unknown long
        // option optopt is 0.
        if (word.starts_with("--") && optopt != 0)
          return refused("die Option " + quoted(name) + " nimmt kein Argument");
        return refused("unbekannte Option " + quoted(name));
      }
    }
  }
  // getopt_long has moved the words that are no options to the end of argv.
  if (argc - optind > 1) return refused("mehr als eine Eingabedatei: " + quoted(argv[optind + 1]));
  // Without an operand input stays empty, which read_input takes as standard input.
  if (optind < argc) line.input = argv[optind];
  return line;
}

std::string pdf_usage_text() {
  return "Aufruf: velmor-pdf [-o AUSGABE.pdf] [EINGABE]\n"
         "\n"
         "velmor-pdf setzt einen Bericht von velmor, wie er für einen Zeilendrucker in\n"
         "Codepage 437 gedruckt wird, in ein PDF mit DIN-A4-Seiten um: 80 Spalten und\n"
         "bis zu 72 Zeilen je Seite, ein Seitenvorschub beginnt eine neue Seite. Ohne\n"
         "EINGABE liest es die Standardeingabe, ohne -o schreibt es das PDF auf die\n"
         "Standardausgabe. Eine vorhandene AUSGABE wird erst ersetzt, wenn das PDF\n"
         "ganz geschrieben ist, und behält ihre Rechte; ist sie die EINGABE oder keine\n"
         "normale Datei (ein Gerät, eine FIFO, ein Verzeichnis, eine symbolische\n"
         "Verknüpfung), wird sie abgelehnt.\n"
         "\n"
         "Optionen:\n"
         "  -o, --output=AUSGABE.pdf  das PDF in diese Datei schreiben, „-“ ist die\n"
         "                            Standardausgabe\n"
         "  -h, --help                diese Hilfe zeigen und beenden\n"
         "  -V, --version             die Version zeigen und beenden\n";
}

// The closing newline is relied on: main cuts exactly one character off before handing the text to
// render_pdf.
std::string pdf_version_text() {
  return "velmor-pdf " VELMOR_VERSION "\n";
}

std::string pdf_usage_hint() {
  return "„velmor-pdf --help“ zeigt, wie velmor-pdf aufgerufen wird.";
}

}  // namespace velmor
