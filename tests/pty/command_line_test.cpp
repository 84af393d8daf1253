// The real program started with -C: it works in that directory, and a start that made a
// new, empty VELMOR.DAT says where, once the screen is given back.
#include <gtest/gtest.h>

#include <filesystem>

#include "expected_screens.h"
#include "pty_session.h"

namespace velmor::testing {
namespace {

constexpr char kMadeNew[] = "velmor: neue, leere Datenbank angelegt: ";

TEST(CommandLine, StartsInTheDirectoryGivenAndSaysWhereItMadeANewFile) {
  // Twice in the same directory: the first start makes the file, the second finds it.
  for (bool first : {true, false}) {
    PtySession s(PtySession::Options{.arguments = {"-C", "reisen"}});
    std::filesystem::create_directories(s.file("reisen"));
    if (!first) put_earlier_database(s.dir() / "reisen");
    s.start();
    ASSERT_TRUE(wait_for_main_screen(s)) << s.dump();
    s.key(TermKey::Esc);
    EXPECT_EQ(s.wait_exit(), 0) << s.dump();
    EXPECT_TRUE(std::filesystem::exists(s.file("reisen/VELMOR.DAT")));
    EXPECT_FALSE(std::filesystem::exists(s.file("VELMOR.DAT")));
    const std::string made_new =
        kMadeNew + (std::filesystem::canonical(s.dir()) / "reisen" / "VELMOR.DAT").string();
    // Below the cleared screen, on its first row; a long path wraps onto the next ones.
    if (first)
      EXPECT_EQ(all_rows(s).find(made_new), 0u) << s.dump();
    else
      EXPECT_EQ(all_rows(s).find(kMadeNew), std::string::npos) << s.dump();
  }
}

}  // namespace
}  // namespace velmor::testing
