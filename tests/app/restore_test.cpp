// velmor restore over a VELMOR.DAT that is damaged, emptied or gone, as the real program:
// the copy comes back, the file it replaces is kept byte for byte with its journal beside
// it, and a file another program works on is left alone. And the line after a refusal of
// a damaged VELMOR.DAT that says which copy to take back.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>

#include "copies_fixture.h"
#include "support/files.h"
#include "support/hot_journal.h"
#include "support/run_velmor.h"

namespace velmor::testing {
namespace {

namespace fs = std::filesystem;

constexpr char kKept[] = "VELMOR.DAT.vor-restore-";
constexpr std::string_view kKeptAfter = ".vor-restore-";

/// Writes bytes over the file at `at`, leaving the rest of it as it is.
void write_over(const std::string& path, std::streamoff at, const std::string& bytes) {
  std::fstream file(path, std::ios::binary | std::ios::in | std::ios::out);
  file.seekp(at);
  file << bytes;
}

/// The names of what restores kept in the directory, sorted: files and their journals,
/// kept under the name of the file replaced (VELMOR.DAT, or the file a link leads to).
std::vector<std::string> kept_in(const fs::path& dir, const std::string& replaced = "VELMOR.DAT") {
  std::vector<std::string> kept = names_in(dir);
  std::erase_if(kept, [&](const std::string& name) {
    return !name.starts_with(replaced + std::string(kKeptAfter));
  });
  return kept;
}

struct Damage {
  const char* what;
  std::function<void(const std::string& path)> apply;
};

const Damage kDamages[] = {
    {"truncated", [](const std::string& path) { fs::resize_file(path, 10000); }},
    {"200 zero bytes at offset 100",
     [](const std::string& path) { write_over(path, 100, std::string(200, '\0')); }},
    {"emptied", [](const std::string& path) { fs::resize_file(path, 0); }},
    {"random bytes",
     [](const std::string& path) {
       std::string noise;
       for (int i = 0; i < 8192; ++i) noise += static_cast<char>((i * 7919 + 13) % 256);
       write_file(path, noise);
     }},
    {"missing", [](const std::string& path) { fs::remove(path); }},
    {"a link to a damaged file",
     [](const std::string& path) {
       const std::string target = fs::path(path).parent_path() / "anderswo.dat";
       fs::rename(path, target);
       fs::create_symlink("anderswo.dat", path);
       fs::resize_file(target, 10000);
     }},
    {"a killed writer's journal beside it",
     [](const std::string& path) { leave_hot_journal(path, "DELETE FROM ReiseTable;"); }},
    {"truncated, a killed writer's journal beside it",
     [](const std::string& path) {
       leave_hot_journal(path, "DELETE FROM ReiseTable;");
       fs::resize_file(path, 10000);
     }},
};

TEST(Restore, TakesTheCopyBackOverAFileHoweverDamagedAndKeepsThatFileByteForByte) {
  for (const Damage& damage : kDamages) {
    SCOPED_TRACE(damage.what);
    const TempDir dir;
    const std::string database = dir.file("VELMOR.DAT"), journal = database + "-journal";
    write_export_fixture(database);
    fs::copy_file(database, dir.file("kopie.dat"));
    damage.apply(database);
    const bool replaced = fs::exists(database), with_journal = fs::exists(journal);
    const std::string bytes = file_bytes(database), journal_bytes = file_bytes(journal);
    // A link stays, and the file it leads to is kept beside that file, under its name.
    const bool linked = fs::is_symlink(database);
    const fs::path file = linked ? fs::canonical(database) : fs::path(database);
    std::vector<std::string> expected = names_in(dir.path);
    std::erase(expected, "VELMOR.DAT-journal");
    if (!replaced) expected.push_back("VELMOR.DAT");

    const Finished run = run_velmor(dir.path, {"restore", "kopie.dat"});
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.err, "");
    EXPECT_EQ(days_in(database), kFixtureNumbers);
    EXPECT_FALSE(fs::exists(journal)) << "never rolled back into the copy";

    EXPECT_EQ(fs::is_symlink(database), linked);
    const std::vector<std::string> kept = kept_in(dir.path, file.filename());
    ASSERT_EQ(kept.size(), std::size_t{replaced} + std::size_t{with_journal});
    std::string said = "VELMOR.DAT aus kopie.dat zurückgeholt";
    if (replaced) {
      EXPECT_EQ(kept[0].size(), file.filename().string().size() + kKeptAfter.size() + 15)
          << kept[0];
      EXPECT_TRUE(file_bytes(dir.file(kept[0])) == bytes) << "kept as it was";
      said += "; die bisherige liegt als " +
              (linked ? (file.parent_path() / kept[0]).string() : kept[0]) + " daneben";
    }
    if (with_journal) {
      EXPECT_EQ(kept[1], kept[0] + "-journal");
      EXPECT_TRUE(file_bytes(dir.file(kept[1])) == journal_bytes) << "its journal as it was";
      said += ", ihr Journal als " + kept[1];
    }
    EXPECT_EQ(run.out, said + "\n");
    expected.insert(expected.end(), kept.begin(), kept.end());
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(names_in(dir.path), expected);
  }
}

TEST(Restore, TheKeptFileAndItsJournalAreStillAPairThatRollsBack) {
  const TempDir dir;
  const std::string database = dir.file("VELMOR.DAT");
  write_export_fixture(database);
  fs::copy_file(database, dir.file("kopie.dat"));
  OtherClient(database).exec("DELETE FROM ReiseTable WHERE SATZNR = '  1'");
  leave_hot_journal(database, "DELETE FROM ReiseTable;");

  ASSERT_EQ(run_velmor(dir.path, {"restore", "kopie.dat"}).status, 0);
  const std::vector<std::string> kept = kept_in(dir.path);
  ASSERT_EQ(kept.size(), 2u);
  // Opened as SQLite opens any file, the kept one is rolled back to its last commit.
  EXPECT_EQ(days_in(dir.file(kept[0])),
            std::vector<std::string>(kFixtureNumbers.begin() + 1, kFixtureNumbers.end()));
  EXPECT_FALSE(fs::exists(dir.file(kept[1])));
}

TEST_F(BackupFixture, ARestoreInASecondThatKeptAFileAlreadyKeepsItsOwnUnderANumber) {
  fs::copy_file(database, dir.file("kopie.dat"));
  // The files restores of this second and of the next ones kept just before.
  std::vector<std::string> earlier;
  for (int later = 0; later < 10; ++later) {
    earlier.push_back(kKept + stamp_in(later));
    write_file(dir.file(earlier.back()), "alt");
  }
  std::string before;
  for (int i = 0; i < 2; ++i) {
    const std::string replaced = "Fassung " + std::to_string(i);
    write_file(database, replaced);
    const Finished run = run_velmor(dir.path, {"restore", "kopie.dat"});
    ASSERT_EQ(run.status, 0) << run.err;
    const std::string kept = run.out.substr(run.out.find(kKept), std::string(kKept).size() + 17);
    // The second of its second, or the third after the one before it.
    const std::string stamp = kept.substr(std::string(kKept).size(), 15);
    EXPECT_EQ(kept, kKept + stamp + (before == kKept + stamp + "-2" ? "-3" : "-2"));
    EXPECT_EQ(file_bytes(dir.file(kept)), replaced);
    EXPECT_EQ(days_in(database), kFixtureNumbers);
    before = kept;
  }
  for (const std::string& name : earlier) EXPECT_EQ(file_bytes(dir.file(name)), "alt");
  EXPECT_EQ(kept_in(dir.path).size(), earlier.size() + 2);
}

TEST_F(BackupFixture, RestoreLeavesAFileAnotherProgramWritesInAsItWas) {
  fs::copy_file(database, dir.file("kopie.dat"));
  // Read before the lock is taken: closing a descriptor of the file drops this process's
  // locks on it.
  const std::string before = file_bytes(database);
  OtherClient writer(database);
  writer.hold_write_lock();
  const Finished run = run_velmor(dir.path, {"restore", "kopie.dat"});
  EXPECT_EQ(run.status, 1);
  EXPECT_EQ(run.err,
            "velmor restore: VELMOR.DAT kann nicht geöffnet werden: die Datei wird gerade von "
            "einem anderen Programm benutzt; sie bleibt unverändert.\n");
  EXPECT_EQ(names_in(dir.path),
            (std::vector<std::string>{"VELMOR.DAT", "VELMOR.DAT-journal", "kopie.dat"}));
  writer.end();
  EXPECT_TRUE(file_bytes(database) == before);
}

// A copy another tool left in WAL mode, its WAL put back into it as the tool ended: read
// as it is, with nothing made beside it, so that it can be taken back again; what comes
// back is in the rollback-journal mode velmor uses, which its commands read as ever. A
// copy with a WAL beside it is refused.
TEST(Restore, ACopyInWalModeComesBackInVelmorsModeAndNothingIsMadeBesideIt) {
  const TempDir dir;
  const std::string database = dir.file("VELMOR.DAT"), copy = dir.file("kopie.dat");
  write_export_fixture(copy);
  put_in_wal_mode(copy);
  const std::string copy_bytes = file_bytes(copy);
  write_export_fixture(database);
  OtherClient(database).exec("DELETE FROM ReiseTable WHERE SATZNR = '  1'");

  for (int i = 1; i <= 2; ++i) {
    SCOPED_TRACE("restore " + std::to_string(i));
    const Finished run = run_velmor(dir.path, {"restore", "kopie.dat"});
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_TRUE(file_bytes(copy) == copy_bytes);
    std::vector<std::string> names = names_in(dir.path);
    std::erase_if(names, [](const std::string& name) { return name.starts_with(kKept); });
    EXPECT_EQ(names, (std::vector<std::string>{"VELMOR.DAT", "kopie.dat"}));
    EXPECT_EQ(kept_in(dir.path).size(), std::size_t(i));
    EXPECT_EQ(file_bytes(database).substr(18, 2), "\x01\x01") << "the rollback-journal mode";
    EXPECT_EQ(days_in(database), kFixtureNumbers);
  }
  for (const std::vector<std::string>& command :
       {std::vector<std::string>{"backup", "sicher.dat"}, {"export", "-o", "reisen.csv"}}) {
    const Finished run = run_velmor(dir.path, command);
    EXPECT_EQ(run.status, 0) << run.err;
  }
  EXPECT_EQ(days_in(dir.file("sicher.dat")), kFixtureNumbers);
  EXPECT_FALSE(fs::exists(database + "-wal"));

  // Once a program holds the copy open in WAL mode, what it holds is whole only with the
  // WAL beside it, which velmor does not read: refused, and nothing changes.
  OtherClient writer(copy);
  ASSERT_TRUE(writer.exec("DELETE FROM ReiseTable WHERE SATZNR = '  1'"));
  ASSERT_GT(fs::file_size(copy + "-wal"), 0u);
  const std::vector<std::string> names = names_in(dir.path);
  const std::string restored = file_bytes(database), wal = file_bytes(copy + "-wal");
  const Finished run = run_velmor(dir.path, {"restore", "kopie.dat"});
  EXPECT_EQ(run.status, 1);
  EXPECT_EQ(run.err,
            "velmor restore: kopie.dat kann nicht geöffnet werden: daneben liegt kopie.dat-wal: "
            "ein anderes Programm schreibt sie im WAL-Modus; sie bleibt mit allen Dateien "
            "daneben unverändert.\n");
  EXPECT_TRUE(file_bytes(database) == restored);
  EXPECT_TRUE(file_bytes(copy + "-wal") == wal);
  EXPECT_EQ(names_in(dir.path), names);
}

// VELMOR.DAT as a link into another directory: the link stays, the file it leads to gets
// the copy in its own directory, and what it held lies beside it under its own name, its
// journal too, as SQLite names the journal of a linked file.
TEST(Restore, ThroughALinkTheLinkStaysAndTheFileItLeadsToGetsTheCopy) {
  const TempDir dir;
  const fs::path work = dir.path / "arbeit", data = dir.path / "daten";
  fs::create_directory(work);
  fs::create_directory(data);
  const std::string target = (data / "reisen.dat").string(), link = (work / "VELMOR.DAT").string();
  write_export_fixture(target);
  fs::copy_file(target, (work / "kopie.dat").string());
  OtherClient(target).exec("DELETE FROM ReiseTable WHERE SATZNR = '  1'");
  leave_hot_journal(target, "DELETE FROM ReiseTable;");
  fs::permissions(target, fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
  fs::create_symlink("../daten/reisen.dat", link);
  const std::string bytes = file_bytes(target), journal = file_bytes(target + "-journal");

  const Finished run = run_velmor(work, {"restore", "kopie.dat"});
  ASSERT_EQ(run.status, 0) << run.err;
  EXPECT_TRUE(fs::is_symlink(link));
  EXPECT_EQ(fs::read_symlink(link), "../daten/reisen.dat");
  EXPECT_EQ(days_in(target), kFixtureNumbers);
  EXPECT_EQ(fs::status(target).permissions(),
            fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
  EXPECT_EQ(names_in(work), (std::vector<std::string>{"VELMOR.DAT", "kopie.dat"}));
  const std::vector<std::string> kept = kept_in(data, "reisen.dat");
  ASSERT_EQ(kept.size(), 2u);
  EXPECT_EQ(names_in(data), (std::vector<std::string>{"reisen.dat", kept[0], kept[1]}));
  EXPECT_EQ(kept[1], kept[0] + "-journal");
  EXPECT_TRUE(file_bytes((data / kept[0]).string()) == bytes);
  EXPECT_TRUE(file_bytes((data / kept[1]).string()) == journal);
  const std::string shown = (fs::canonical(data) / kept[0]).string();
  EXPECT_EQ(run.out, "VELMOR.DAT aus kopie.dat zurückgeholt; die bisherige liegt als " + shown +
                         " daneben, ihr Journal als " + shown + "-journal\n");
}

// A link to nothing: no file is made where it leads, as at the start.
TEST(Restore, ALinkToNothingIsRefusedAndNoFileIsMadeWhereItLeads) {
  const TempDir dir;
  const fs::path data = dir.path / "daten";
  fs::create_directory(data);
  write_export_fixture(dir.file("kopie.dat"));
  fs::create_symlink("daten/reisen.dat", dir.file("VELMOR.DAT"));

  const Finished run = run_velmor(dir.path, {"restore", "kopie.dat"});
  EXPECT_EQ(run.status, 1);
  EXPECT_EQ(run.err,
            "velmor restore: VELMOR.DAT kann nicht geöffnet werden: die Verknüpfung führt zu "
            "keiner Datei; sie bleibt unverändert.\n");
  EXPECT_TRUE(fs::is_symlink(dir.file("VELMOR.DAT")));
  EXPECT_TRUE(fs::is_empty(data));
  EXPECT_EQ(names_in(dir.path), (std::vector<std::string>{"VELMOR.DAT", "daten", "kopie.dat"}));
}

TEST(RestoreHint, ADamagedVelmorDatIsRefusedWithTheCommandThatTakesTheNewestCopyBack) {
  struct Case {
    const char* what;
    std::vector<std::string> copies;
    std::vector<std::string> velmor;  ///< velmor's own options, run from the directory above
    std::string hint;
  };
  const Case cases[] = {
      {"copies beside it",
       {"VELMOR.DAT.20270104-052237", "VELMOR.DAT.20270104-052237-2", "VELMOR.DAT.20261224-180000",
        "VELMOR.DAT.20301301-250000", "VELMOR.DAT.vor-restore-20300101-000000", "VELMOR.DAT.bak-1"},
       {"-C", "reisen"},
       "Neueste Kopie zurückholen:\n"
       "  velmor -C reisen restore VELMOR.DAT.20270104-052237-2"},
      {"only the copy before a conversion",
       {"VELMOR.DAT.bak-1"},
       {"-C", "reisen"},
       "Neueste Kopie zurückholen: velmor -C reisen restore VELMOR.DAT.bak-1"},
      {"no copy",
       {"VELMOR.DAT.vor-restore-20270104-052237"},
       {"--directory=reisen"},
       "Eine Kopie zurückholen: velmor -C reisen restore DATEI"},
  };
  for (const Case& c : cases) {
    for (const std::string command : {"export", "backup"}) {
      SCOPED_TRACE(std::string(c.what) + ", " + command);
      const TempDir above;
      const fs::path dir = above.path / "reisen";
      fs::create_directory(dir);
      write_export_fixture((dir / "VELMOR.DAT").string());
      for (const std::string& copy : c.copies) write_file((dir / copy).string(), "Kopie");
      write_over((dir / "VELMOR.DAT").string(), 100, std::string(200, '\0'));
      const std::vector<std::string> before = names_in(dir);

      std::vector<std::string> arguments = c.velmor;
      arguments.push_back(command);
      const Finished run = run_velmor(above.path, arguments);
      EXPECT_EQ(run.status, 1);
      EXPECT_EQ(run.err, "velmor " + command +
                             ": VELMOR.DAT kann nicht geöffnet werden: die Datei ist beschädigt; "
                             "sie bleibt unverändert.\n" +
                             c.hint + "\n");
      EXPECT_EQ(names_in(dir), before);
    }
  }
}

}  // namespace
}  // namespace velmor::testing
