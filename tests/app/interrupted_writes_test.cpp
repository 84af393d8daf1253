// export -o, backup and restore ended while they write: by SIGINT, SIGTERM or SIGHUP at a
// random moment, or by the file-size limit. Nothing of theirs is left beside the files.
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <chrono>
#include <csignal>
#include <filesystem>
#include <random>
#include <thread>

#include "copies_fixture.h"
#include "store/file_checks.h"
#include "support/files.h"
#include "support/velmor_child.h"

namespace velmor::testing {
namespace {

namespace fs = std::filesystem;

/// A temporary file of a writer (.NAME.XXXXXX), or a journal SQLite left beside one.
std::vector<std::string> leftovers_in(const fs::path& dir) {
  std::vector<std::string> left;
  for (const std::string& name : names_in(dir))
    if (name.starts_with('.') || name.ends_with("-journal")) left.push_back(name);
  return left;
}

/// The directory the program works in, with the export fixture's VELMOR.DAT and a copy of
/// it, and beside it the files its standard output and error go to.
struct Workplace {
  TempDir root;
  fs::path dir = root.path / "arbeit";
  std::string database = (dir / "VELMOR.DAT").string();

  /// `padding` bytes in a table of another program, so that a copy takes a moment.
  explicit Workplace(int padding = 0) {
    fs::create_directory(dir);
    write_export_fixture(database);
    if (padding > 0) {
      OtherClient client(database);
      EXPECT_TRUE(client.exec("CREATE TABLE anhang (daten BLOB)"));
      EXPECT_TRUE(
          client.exec("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n "
                      "WHERE i < " +
                      std::to_string(padding / 65536) +
                      ") INSERT INTO anhang SELECT randomblob(65536) FROM n"));
    }
    fs::copy_file(database, dir / "kopie.dat");
  }

  VelmorChild child(const std::vector<std::string>& arguments) const {
    return {dir, arguments, root.file("out"), root.file("err")};
  }

  /// The files a run made that the next one must not find: the copy backup made, the
  /// file restore kept.
  void tidy() const {
    fs::remove(dir / "reisen.csv");
    for (const std::string& name : names_in(dir))
      if (name.starts_with("VELMOR.DAT.vor-restore-") || name == "neu.dat") fs::remove(dir / name);
  }
};

const std::vector<std::vector<std::string>> kWriters = {
    {"export", "-o", "reisen.csv"},
    {"backup", "neu.dat"},
    {"restore", "kopie.dat"},
};

TEST(InterruptedWrites, ASignalAtAnyMomentLeavesNoTemporaryAndEndsTheProgramAsItWould) {
  const Workplace place(10 << 20);
  std::mt19937 random(20240607);
  for (const std::vector<std::string>& arguments : kWriters) {
    SCOPED_TRACE(arguments.front());
    // How long a run takes, that the signals come while it works.
    const auto began = std::chrono::steady_clock::now();
    ASSERT_EQ(ended(place.child(arguments).start()), 0) << file_bytes(place.root.file("err"));
    const auto took = std::chrono::steady_clock::now() - began;
    place.tidy();

    std::vector<std::string> left;
    int ended_by_signal = 0;
    for (const int signal : {SIGINT, SIGTERM, SIGHUP}) {
      for (int run = 0; run < 15; ++run) {
        const auto delay = std::uniform_int_distribution<long long>(
            0, std::chrono::duration_cast<std::chrono::microseconds>(took).count())(random);
        const pid_t pid = place.child(arguments).start();
        std::this_thread::sleep_for(std::chrono::microseconds(delay));
        ::kill(pid, signal);
        const int status = ended(pid);
        // Done before the signal came, or ended by it, as a program without a handler is.
        EXPECT_TRUE(status == 0 || status == 128 + signal)
            << status << " after signal " << signal << ": " << file_bytes(place.root.file("err"));
        ended_by_signal += status == 128 + signal;
        for (const std::string& name : leftovers_in(place.dir)) {
          left.push_back(name);
          fs::remove(place.dir / name);
        }
        place.tidy();
        ASSERT_EQ(days_in(place.database), kFixtureNumbers);
      }
    }
    EXPECT_EQ(left, std::vector<std::string>{});
    EXPECT_GT(ended_by_signal, 0) << "no signal came while the program ran";
  }
}

TEST(InterruptedWrites, TheFileSizeLimitIsAFaultLineAndLeavesNoTemporary) {
  struct Case {
    std::vector<std::string> arguments;
    rlim_t limit;
    std::string file;  ///< the file the line names
  };
  // Limits short of a page's end too: SQLite's last write is then cut short, not refused.
  const Case cases[] = {
      {{"export", "-o", "reisen.csv"}, 200, "reisen.csv"},
      {{"backup", "neu.dat"}, 10000, "neu.dat"},
      {{"backup", "neu.dat"}, 16384, "neu.dat"},
      {{"restore", "kopie.dat"}, 10000, "VELMOR.DAT"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.arguments.front() + " " + std::to_string(c.limit));
    const Workplace place;
    const std::vector<std::string> names = names_in(place.dir);
    const std::string bytes = file_bytes(place.database);
    VelmorChild child = place.child(c.arguments);
    child.file_size_limit = c.limit;
    EXPECT_EQ(ended(child.start()), 1);
    EXPECT_EQ(file_bytes(place.root.file("err")),
              "velmor " + c.arguments.front() + ": " + c.file +
                  " kann nicht geschrieben werden: " + errno_reason(EFBIG) + "\n");
    EXPECT_EQ(names_in(place.dir), names);
    EXPECT_EQ(file_bytes(place.database), bytes);
  }
}

}  // namespace
}  // namespace velmor::testing
