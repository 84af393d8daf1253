// velmor backup and velmor restore while a velmor works on the same file on its main
// screen: the copy is made and holds every day saved before it, the restore is refused.
#include <gtest/gtest.h>

#include <filesystem>

#include "expected_screens.h"
#include "pty_session.h"
#include "store/database_copies.h"
#include "support/busy_file.h"
#include "support/export_fixture.h"
#include "support/files.h"
#include "support/run_velmor.h"

namespace velmor::testing {
namespace {

TEST(BackupBesideTheScreen, CopiesTheFileARunningVelmorHoldsAndRestoreWaitsForItsEnd) {
  PtySession s;
  write_export_fixture(s.file("VELMOR.DAT"));
  s.start();
  ASSERT_TRUE(wait_for_main_screen(s)) << s.dump();

  const Finished backup = run_velmor(s.dir(), {"backup", "kopie.dat"});
  ASSERT_EQ(backup.status, 0) << backup.err;
  EXPECT_NO_THROW(check_database(s.file("kopie.dat")));
  OtherClient copy(s.file("kopie.dat"));
  EXPECT_EQ(copy.rows("SELECT count(*) FROM ReiseTable"), std::vector<std::string>{"6"});

  const std::string before = file_bytes(s.file("VELMOR.DAT"));
  const Finished refused = run_velmor(s.dir(), {"restore", "kopie.dat"});
  EXPECT_EQ(refused.status, 1);
  EXPECT_EQ(refused.err,
            "velmor restore: VELMOR.DAT kann nicht geöffnet werden: die Datei wird "
            "bereits von einem anderen velmor benutzt.\n");
  EXPECT_EQ(file_bytes(s.file("VELMOR.DAT")), before);
  EXPECT_TRUE(on_main_screen(s)) << s.dump();

  s.key(TermKey::Esc);
  EXPECT_EQ(s.wait_exit(), 0) << s.dump();
  const Finished restored = run_velmor(s.dir(), {"restore", "kopie.dat"});
  EXPECT_EQ(restored.status, 0) << restored.err;
}

}  // namespace
}  // namespace velmor::testing
