// What velmor's command line asks for, word by word, as getopt_long reads it.
#include "app/command_line.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "support/test_app.h"

namespace velmor::testing {
namespace {

using Action = CommandLine::Action;

// One command line and the whole result expected of it. The members after action default to empty,
// and the loop compares all four results, so a row as short as {{"--help"}, Action::ShowHelp} also
// demands an empty directory, command and fault.
struct Case {
  // The words after the program's name; that name itself is not among them.
  std::vector<std::string> arguments;
  Action action;
  std::string directory = {};
  // The subcommand's name and the words behind it, as typed. It is filled on a refusal too: "-V
  // extra" is refused with {"extra"} here.
  std::vector<std::string> command = {};
  std::string fault = {};
};

// Reading ends at the first word that is no option, so "restore -C y" leaves the directory empty
// and hands -C and y to the subcommand. A refusal keeps what was read before it: "-C x
// exportieren" still gives the directory "x".
TEST(CommandLine, ReadsVelmorsOptionsAndStopsAtTheFirstOtherWord) {
  // The rows fill Case by position, so a new member belongs at its end, with a default; anywhere
  // else it shifts the values of the rows.
  const Case cases[] = {
      {{}, Action::Run},
      {{"-C", "reisen"}, Action::Run, "reisen"},
      {{"-Creisen"}, Action::Run, "reisen"},
      {{"--directory=reisen"}, Action::Run, "reisen"},
      {{"--directory", "reisen"}, Action::Run, "reisen"},
      {{"--dir=reisen"}, Action::Run, "reisen"},   // an unambiguous abbreviation
      {{"-C", "a", "-C", "b"}, Action::Run, "b"},  // the last one counts, as with make
      {{"-C", "-V"}, Action::Run, "-V"},           // the word after -C is its directory
      {{"--help"}, Action::ShowHelp},
      {{"-h"}, Action::ShowHelp},
      {{"--version"}, Action::ShowVersion},
      {{"-V"}, Action::ShowVersion},
      {{"--version", "--help"}, Action::ShowHelp},
      {{"-C", "reisen", "--version"}, Action::ShowVersion, "reisen"},
      // Past the first word that is no option, every word is the subcommand's; --help and
      // --version take no such word, not even a subcommand's name.
      {{"--help", "export", "--bogus"},
       Action::Refused,
       "",
       {"export", "--bogus"},
       "überzähliges Argument „export“"},
      {{"-V", "extra"}, Action::Refused, "", {"extra"}, "überzähliges Argument „extra“"},
      {{"--help", "--", "-C"}, Action::Refused, "", {"-C"}, "überzähliges Argument „-C“"},
      {{"--version", "--"}, Action::ShowVersion},
      {{"--", "--help"}, Action::Refused, "", {"--help"}, "unbekannter Befehl „--help“"},
      {{"reisen"}, Action::Refused, "", {"reisen"}, "unbekannter Befehl „reisen“"},
      {{"-C", "x", "export", "-o", "f"}, Action::Run, "x", {"export", "-o", "f"}},
      {{"backup", "--keep", "3"}, Action::Run, "", {"backup", "--keep", "3"}},
      {{"restore", "-C", "y"}, Action::Run, "", {"restore", "-C", "y"}},
      {{"-C", "x", "exportieren", "-o", "f"},
       Action::Refused,
       "x",
       {"exportieren", "-o", "f"},
       "unbekannter Befehl „exportieren“"},
  };
  for (const Case& c : cases) {
    // Names the row in a failure message, since the rows share the same expectation lines.
    std::string shown;
    for (const std::string& word : c.arguments) shown += " " + word;
    const CommandLine line = parse_command_line(c.arguments);
    EXPECT_EQ(line.action, c.action) << shown;
    EXPECT_EQ(line.directory, c.directory) << shown;
    EXPECT_EQ(line.command, c.command) << shown;
    EXPECT_EQ(line.fault, c.fault) << shown;
  }
}

// Only the action and the fault are checked here, not the directory or command. In "-hx" the valid
// -h does not save the line: the x behind it is refused. A missing argument is reported under the
// spelling typed, but an empty one under "-C", even for "--directory=".
TEST(CommandLine, ARefusedOptionIsNamedInOneLine) {
  const std::pair<std::vector<std::string>, std::string> cases[] = {
      {{"--bogus"}, "unbekannte Option „--bogus“"},
      {{"--bogus=1"}, "unbekannte Option „--bogus“"},
      {{"-x"}, "unbekannte Option „-x“"},
      {{"-hx"}, "unbekannte Option „-x“"},
      {{"-C"}, "die Option „-C“ verlangt ein Verzeichnis"},
      {{"--directory"}, "die Option „--directory“ verlangt ein Verzeichnis"},
      {{"--help=yes"}, "die Option „--help“ nimmt kein Argument"},
      {{"--version=2"}, "die Option „--version“ nimmt kein Argument"},
      {{"-C", ""}, "die Option „-C“ verlangt ein Verzeichnis, nicht den leeren Namen „“"},
      {{"--directory="}, "die Option „-C“ verlangt ein Verzeichnis, nicht den leeren Namen „“"},
      {{"-C", "", "export"}, "die Option „-C“ verlangt ein Verzeichnis, nicht den leeren Namen „“"},
  };
  for (const auto& [arguments, fault] : cases) {
    // getopt_long keeps its place in global variables, and each row is parsed in the same process,
    // so a place left over from one refusal, such as the middle of "-hx", would spoil the next
    // row.
    const CommandLine line = parse_command_line(arguments);
    // front() needs at least one word, so a row without arguments cannot join this table.
    EXPECT_EQ(line.action, Action::Refused) << arguments.front();
    EXPECT_EQ(line.fault, fault) << arguments.front();
  }
  // Read again after a refusal, a command line starts afresh.
  EXPECT_EQ(parse_command_line({"-C", "x"}).directory, "x");
}

TEST(CommandLine, TheHelpNamesEveryOptionAndWhereTheDataIs) {
  const std::string help = usage_text();
  // Each text must occur exactly as written, comma and spaces included; where it stands in the
  // help is left open.
  for (const char* option : {"-C, --directory=VERZEICHNIS", "-h, --help", "-V, --version",
                             "VELMOR.DAT", "VELMOR.PRN", "man velmor"})
    EXPECT_NE(help.find(option), std::string::npos) << option;
  EXPECT_NE(usage_hint().find("velmor --help"), std::string::npos);
}

// enter_directory answers with an empty string on success and with the full message on failure.
TEST(CommandLine, ADirectoryThatCannotBeEnteredIsOneLineAndTheProgramStaysWhereItWas) {
  // The working directory belongs to the whole process, so it is noted before the first attempt
  // and put back at the end.
  const std::filesystem::path here = std::filesystem::current_path();
  const TempDir temp;
  const std::filesystem::path scratch = temp.path;
  std::filesystem::create_directories(scratch / "reisen");
  { std::ofstream(scratch / "datei") << "x"; }
  const std::pair<std::string, std::string> refused[] = {
      {(scratch / "fehlt").string(), "es existiert nicht"},
      {(scratch / "datei").string(), "es ist kein Verzeichnis"},
      {"", "es existiert nicht"},
  };
  for (const auto& [directory, reason] : refused) {
    EXPECT_EQ(enter_directory(directory),
              "in das Verzeichnis „" + directory + "“ kann nicht gewechselt werden: " + reason);
    // Checked after each refusal, so that no row starts from a directory an earlier one entered.
    EXPECT_EQ(std::filesystem::current_path(), here);
  }
  EXPECT_EQ(enter_directory((scratch / "reisen").string()), "");
  // Paths compare by their text and current_path() gives the resolved name, so this holds as long
  // as the scratch path contains no symbolic link.
  EXPECT_EQ(std::filesystem::current_path(), scratch / "reisen");
  std::filesystem::current_path(here);
}

}  // namespace
}  // namespace velmor::testing
