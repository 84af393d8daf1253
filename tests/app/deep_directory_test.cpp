// velmor -C DIR where DIR's name in full is longer than SQLite's own file layer spells a
// file's name (512 bytes): the commands work there as anywhere, naming their files
// relative to the directory they work in.
#include <gtest/gtest.h>

#include <filesystem>

#include "copies_fixture.h"
#include "support/files.h"
#include "support/run_velmor.h"

namespace velmor::testing {
namespace {

namespace fs = std::filesystem;

TEST(DeepDirectory, TheCommandsWorkInADirectoryDeeperThanSQLiteSpellsAName) {
  const TempDir dir;
  fs::path deep = "reisen";
  while ((dir.path / deep).string().size() <= 640) deep /= "ein-verzeichnis-mit-langem-namen";
  fs::create_directories(dir.path / deep);
  write_export_fixture(dir.file("VELMOR.DAT"));
  fs::rename(dir.file("VELMOR.DAT"), dir.path / deep / "VELMOR.DAT");

  Finished run = run_velmor(dir.path, {"-C", deep, "backup", "kopie.dat"});
  ASSERT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(run.out, "kopie.dat\n");
  run = run_velmor(dir.path, {"-C", deep, "export", "-o", "tage.csv"});
  ASSERT_EQ(run.status, 0) << run.err;
  EXPECT_NE(file_bytes(dir.path / deep / "tage.csv").find("Koeln; Dom"), std::string::npos);
  run = run_velmor(dir.path, {"-C", deep, "restore", "kopie.dat"});
  ASSERT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(run.err, "");
  // What restore kept and what it put back, read again in that directory.
  run = run_velmor(dir.path, {"-C", deep, "backup", "zweite.dat"});
  EXPECT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(file_bytes(dir.path / deep / "zweite.dat").substr(0, 16),
            std::string("SQLite format 3\0", 16));
}

}  // namespace
}  // namespace velmor::testing
