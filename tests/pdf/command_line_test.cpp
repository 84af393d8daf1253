// velmor-pdf's command line and its files: where the PDF goes, and what a fault leaves.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "tests/pdf/pdf_reading.h"

namespace velmor::testing {
namespace {

// Code page 437 text: \x94 is "ö", and the hex escape ends there because "l" is no hex digit; a
// letter from a to f next to it would be read into the escape. The form feed is followed by
// nothing but a line end, and the tests expect one page from this, not two.
const std::string kReport = "Anlage zur Reisekostenabrechnung\r\nK\x94ln\r\n\f\r\n";

/// The names in the directory, but the run's own files.
std::vector<std::string> files_in(const TempDir& dir) {
  // The names are sorted because a directory iterator gives them in no set order, and the callers
  // compare the whole list.
  std::vector<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(dir.path))
    if (!entry.path().filename().string().starts_with("run."))
      names.push_back(entry.path().filename());
  std::ranges::sort(names);
  return names;
}

TEST(CommandLine, OutputOptionWritesTheFileAndNothingElse) {
  const TempDir dir;
  const ConverterRun run = run_converter(dir, {"-o", dir.file("bericht.pdf")}, kReport);
  ASSERT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(run.out, "");
  EXPECT_EQ(run.err, "");
  // The listing would also show a temporary file left beside the PDF.
  EXPECT_EQ(files_in(dir), std::vector<std::string>{"bericht.pdf"});
  EXPECT_EQ(pages_read_back(dir.file("bericht.pdf")),
            (std::vector<PageText>{{"Anlage zur Reisekostenabrechnung", "Köln"}}));
  // Made as any new file is, readable by others as the umask allows.
  const auto permissions = std::filesystem::status(dir.file("bericht.pdf")).permissions();
  EXPECT_NE(permissions & std::filesystem::perms::owner_read, std::filesystem::perms::none);
  // Needs a umask that leaves others the read bit: mode 0666 under 022 gives 0644, while under 077
  // this expectation fails.
  EXPECT_NE(permissions & std::filesystem::perms::others_read, std::filesystem::perms::none);
}

// Standard input is empty here, which by itself is a fault with status 1, so the text read back
// can have come from the named file alone. It also covers the "--output=" spelling.
TEST(CommandLine, ReadsTheInputFileNamed) {
  const TempDir dir;
  write_file(dir.file("VELMOR.PRN"), kReport);
  const ConverterRun run =
      run_converter(dir, {dir.file("VELMOR.PRN"), "--output=" + dir.file("b.pdf")}, "");
  ASSERT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(pages_read_back(dir.file("b.pdf")),
            (std::vector<PageText>{{"Anlage zur Reisekostenabrechnung", "Köln"}}));
}

TEST(CommandLine, AFaultLeavesAnOldFileAsItWasAndNoNewOne) {
  const TempDir dir;
  write_file(dir.file("bericht.pdf"), "the PDF of yesterday");
  // The empty standard input is the fault. The output name is already taken, so a converter that
  // opened it for writing before checking its input would lose the old bytes.
  const ConverterRun run = run_converter(dir, {"-o", dir.file("bericht.pdf")}, "");
  EXPECT_EQ(run.status, 1);
  EXPECT_EQ(run.err, "velmor-pdf: die Eingabe ist leer\n");
  EXPECT_EQ(file_bytes(dir.file("bericht.pdf")), "the PDF of yesterday");
  EXPECT_EQ(files_in(dir), std::vector<std::string>{"bericht.pdf"});
}

struct FileFault {
  // Becomes the end of the test's name, so it must be unique and hold just letters, digits and
  // underscores.
  const char* name;
  std::vector<std::string> arguments;  ///< "DIR/" stands for the test's directory
  std::vector<std::string> environment;
  std::string err;  ///< all that standard error says, "DIR/" as above
};

class FileFaults : public ::testing::TestWithParam<FileFault> {};

// With the directory /tmp/x, "DIR/b.pdf" becomes "/tmp/x/b.pdf". The search starts again at the
// front after a replacement, so the directory's own path must not contain "DIR/", or the loop
// would not end.
std::string in_dir(std::string text, const TempDir& dir) {
  for (std::size_t at; (at = text.find("DIR/")) != std::string::npos;)
    text.replace(at, 4, dir.path.string() + "/");
  return text;
}

TEST_P(FileFaults, AreStatusOneWithTheirLineAndLeaveNoFile) {
  const FileFault& c = GetParam();
  const TempDir dir;
  // The parameters exist before the test has its directory, so the placeholders are filled in
  // here, and in the expected line further down.
  std::vector<std::string> arguments;
  for (const std::string& argument : c.arguments) arguments.push_back(in_dir(argument, dir));
  std::vector<std::string> environment;
  for (const std::string& variable : c.environment) environment.push_back(in_dir(variable, dir));
  // Written for all cases, though one alone names it as its font; this way the same listing is
  // expected at the end of each.
  write_file(dir.file("no-font.ttf"), "not a font");
  // The report on standard input is a good one, so the fault has to come from the arguments or the
  // environment.
  const ConverterRun run = run_converter(dir, arguments, kReport, environment);
  EXPECT_EQ(run.status, 1);
  EXPECT_EQ(run.err, in_dir(c.err, dir));
  EXPECT_EQ(run.out, "");
  EXPECT_EQ(files_in(dir), std::vector<std::string>{"no-font.ttf"});
}

// The proportional font must be installed here: if it were missing, its case would get the message
// for a font that cannot be loaded.
const std::string kFonts = "/usr/share/fonts/truetype/dejavu/";

INSTANTIATE_TEST_SUITE_P(
    Files, FileFaults,
    ::testing::Values(
        FileFault{"InputMissing",
                  {"DIR/VELMOR.PRN"},
                  {},
                  "velmor-pdf: „DIR/VELMOR.PRN“ kann nicht gelesen werden: es existiert nicht\n"},
        FileFault{"InputADirectory",
                  {"DIR/"},
                  {},
                  "velmor-pdf: „DIR/“ kann nicht gelesen werden: es ist ein Verzeichnis\n"},
        FileFault{"OutputInAMissingDirectory",
                  {"-o", "DIR/fehlt/b.pdf"},
                  {},
                  "velmor-pdf: „DIR/fehlt/b.pdf“ kann nicht geschrieben werden: es existiert "
                  "nicht\n"},
        FileFault{"FontMissing",
                  {},
                  {"VELMOR_PDF_FONT=DIR/fehlt.ttf"},
                  "velmor-pdf: DIR/fehlt.ttf kann nicht geladen werden\n"
                  "velmor-pdf: Schrift DejaVu Sans Mono fehlt\n"},
        FileFault{"FontNoFont",
                  {},
                  {"VELMOR_PDF_FONT=DIR/no-font.ttf"},
                  "velmor-pdf: DIR/no-font.ttf kann nicht geladen werden\n"
                  "velmor-pdf: Schrift DejaVu Sans Mono fehlt\n"},
        FileFault{"FontNotMonospaced",
                  {},
                  {"VELMOR_PDF_FONT=" + kFonts + "DejaVuSans.ttf"},
                  "velmor-pdf: " + kFonts + "DejaVuSans.ttf\n" +
                      "velmor-pdf: die Schrift hat keine feste Breite\n"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(CommandLine, PrintsItsVersionAndItsHelp) {
  const TempDir dir;
  ConverterRun run = run_converter(dir, {"--version"}, "");
  EXPECT_EQ(run.status, 0);
  // VELMOR_VERSION has to be a string literal, as it is joined to its neighbours at compile time.
  EXPECT_EQ(run.out, "velmor-pdf " VELMOR_VERSION "\n");
  for (const char* help : {"--help", "-h"}) {
    run = run_converter(dir, {help}, "");
    EXPECT_EQ(run.status, 0);
    EXPECT_TRUE(run.out.starts_with("Aufruf: velmor-pdf [-o AUSGABE.pdf] [EINGABE]\n")) << run.out;
    EXPECT_EQ(run.err, "");
    // Short of an 80-column terminal's last column, where a line would wrap.
    EXPECT_EQ(lines_wider_than(run.out, 79), std::vector<std::string>{}) << help;
  }
}

struct UsageFault {
  std::vector<std::string> arguments;
  std::string line;  ///< the first line on standard error
};

class UsageFaults : public ::testing::TestWithParam<UsageFault> {};

TEST_P(UsageFaults, AreStatusTwoWithTheirLineAndTheHint) {
  const TempDir dir;
  // Wrong usage is status 2, where a fault with the files is 1. The input is not empty, so that
  // fault cannot hide the one under test.
  const ConverterRun run = run_converter(dir, GetParam().arguments, kReport);
  EXPECT_EQ(run.status, 2);
  EXPECT_EQ(run.out, "");
  EXPECT_EQ(run.err,
            GetParam().line + "\n„velmor-pdf --help“ zeigt, wie velmor-pdf aufgerufen wird.\n");
}

// The input files named here are never created; status 2 instead of 1 shows that the arguments are
// checked before a file is opened. The last case puts an option between two inputs, and the second
// is still the one reported.
INSTANTIATE_TEST_SUITE_P(
    Words, UsageFaults,
    ::testing::Values(
        UsageFault{{"--bogus"}, "velmor-pdf: unbekannte Option „--bogus“"},
        UsageFault{{"-x", "in.prn"}, "velmor-pdf: unbekannte Option „-x“"},
        UsageFault{{"-o"}, "velmor-pdf: die Option „-o“ verlangt eine Datei"},
        UsageFault{{"--output"}, "velmor-pdf: die Option „--output“ verlangt eine Datei"},
        UsageFault{{"-o", ""}, "velmor-pdf: die Option „-o“ verlangt eine Datei"},
        UsageFault{{"--help=ja"}, "velmor-pdf: die Option „--help“ nimmt kein Argument"},
        UsageFault{{"a.prn", "b.prn"}, "velmor-pdf: mehr als eine Eingabedatei: „b.prn“"},
        UsageFault{{"a.prn", "-o", "x.pdf", "b.prn"},
                   "velmor-pdf: mehr als eine Eingabedatei: „b.prn“"}));

}  // namespace
}  // namespace velmor::testing
