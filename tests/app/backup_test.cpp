// velmor backup and velmor restore as the real program, beside another SQLite client of
// the file: what the copy holds, the locks waited for or refused, a killed writer's
// journal, the copies --keep leaves, and the file restore puts back or keeps.
#include <gtest/gtest.h>
#include <sqlite3.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <map>
#include <thread>

#include "app/copy_names.h"
#include "copies_fixture.h"
#include "store/database_copies.h"
#include "support/as_user.h"
#include "support/device_nodes.h"
#include "support/files.h"
#include "support/run_velmor.h"

namespace velmor::testing {
namespace {

namespace fs = std::filesystem;

// Backup reads beside a writer that holds SQLite's RESERVED lock, which still lets others read.
// The uncommitted DELETE must not show in the copy, and the source file must not change by a byte.
TEST_F(BackupFixture, TheCopyHoldsTheLastCommitWhileAnotherWriterHasNotBegunToCommit) {
  OtherClient writer(database);
  ASSERT_TRUE(writer.exec("BEGIN IMMEDIATE"));  // RESERVED: it writes, nothing committed
  ASSERT_TRUE(writer.exec("DELETE FROM ReiseTable"));
  // Taken after the DELETE, so that the later comparison measures what the backup does to the file
  // and not what the writer did before it.
  const std::string before = file_bytes(database);

  const Finished run = run_velmor(dir.path, {"backup", "kopie.dat"});
  ASSERT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(run.out, "kopie.dat\n");
  EXPECT_EQ(file_bytes(database), before);
  writer.end();
  EXPECT_NO_THROW(check_database(dir.file("kopie.dat")));
  // The full list, although the writer had deleted all the rows in its open transaction: the copy
  // shows the state of the last commit.
  EXPECT_EQ(days_in(dir.file("kopie.dat")), kFixtureNumbers);
  // A file velmor starts on, with the days in it.
  auto store = Store::open_database(dir.file("kopie.dat"));
  EXPECT_EQ(store->row_count(Table::Reise), 6);
}

// Both rounds share one directory and one database. The first round commits the removal of ' 17',
// so in the second the same DELETE finds no row; the lock alone is what the backup runs into
// there.
TEST_F(BackupFixture, ACommitInProgressIsWaitedForAndOneThatDoesNotEndIsOneLine) {
  for (const bool ends : {true, false}) {
    OtherClient writer(database);
    // EXCLUSIVE keeps other connections from reading a rollback-journal database, unlike the
    // RESERVED lock of the test before; the backup can neither read past it nor start.
    ASSERT_TRUE(writer.exec("BEGIN EXCLUSIVE"));
    ASSERT_TRUE(writer.exec("DELETE FROM ReiseTable WHERE SATZNR = ' 17'"));
    // The commit ends a moment after the backup began to wait; or never, within the wait.
    std::thread commit([&] {
      // In the round that never commits the thread ends at once and the lock stays until
      // writer.end() below, after the backup has given up.
      if (!ends) return;
      // Half a second is well inside the 5 seconds the refusal names, so the backup finds the lock
      // released while it still waits.
      std::this_thread::sleep_for(std::chrono::milliseconds(500));
      writer.exec("COMMIT");
    });
    const Finished run = run_velmor(dir.path, {"backup", "kopie.dat"});
    // Joined before anything is checked: the connection is then used by one thread again, and no
    // early return can destroy a joinable std::thread, which would terminate the whole test
    // program.
    commit.join();
    if (ends) {
      EXPECT_EQ(run.status, 0) << run.err;
      // The list without its last entry, ' 17': the backup read after the COMMIT and did not copy
      // the state it met when it started.
      EXPECT_EQ(days_in(dir.file("kopie.dat")),
                std::vector<std::string>(kFixtureNumbers.begin(), kFixtureNumbers.end() - 1));
      // The next round writes to the same name. Left in place, this copy would be refused as an
      // existing file and the message about the lock would not appear.
      fs::remove(dir.file("kopie.dat"));
    } else {
      EXPECT_EQ(run.status, 1);
      EXPECT_EQ(run.err,
                "velmor backup: VELMOR.DAT kann nicht gelesen werden: ein anderes Programm "
                "speichert seit 5 Sekunden darin; später noch einmal versuchen.\n");
      writer.end();
    }
  }
  // After both rounds the database stands alone: the refused backup leaves neither a partial copy
  // nor a temporary file.
  EXPECT_EQ(names_in(dir.path), std::vector<std::string>{"VELMOR.DAT"});
}

// A VELMOR.DAT another tool left in WAL mode is read as it is, with nothing made beside
// it; the copy is in the rollback-journal mode velmor uses.
TEST_F(BackupFixture, AFileInWalModeIsReadWithNothingMadeBesideIt) {
  // An ordinary SQLite connection to a WAL database makes a -wal and a -shm file beside it, even
  // to read. The list of names below would show either of them.
  put_in_wal_mode(database);
  const std::string before = file_bytes(database);
  // Two commands run on the same file in turn, so the second also shows that the first left it
  // readable. Their outputs have different names and both appear in the list below.
  for (const std::vector<std::string>& command :
       {std::vector<std::string>{"backup", "kopie.dat"}, {"export", "-o", "reisen.csv"}}) {
    const Finished run = run_velmor(dir.path, command);
    EXPECT_EQ(run.status, 0) << run.err;
  }
  EXPECT_EQ(names_in(dir.path),
            (std::vector<std::string>{"VELMOR.DAT", "kopie.dat", "reisen.csv"}));
  // Compared inside EXPECT_TRUE, so that a failure does not print two whole databases.
  EXPECT_TRUE(file_bytes(database) == before);
  // Bytes 18 and 19 of an SQLite header are the write and read format versions: 1 stands for the
  // rollback journal, 2 for WAL. Copying the source byte for byte would carry the 2s along.
  EXPECT_EQ(file_bytes(dir.file("kopie.dat")).substr(18, 2), "\x01\x01");
  EXPECT_EQ(days_in(dir.file("kopie.dat")), kFixtureNumbers);
}

// A hot journal means the database file may hold half a commit. Readers must not use it and must
// not roll it back either; the message leaves that to a start of velmor itself.
TEST_F(BackupFixture, AKilledWritersJournalIsRefusedByEveryCommandThatReads) {
  leave_hot_journal(database, "DELETE FROM ReiseTable;");
  // Both files are recorded, because an ordinary SQLite open would play the journal back: that
  // changes the database and removes the journal.
  const std::string before = file_bytes(database), journal = file_bytes(database + "-journal");
  const std::string reason =
      "VELMOR.DAT kann nicht geöffnet werden: daneben liegt VELMOR.DAT-journal, das Journal "
      "eines beim Speichern abgebrochenen Programms; einmal velmor starten, das macht das "
      "Speichern rückgängig; sie bleibt unverändert.\n";
  // Run without a file argument, so the commands would choose their own output. The list of names
  // at the end of the loop shows that none was begun.
  for (const std::string command : {"export", "backup"}) {
    const Finished run = run_velmor(dir.path, {command});
    EXPECT_EQ(run.status, 1) << command;
    EXPECT_EQ(run.err, "velmor " + command + ": " + reason);
    EXPECT_EQ(file_bytes(database), before);
    EXPECT_EQ(file_bytes(database + "-journal"), journal);
    EXPECT_EQ(names_in(dir.path), (std::vector<std::string>{"VELMOR.DAT", "VELMOR.DAT-journal"}));
  }
  // A copy holding it would be restored with half a commit: refused, nothing changed.
  const TempDir other;
  // The target is a sound database in a directory of its own. Only the source has a journal beside
  // it, so the refusal must come from looking at the source.
  write_export_fixture(other.file("VELMOR.DAT"));
  const std::string kept = file_bytes(other.file("VELMOR.DAT"));
  const Finished run = run_velmor(other.path, {"restore", database});
  EXPECT_EQ(run.status, 1);
  // Only the advice is looked for, since the message also names the source, here given with its
  // full path.
  EXPECT_NE(run.err.find("einmal velmor starten"), std::string::npos) << run.err;
  // The target keeps its bytes, and the list of names after it shows that no vor-restore file was
  // set aside: the source is judged before the target is touched.
  EXPECT_EQ(file_bytes(other.file("VELMOR.DAT")), kept);
  EXPECT_EQ(names_in(other.path), std::vector<std::string>{"VELMOR.DAT"});
}

TEST_F(BackupFixture, KeepRemovesOnlyTheOldestCopiesOfItsOwnNameAndNamesEach) {
  // Not copies: names velmor gives other files, and names like a copy's that velmor
  // never gives (no day of the calendar, a number 1).
  const std::vector<std::string> others = {
      "VELMOR.DAT.bak-1",           "VELMOR.DAT.vor-restore-20200101-000000",
      "VELMOR.DAT.2020-01-01",      "VELMOR.DAT.20200101-000000.txt",
      "VELMOR.DAT.20201301-250000", "VELMOR.DAT.20200104-000000-1"};
  // Each of them one of velmor's databases, so that only its name tells.
  for (const char* stamp : {"20200101-000000", "20200102-000000", "20200103-000000",
                            "20200103-000000-2", "20200104-000000"})
    fs::copy_file(database, dir.file(copy_name(stamp)));
  // Full databases as well, so a --keep that judged by content alone would count them and remove
  // some.
  for (const std::string& name : others) fs::copy_file(database, dir.file(name));
  // The copy this run makes counts towards the 3, so two of the five older ones stay and three go.
  const Finished run = run_velmor(dir.path, {"backup", "--keep", "3"});
  ASSERT_EQ(run.status, 0) << run.err;
  const std::string made = run.out.substr(0, run.out.size() - 1);
  EXPECT_TRUE(copy_age(made)) << made;
  // The newest three stay: the one made, the 4th, and the second of the 3rd.
  std::vector<std::string> expected = others;
  // From new to old the copies are: the one made, 20200104-000000, 20200103-000000-2,
  // 20200103-000000, 20200102-000000, 20200101-000000. The cut falls between the two of the same
  // second, where the one numbered 2 is the newer.
  expected.insert(expected.end(), {"VELMOR.DAT", copy_name("20200104-000000"),
                                   copy_name("20200103-000000-2"), made});
  std::sort(expected.begin(), expected.end());
  EXPECT_EQ(names_in(dir.path), expected);
  EXPECT_EQ(days_in(dir.file(made)), kFixtureNumbers);
  // Removals are named on standard error from the newest to the oldest, which leaves standard
  // output to the name of the new copy.
  EXPECT_EQ(run.err,
            "velmor backup: entfernt: VELMOR.DAT.20200103-000000\n"
            "velmor backup: entfernt: VELMOR.DAT.20200102-000000\n"
            "velmor backup: entfernt: VELMOR.DAT.20200101-000000\n");
}

// In a directory all users write in, with the sticky bit (a team share, /tmp), --keep
// counts and removes only the user's own copies: what another user or another program put
// there under a copy's name, older or newer than those copies, stays and counts for
// nothing, and so does what only looks like a copy.
TEST(KeepInASharedDirectory, RemovesOnlyTheUsersOwnCopiesAndCountsNothingElse) {
  // Creating files as another user takes root; under any other account the test is skipped and not
  // failed.
  if (::geteuid() != 0) GTEST_SKIP() << "only root can plant files as a second user";
  const TempDir top;
  // Group and others may pass through the directory but not list it: the second user has to reach
  // the shared directory below it by its path.
  fs::permissions(top.path, fs::perms::owner_all | fs::perms::group_exec | fs::perms::others_exec);
  const fs::path shared = top.path / "geteilt", elsewhere = top.path / "anderswo";
  fs::create_directories(shared);
  fs::create_directories(elsewhere);
  // Mode 1777, as /tmp has it: all may create files, but the sticky bit lets a file be removed
  // only by its owner, the directory's owner or root. This test runs as root, so the system would
  // not stop a wrong removal here.
  fs::permissions(shared, fs::perms::all | fs::perms::sticky_bit);
  const std::string database = (shared / "VELMOR.DAT").string();
  write_export_fixture(database);
  const std::string copy_bytes = file_bytes(database);
  const std::string outside = (elsewhere / "kopie.dat").string();
  // Target of the planted links. It lies outside the shared directory, and its bytes are compared
  // at the end to show that nothing wrote through a link.
  write_file(outside, copy_bytes);
  std::string other_program;
  {
    const std::string path = (elsewhere / "fremd.db").string();
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(path.c_str(), &db), SQLITE_OK);
    exec_sql(db, "CREATE TABLE kunden (name TEXT)");
    sqlite3_close(db);
    // Read after sqlite3_close, when the table is in the file. The bytes make a valid SQLite
    // database that has none of velmor's tables.
    other_program = file_bytes(path);
  }
  const std::vector<std::string> real = {copy_name("20200101-000000"), copy_name("20200102-000000"),
                                         copy_name("20200103-000000")};
  // The three copies --keep may count. All other files planted below carry either a copy's name
  // without being the user's own copy, or a name that is no copy's.
  for (const std::string& name : real) write_file((shared / name).string(), copy_bytes);

  // One kind of thing to plant: what names it in a failure, owner is the user who must create it,
  // make creates it at the path given.
  struct Planted {
    const char* what;
    uid_t owner;
    std::function<void(const std::string& path)> make;
  };
  // The cases differ in owner, in kind of file and in content. The hard link is a regular file of
  // the user's with a copy's content, so only its second name sets it apart from a real copy.
  const Planted planted[] = {
      {"another user's text file", kNobody,
       [](const std::string& path) { write_file(path, "kein Backup\n"); }},
      {"another user's copy of velmor's", kNobody,
       [&](const std::string& path) { write_file(path, copy_bytes); }},
      {"another user's link to a copy", kNobody,
       [&](const std::string& path) { fs::create_symlink(outside, path); }},
      {"another user's FIFO", kNobody,
       [](const std::string& path) { ::mkfifo(path.c_str(), 0666); }},
      {"the user's text file", 0, [](const std::string& path) { write_file(path, "Notizen\n"); }},
      {"the user's database of another program", 0,
       [&](const std::string& path) { write_file(path, other_program); }},
      {"the user's link to a copy", 0,
       [&](const std::string& path) { fs::create_symlink(outside, path); }},
      {"a second name of the user's copy", 0,
       [&](const std::string& path) { fs::create_hard_link(outside, path); }},
      {"the user's FIFO", 0, [](const std::string& path) { ::mkfifo(path.c_str(), 0600); }},
      {"the user's directory", 0, [](const std::string& path) { fs::create_directory(path); }},
  };
  // Each planted twice: newer than every copy, where counting it would cost the newest
  // copy its place, and older, where counting it would remove it.
  std::vector<std::string> expected = {"VELMOR.DAT", real.back()};
  // The index becomes the seconds of the stamp, so each entry gets names of its own: entry 3 is
  // planted as 20980101-000003 and as 20100101-000003.
  for (std::size_t i = 0; i < std::size(planted); ++i) {
    for (const char* year : {"2098", "2010"}) {
      const std::string name =
          copy_name(std::string(year) + "0101-0000" + (i < 10 ? "0" : "") + std::to_string(i));
      const std::string path = (shared / name).string();
      // Root makes its own files directly. The others must be created by the second user, because
      // the owner of the file is what those cases are about.
      if (planted[i].owner == 0) {
        planted[i].make(path);
      } else {
        ASSERT_TRUE(output_as(planted[i].owner, [&] {
          planted[i].make(path);
          return std::string();
        }));
      }
      std::error_code error;
      // The makers ignore the results of their calls, so a failed mkfifo would first show here.
      // symlink_status looks at the link itself and does not open a FIFO.
      ASSERT_TRUE(fs::exists(fs::symlink_status(path, error))) << planted[i].what;
      expected.push_back(name);
    }
  }
  // The user's own copies under names velmor never gives one: no day of the calendar, a
  // killed backup's temporary, a journal.
  for (const std::string& name :
       {copy_name("20201301-250000"), "." + copy_name("20190101-000000") + ".Xy12Ab",
        copy_name("20190101-000000") + "-journal"}) {
    // The content is that of a real copy and the owner is the user, so nothing but the name can
    // keep these from being counted.
    write_file((shared / name).string(), copy_bytes);
    expected.push_back(name);
  }
  // Bytes of the regular files before the run. Others are left out: reading a FIFO with no writer
  // would block, and links and directories have no content of their own to compare.
  std::map<std::string, std::string> before;
  for (const std::string& name : names_in(shared))
    if (fs::is_regular_file(fs::symlink_status(shared / name)))
      before[name] = file_bytes((shared / name).string());

  // With --keep 2 the new copy and real[2] stay, and real[1] and real[0] go. Counting one of the
  // things planted for 2098 would push real[2] out as well.
  const Finished run = run_velmor(shared, {"backup", "--keep", "2"});
  ASSERT_EQ(run.status, 0) << run.err;
  const std::string made = run.out.substr(0, run.out.size() - 1);
  EXPECT_EQ(run.err,
            "velmor backup: entfernt: " + real[1] + "\nvelmor backup: entfernt: " + real[0] + "\n");
  expected.push_back(made);
  std::sort(expected.begin(), expected.end());
  EXPECT_EQ(names_in(shared), expected);
  for (const auto& [name, bytes] : before) {
    // Skipping is harmless: the exact list of names was compared just above, so a file missing
    // here is one of the two expected to go.
    if (!fs::exists(shared / name)) continue;  // a copy removed
    EXPECT_TRUE(file_bytes((shared / name).string()) == bytes) << name;
  }
  EXPECT_EQ(file_bytes(outside), copy_bytes);
}

// When the name for the current second is taken, backup adds a number, starting at 2, and leaves
// the existing file alone. Standard output carries the new name and nothing else.
TEST_F(BackupFixture, ABackupInASecondThatHasOneAlreadyIsACopyOfItsOwnNamedAloneOnStandardOutput) {
  // The copies of this second and of the next ones, as a backup just before made them.
  std::vector<std::string> earlier;
  // Ten seconds are filled because the clock runs on between this loop and the two backups.
  // Whichever of these seconds a backup falls in, its plain name is taken.
  for (int later = 0; later < 10; ++later) {
    earlier.push_back(copy_name(stamp_in(later)));
    write_file(dir.file(earlier.back()), "alt");
  }
  std::vector<std::string> expected = earlier;
  expected.push_back("VELMOR.DAT");
  // Empty in the first round. The second round needs it, since two backups in one second give -2
  // and -3, while a new second starts at -2 again.
  std::optional<CopyAge> before;
  for (int i = 0; i < 2; ++i) {
    const Finished run = run_velmor(dir.path, {"backup"});
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.err, "");
    ASSERT_TRUE(run.out.ends_with("\n")) << run.out;
    const std::string made = run.out.substr(0, run.out.size() - 1);
    const std::optional<CopyAge> age = copy_age(made);
    ASSERT_TRUE(age) << run.out;
    // The second of its second, or the third after the one before it.
    EXPECT_EQ(age->number, before && before->stamp == age->stamp ? 3 : 2) << made;
    // Putting stamp and number together again must give the same name, so copy_age and the name
    // backup writes agree on the form.
    EXPECT_EQ(made, copy_name(age->stamp) + "-" + std::to_string(age->number));
    EXPECT_EQ(days_in(dir.file(made)), kFixtureNumbers);
    expected.push_back(made);
    before = age;
  }
  std::sort(expected.begin(), expected.end());
  EXPECT_EQ(names_in(dir.path), expected);
  // The files already there hold no database, only this text; their names alone made backup step
  // aside.
  for (const std::string& name : earlier) EXPECT_EQ(file_bytes(dir.file(name)), "alt");
}

// A name given by the user is refused when taken, unlike the name backup chooses itself, which
// gets a number. What the file holds does not matter: here it is no database.
TEST_F(BackupFixture, AnExistingCopyIsNeverOverwritten) {
  write_file(dir.file("kopie.dat"), "alt");
  const Finished run = run_velmor(dir.path, {"backup", "kopie.dat"});
  EXPECT_EQ(run.status, 1);
  EXPECT_EQ(run.err, "velmor backup: kopie.dat gibt es schon; die Datei bleibt, wie sie ist\n");
  EXPECT_EQ(file_bytes(dir.file("kopie.dat")), "alt");
  EXPECT_EQ(names_in(dir.path), (std::vector<std::string>{"VELMOR.DAT", "kopie.dat"}));
}

TEST_F(BackupFixture, RestorePutsACheckedCopyBackAndKeepsTheFileItReplaces) {
  ASSERT_EQ(run_velmor(dir.path, {"-C", ".", "backup", "kopie.dat"}).status, 0);
  // Runs outside a transaction, so SQLite commits it at once. The file now differs from the copy
  // by one day, which tells a restored file from one left alone.
  OtherClient(database).exec("DELETE FROM ReiseTable WHERE SATZNR = '  1'");
  const std::string replaced = file_bytes(database);

  const Finished run = run_velmor(dir.path, {"restore", "kopie.dat"});
  ASSERT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(days_in(database), kFixtureNumbers);
  const std::vector<std::string> names = names_in(dir.path);
  // Stops the test when the number is wrong, as names[1] is read next. In byte order capitals come
  // before small letters: VELMOR.DAT, VELMOR.DAT.vor-restore-..., kopie.dat.
  ASSERT_EQ(names.size(), 3u);
  const std::string& kept = names[1];
  EXPECT_TRUE(kept.starts_with("VELMOR.DAT.vor-restore-")) << kept;
  // The time of the run is not known, so only the length of the stamp is checked, against a sample
  // of the same form.
  EXPECT_EQ(kept.size(), std::string("VELMOR.DAT.vor-restore-20261224-180000").size());
  EXPECT_EQ(run.out, "VELMOR.DAT aus kopie.dat zurückgeholt; die bisherige liegt als " + kept +
                         " daneben\n");
  EXPECT_TRUE(file_bytes(dir.file(kept)) == replaced) << "the file replaced is kept as it was";
  // Opened as velmor itself would open it: the restored file is accepted and has all 6 rows, the
  // deleted one included.
  auto store = Store::open_database(database);
  EXPECT_EQ(store->row_count(Table::Reise), 6);
}

// Five sources, each unusable for another reason. Each must give its own reason in one line and
// leave the directory as it was.
TEST_F(BackupFixture, RestoreOfAFileVelmorWouldNotStartOnChangesNothing) {
  const TempDir others;
  sqlite3* db = nullptr;
  ASSERT_EQ(sqlite3_open(others.file("fremd.db").c_str(), &db), SQLITE_OK);
  exec_sql(db, "CREATE TABLE kunden (name TEXT)");
  sqlite3_close(db);
  write_file(others.file("text.dat"), "keine Datenbank");
  // SQLite by itself opens a file of 0 bytes as a new, empty database, so this case needs a
  // refusal of its own.
  write_file(others.file("leer.dat"), "");
  fs::copy_file(database, others.file("kaputt.dat"));
  {
    std::string bytes = file_bytes(others.file("kaputt.dat"));
    // The first 4096 bytes stay, and with them the SQLite header: the file still passes for a
    // database and must be found damaged further in. Bytes 4096, 4103, 4110 and so on are
    // overwritten.
    for (std::size_t i = 4096; i < bytes.size(); i += 7) bytes[i] = '\x5a';
    write_file(others.file("kaputt.dat"), bytes);
  }
  const std::pair<std::string, std::string> cases[] = {
      {"fremd.db", "die Datei ist keine Datenbank von velmor (sie enthält nur andere Tabellen)"},
      {"text.dat", "die Datei ist keine SQLite-Datenbank"},
      {"kaputt.dat", "die Datei ist beschädigt"},
      {"fehlt.dat", "die Datei gibt es nicht"},
      {"leer.dat", "die Datei ist leer (0 Bytes)"},
  };
  const std::string before = file_bytes(database);
  for (const auto& [name, reason] : cases) {
    const Finished run = run_velmor(dir.path, {"restore", others.file(name)});
    EXPECT_EQ(run.status, 1) << name;
    // Only the beginning is compared; the line may go on after the reason. The count of line ends
    // below holds it to one line.
    EXPECT_TRUE(run.err.starts_with("velmor restore: " + others.file(name) +
                                    " kann nicht geöffnet werden: " + reason))
        << run.err;
    EXPECT_EQ(std::count(run.err.begin(), run.err.end(), '\n'), 1) << run.err;
    EXPECT_EQ(file_bytes(database), before);
    EXPECT_EQ(names_in(dir.path), std::vector<std::string>{"VELMOR.DAT"});
  }
}

TEST_F(BackupFixture, RestoreIsRefusedWhileAVelmorHoldsTheFileAndMakesOneWhereThereIsNone) {
  ASSERT_EQ(run_velmor(dir.path, {"backup", "kopie.dat"}).status, 0);
  const std::string before = file_bytes(database);
  {
    // Holds the lock until the end of this block. The block must close before the file is removed
    // and the second restore runs, or that one would meet the lock too.
    auto running = Store::open_database(database);  // the lock a running velmor holds
    const Finished run = run_velmor(dir.path, {"restore", "kopie.dat"});
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.err,
              "velmor restore: VELMOR.DAT kann nicht geöffnet werden: die Datei wird "
              "bereits von einem anderen velmor benutzt.\n");
  }
  EXPECT_EQ(file_bytes(database), before);
  // No vor-restore file: the refusal comes before the present database is set aside.
  EXPECT_EQ(names_in(dir.path), (std::vector<std::string>{"VELMOR.DAT", "kopie.dat"}));

  fs::remove(database);
  const Finished run = run_velmor(dir.path, {"restore", "kopie.dat"});
  ASSERT_EQ(run.status, 0) << run.err;
  // With no database to replace, the message lacks the part about the earlier file, and the list
  // of names below shows that none was kept.
  EXPECT_EQ(run.out, "VELMOR.DAT aus kopie.dat zurückgeholt\n");
  EXPECT_EQ(days_in(database), kFixtureNumbers);
  EXPECT_EQ(names_in(dir.path), (std::vector<std::string>{"VELMOR.DAT", "kopie.dat"}));
}

TEST(SubcommandUsage, AWrongCommandLineIsOneLineStatusTwoAndTouchesNoFile) {
  // Each command line with the first line it must print. In the case with --to 010126 the message
  // says 2026-01-01: the date is read as day, month, year and written back in one form before the
  // two are compared.
  const std::pair<std::vector<std::string>, std::string> cases[] = {
      {{"export", "--bogus"}, "velmor export: unbekannte Option „--bogus“"},
      {{"export", "--from"}, "velmor export: die Option „--from“ verlangt ein Datum"},
      {{"export", "-o"}, "velmor export: die Option „-o“ verlangt eine Datei"},
      {{"export", "--name"}, "velmor export: die Option „--name“ verlangt einen Namen"},
      {{"export", "--bom=ja"}, "velmor export: die Option „--bom“ nimmt kein Argument"},
      {{"export", "--n", "Anna"},
       "velmor export: die Option „--n“ ist mehrdeutig: --name, --no-bom"},
      {{"export", "--to", "310226x"},
       "velmor export: --to „310226x“ ist kein gültiges Datum (TTMMJJ oder JJJJ-MM-TT)"},
      {{"export", "--from", "2026-02-01", "--to", "010126"},
       "velmor export: --from „2026-02-01“ liegt nach --to „2026-01-01“"},
      {{"export", "reisen.csv"}, "velmor export: überzähliges Argument „reisen.csv“"},
      {{"backup", "--keep", "0"}, "velmor backup: --keep verlangt eine Anzahl ab 1, nicht „0“"},
      {{"backup", "--keep=-1"}, "velmor backup: --keep verlangt eine Anzahl ab 1, nicht „-1“"},
      {{"backup", "--keep"}, "velmor backup: die Option „--keep“ verlangt eine Anzahl"},
      {{"backup", "a", "b"}, "velmor backup: überzähliges Argument „b“"},
      {{"backup", "-x"}, "velmor backup: unbekannte Option „-x“"},
      {{"restore"}, "velmor restore: es fehlt die Kopie, die zurückgeholt werden soll"},
      {{"restore", "a", "b"}, "velmor restore: überzähliges Argument „b“"},
      {{"restore", "--keep", "2", "a"}, "velmor restore: unbekannte Option „--keep“"},
      {{"sichern"}, "velmor: unbekannter Befehl „sichern“"},
      // --help and --version take no other word, velmor's as much as each command's.
      {{"--version", "extra"}, "velmor: überzähliges Argument „extra“"},
      {{"--help", "extra"}, "velmor: überzähliges Argument „extra“"},
      {{"-C", ".", "-h", "export"}, "velmor: überzähliges Argument „export“"},
      {{"export", "--help", "extra"}, "velmor export: überzähliges Argument „extra“"},
      {{"backup", "--help", "kopie.dat"}, "velmor backup: überzähliges Argument „kopie.dat“"},
      {{"restore", "kopie.dat", "-h"}, "velmor restore: überzähliges Argument „kopie.dat“"},
  };
  for (const auto& [arguments, line] : cases) {
    // A new directory for each case, so that a file left by one cannot be blamed on another.
    const TempDir dir;
    const Finished run = run_velmor(dir.path, arguments);
    // Status 2 marks a wrong command line; a command that was understood but failed ends with 1,
    // as in the tests above.
    EXPECT_EQ(run.status, 2) << line;
    EXPECT_EQ(run.err.substr(0, run.err.find('\n')), line);
    // Two line ends: the reason, then the hint about --help.
    EXPECT_EQ(std::count(run.err.begin(), run.err.end(), '\n'), 2) << run.err;
    // The hint names the --help of the program or command the line is about.
    const std::string program = line.substr(0, line.find(':'));
    // The part before the first colon names who is speaking: "velmor export: ..." must hint at
    // "velmor export --help", "velmor: ..." at "velmor --help".
    EXPECT_TRUE(run.err.substr(run.err.find('\n') + 1).starts_with("„" + program + " --help“"))
        << run.err;
    EXPECT_EQ(run.out, "");
    EXPECT_TRUE(fs::is_empty(dir.path)) << line;
  }
}

TEST(SubcommandUsage, EachCommandHasItsHelpAndVelmorsHelpNamesThem) {
  const TempDir dir;
  const Finished help = run_velmor(dir.path, {"--help"});
  for (const char* command : {"export", "backup", "restore"}) {
    // The line break, the two blanks before and the blank after tie the match to an entry in the
    // list of commands; the word inside a sentence would not do.
    EXPECT_NE(help.out.find(std::string("\n  ") + command + " "), std::string::npos) << command;
    const Finished own = run_velmor(dir.path, {command, "--help"});
    EXPECT_EQ(own.status, 0);
    EXPECT_TRUE(own.out.starts_with(std::string("Aufruf: velmor [-C VERZEICHNIS] ") + command))
        << own.out;
    // The same command line as above, which ended with 0. With full_device() passed as well the
    // status must be 1, so a help request does not report success in every case.
    EXPECT_EQ(run_velmor(dir.path, {command, "--help"}, full_device()).status, 1);
  }
  const Finished help_export = run_velmor(dir.path, {"export", "-h"});
  // Two rules a user of export cannot guess: how a year of two digits is read (26 is 2026, 70 is
  // 1970), and the apostrophe.
  for (const char* told : {"00 bis 69 ist 20JJ, 70 bis 99 ist 19JJ", "Apostroph"})
    EXPECT_NE(help_export.out.find(told), std::string::npos) << told;
  // One directory served all the runs above, so this covers the help of velmor and of the three
  // commands together.
  EXPECT_TRUE(fs::is_empty(dir.path));
}

}  // namespace
}  // namespace velmor::testing
