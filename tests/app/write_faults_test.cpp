// export -o and backup with each write, sync, rename and open of the file they make failing
// in turn, as strace's fault injection makes a system call fail: each fault is one line in
// German, the file asked for is whole or as it was, and nothing is left beside it.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <fstream>
#include <map>

#include "copies_fixture.h"
#include "store/database_copies.h"
#include "store/file_checks.h"
#include "support/files.h"
#include "support/velmor_child.h"

namespace velmor::testing {
namespace {

namespace fs = std::filesystem;

/// The system calls a writer makes, by kind, and the errors each is made to fail with.
struct Faults {
  std::vector<std::string> calls;
  std::vector<std::pair<const char*, int>> errors;  ///< strace's name of the errno, and it
};

const Faults kFaults[] = {
    {{"write", "pwrite64"},
     {{"EIO", EIO}, {"ENOSPC", ENOSPC}, {"EDQUOT", EDQUOT}, {"EFBIG", EFBIG}}},
    {{"fsync", "fdatasync"}, {{"EIO", EIO}, {"ENOSPC", ENOSPC}}},
    {{"rename", "renameat", "renameat2", "link"},
     {{"EIO", EIO}, {"EACCES", EACCES}, {"EROFS", EROFS}, {"ENOSPC", ENOSPC}}},
    {{"openat", "open"},
     {{"EACCES", EACCES}, {"EROFS", EROFS}, {"ENOSPC", ENOSPC}, {"EDQUOT", EDQUOT}, {"EIO", EIO}}},
};

/// SQLite opens a file it cannot write read-only instead, and says no more.
constexpr char kReadOnlyCopy[] = "die Kopie lässt sich nicht zum Schreiben öffnen";

/// One system call of a run as strace writes it: its name, its number among the calls of
/// that name (strace's `when`), and its line.
struct Call {
  std::string name;
  int number;
  std::string line;
};

std::vector<Call> calls_in(const std::string& log) {
  std::vector<Call> calls;
  std::map<std::string, int> counted;
  std::ifstream in(log);
  for (std::string line; std::getline(in, line);) {
    const std::size_t paren = line.find('(');
    if (paren == std::string::npos || paren == 0) continue;
    const std::string name = line.substr(0, paren);
    if (name.find_first_not_of("abcdefghijklmnopqrstuvwxyz0123456789_") != std::string::npos)
      continue;
    calls.push_back({name, ++counted[name], line});
  }
  return calls;
}

/// A call that writes the file asked for: every write, sync and rename, and the opens for
/// writing of the file and of its temporary, and of the directory that is synced.
bool writes_it(const Call& call, const std::string& file) {
  if (call.name != "openat" && call.name != "open") return true;
  const bool for_writing = call.line.find("O_WRONLY") != std::string::npos ||
                           call.line.find("O_RDWR") != std::string::npos;
  return (for_writing && call.line.find(file) != std::string::npos) ||
         call.line.find("\".\"") != std::string::npos;
}

const Faults& faults_of(const std::string& call) {
  for (const Faults& faults : kFaults)
    if (std::ranges::find(faults.calls, call) != faults.calls.end()) return faults;
  throw std::out_of_range(call);
}

struct Writer {
  std::vector<std::string> arguments;
  std::string file;
  /// True when the file is as a finished run leaves it; `before` what it held before.
  std::function<bool(const std::string& path, const std::string& before)> whole;
};

TEST(WriteFaults, EachFailingCallIsOneGermanLineAndLeavesTheFileWholeOrAsItWas) {
  const TempDir root;
  const fs::path dir = root.path / "arbeit";
  fs::create_directory(dir);
  write_export_fixture((dir / "VELMOR.DAT").string());
  const std::string database = file_bytes((dir / "VELMOR.DAT").string());
  const auto child = [&](std::vector<std::string> tracer, std::vector<std::string> arguments) {
    tracer.insert(tracer.begin(), {"strace", "-qq"});
    // The leak check at the end of a sanitized build would trace the program a second time.
    return VelmorChild{dir,
                       arguments,
                       root.file("out"),
                       root.file("err"),
                       RLIM_INFINITY,
                       tracer,
                       {"ASAN_OPTIONS=detect_leaks=0"}};
  };
  if (ended(child({"-o", root.file("trace")}, {"--version"}).start()) != 0)
    GTEST_SKIP() << "strace cannot trace here: " << file_bytes(root.file("err"));

  ASSERT_EQ(ended(VelmorChild{dir, {"export"}, root.file("out"), root.file("err")}.start()), 0);
  const std::string csv = "\xEF\xBB\xBF" + file_bytes(root.file("out"));
  const Writer writers[] = {
      {{"export", "-o", "reisen.csv"},
       "reisen.csv",
       [&](const std::string& path, const std::string& before) {
         return file_bytes(path) == csv || file_bytes(path) == before;
       }},
      {{"backup", "neu.dat"},
       "neu.dat",
       [](const std::string& path, const std::string&) {
         if (!fs::exists(path)) return true;
         check_database(path);
         return days_in(path) == kFixtureNumbers;
       }},
  };
  for (const Writer& writer : writers) {
    const std::string target = (dir / writer.file).string();
    const auto reset = [&] {
      for (const std::string& name : names_in(dir))
        if (name != "VELMOR.DAT") fs::remove(dir / name);
      write_file((dir / "VELMOR.DAT").string(), database);
      if (writer.file == "reisen.csv") write_file(target, "alt");
    };
    reset();
    std::string traced;
    for (const Faults& faults : kFaults)
      for (const std::string& call : faults.calls) traced += (traced.empty() ? "" : ",") + call;
    ASSERT_EQ(
        ended(child({"-o", root.file("calls"), "-e", "trace=" + traced}, writer.arguments).start()),
        0);
    int failing = 0;
    for (const Call& call : calls_in(root.file("calls"))) {
      if (!writes_it(call, writer.file)) continue;
      ++failing;
      for (const auto& [name, error] : faults_of(call.name).errors) {
        SCOPED_TRACE(writer.arguments.front() + ": " + call.line + " failing with " + name);
        reset();
        const std::string before = file_bytes(target);
        const std::string inject =
            "inject=" + call.name + ":error=" + name + ":when=" + std::to_string(call.number);
        const int status =
            ended(child({"-o", root.file("trace"), "-e", "trace=" + call.name, "-e", inject},
                        writer.arguments)
                      .start());
        const std::string err = file_bytes(root.file("err"));
        EXPECT_TRUE(writer.whole(target, before));
        EXPECT_EQ(file_bytes((dir / "VELMOR.DAT").string()), database);
        std::vector<std::string> left = names_in(dir);
        std::erase_if(left,
                      [&](const std::string& n) { return n == "VELMOR.DAT" || n == writer.file; });
        EXPECT_EQ(left, std::vector<std::string>{}) << "nothing beside the files";
        if (status == 0) {
          EXPECT_EQ(err, "");
          EXPECT_NE(file_bytes(target), before) << "a success with the file as it was";
          continue;
        }
        EXPECT_EQ(status, 1) << err;
        EXPECT_EQ(std::count(err.begin(), err.end(), '\n'), 1) << err;
        EXPECT_TRUE(err.starts_with("velmor " + writer.arguments.front() + ": ")) << err;
        // SQLite's own open of the temporary (by its absolute name, never following a link).
        const bool sqlites_open = call.line.find("O_NOFOLLOW") != std::string::npos;
        EXPECT_TRUE(err.find(errno_reason(error)) != std::string::npos ||
                    (sqlites_open && err.find(kReadOnlyCopy) != std::string::npos))
            << err;
      }
    }
    EXPECT_GT(failing, 0) << "no call of the writer traced";
  }
}

}  // namespace
}  // namespace velmor::testing
