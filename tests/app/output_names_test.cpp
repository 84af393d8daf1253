// The names export -o and backup are given for the file they write: never the database in
// use or a file SQLite keeps beside it, however the name is spelt; never a file there that
// is not a regular one; "-" for standard output; a file replaced keeps its mode and owner.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <filesystem>
#include <functional>

#include "copies_fixture.h"
#include "support/as_user.h"
#include "support/files.h"
#include "support/run_velmor.h"

namespace velmor::testing {
namespace {

namespace fs = std::filesystem;

constexpr char kDatabase[] = "die Datenbank, mit der velmor arbeitet";

/// A name that leads to the database or to one of SQLite's files beside it.
struct GuardedName {
  const char* what;
  std::function<void(const TempDir&)> prepare;
  /// velmor's words before the command, "DIR" for the test's directory, "BASE" for its name.
  std::vector<std::string> before;
  std::string name;     ///< the output's name as given, "DIR" and "BASE" as above
  std::string guarded;  ///< the file the refusal names, "DIR" as above
  std::string is;       ///< what that file is
};

std::string in_dir(std::string text, const TempDir& dir) {
  const std::pair<std::string, std::string> words[] = {{"DIR", dir.path.string()},
                                                       {"BASE", dir.path.filename().string()}};
  for (const auto& [word, by] : words)
    for (std::size_t at; (at = text.find(word)) != std::string::npos;)
      text.replace(at, word.size(), by);
  return text;
}

TEST(OutputNames, ANameThatLeadsToTheDatabaseOrItsJournalIsRefusedHoweverSpelt) {
  const auto nothing = [](const TempDir&) {};
  const GuardedName cases[] = {
      {"the database", nothing, {}, "VELMOR.DAT", "VELMOR.DAT", kDatabase},
      {"from the directory", nothing, {}, "./VELMOR.DAT", "VELMOR.DAT", kDatabase},
      {"by its absolute path", nothing, {}, "DIR/VELMOR.DAT", "VELMOR.DAT", kDatabase},
      {"under -C, spelt otherwise",
       nothing,
       {"-C", "./BASE/"},
       "../BASE//VELMOR.DAT",
       "VELMOR.DAT",
       kDatabase},
      {"a link to it",
       [](const TempDir& d) { fs::create_symlink("VELMOR.DAT", d.file("zeiger")); },
       {},
       "zeiger",
       "VELMOR.DAT",
       kDatabase},
      {"a second name of its file",
       [](const TempDir& d) { fs::create_hard_link(d.file("VELMOR.DAT"), d.file("zweiter")); },
       {},
       "zweiter",
       "VELMOR.DAT",
       kDatabase},
      {"its journal",
       nothing,
       {},
       "VELMOR.DAT-journal",
       "VELMOR.DAT-journal",
       "das Journal der Datenbank"},
      {"its WAL", nothing, {}, "./VELMOR.DAT-wal", "VELMOR.DAT-wal", "die WAL-Datei der Datenbank"},
      {"its shared memory",
       nothing,
       {},
       "DIR/VELMOR.DAT-shm",
       "VELMOR.DAT-shm",
       "der gemeinsame Speicher der WAL-Datei der Datenbank"},
      // SQLite keeps the journal beside the file a link leads to, under that file's name.
      {"the journal of a linked database",
       [](const TempDir& d) {
         fs::create_directory(d.file("echt"));
         fs::rename(d.file("VELMOR.DAT"), d.file("echt/daten.dat"));
         fs::create_symlink("echt/daten.dat", d.file("VELMOR.DAT"));
       },
       {},
       "echt/daten.dat-journal",
       "DIR/echt/daten.dat-journal",
       "das Journal der Datenbank"},
  };
  for (const GuardedName& c : cases) {
    for (const std::string command : {"export", "backup"}) {
      SCOPED_TRACE(std::string(c.what) + ", " + command);
      const TempDir d;
      write_export_fixture(d.file("VELMOR.DAT"));
      c.prepare(d);
      const std::vector<std::string> names = names_in(d.path);
      const std::string bytes = file_bytes(d.file("VELMOR.DAT"));

      std::vector<std::string> arguments;
      for (const std::string& word : c.before) arguments.push_back(in_dir(word, d));
      arguments.push_back(command);
      if (command == "export") arguments.push_back("-o");
      const std::string name = in_dir(c.name, d);
      arguments.push_back(name);
      const Finished run = run_velmor(c.before.empty() ? d.path : d.path.parent_path(), arguments);
      EXPECT_EQ(run.status, 1);
      EXPECT_EQ(run.out, "");
      EXPECT_EQ(run.err, "velmor " + command + ": " + name +
                             " kann nicht geschrieben werden: das ist " + in_dir(c.guarded, d) +
                             ", " + c.is + "; nichts wurde geändert\n");
      EXPECT_EQ(file_bytes(d.file("VELMOR.DAT")), bytes);
      EXPECT_EQ(names_in(d.path), names);
    }
  }
}

/// A file of another kind than a regular one under the output's name.
struct OtherKind {
  const char* what;
  std::function<void(const std::string& path)> make;
  const char* is;
};

const OtherKind kOtherKinds[] = {
    // A node of its own, of the kind of /dev/null.
    {"a device",
     [](const std::string& p) { ASSERT_EQ(::mknod(p.c_str(), S_IFCHR | 0666, makedev(1, 3)), 0); },
     "ein Gerät"},
    {"a FIFO", [](const std::string& p) { ASSERT_EQ(::mkfifo(p.c_str(), 0600), 0); }, "eine FIFO"},
    {"a directory", [](const std::string& p) { fs::create_directory(p); }, "ein Verzeichnis"},
    {"a link to a file",
     [](const std::string& p) {
       write_file(fs::path(p).parent_path() / "ziel.csv", "alt");
       fs::create_symlink("ziel.csv", p);
     },
     "eine symbolische Verknüpfung"},
    {"a link to nothing", [](const std::string& p) { fs::create_symlink("fehlt.csv", p); },
     "eine symbolische Verknüpfung"},
};

TEST_F(BackupFixture, AnExportOverAFileThatIsNotARegularFileIsRefusedAndLeavesIt) {
  for (const OtherKind& c : kOtherKinds) {
    SCOPED_TRACE(c.what);
    const TempDir d;
    fs::copy_file(database, d.file("VELMOR.DAT"));
    c.make(d.file("ausgabe"));
    const fs::file_status before = fs::symlink_status(d.file("ausgabe"));
    const std::vector<std::string> names = names_in(d.path);

    const Finished run = run_velmor(d.path, {"export", "-o", "ausgabe"});
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.err,
              std::string("velmor export: ausgabe kann nicht geschrieben werden: es ist ") + c.is +
                  "; ersetzt wird nur eine normale Datei\n");
    EXPECT_EQ(fs::symlink_status(d.file("ausgabe")).type(), before.type());
    EXPECT_EQ(names_in(d.path), names);
    if (fs::exists(d.file("ziel.csv"))) {
      EXPECT_EQ(file_bytes(d.file("ziel.csv")), "alt");
    }
  }
}

TEST_F(BackupFixture, AMinusIsStandardOutputAndAFileOfThatNameIsWrittenAsDotSlashMinus) {
  const Finished plain = run_velmor(dir.path, {"export"});
  ASSERT_EQ(plain.status, 0) << plain.err;
  const Finished minus = run_velmor(dir.path, {"export", "-o", "-"});
  EXPECT_EQ(minus.status, 0) << minus.err;
  EXPECT_EQ(minus.out, plain.out) << "standard output's bytes, without the mark of a file";
  EXPECT_EQ(names_in(dir.path), std::vector<std::string>{"VELMOR.DAT"});

  const Finished file = run_velmor(dir.path, {"export", "-o", "./-"});
  EXPECT_EQ(file.status, 0) << file.err;
  EXPECT_EQ(file.out, "");
  EXPECT_EQ(file_bytes(dir.file("-")), "\xEF\xBB\xBF" + plain.out);
}

struct Owner {
  uid_t user;
  gid_t group;
  mode_t mode;
  friend bool operator==(const Owner&, const Owner&) = default;
};

Owner owner_of(const std::string& path) {
  struct stat st {};
  EXPECT_EQ(::lstat(path.c_str(), &st), 0) << path;
  return {st.st_uid, st.st_gid, st.st_mode & 07777};
}

TEST_F(BackupFixture, AReplacedFileKeepsItsModeAndTheOwnerTheProgramMayGiveIt) {
  if (::geteuid() != 0) GTEST_SKIP() << "giving a file another owner takes root";
  const std::string csv = dir.file("reisen.csv");
  // Root gives the new file the old one's owner; nobody, who may not give it root's, its mode.
  struct Case {
    const char* what;
    Owner old_file;
    bool as_nobody;
    Owner new_file;
  };
  const Case cases[] = {
      {"root replaces nobody's file", {kNobody, kNobody, 0600}, false, {kNobody, kNobody, 0600}},
      {"root replaces a file others may read", {kNobody, 0, 0644}, false, {kNobody, 0, 0644}},
      {"nobody replaces root's file", {0, 0, 0640}, true, {kNobody, kNobody, 0640}},
  };
  fs::permissions(dir.path, fs::perms::all);  // nobody may write in it
  std::string unreachable;
  const std::string binary = binary_for_nobody(VELMOR_BINARY, unreachable);
  if (!unreachable.empty()) GTEST_SKIP() << unreachable;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    write_file(csv, "alt");
    ASSERT_EQ(::chown(csv.c_str(), c.old_file.user, c.old_file.group), 0);
    ASSERT_EQ(::chmod(csv.c_str(), c.old_file.mode), 0);
    const auto status = [&] {
      return std::to_string(
          run_velmor(dir.path, {"export", "-o", "reisen.csv"}, "", binary).status);
    };
    EXPECT_EQ(c.as_nobody ? output_as(kNobody, status) : status(), "0");
    EXPECT_TRUE(file_bytes(csv).starts_with("\xEF\xBB\xBFSatz;"));
    EXPECT_EQ(owner_of(csv), c.new_file);
  }
}

}  // namespace
}  // namespace velmor::testing
