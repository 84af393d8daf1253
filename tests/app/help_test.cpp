// Every --help as the real program prints it, velmor's own and that of each command in
// its table: read in a terminal of 80 columns, no line wraps.
#include <gtest/gtest.h>

#include "app/subcommands.h"
#include "support/characters.h"
#include "support/run_velmor.h"
#include "support/test_app.h"

namespace velmor::testing {
namespace {

TEST(Help, EveryLineOfEveryHelpFitsAnEightyColumnTerminal) {
  std::vector<std::vector<std::string>> asked = {{"--help"}};
  for (const Subcommand& command : subcommands())
    asked.push_back({std::string(command.name), "--help"});
  const TempDir dir;
  for (const std::vector<std::string>& arguments : asked) {
    const Finished run = run_velmor(dir.path, arguments);
    const std::string shown = ::testing::PrintToString(arguments);
    ASSERT_EQ(run.status, 0) << shown << run.err;
    EXPECT_TRUE(run.out.starts_with("Aufruf: velmor ")) << shown;
    // 79 characters at most: the cursor then stops short of the last column, where a
    // terminal or a pager would wrap the line.
    EXPECT_EQ(lines_wider_than(run.out, 79), std::vector<std::string>{}) << shown;
  }
}

}  // namespace
}  // namespace velmor::testing
