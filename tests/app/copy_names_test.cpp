// The copies beside VELMOR.DAT told by their names: which ones --keep removes, which one a
// restore would take back, and the line that says how.
#include "app/copy_names.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "text/cp437.h"

namespace velmor::testing {
namespace {

// The choice is made from names alone, so no files are needed. Names that are not of velmor's form
// are neither counted nor removed.
TEST(CopyNames, KeepRemovesTheOldestCopiesByStampAndNumberNeverTheCopyJustMade) {
  struct Case {
    std::vector<std::string> names;
    // How many of the newest stamped copies stay. The copy just made stays in addition if it is
    // not among them: with keep 1 and stamps of 2030, 2020 and 2025, the 2030 copy fills the
    // count, the 2020 one stays as the one just made, and only 2025 goes.
    int keep;
    std::string made;
    // Compared in order, newest first: with keep 2, the numbers -10 and -9 stay, then -2 is listed
    // before the copy without a number.
    std::vector<std::string> removed;
  };
  const Case cases[] = {
      {{"VELMOR.DAT.20200101-000000", "VELMOR.DAT.20200102-000000"},
       1,
       "VELMOR.DAT.20200102-000000",
       {"VELMOR.DAT.20200101-000000"}},
      // A clock set back: the copy just made is not the newest, and stays all the same.
      {{"VELMOR.DAT.20300101-000000", "VELMOR.DAT.20200101-000000", "VELMOR.DAT.20250101-000000"},
       1,
       "VELMOR.DAT.20200101-000000",
       {"VELMOR.DAT.20250101-000000"}},
      // A copy of another name counts none of the others.
      {{"VELMOR.DAT.20200101-000000", "kopie.dat"}, 1, "kopie.dat", {}},
      {{"VELMOR.DAT.20200101-000000", "VELMOR.DAT.2020010-0000000", "VELMOR.DAT.20200101_000000",
        "xVELMOR.DAT.20200101-000000", "VELMOR.DAT.20200101-00000a", "VELMOR.DAT.20200102-000000"},
       1,
       "VELMOR.DAT.20200102-000000",
       {"VELMOR.DAT.20200101-000000"}},
      // Copies of one second by their numbers, -10 after -9; no number before -2.
      {{"VELMOR.DAT.20200101-000000-9", "VELMOR.DAT.20200101-000000",
        "VELMOR.DAT.20200101-000000-10", "VELMOR.DAT.20200101-000000-2"},
       2,
       "VELMOR.DAT.20200101-000000-10",
       {"VELMOR.DAT.20200101-000000-2", "VELMOR.DAT.20200101-000000"}},
      // Names velmor never gives a copy: a stamp of no day or second, the numbers 1 and 02,
      // the file a restore kept.
      {{"VELMOR.DAT.20201301-250000", "VELMOR.DAT.20200230-000000", "VELMOR.DAT.20200101-000000-1",
        "VELMOR.DAT.20200101-000000-02", "VELMOR.DAT.20200101-000000-",
        "VELMOR.DAT.20200102-000000", "VELMOR.DAT.vor-restore-20200101-000000",
        "VELMOR.DAT.20200101-000000"},
       1,
       "VELMOR.DAT.20200102-000000",
       {"VELMOR.DAT.20200101-000000"}},
  };
  // Three rows share one value of made, so the printed lists, not this label, tell those apart in
  // a failure.
  for (const Case& c : cases)
    EXPECT_EQ(copies_to_remove(c.names, c.keep, c.made), c.removed) << c.made;
}

// A stamped copy wins over any .bak, a .bak over none, and with neither the placeholder DATEI
// stands in the command. A directory given with -C is repeated in it, quoted where the shell would
// split it.
TEST(CopyNames, TheHintNamesTheNewestCopyAsTheWholeCommandToRun) {
  struct Case {
    const char* what;
    // In no particular order, with names mixed in that are no copies.
    std::vector<std::string> names;
    // The directory as given to -C; empty puts no -C into the command.
    std::string directory;
    std::string hint;
  };
  // Serves only the rows without a directory, because -C stands between "velmor" and "restore".
  const std::string newest = "Neueste Kopie zurückholen: velmor restore ";
  // The names to be passed over carry stamps of 2099, later than the true copy's 2027, so one
  // taken by mistake would show in the hint. In the quoted directory, '\'' closes the quotes, adds
  // an escaped apostrophe and opens them again. For the width, "Büro/27" makes a line of 79
  // characters in 81 bytes, which stays whole; "Büro/2027" would make 81 characters, so the
  // command moves to the next line.
  const Case cases[] = {
      {"the newest stamp",
       {"VELMOR.DAT", "VELMOR.DAT.20261224-180000", "VELMOR.DAT.20270104-052237",
        "VELMOR.DAT.20270103-235959"},
       "",
       newest + "VELMOR.DAT.20270104-052237"},
      {"the highest number of the newest stamp",
       {"VELMOR.DAT.20270104-052237-9", "VELMOR.DAT.20270104-052237-10",
        "VELMOR.DAT.20270104-052237", "VELMOR.DAT.20270104-052237-2"},
       "",
       newest + "VELMOR.DAT.20270104-052237-10"},
      {"no stamp, a kept file, a temporary, a journal",
       {"VELMOR.DAT.20991301-250000", "VELMOR.DAT.vor-restore-20990101-000000",
        ".VELMOR.DAT.20990101-000000.Xy12Ab", "VELMOR.DAT.20990101-000000-journal",
        "VELMOR.DAT.20270104-052237"},
       "",
       newest + "VELMOR.DAT.20270104-052237"},
      {"a stamped copy before a .bak",
       {"VELMOR.DAT.bak-3", "VELMOR.DAT.20200101-000000"},
       "",
       newest + "VELMOR.DAT.20200101-000000"},
      {"the .bak of the highest version where there is no stamped copy",
       {"VELMOR.DAT.bak-2", "VELMOR.DAT.bak-10", "VELMOR.DAT.bak-1",
        "VELMOR.DAT.vor-restore-20270104-052237", "VELMOR.DAT.bak-x"},
       "",
       newest + "VELMOR.DAT.bak-10"},
      {"no copy at all",
       {"VELMOR.DAT", "VELMOR.DAT-journal", "VELMOR.DAT.vor-restore-20270104-052237", "VELMOR.PRN"},
       "",
       "Eine Kopie zurückholen: velmor restore DATEI"},
      {"-C",
       {"VELMOR.DAT.20270104-052237"},
       "reisen",
       "Neueste Kopie zurückholen: velmor -C reisen restore VELMOR.DAT.20270104-052237"},
      {"-C and no copy",
       {},
       "/home/anna/reisen",
       "Eine Kopie zurückholen: velmor -C /home/anna/reisen restore DATEI"},
      {"-C of a directory the shell would split",
       {},
       "Reisen 2027/Anna's",
       "Eine Kopie zurückholen: velmor -C 'Reisen 2027/Anna'\\''s' restore DATEI"},
      // 79 columns, in more bytes: one line still.
      {"-C in exactly 79 columns",
       {"VELMOR.DAT.20270104-052237"},
       "Büro/27",
       "Neueste Kopie zurückholen: velmor -C Büro/27 restore VELMOR.DAT.20270104-052237"},
      {"-C past 79 columns: the command on a line of its own",
       {"VELMOR.DAT.20270104-052237"},
       "Büro/2027",
       "Neueste Kopie zurückholen:\n"
       "  velmor -C Büro/2027 restore VELMOR.DAT.20270104-052237"},
  };
  for (const Case& c : cases) {
    const std::string hint = restore_hint(c.names, c.directory);
    EXPECT_EQ(hint, c.hint) << c.what;
    std::size_t start = 0;
    // The body sets end before the step reads it. The last line ends at hint.size(), which moves
    // start one past that and stops the loop; with <= an empty last line is still looked at.
    for (std::size_t end; start <= hint.size(); start = end + 1) {
      // find gives npos, the largest size_t, when no line break is left, and min turns that into
      // the end of the hint.
      end = std::min(hint.find('\n', start), hint.size());
      // Counts characters, not bytes, since each ü takes two bytes in UTF-8; a byte count would
      // fail the row of exactly 79 columns.
      EXPECT_LE(utf8_characters(hint.substr(start, end - start)), 79u) << c.what << ": " << hint;
    }
  }
}

}  // namespace
}  // namespace velmor::testing
