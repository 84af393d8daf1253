/*
 * Runs a program on a pseudo-terminal and feeds what it writes to a libvterm emulator, so that
 * tests can send keys and mouse clicks and read the screen back as cells. The constructor makes
 * the directories and the emulator, start() forks the program, and from then on output reaches the
 * emulator only through pump(), which the waiting methods call in a loop. Screen, cursor and bells
 * therefore stand still between waits. Input goes the other way through write_all(), as do the
 * emulator's own replies. reap() records the exit once, and exited_ then steers the waits.
 */
#include "pty_session.h"

#include <fcntl.h>
#include <grp.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vterm.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <thread>

#include "support/as_user.h"
#include "text/cp437.h"

namespace velmor::testing {

namespace {

using Clock = std::chrono::steady_clock;

// The terminal's indexed colours are in curses order (1 red, 4 blue); the program's
// palette is in PC order (1 blue, 4 red).
constexpr int kPaletteOf[8] = {0, 4, 2, 6, 1, 5, 3, 7};

// Maps an emulator colour to the PC palette by swapping the low three bits through kPaletteOf and
// keeping bit 3 for brightness: indexed 9 (bright red) gives kPaletteOf[1] + 8 = 12. -1 equals no
// palette number, so a comparison with an expected cell then fails.
int palette_number(const VTermColor& colour, bool is_fg, bool bold) {
  int n;
  if (is_fg ? VTERM_COLOR_IS_DEFAULT_FG(&colour) : VTERM_COLOR_IS_DEFAULT_BG(&colour))
    n = is_fg ? 7 : 0;  // the emulator's defaults are light grey on black
  else if (VTERM_COLOR_IS_INDEXED(&colour) && colour.indexed.idx < 16)
    n = kPaletteOf[colour.indexed.idx & 7] + (colour.indexed.idx & 8);
  else
    n = -1;  // a colour outside the 16 of the palette
  // Bold counts as brightness for the foreground only: blue, indexed 4, becomes 1 and with bold 9.
  // Colours already bright and the -1 stay as they are.
  if (is_fg && bold && n >= 0 && n < 8) n += 8;
  return n;
}

std::string utf8_of(const std::uint32_t* chars) {
  std::string s;
  for (int i = 0; i < VTERM_MAX_CHARS_PER_CELL && chars[i] != 0; ++i)
    s += velmor::utf8_of(static_cast<char32_t>(chars[i]));
  // A cell never written holds no character. It reads as a space, so that texts keep one entry per
  // column and match shown_from_model(), which turns code 0 into a space too.
  return s.empty() ? " " : s;
}

std::filesystem::path make_temp_dir() {
  std::string pattern = (std::filesystem::temp_directory_path() / "velmor-pty-XXXXXX").string();
  if (::mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("mkdtemp failed");
  return pattern;
}

}  // namespace

// Plain static functions because libvterm is a C library: the session travels through the user
// pointer, and as a friend this struct may set its private fields. They run inside vterm calls,
// mostly while pump() feeds output.
struct VTermCallbacks {
  static void output(const char* bytes, std::size_t len, void* user) {
    static_cast<PtySession*>(user)->write_all(std::string_view(bytes, len));
  }
  static int prop(VTermProp prop, VTermValue* value, void* user) {
    auto& s = *static_cast<PtySession*>(user);
    switch (prop) {
      case VTERM_PROP_CURSORVISIBLE:
        s.cursor_visible_ = value->boolean;
        break;
      case VTERM_PROP_CURSORSHAPE:
        s.cursor_shape_ = value->number;
        break;
      case VTERM_PROP_MOUSE:
        s.mouse_mode_ = value->number;
        break;
      case VTERM_PROP_ALTSCREEN:
        s.alt_screen_ = value->boolean;
        break;
      default:
        break;
    }
    return 1;
  }
  static int bell(void* user) {
    ++static_cast<PtySession*>(user)->bells_;
    return 1;
  }
  // The slots are positional: the fourth is the property change, the fifth the bell. Cursor moves
  // have no callback, as cursor() asks the emulator for the position.
  static constexpr VTermScreenCallbacks kScreen = {
      nullptr, nullptr, nullptr, &prop, &bell, nullptr, nullptr, nullptr,
  };
};

// The result has the fixed size kRows by kCols, and equality compares sizes too, so it can only
// match a session of that same size.
ShownScreen shown_from_model(const ScreenModel& model) {
  ShownScreen s{kRows, kCols, {}};
  for (const Cell& c : model.cells)
    s.cells.push_back(
        ShownCell{c.ch == 0 ? " " : cp437_to_utf8(std::string(1, static_cast<char>(c.ch))), c.fg,
                  c.bg, c.blink});
  return s;
}

PtySession::PtySession() : PtySession(Options{}) {}

// Everything but the program exists after construction, so a test can put files into dir() before
// start(). The sizes come from options_, as the parameter has been moved from by then.
PtySession::PtySession(Options options)
    : options_(std::move(options)),
      dir_(make_temp_dir()),
      sanitizer_dir_(make_temp_dir()),
      rows_(options_.rows),
      cols_(options_.cols) {
  vt_ = vterm_new(rows_, cols_);
  vterm_set_utf8(vt_, 1);
  vterm_output_set_callback(vt_, &VTermCallbacks::output, this);
  vts_ = vterm_obtain_screen(vt_);
  vterm_screen_enable_altscreen(vts_, 1);
  vterm_screen_set_callbacks(vts_, &VTermCallbacks::kScreen, this);
  vterm_screen_reset(vts_, 1);
  ::chmod(sanitizer_dir_.c_str(), 0777);  // a program run as nobody writes there too
  // mkdtemp makes a directory of mode 700, which the user nobody could not enter.
  if (options_.unprivileged) ::chmod(dir_.c_str(), 0777);
  if (options_.unprivileged && ::geteuid() == 0)
    options_.binary = binary_for_nobody(options_.binary, cannot_run_unprivileged_);
}

PtySession::~PtySession() {
  if (running()) {
    ::kill(pid_, SIGKILL);
    // Waits until the killed program is really gone, so that it leaves no zombie and writes
    // nothing more into the directories removed below.
    reap(true);
  }
  if (master_ >= 0) ::close(master_);
  vterm_free(vt_);
  // Read after the program has ended and before the directory holding the reports is removed.
  if (std::string reports = sanitizer_reports(); !reports.empty())
    ADD_FAILURE() << "the program's sanitizer reported:\n" << reports;
  // The error code overloads keep a failed removal from throwing out of the destructor.
  std::error_code ec;
  std::filesystem::remove_all(dir_, ec);
  std::filesystem::remove_all(sanitizer_dir_, ec);
}

std::string PtySession::sanitizer_reports() const {
  std::string reports;
  std::error_code ec;
  for (const auto& entry : std::filesystem::directory_iterator(sanitizer_dir_, ec)) {
    std::ostringstream text;
    text << std::ifstream(entry.path()).rdbuf();
    reports += entry.path().filename().string() + ":\n" + text.str();
  }
  return reports;
}

// Builds all strings before the fork, since env and argv only point into them. The environment is
// complete as listed: no variable of the test process reaches the program. A step that fails in
// the child ends it with a status of its own, which wait_exit() returns: 124 the size limit, 125
// the change of user, 126 the directory, 127 the exec. _exit keeps the child from flushing buffers
// copied from the test process.
void PtySession::start() {
  struct winsize size {};
  size.ws_row = static_cast<unsigned short>(rows_);
  size.ws_col = static_cast<unsigned short>(cols_);
  std::string term = "TERM=" + options_.term, lang = "LANG=" + options_.lang;
  std::string path = "PATH=/usr/bin:/bin", dir = dir_.string(), binary = options_.binary;
  // Reports go to files, not onto the screen the test reads, and end the program with a
  // status of their own: one of its own error status 1 would pass a test expecting it.
  // A program built without sanitizers ignores both.
  const std::string sanitizer = "log_path=" + (sanitizer_dir_ / "report").string() +
                                ":exitcode=" + std::to_string(kSanitizerStatus);
  std::string asan = "ASAN_OPTIONS=" + sanitizer + ":detect_leaks=1";
  std::string ubsan = "UBSAN_OPTIONS=" + sanitizer + ":print_stacktrace=1:halt_on_error=1";
  char* env[] = {term.data(), lang.data(), path.data(), asan.data(), ubsan.data(), nullptr};
  std::vector<char*> argv{binary.data()};
  for (std::string& argument : options_.arguments) argv.push_back(argument.data());
  argv.push_back(nullptr);
  // The window size is set with the terminal itself, so the program finds it right at its first
  // query.
  pid_ = ::forkpty(&master_, nullptr, nullptr, &size);
  if (pid_ < 0) throw std::runtime_error(std::string("forkpty: ") + std::strerror(errno));
  if (pid_ == 0) {
    // The user changes first, so entering the directory is already subject to nobody's
    // permissions.
    if (options_.unprivileged && ::geteuid() == 0 && !become_nobody()) ::_exit(125);
    if (::chdir(dir.c_str()) != 0) ::_exit(126);
    if (options_.file_size_limit != RLIM_INFINITY) {
      rlimit limit{};
      ::getrlimit(RLIMIT_FSIZE, &limit);
      limit.rlim_cur = options_.file_size_limit;
      if (::setrlimit(RLIMIT_FSIZE, &limit) != 0) ::_exit(124);
    }
    ::execve(binary.c_str(), argv.data(), env);
    ::_exit(127);
  }
  ::fcntl(master_, F_SETFL, ::fcntl(master_, F_GETFL) | O_NONBLOCK);
}

// Repeats until all bytes are taken, as the non-blocking terminal may accept only part of them or
// none for the moment. Without a terminal, before start() or after hang_up(), the bytes are
// dropped.
void PtySession::write_all(std::string_view bytes) {
  while (!bytes.empty() && master_ >= 0) {
    ssize_t n = ::write(master_, bytes.data(), bytes.size());
    if (n < 0) {
      if (errno == EINTR) continue;
      if (errno == EAGAIN) {
        pollfd fd{master_, POLLOUT, 0};
        ::poll(&fd, 1, 100);
        continue;
      }
      return;  // the program is gone
    }
    bytes.remove_prefix(static_cast<std::size_t>(n));
  }
}

void PtySession::send(std::string_view bytes) {
  write_all(bytes);
}

// Lets the emulator encode the key, so the sequence follows the modes the program has set; the
// bytes come back through the output callback into write_all(). kKeys is indexed by the TermKey
// value, its first eight entries only filling the places of F1 to F8, so both orders must change
// together. F3 has index 2 and becomes function key 3.
void PtySession::key(TermKey k) {
  static constexpr VTermKey kKeys[] = {
      VTERM_KEY_NONE,     VTERM_KEY_NONE,  VTERM_KEY_NONE,      VTERM_KEY_NONE,   VTERM_KEY_NONE,
      VTERM_KEY_NONE,     VTERM_KEY_NONE,  VTERM_KEY_NONE,      VTERM_KEY_ESCAPE, VTERM_KEY_ENTER,
      VTERM_KEY_TAB,      VTERM_KEY_TAB,   VTERM_KEY_BACKSPACE, VTERM_KEY_UP,     VTERM_KEY_DOWN,
      VTERM_KEY_LEFT,     VTERM_KEY_RIGHT, VTERM_KEY_HOME,      VTERM_KEY_END,    VTERM_KEY_PAGEUP,
      VTERM_KEY_PAGEDOWN, VTERM_KEY_INS,   VTERM_KEY_DEL,
  };
  int index = static_cast<int>(k);
  if (k <= TermKey::F8) {
    vterm_keyboard_key(vt_, static_cast<VTermKey>(VTERM_KEY_FUNCTION(index + 1)), VTERM_MOD_NONE);
  } else {
    vterm_keyboard_key(vt_, kKeys[index],
                       k == TermKey::ShiftTab ? VTERM_MOD_SHIFT : VTERM_MOD_NONE);
  }
}

// SGR numbers buttons from 0 and puts the column first: a left press at row 7, column 52 is ESC
// [<0;52;7M, its release the same with a small m.
static std::string sgr_mouse(int row, int col, int button, bool press) {
  int code = button == 3 ? 2 : button == 2 ? 1 : 0;
  return "\033[<" + std::to_string(code) + ";" + std::to_string(col) + ";" + std::to_string(row) +
         (press ? "M" : "m");
}

void PtySession::click(int row, int col, int button) {
  send(sgr_mouse(row, col, button, true) + sgr_mouse(row, col, button, false));
}

void PtySession::press(int row, int col, int button) {
  send(sgr_mouse(row, col, button, true));
}

void PtySession::release(int row, int col, int button) {
  send(sgr_mouse(row, col, button, false));
}

void PtySession::resize(int rows, int cols) {
  rows_ = rows;
  cols_ = cols;
  // The emulator changes before the program is told, so that what it redraws on SIGWINCH lands on
  // a screen of the new size. Before start() only the sizes are kept, and start() uses them.
  vterm_set_size(vt_, rows, cols);
  struct winsize size {};
  size.ws_row = static_cast<unsigned short>(rows);
  size.ws_col = static_cast<unsigned short>(cols);
  if (master_ >= 0) ::ioctl(master_, TIOCSWINSZ, &size);
}

void PtySession::lift_file_size_limit() {
  rlimit limit{};
  if (::prlimit(pid_, RLIMIT_FSIZE, nullptr, &limit) != 0)
    throw std::runtime_error(std::string("prlimit: ") + std::strerror(errno));
  limit.rlim_cur = limit.rlim_max;
  if (::prlimit(pid_, RLIMIT_FSIZE, &limit, nullptr) != 0)
    throw std::runtime_error(std::string("prlimit: ") + std::strerror(errno));
}

void PtySession::signal(int sig) {
  // The check matters: pid_ is -1 before start(), which kill takes as every process it may signal,
  // and after the exit the number may belong to another process.
  if (running()) ::kill(pid_, sig);
}

void PtySession::signal_foreground(int sig) {
  if (master_ < 0) return;
  // A negative number addresses the whole group; tcgetpgrp gives -1 on failure, which must not be
  // negated into process 1.
  if (pid_t group = ::tcgetpgrp(master_); group > 0) ::kill(-group, sig);
}

pid_t PtySession::foreground_group() const {
  return master_ >= 0 ? ::tcgetpgrp(master_) : -1;
}

long PtySession::bytes_read() const {
  if (!running()) return -1;
  std::ifstream io("/proc/" + std::to_string(pid_) + "/io");
  std::string name;
  long value = 0;
  // The file consists of pairs such as "rchar: 4096", so reading a word and a number in turn walks
  // through it.
  while (io >> name >> value)
    if (name == "rchar:") return value;
  return -1;
}

void PtySession::hang_up() {
  if (master_ >= 0) ::close(master_);
  // The -1 turns later sends into no-ops, makes pump() wait for the exit alone and keeps the
  // destructor from closing the descriptor twice.
  master_ = -1;
}

bool PtySession::pump(std::chrono::milliseconds wait) {
  if (master_ < 0) {
    // Nothing to read any more: only the program's end can still be waited for.
    std::this_thread::sleep_for(std::min(wait, std::chrono::milliseconds(1)));
    reap(false);
    return false;
  }
  pollfd fd{master_, POLLIN, 0};
  int ready = ::poll(&fd, 1, static_cast<int>(wait.count()));
  bool got = false;
  if (ready > 0) {
    char buffer[8192];
    // Reads until nothing is left, which ends only because start() made the terminal non-blocking.
    // Feeding the emulator may call back into write_all() with answers to the program's queries.
    for (;;) {
      ssize_t n = ::read(master_, buffer, sizeof buffer);
      if (n <= 0) break;  // EAGAIN: all read; EIO: the program closed its side
      output_.append(buffer, static_cast<std::size_t>(n));
      vterm_input_write(vt_, buffer, static_cast<std::size_t>(n));
      got = true;
    }
  }
  reap(false);
  return got;
}

// Collects the exit status at most once; later calls return at once, so status and usage stay
// those of the first.
void PtySession::reap(bool block) {
  if (pid_ <= 0 || exited_) return;
  int status = 0;
  struct rusage usage {};
  pid_t r = ::wait4(pid_, &status, block ? 0 : WNOHANG, &usage);
  // With WNOHANG the result is 0 while the program still runs.
  if (r != pid_) return;
  exited_ = true;
  // An exit with 3 gives 3; a death by SIGKILL, signal 9, gives 137.
  status_ = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  max_rss_kib_ = usage.ru_maxrss;
  cpu_seconds_ = static_cast<double>(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
                 static_cast<double>(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

// The condition is checked before the deadline, so it gets one look even with a timeout of zero,
// and a last one after the final wait.
bool PtySession::wait_for(const std::function<bool()>& done, std::chrono::milliseconds timeout) {
  auto deadline = Clock::now() + timeout;
  for (;;) {
    if (done()) return true;
    auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
    if (left.count() <= 0) return false;
    if (exited_) {
      // Nothing more will change once the last output is read.
      if (!pump(0ms)) return done();
      continue;
    }
    // Output ends the wait early; the 20 ms bound makes conditions outside the terminal, such as a
    // file's size, get looked at again without any output.
    pump(std::min(left, std::chrono::milliseconds(20)));
  }
}

bool PtySession::watch(const std::function<bool()>& done, std::chrono::milliseconds timeout) {
  auto deadline = Clock::now() + timeout;
  for (;;) {
    if (done()) return true;
    if (Clock::now() >= deadline) return false;
    pump(0ms);  // keeps the program's output flowing, so that it never blocks on it
    std::this_thread::sleep_for(std::chrono::microseconds(20));
  }
}

bool PtySession::wait_for_text(int row, std::string_view utf8, std::chrono::milliseconds timeout) {
  return wait_for(
      [&] { return row >= 1 && row <= rows_ && row_text(row).find(utf8) != std::string::npos; },
      timeout);
}

bool PtySession::wait_for_screen(const ShownScreen& expected, std::chrono::milliseconds timeout) {
  return wait_for([&] { return screen() == expected; }, timeout);
}

// Each output restarts the quiet time: with 150 ms asked for and output at 0 and 100 ms, it
// returns true at about 250 ms.
bool PtySession::wait_quiet(std::chrono::milliseconds quiet, std::chrono::milliseconds timeout) {
  auto deadline = Clock::now() + timeout;
  auto last = Clock::now();
  while (Clock::now() < deadline) {
    if (pump(10ms)) last = Clock::now();
    if (Clock::now() - last >= quiet) return true;
  }
  return false;
}

std::optional<int> PtySession::wait_exit(std::chrono::milliseconds timeout) {
  if (pid_ <= 0) return std::nullopt;
  wait_for([&] { return exited_; }, timeout);
  if (!exited_) return std::nullopt;
  // The exit can be noticed before the last output is read; draining it makes the screen and
  // output() final.
  while (pump(0ms)) {
  }
  return status_;
}

ShownCell PtySession::cell(int row, int col) const {
  VTermScreenCell c{};
  vterm_screen_get_cell(vts_, VTermPos{row - 1, col - 1}, &c);
  ShownCell shown;
  shown.text = utf8_of(c.chars);
  shown.fg = palette_number(c.fg, true, c.attrs.bold);
  // Bold brightens only the foreground, so it is not passed on here.
  shown.bg = palette_number(c.bg, false, false);
  shown.blink = c.attrs.blink;
  return shown;
}

// Looks at the first code point of the cell only; combining marks after it do not count.
std::optional<std::uint8_t> PtySession::cp437_at(int row, int col) const {
  VTermScreenCell c{};
  vterm_screen_get_cell(vts_, VTermPos{row - 1, col - 1}, &c);
  if (c.chars[0] == 0) return ' ';
  return unicode_to_cp437(static_cast<char32_t>(c.chars[0]));
}

// Counts cells, not bytes, and stops at the right edge: six from column 78 of 80 give three.
std::string PtySession::text_at(int row, int col, int len) const {
  std::string s;
  for (int c = col; c < col + len && c <= cols_; ++c) s += cell(row, c).text;
  return s;
}

std::string PtySession::row_text(int row) const {
  return text_at(row, 1, cols_);
}

// Fills the cells row by row, the order ShownScreen::at() computes its index from.
ShownScreen PtySession::screen() const {
  ShownScreen s{rows_, cols_, {}};
  s.cells.reserve(static_cast<std::size_t>(rows_ * cols_));
  for (int r = 1; r <= rows_; ++r)
    for (int c = 1; c <= cols_; ++c) s.cells.push_back(cell(r, c));
  return s;
}

PtySession::Cursor PtySession::cursor() const {
  VTermPos pos{};
  // The position comes from the emulator, counted from 0; visibility and shape are what the
  // property callback last stored.
  vterm_state_get_cursorpos(vterm_obtain_state(vt_), &pos);
  return Cursor{pos.row + 1, pos.col + 1, cursor_visible_, cursor_shape_};
}

std::string PtySession::dump() const {
  // The leading line break puts row 1 on a line of its own below the failure message, so the
  // columns line up.
  std::string s = "\n";
  for (int r = 1; r <= rows_; ++r) {
    char number[16];
    std::snprintf(number, sizeof number, "%2d|", r);
    s += number + row_text(r) + "|\n";
  }
  auto c = cursor();
  s += "cursor " + std::to_string(c.row) + "," + std::to_string(c.col) +
       (c.visible ? " visible" : " hidden") + ", bells " + std::to_string(bells_) + "\n";
  return s;
}

}  // namespace velmor::testing
