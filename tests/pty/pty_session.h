#pragma once
#include <sys/resource.h>
#include <sys/types.h>

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "terminal/screen_model.h"

struct VTerm;
struct VTermScreen;

namespace velmor::testing {

using namespace std::chrono_literals;

/// How long a wait lasts before it gives up: a wait ends as soon as its condition holds,
/// so only a failing test waits this long, and a busy machine (parallel tests on two
/// cores) never fails a test that would pass.
inline constexpr std::chrono::milliseconds kPatience = 20s;

/// The exit status of a program that a sanitizer stopped: none the program gives itself.
inline constexpr int kSanitizerStatus = 86;

/// A cell as the terminal emulator shows it.
struct ShownCell {
  std::string text = " ";  ///< the character, UTF-8
  int fg = 7;              ///< palette number 0-15 (a bold 0-7 reads as its bright colour)
  int bg = 0;              ///< palette number 0-7
  bool blink = false;
  friend bool operator==(const ShownCell&, const ShownCell&) = default;
};

/// All cells, row by row: cells[(row - 1) * cols + (col - 1)].
struct ShownScreen {
  int rows = 0, cols = 0;
  std::vector<ShownCell> cells;
  const ShownCell& at(int row, int col) const { return cells[(row - 1) * cols + (col - 1)]; }
  friend bool operator==(const ShownScreen&, const ShownScreen&) = default;
};

/// What a terminal shows of a screen model: each code page 437 character as UTF-8 and
/// the model's colours; compare it with PtySession::screen().
ShownScreen shown_from_model(const ScreenModel& model);

/// Keys as the emulator sends them (xterm sequences, following the modes the program set).
enum class TermKey {
  F1,
  F2,
  F3,
  F4,
  F5,
  F6,
  F7,
  F8,
  Esc,
  Enter,
  Tab,
  ShiftTab,
  Backspace,
  Up,
  Down,
  Left,
  Right,
  Home,
  End,
  PgUp,
  PgDn,
  Ins,
  Del,
};

/// The real velmor binary on a pseudo-terminal, read back through libvterm.
///
///   PtySession s;                          // a fresh directory, an 80 x 25 terminal
///   write_file(s.file("VELMOR.DAT"), ...);  // optional: seed files before start
///   s.start();                             // velmor runs in s.dir()
///   ASSERT_TRUE(s.wait_for_text(3, "Reisekosten-Abrechnung")) << s.dump();
///   s.key(TermKey::F1);
///   s.click(7, 52);                        // SGR press and release in one write
///   EXPECT_EQ(s.cell(2, 1).fg, 15);
///   EXPECT_EQ(s.wait_exit(), 0);
///
/// Rows and columns are 1-based. Every wait polls the program's output until its
/// condition holds or the timeout passes (never a fixed sleep) and returns whether it
/// held; the screen, cursor and bells are those of the output read so far. The
/// terminal answers the program's queries itself (vterm's replies go back to it).
/// The destructor kills a program still running and removes the directory.
///
/// A sanitizer built into the program writes what it finds to a directory of the session's
/// own instead of onto the screen, and ends the program with kSanitizerStatus; the
/// destructor fails the running test with every such report, so a finding fails the test
/// that ran the program whatever that test checks.
class PtySession {
 public:
  struct Options {
    int rows = 25;
    int cols = 80;
    std::string term = "xterm-256color";
    std::string lang = "C.UTF-8";
    std::string binary = VELMOR_BINARY;       ///< the program to run
    std::vector<std::string> arguments = {};  ///< given to it after its name
    /// Run as the user nobody when the tests run as root, for whom file permissions do
    /// not count. dir() is then open to everyone; the test narrows it as it needs.
    /// A binary nobody cannot reach (a checkout inside a directory of mode 700) is run
    /// from a copy of its directory that nobody can reach.
    bool unprivileged = false;
    /// The soft limit on the size of every file the program writes, as `ulimit -S -f`
    /// sets it; lift_file_size_limit() gives the room back while it runs.
    rlim_t file_size_limit = RLIM_INFINITY;
  };

  PtySession();
  explicit PtySession(Options options);
  ~PtySession();
  PtySession(const PtySession&) = delete;
  PtySession& operator=(const PtySession&) = delete;

  /// The program's current directory: put VELMOR.DAT here before start() to seed it.
  const std::filesystem::path& dir() const { return dir_; }
  std::string file(const std::string& name) const { return (dir_ / name).string(); }

  /// Starts the binary (VELMOR_BINARY) in dir() with TERM and LANG of the options.
  void start();
  /// Why the program cannot run as the user nobody here (no copy of it could be made
  /// where nobody reaches it); empty when it can, or when not asked to. A test that
  /// needs it skips with this line.
  const std::string& cannot_run_unprivileged() const { return cannot_run_unprivileged_; }
  bool running() const { return pid_ > 0 && !exited_; }
  pid_t pid() const { return pid_; }
  /// The terminal's foreground process group (a shell's own once what it started has
  /// ended or stopped), or -1 when there is no terminal.
  pid_t foreground_group() const;
  /// How many bytes the program has read so far, from its terminal and every file, or -1
  /// when that cannot be told. A program waiting for input reads nothing else, so this
  /// tells when what was sent has been read: the terminal itself cannot tell it, for the
  /// bytes reach the program's side some time after they were sent.
  long bytes_read() const;

  // Input.
  void send(std::string_view bytes);  ///< raw bytes, one write
  void key(TermKey k);
  void type(std::string_view utf8) { send(utf8); }
  /// A quick click: the SGR press and release sequences in one write (button 1 left,
  /// 3 right). The program must have switched SGR reporting on.
  void click(int row, int col, int button = 1);
  void press(int row, int col, int button = 1);
  void release(int row, int col, int button = 1);
  /// Resizes the pseudo-terminal (the program gets SIGWINCH) and the emulator.
  void resize(int rows, int cols);
  void signal(int sig);
  /// Raises the running program's file-size limit to its hard limit, as `prlimit` does.
  void lift_file_size_limit();
  /// Sends a signal to the terminal's foreground process group, as the terminal's own
  /// keys do (the program when a shell started it, the shell when nothing runs).
  void signal_foreground(int sig);
  /// Closes the terminal under the program, as closing its window does: the program
  /// gets SIGHUP and its terminal reads and writes fail.
  void hang_up();

  // Waiting.
  bool wait_for(const std::function<bool()>& done, std::chrono::milliseconds timeout = kPatience);
  /// Like wait_for, but looks every few microseconds instead of whenever output
  /// arrives: for conditions outside the terminal (a file appearing) that may hold
  /// only for a moment.
  bool watch(const std::function<bool()>& done, std::chrono::milliseconds timeout = kPatience);
  bool wait_for_text(int row, std::string_view utf8, std::chrono::milliseconds timeout = kPatience);
  bool wait_for_screen(const ShownScreen& expected, std::chrono::milliseconds timeout = kPatience);
  /// Returns once the program wrote nothing for `quiet` (or timeout passed).
  bool wait_quiet(std::chrono::milliseconds quiet = 150ms, std::chrono::milliseconds timeout = 5s);
  /// The exit status (128 + signal when a signal killed it), or nothing on timeout.
  std::optional<int> wait_exit(std::chrono::milliseconds timeout = kPatience);

  // The screen.
  int rows() const { return rows_; }
  int cols() const { return cols_; }
  std::string row_text(int row) const;  ///< the whole row, UTF-8
  /// `len` characters from col, UTF-8.
  std::string text_at(int row, int col, int len) const;
  ShownCell cell(int row, int col) const;
  /// The code page 437 code of the character shown, or nothing when it has none.
  std::optional<std::uint8_t> cp437_at(int row, int col) const;
  ShownScreen screen() const;
  struct Cursor {
    int row = 1, col = 1;
    bool visible = true;
    int shape = 0;  ///< vterm's: 1 block, 2 underline, 3 bar
    friend bool operator==(const Cursor&, const Cursor&) = default;
  };
  Cursor cursor() const;
  int bells() const { return bells_; }
  bool mouse_reporting() const { return mouse_mode_ != 0; }
  bool alt_screen() const { return alt_screen_; }
  /// Everything the program wrote, as received.
  const std::string& output() const { return output_; }
  /// The screen as text with row numbers, for failure messages.
  std::string dump() const;
  /// What a sanitizer in the program has reported so far; empty when nothing.
  std::string sanitizer_reports() const;

  // After exit.
  long max_rss_kib() const { return max_rss_kib_; }
  double cpu_seconds() const { return cpu_seconds_; }

 private:
  /// Reads what the program wrote, waiting at most `wait`; false when nothing came.
  bool pump(std::chrono::milliseconds wait);
  void reap(bool block);
  void write_all(std::string_view bytes);
  friend struct VTermCallbacks;

  Options options_;
  std::string cannot_run_unprivileged_;
  std::filesystem::path dir_;
  std::filesystem::path sanitizer_dir_;  ///< outside dir_, which a test may make read-only
  int rows_, cols_;
  VTerm* vt_ = nullptr;
  VTermScreen* vts_ = nullptr;
  int master_ = -1;
  pid_t pid_ = -1;
  bool exited_ = false;
  int status_ = -1;
  long max_rss_kib_ = 0;
  double cpu_seconds_ = 0;
  std::string output_;
  int bells_ = 0;
  bool cursor_visible_ = true;
  int cursor_shape_ = 0;
  int mouse_mode_ = 0;
  bool alt_screen_ = false;
};

}  // namespace velmor::testing
