// The real program started with -C: it works in that directory, and a start that made a
// new, empty VELMOR.DAT says where, once the screen is given back; one that found the file
// emptied says so too, with the copy to take back where one lies beside it.
#include <gtest/gtest.h>

#include <filesystem>

#include "expected_screens.h"
#include "pty_session.h"
#include "support/files.h"

namespace velmor::testing {
namespace {

/// The lines as a terminal of `columns` shows them from its first row: each line from a
/// row's start, a line longer than a row going on on the next.
std::string as_rows(const std::vector<std::string>& lines, int columns) {
  std::string rows;
  for (const std::string& line : lines) {
    int column = 0;
    for (const char c : line) {
      const bool starts_character = (c & 0xC0) != 0x80;
      if (starts_character && column == columns) column = 0;
      rows += c;
      column += starts_character ? 1 : 0;
    }
    rows += std::string(static_cast<std::size_t>(columns - column), ' ');
  }
  return rows;
}

TEST(CommandLine, StartsInTheDirectoryGivenAndSaysWhereItMadeANewFile) {
  struct Case {
    const char* what;
    std::function<void(const std::filesystem::path& dir)> prepare;
    /// The lines after the screen, each but the path, which follows the first.
    std::vector<std::string> said;
  };
  const Case cases[] = {
      {"no file",
       [](const std::filesystem::path&) {},
       {"velmor: neue, leere Datenbank angelegt: "}},
      {"an earlier file", [](const std::filesystem::path& dir) { put_earlier_database(dir); }, {}},
      {"an emptied file",
       [](const std::filesystem::path& dir) { write_file(dir / "VELMOR.DAT", ""); },
       {"velmor: VELMOR.DAT war leer (0 Bytes); neue, leere Datenbank angelegt: "}},
      {"an emptied file with copies beside it",
       [](const std::filesystem::path& dir) {
         write_file(dir / "VELMOR.DAT", "");
         for (const char* copy : {"VELMOR.DAT.20261224-180000", "VELMOR.DAT.20270104-052237",
                                  "VELMOR.DAT.vor-restore-20300101-000000"})
           write_file(dir / copy, "Kopie");
       },
       {"velmor: VELMOR.DAT war leer (0 Bytes); neue, leere Datenbank angelegt: ",
        "Neueste Kopie zurückholen: velmor -C reisen restore VELMOR.DAT.20270104-052237"}},
  };
  for (const Case& c : cases) {
    PtySession s(PtySession::Options{.arguments = {"-C", "reisen"}});
    const std::filesystem::path dir = s.dir() / "reisen";
    std::filesystem::create_directories(dir);
    c.prepare(dir);
    s.start();
    ASSERT_TRUE(wait_for_main_screen(s)) << c.what << s.dump();
    s.key(TermKey::Esc);
    EXPECT_EQ(s.wait_exit(), 0) << c.what << s.dump();
    EXPECT_TRUE(std::filesystem::exists(dir / "VELMOR.DAT")) << c.what;
    EXPECT_FALSE(std::filesystem::exists(s.file("VELMOR.DAT"))) << c.what;
    std::vector<std::string> said = c.said;
    if (!said.empty()) said[0] += (std::filesystem::canonical(dir) / "VELMOR.DAT").string();
    // Below the cleared screen, from its first row; a long path wraps onto the next ones.
    const std::string rows = as_rows(said, s.cols());
    EXPECT_EQ(all_rows(s).substr(0, rows.size()), rows) << c.what << s.dump();
    EXPECT_EQ(all_rows(s).find_first_not_of(' ', rows.size()), std::string::npos)
        << c.what << s.dump();
  }
}

}  // namespace
}  // namespace velmor::testing
