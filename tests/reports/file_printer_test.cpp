// The program's printer: VELMOR.PRN, appended to, report after report.
#include "reports/file_printer.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <filesystem>
#include <functional>
#include <optional>
#include <vector>

#include "reports/print_lines.h"
#include "reports/print_menu.h"
#include "support/as_user.h"
#include "support/device_nodes.h"
#include "support/fifo.h"
#include "support/files.h"
#include "support/test_app.h"
#include "tests/reports/fixture.h"
#include "tests/reports/report_test.h"

namespace velmor::testing {
namespace {

TEST(FilePrinter, AppendsEveryReport) {
  TempDir dir;
  const std::string path = dir.file("VELMOR.PRN");
  {
    std::ofstream earlier(path, std::ios::binary);
    earlier << "earlier\r\n";
  }
  FilePrinter printer(path);
  print_lines(printer, {"eins", "zwei\f"});
  print_lines(printer, {"\x81"});
  EXPECT_EQ(file_bytes(path), "earlier\r\neins\r\nzwei\f\r\n\x81\r\n");
}

TEST(FilePrinter, FailuresAreDeviceFaults) {
  TempDir dir;
  FilePrinter unopenable(dir.path.string());  // a directory
  EXPECT_THROW(unopenable.open(), PrinterFault);

  FilePrinter full(full_device());
  full.open();
  EXPECT_THROW(full.write(" \r\n"), PrinterFault);
  full.close();

  FilePrinter closed(dir.file("VELMOR.PRN"));
  EXPECT_THROW(closed.write(" \r\n"), PrinterFault);
}

/// SIGPIPE and SIGXFSZ ignored while a test prints, as the program ignores them.
class IgnoredPrinterSignals {
 public:
  IgnoredPrinterSignals()
      : pipe_(std::signal(SIGPIPE, SIG_IGN)), file_size_(std::signal(SIGXFSZ, SIG_IGN)) {}
  ~IgnoredPrinterSignals() {
    std::signal(SIGPIPE, pipe_);
    std::signal(SIGXFSZ, file_size_);
  }

 private:
  sighandler_t pipe_, file_size_;
};

/// What a case keeps open or changed while it prints, given back at its end.
struct Held {
  std::vector<OwnedFd> fds;
  std::optional<rlimit> file_size_limit;  ///< the limit to restore
  ~Held() {
    if (file_size_limit) ::setrlimit(RLIMIT_FSIZE, &*file_size_limit);
  }
};

// Printers that take nothing, each a device fault of its own kind; none of them may stop
// or end the program, and none may keep it waiting longer than its patience.
TEST(FilePrinter, PrintersThatTakeNothingAreDeviceFaultsAndNeverBlock) {
  struct Case {
    const char* what;
    std::function<void(const std::string& prn, Held&)> make;
    std::function<void(Held&)> once_open;  ///< what happens after the report began
  };
  const Case cases[] = {
      {"a FIFO without a reader",
       [](const std::string& prn, Held&) { ASSERT_EQ(::mkfifo(prn.c_str(), 0600), 0); },
       {}},
      {"a FIFO whose reader reads nothing",
       [](const std::string& prn, Held& held) {
         held.fds.emplace_back(fifo_with_reader(prn, true));
         ASSERT_TRUE(held.fds.back());
       },
       {}},
      {"a FIFO whose reader went away after the report began",
       [](const std::string& prn, Held& held) {
         held.fds.emplace_back(fifo_with_reader(prn, false));
         ASSERT_TRUE(held.fds.back());
       },
       [](Held& held) { held.fds.clear(); }},
      {"a pipe whose reader went away after the report began",
       [](const std::string& prn, Held& held) {
         int ends[2];
         ASSERT_EQ(::pipe(ends), 0);
         held.fds.emplace_back(ends[0]);
         held.fds.emplace_back(ends[1]);
         std::filesystem::create_symlink("/proc/self/fd/" + std::to_string(ends[1]), prn);
       },
       [](Held& held) { held.fds.clear(); }},
      {"a file grown to the file-size limit",
       [](const std::string& prn, Held& held) {
         std::ofstream(prn, std::ios::binary) << std::string(8192, 'x');
         rlimit limit{};
         ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &limit), 0);
         held.file_size_limit = limit;
         limit.rlim_cur = 8192;
         ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &limit), 0);
       },
       {}},
      {"a full disk behind the user's link",
       [](const std::string& prn, Held&) { std::filesystem::create_symlink(full_device(), prn); },
       {}},
  };
  IgnoredPrinterSignals as_in_the_program;
  for (const Case& c : cases) {
    TempDir dir;
    const std::string prn = dir.file("VELMOR.PRN");
    Held held;
    c.make(prn, held);
    ASSERT_FALSE(HasFatalFailure()) << c.what;
    FilePrinter printer(prn, std::chrono::milliseconds(50));
    EXPECT_THROW(
        {
          printer.open();
          if (c.once_open) c.once_open(held);
          printer.write("Anlage zur Reisekostenabrechnung\r\n");
        },
        PrinterFault)
        << c.what;
    printer.close();
  }
}

// VELMOR.PRN as a link of another user, into a file of the user's: the file stays as it
// was, whether the link names it by its whole path or from its own directory.
TEST(FilePrinter, ALinkOfAnotherUserIsNotFollowed) {
  if (::geteuid() != 0) GTEST_SKIP() << "only root can give a link to another user";
  const uid_t nobody = kNobody;
  for (const bool relative : {false, true}) {
    TempDir dir;
    const std::string profile = dir.file(".profile"), prn = dir.file("VELMOR.PRN");
    write_file(profile, "export PATH\n");
    std::filesystem::create_symlink(relative ? ".profile" : profile, prn);
    ASSERT_EQ(::lchown(prn.c_str(), nobody, nobody), 0);
    FilePrinter printer(prn);
    EXPECT_THROW(print_lines(printer, {"Anlage zur Reisekostenabrechnung"}), PrinterFault)
        << relative;
    EXPECT_EQ(file_bytes(profile), "export PATH\n") << relative;
  }
}

/// Prints one line to `prn` as the unprivileged user `uid`: true when it was printed,
/// false on the printer's fault.
std::optional<bool> prints_as(uid_t uid, const std::string& prn) {
  const std::optional<std::string> outcome = output_as(uid, [&]() -> std::string {
    try {
      FilePrinter printer(prn);
      print_lines(printer, {"Anlage zur Reisekostenabrechnung"});
      return "printed";
    } catch (const PrinterFault&) {
      return "fault";
    }
  });
  if (!outcome) return std::nullopt;
  return *outcome == "printed";
}

// For a user who is not root: the user's own link and one of root's (an administrator's
// link to the printer device) are followed, a third user's is not.
TEST(FilePrinter, TheLinksOfTheUserAndOfRootAreFollowedAnotherUsersIsNot) {
  if (::geteuid() != 0) GTEST_SKIP() << "only root can give links to several users";
  const uid_t user = kNobody, other = 12345;
  const struct {
    const char* owner;
    uid_t uid;
    bool followed;
  } cases[] = {{"the user", user, true}, {"root", 0, true}, {"another user", other, false}};
  for (const auto& c : cases) {
    TempDir dir;
    std::filesystem::permissions(dir.path, std::filesystem::perms::all);
    const std::string target = dir.file("drucker"), prn = dir.file("VELMOR.PRN");
    write_file(target, "");
    ASSERT_EQ(::chown(target.c_str(), user, user), 0);
    std::filesystem::create_symlink("drucker", prn);
    ASSERT_EQ(::lchown(prn.c_str(), c.uid, c.uid), 0);
    EXPECT_EQ(prints_as(user, prn), c.followed) << c.owner;
    EXPECT_EQ(file_bytes(target), c.followed ? "Anlage zur Reisekostenabrechnung\r\n" : "")
        << c.owner;
  }
}

// The user's own links lead the report where they point, found as the system finds
// them: a relative target from the link's directory, whatever the current directory.
TEST(FilePrinter, TheUsersLinksAreFollowed) {
  struct Case {
    const char* what;
    std::function<void(const TempDir&)> make;
    const char* printed_into;
  };
  namespace fs = std::filesystem;
  const Case cases[] = {
      {"a link by its whole path",
       [](const TempDir& d) { fs::create_symlink(d.file("drucker"), d.file("VELMOR.PRN")); },
       "drucker"},
      {"a link from its own directory",
       [](const TempDir& d) { fs::create_symlink("drucker", d.file("VELMOR.PRN")); }, "drucker"},
      {"a link into a subdirectory",
       [](const TempDir& d) {
         fs::create_directory(d.file("lp"));
         fs::create_symlink("lp/drucker", d.file("VELMOR.PRN"));
       },
       "lp/drucker"},
      {"a link to a link",
       [](const TempDir& d) {
         fs::create_symlink("drucker", d.file("zweiter"));
         fs::create_symlink("zweiter", d.file("VELMOR.PRN"));
       },
       "drucker"},
  };
  for (const Case& c : cases) {
    TempDir dir;
    c.make(dir);
    FilePrinter printer(dir.file("VELMOR.PRN"));
    print_lines(printer, {"eins"});
    print_lines(printer, {"zwei"});
    EXPECT_EQ(file_bytes(dir.file(c.printed_into)), "eins\r\nzwei\r\n") << c.what;
  }
}

TEST(FilePrinter, ThePrintMenuWritesTheStatementToTheFile) {
  TestApp t;
  seed_fixture(t.store());
  FilePrinter printer(t.dir.file("VELMOR.PRN"));
  App app{t.con, t.win, t.store(), printer, t.pdf, {}};
  fill_menu(t.term, "010593", "310593", "Anna Berger").ext(scan::F1).esc();
  print_menu(app);
  EXPECT_EQ(file_bytes(t.dir.file("VELMOR.PRN")), golden("statement_may93.txt"));
}

TEST(FilePrinter, AMissingDirectoryIsTheMenusDeviceFault) {
  TestApp t;
  seed_fixture(t.store());
  FilePrinter printer(t.dir.file("gone/VELMOR.PRN"));
  App app{t.con, t.win, t.store(), printer, t.pdf, {}};
  fill_menu(t.term, "010593", "310593", "Anna Berger").ext(scan::F2).pause().enter().esc();
  print_menu(app);
  ASSERT_EQ(t.term.shown_at_pause.size(), 1u);
  EXPECT_TRUE(shows(t.term.shown_at_pause[0], "Drucker antwortet nicht"));
}

}  // namespace
}  // namespace velmor::testing
