// The real program printing into printers that take nothing: a FIFO without a reader,
// one whose reader goes away while the report is written, one whose reader reads
// nothing, a file grown to the file-size limit, a link another user planted. Each time
// "Drucker antwortet nicht", the menu as it was typed, and the program goes on: once the
// printer takes lines again the same keys print the statement whole.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "expected_screens.h"
#include "pty_session.h"
#include "store/store.h"
#include "support/fifo.h"
#include "support/files.h"
#include "tests/reports/fixture.h"
#include "tests/reports/report_test.h"

namespace velmor::testing {
namespace {

namespace fs = std::filesystem;

/// The ends of pipes a case keeps open; closed when the case is done.
struct HeldEnds {
  std::vector<int> fds;
  void close_all() {
    for (int fd : fds) ::close(fd);
    fds.clear();
  }
  ~HeldEnds() { close_all(); }
};

/// A FIFO at `path` with a reader the test holds, its pipe full: a printer that is
/// there and takes nothing more.
void make_full_fifo(const std::string& path, HeldEnds& held) {
  const int reader = fifo_with_reader(path, true);
  ASSERT_GE(reader, 0);
  held.fds.push_back(reader);
}

/// True while the program has the file open.
bool holds_open(pid_t pid, const std::string& path) {
  struct stat file {};
  if (::stat(path.c_str(), &file) != 0) return false;
  std::error_code ec;
  const fs::path fds = "/proc/" + std::to_string(pid) + "/fd";
  for (auto it = fs::directory_iterator(fds, ec); !ec && it != fs::directory_iterator();
       it.increment(ec)) {
    struct stat open_file {};
    if (::stat(it->path().c_str(), &open_file) == 0 && open_file.st_dev == file.st_dev &&
        open_file.st_ino == file.st_ino)
      return true;
  }
  return false;
}

/// Runs the program with a file-size limit (only the program: the test's own is given
/// back at once).
void start_with_file_size_limit(PtySession& s, rlim_t bytes) {
  rlimit limit{};
  ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &limit), 0);
  const rlimit own = limit;
  limit.rlim_cur = bytes;
  ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &limit), 0);
  s.start();
  ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &own), 0);
}

TEST(PrinterFaults, APrinterThatTakesNothingIsSaidAndTheProgramGoesOn) {
  constexpr rlim_t kFileSizeLimit = 1 << 20;
  const std::string profile_text = "export PATH=$HOME/bin:$PATH\n";
  struct Case {
    const char* what;
    const char* cannot_run;  ///< why the case cannot be made here, or null
    std::function<void(PtySession&, HeldEnds&)> block;
    /// What happens once the report began (F1 pressed); may be empty.
    std::function<void(PtySession&, HeldEnds&)> while_printing;
    std::function<void(PtySession&, HeldEnds&)> unblock;
    rlim_t file_size_limit = RLIM_INFINITY;
  };
  const auto remove_prn = [](PtySession& s, HeldEnds& held) {
    held.close_all();
    fs::remove(s.file("VELMOR.PRN"));
  };
  const Case cases[] = {
      {"a FIFO without a reader",
       nullptr,
       [](PtySession& s, HeldEnds&) { ASSERT_EQ(::mkfifo(s.file("VELMOR.PRN").c_str(), 0600), 0); },
       {},
       remove_prn},
      {"a FIFO whose reader goes away while the report is written", nullptr,
       [](PtySession& s, HeldEnds& held) { make_full_fifo(s.file("VELMOR.PRN"), held); },
       [](PtySession& s, HeldEnds& held) {
         ASSERT_TRUE(s.watch([&] { return holds_open(s.pid(), s.file("VELMOR.PRN")); }))
             << s.dump();
         held.close_all();
       },
       remove_prn},
      {"a FIFO whose reader reads nothing",
       nullptr,
       [](PtySession& s, HeldEnds& held) { make_full_fifo(s.file("VELMOR.PRN"), held); },
       {},
       remove_prn},
      {"VELMOR.PRN grown to the file-size limit",
       nullptr,
       [&](PtySession& s, HeldEnds&) {
         write_file(s.file("VELMOR.PRN"), std::string(kFileSizeLimit, 'x'));
       },
       {},
       [](PtySession& s, HeldEnds&) { fs::resize_file(s.file("VELMOR.PRN"), 0); },
       kFileSizeLimit},
      {"a link another user planted, into the user's shell profile",
       ::geteuid() == 0 ? nullptr : "only root can give a link to another user",
       [&](PtySession& s, HeldEnds&) {
         write_file(s.file(".profile"), profile_text);
         fs::create_symlink(".profile", s.file("VELMOR.PRN"));
         ASSERT_EQ(::lchown(s.file("VELMOR.PRN").c_str(), 65534, 65534), 0);
       },
       {},
       remove_prn},
  };
  const std::string statement = golden("statement_may93.txt");
  for (const Case& c : cases) {
    if (c.cannot_run) {
      std::printf("%s: skipped, %s\n", c.what, c.cannot_run);
      continue;
    }
    PtySession s;
    HeldEnds held;
    {
      std::unique_ptr<Store> store = Store::open_database(s.file("VELMOR.DAT"));
      seed_fixture(*store);
    }
    ASSERT_NO_FATAL_FAILURE(c.block(s, held)) << c.what;
    start_with_file_size_limit(s, c.file_size_limit);
    ASSERT_TRUE(s.wait_for([&] { return on_main_screen(s); })) << c.what << s.dump();

    ASSERT_NO_FATAL_FAILURE(fill_print_menu(s)) << c.what;
    s.key(TermKey::F1);
    if (c.while_printing) {
      ASSERT_NO_FATAL_FAILURE(c.while_printing(s, held)) << c.what;
    }
    ASSERT_TRUE(s.wait_for([&] { return shown_anywhere(s, "Drucker antwortet nicht"); }))
        << c.what << s.dump();
    s.key(TermKey::Enter);
    ASSERT_TRUE(s.wait_for([&] {
      return !shown_anywhere(s, "Drucker antwortet nicht") && s.text_at(11, 18, 6) == "010593" &&
             s.text_at(11, 26, 6) == "310593" && s.text_at(11, 34, 11) == "Anna Berger" &&
             s.cursor().row == 11 && s.cursor().col == 34;
    })) << c.what
        << s.dump();

    c.unblock(s, held);
    s.key(TermKey::F1);
    EXPECT_TRUE(s.wait_for([&] {
      return file_bytes(s.file("VELMOR.PRN")).size() >= statement.size();
    })) << c.what
        << s.dump();
    EXPECT_EQ(file_bytes(s.file("VELMOR.PRN")), statement) << c.what;
    EXPECT_FALSE(shown_anywhere(s, "Drucker antwortet nicht")) << c.what << s.dump();

    s.key(TermKey::Esc);
    ASSERT_TRUE(s.wait_for([&] { return on_main_screen(s); })) << c.what << s.dump();
    s.key(TermKey::Esc);
    EXPECT_EQ(s.wait_exit(), 0) << c.what;
    if (fs::exists(s.file(".profile"))) {
      EXPECT_EQ(file_bytes(s.file(".profile")), profile_text) << c.what;
    }
  }
}

}  // namespace
}  // namespace velmor::testing
