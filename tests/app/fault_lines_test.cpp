// Every fault line velmor writes on standard error begins with the program's name, as the
// lines of Debian's programs do; a hint after it stands as it is.
#include <gtest/gtest.h>

#include <functional>

#include "support/device_nodes.h"
#include "support/files.h"
#include "support/run_velmor.h"
#include "support/test_app.h"

namespace velmor::testing {
namespace {

// Runs the program once for each row of a table, in a new directory that the row may prepare, and
// compares standard error as a whole together with the exit status. A fault found before a command
// is chosen begins with "velmor: ", a later one with the command's name as well. Status 2 goes
// with a wrong command line, 1 with a correct one that could not be carried out.
TEST(FaultLines, EachBeginsWithTheNameOfTheProgramOrOfItsCommand) {
  struct Case {
    std::vector<std::string> arguments;
    std::function<void(const TempDir& dir)> prepare;
    std::string err;
    int status;
    // Last and with a default, so that only the row which sends standard output to the full device
    // has to name it.
    std::string out_file = "";
  };
  const auto nothing = [](const TempDir&) {};
  // With `restore fehlt.dat` the database is empty too, yet the expected line names the missing
  // copy: that fault is the one reported.
  const auto emptied = [](const TempDir& dir) { write_file(dir.file("VELMOR.DAT"), ""); };
  const Case cases[] = {
      {{"--bogus"},
       nothing,
       "velmor: unbekannte Option „--bogus“\n„velmor --help“ zeigt, wie velmor aufgerufen wird.\n",
       2},
      {{"sichern"},
       nothing,
       "velmor: unbekannter Befehl „sichern“\n„velmor --help“ zeigt, wie velmor aufgerufen wird.\n",
       2},
      {{"-C", "", "export"},
       nothing,
       "velmor: die Option „-C“ verlangt ein Verzeichnis, nicht den leeren Namen „“\n"
       "„velmor --help“ zeigt, wie velmor aufgerufen wird.\n",
       2},
      {{"-C", "fehlt"},
       nothing,
       "velmor: in das Verzeichnis „fehlt“ kann nicht gewechselt werden: es existiert nicht\n",
       1},
      {{}, nothing, "velmor: velmor braucht ein Terminal als Ein- und Ausgabe\n", 1},
      {{"--version"},
       nothing,
       "velmor: Schreibfehler: der Datenträger ist voll\n",
       1,
       full_device()},
      {{"export", "--bogus"},
       nothing,
       "velmor export: unbekannte Option „--bogus“\n"
       "„velmor export --help“ zeigt, wie der Befehl aufgerufen wird.\n",
       2},
      {{"export"},
       nothing,
       "velmor export: VELMOR.DAT kann nicht geöffnet werden: die Datei gibt es nicht.\n",
       1},
      {{"backup"},
       emptied,
       "velmor backup: VELMOR.DAT kann nicht geöffnet werden: die Datei ist leer (0 Bytes).\n",
       1},
      {{"restore", "fehlt.dat"},
       emptied,
       "velmor restore: fehlt.dat kann nicht geöffnet werden: die Datei gibt es nicht.\n",
       1},
  };
  for (const Case& c : cases) {
    const TempDir dir;
    c.prepare(dir);
    const Finished run = run_velmor(dir.path, c.arguments, c.out_file);
    // The whole text is compared, so an extra line or a missing hint fails too.
    EXPECT_EQ(run.err, c.err);
    EXPECT_EQ(run.status, c.status) << c.err;
  }
}

}  // namespace
}  // namespace velmor::testing
