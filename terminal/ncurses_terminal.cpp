#include "terminal/ncurses_terminal.h"

#include <fcntl.h>
#include <langinfo.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <chrono>
#include <clocale>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <cwchar>
#include <deque>
#include <optional>
#include <string>
#include <vector>

#include "terminal/key_decoder.h"
#include "terminal/terminal_writer.h"
#include "text/cp437.h"
#include "text/system_errors.h"

// curses last: it defines macros with common names.
#include <curses.h>

namespace velmor {

namespace {

// A signal handler can only set flags and write to a pipe, so this one piece of
// state is process-wide; NcursesTerminal sets it up and takes it down.
volatile std::sig_atomic_t g_ending_signal = 0;
volatile std::sig_atomic_t g_resized = 0;
volatile std::sig_atomic_t g_stop_asked = 0;  // SIGTSTP: give the terminal back, then stop
volatile std::sig_atomic_t g_continued = 0;   // SIGCONT: take the terminal again
volatile int g_wake_fd = -1;

void on_signal(int sig) {
  int saved_errno = errno;
  if (sig == SIGWINCH)
    g_resized = 1;
  else if (sig == SIGTSTP)
    g_stop_asked = 1;
  else if (sig == SIGCONT)
    g_continued = 1;
  else
    g_ending_signal = sig;
  if (g_wake_fd >= 0) {
    char byte = 0;
    [[maybe_unused]] ssize_t n = ::write(g_wake_fd, &byte, 1);
  }
  errno = saved_errno;
}

constexpr std::array kCaughtSignals{SIGTERM, SIGHUP, SIGINT, SIGWINCH, SIGTSTP, SIGCONT};

constexpr int kEscDelayMs = 25;

// A look at the terminal that found nothing holds this long: a mask's loop asks several
// times between two keys, each question a system call, and a key that comes meanwhile
// is found by the wait, which returns at once for it.
constexpr auto kLookHolds = std::chrono::microseconds(500);

// The mouse is read from xterm's reports by the key decoder: SGR reports (mode 1006) are
// asked for; a terminal that knows only the old encoding sends that, and both are read.
constexpr const char* kMouseOn = "\033[?1000h\033[?1006h";
constexpr const char* kMouseOff = "\033[?1006l\033[?1000l";

/// The keys of the terminal's description, each with the key it is read as.
std::vector<KeySequence> described_keys();

/// Why the terminal's description cannot show the screen: "" for a terminal it does
/// not describe, a remark for one that cannot put the cursor anywhere; nothing when it
/// can. Reads the description without starting curses, which sends nothing then and,
/// for a terminal it does not know, would keep what it had set up.
std::optional<std::string> unusable_description();

/// Sends the cursor to a cell of the terminal (0-based), through the curses buffer.
void send_cursor_to(int row, int col);

// Line-drawing fallback outside a UTF-8 locale: the lines a code page 437 box
// character joins (up, down, left, right) pick the nearest single-line ACS glyph.
enum : std::uint8_t { U = 1, D = 2, L = 4, R = 8 };
constexpr std::uint8_t kBoxJoins[0xDA - 0xB3 + 1] = {
    U | D,     U | D | L,     U | D | L,     U | D | L, D | L,         D | L,     U | D | L,
    U | D,     D | L,         U | L,         U | L,     U | L,         D | L,     U | R,
    U | L | R, D | L | R,     U | D | R,     L | R,     U | D | L | R, U | D | R, U | D | R,
    U | R,     D | R,         U | L | R,     D | L | R, U | D | R,     L | R,     U | D | L | R,
    U | L | R, U | L | R,     D | L | R,     D | L | R, U | R,         U | R,     D | R,
    D | R,     U | D | L | R, U | D | L | R, U | L,     D | R,
};

chtype acs_for(std::uint8_t code) {
  if (code >= 0xB0 && code <= 0xB2) return ACS_CKBOARD;
  if (code >= 0xDB && code <= 0xDF) return ACS_BLOCK;
  if (code < 0xB3 || code > 0xDA) return 0;
  switch (kBoxJoins[code - 0xB3]) {
    case U | D:
      return ACS_VLINE;
    case L | R:
      return ACS_HLINE;
    case D | R:
      return ACS_ULCORNER;
    case D | L:
      return ACS_URCORNER;
    case U | R:
      return ACS_LLCORNER;
    case U | L:
      return ACS_LRCORNER;
    case U | D | R:
      return ACS_LTEE;
    case U | D | L:
      return ACS_RTEE;
    case D | L | R:
      return ACS_TTEE;
    case U | L | R:
      return ACS_BTEE;
    default:
      return ACS_PLUS;
  }
}

/// Sends a terminfo string at once. curses keeps its own output buffer, and putp would
/// go through another; call this only when the curses buffer is empty (after doupdate
/// or endwin), so that the order on the terminal is the order of the calls.
void send_now(const char* cap);

bool valid_capability(const char* cap) {
  return cap != nullptr && cap != reinterpret_cast<const char*>(-1);
}

/// What the terminal description offers for drawing.
TerminalCaps read_caps();

/// A character as the locale's code set writes it, '?' where it has none.
Glyph glyph_in_locale(char32_t u, bool utf8) {
  if (utf8) return Glyph::of(utf8_of(u));
  char buffer[MB_LEN_MAX];
  std::mbstate_t state{};
  std::size_t n = std::wcrtomb(buffer, static_cast<wchar_t>(u), &state);
  if (n == std::size_t(-1) || n > Glyph{}.bytes.size()) return Glyph::of("?");
  return Glyph::of(std::string_view(buffer, n));
}

/// How each code page 437 character is written. Outside a UTF-8 locale box characters
/// become the terminal's line drawing (or the ASCII stand-ins curses picked for it).
std::array<Glyph, 256> glyph_table(bool utf8) {
  std::array<Glyph, 256> glyphs;
  for (int code = 0; code < 256; ++code) {
    char32_t u = code == 0 ? U' ' : cp437_to_unicode(static_cast<std::uint8_t>(code));
    if (is_control_code(u)) u = U' ';
    if (!utf8) {
      if (chtype line = acs_for(static_cast<std::uint8_t>(code))) {
        const char byte = static_cast<char>(line & A_CHARTEXT);
        glyphs[code] = Glyph::of(std::string_view(&byte, 1), (line & A_ALTCHARSET) != 0);
        continue;
      }
    }
    glyphs[code] = glyph_in_locale(u, utf8);
  }
  return glyphs;
}

/// Sets the locale from the environment and reports whether it is UTF-8; a terminal
/// whose environment names no UTF-8 locale still gets one where the machine has it.
bool choose_utf8_locale() {
  // Only the character set is taken: numbers, dates and texts are the program's own.
  std::setlocale(LC_CTYPE, "");
  auto is_utf8 = [] { return std::strcmp(nl_langinfo(CODESET), "UTF-8") == 0; };
  if (is_utf8()) return true;
  if (std::setlocale(LC_CTYPE, "C.UTF-8") != nullptr && is_utf8()) return true;
  std::setlocale(LC_CTYPE, "");
  return false;
}

}  // namespace

// curses sets the terminal's modes and reads its description; the screen is drawn by
// a TerminalWriter from that description, which keeps the terminal's attributes and
// cursor from one update to the next instead of resetting them as curses does at the
// end of every refresh. The keys are read from standard input by a KeyDecoder: curses
// reads wide characters through the C library, which loses the input after a byte that
// is not UTF-8.
struct NcursesTerminal::Impl {
  SCREEN* screen = nullptr;
  bool utf8 = false;
  bool mouse = false;
  bool mouse_reporting = false;       // switched on with the first screen drawn
  const char* reset_shape = nullptr;  // terminfo Se
  std::optional<TerminalWriter> writer;
  std::optional<KeyDecoder> decoder;
  int rows = 0, cols = 0;  // the terminal's size

  ScreenModel wanted;  // the last model given to render
  bool have_model = false;
  bool too_small = false;
  bool hung_up = false;
  bool input_ready = false;  // the last wait saw bytes waiting: reading them cannot block
  std::chrono::steady_clock::time_point found_nothing_at{};  // the last look that found all
  // Keys typed and buttons released while the terminal is too small to show the
  // screen: they act once it is shown again.
  std::deque<InputEvent> held;

  int wake_read = -1;
  int wake_write = -1;
  std::array<struct sigaction, kCaughtSignals.size()> old_actions{};
  bool signals_installed = false;

  Impl();
  ~Impl();
  void install_signals();
  void remove_signals();
  void keep_normal_screen();
  void refuse_terminal(const std::string& why);
  void start_writer();
  void draw(const ScreenModel& model);
  void repaint();
  void after_update();
  void send_pending();
  void show_too_small();
  void take_new_size();
  void handle_signals();
  void leave_screen_modes();
  void stop();
  void take_terminal_again();
  bool something_waiting() const;
  bool read_input(int wait_ms);
  std::optional<InputEvent> admit(const InputEvent& event);
};

NcursesTerminal::Impl::Impl() {
  require_terminal();
  if (auto why = unusable_description()) refuse_terminal(*why);
  utf8 = choose_utf8_locale();

  int fds[2];
  if (::pipe2(fds, O_NONBLOCK | O_CLOEXEC) != 0)
    throw TerminalUnavailable("Terminal nicht nutzbar: " + errno_reason(errno));
  wake_read = fds[0];
  wake_write = fds[1];
  // Ours before curses starts, so that curses installs no handlers of its own for them.
  install_signals();

  screen = newterm(nullptr, stdout, stdin);
  if (screen == nullptr) {
    remove_signals();
    refuse_terminal("");
  }
  keep_normal_screen();
  raw();  // Ctrl+C, Ctrl+S, Ctrl+Z arrive as characters
  noecho();
  nonl();
  keypad(stdscr, TRUE);  // the keys send what the description says

  rows = LINES;
  cols = COLS;
  start_writer();
  decoder.emplace(described_keys());

  // A terminal whose description has mouse reports gets the mouse.
  mouse = valid_capability(tigetstr(const_cast<char*>("kmous")));

  if (char* se = tigetstr(const_cast<char*>("Se")); valid_capability(se)) reset_shape = se;

  repaint();
}

void NcursesTerminal::Impl::refuse_terminal(const std::string& why) {
  const char* term = std::getenv("TERM");
  throw TerminalUnavailable(std::string("Terminal nicht nutzbar: TERM=") +
                            (term ? term : "(nicht gesetzt)") + why);
}

// What the terminal shows and which attributes it has are not known to a new writer:
// its first draw paints the terminal whole.
void NcursesTerminal::Impl::start_writer() {
  writer.emplace(read_caps(), glyph_table(utf8), rows, cols);
}

NcursesTerminal::Impl::~Impl() {
  if (screen != nullptr) {
    // The last screen (cleared) could not be drawn: the line asking for room goes.
    if (too_small) writer->show_line({});
    leave_screen_modes();
    endwin();  // also ends the keypad mode
    // endwin leaves the cursor on the last row; the cleared screen starts at the top.
    if (char* home = tigetstr(const_cast<char*>("home")); valid_capability(home)) send_now(home);
    delscreen(screen);
  }
  remove_signals();
}

void NcursesTerminal::Impl::install_signals() {
  g_ending_signal = 0;
  g_resized = 0;
  g_wake_fd = wake_write;
  struct sigaction action {};
  action.sa_handler = on_signal;
  sigemptyset(&action.sa_mask);
  action.sa_flags = 0;  // no SA_RESTART: a signal wakes the blocking wait
  for (std::size_t i = 0; i < kCaughtSignals.size(); ++i)
    sigaction(kCaughtSignals[i], &action, &old_actions[i]);
  signals_installed = true;
}

void NcursesTerminal::Impl::remove_signals() {
  if (signals_installed) {
    for (std::size_t i = 0; i < kCaughtSignals.size(); ++i)
      sigaction(kCaughtSignals[i], &old_actions[i], nullptr);
    signals_installed = false;
  }
  g_wake_fd = -1;
  if (wake_read >= 0) ::close(wake_read);
  if (wake_write >= 0) ::close(wake_write);
  wake_read = wake_write = -1;
}

void NcursesTerminal::Impl::draw(const ScreenModel& model) {
  if (&model != &wanted) wanted = model;
  have_model = true;
  if (too_small) return;
  writer->draw(model);
  after_update();
}

void NcursesTerminal::Impl::repaint() {
  too_small = rows < kRows || cols < kCols;
  writer->forget_screen();
  if (too_small) {
    show_too_small();
  } else if (have_model) {
    draw(wanted);
  }
  // Without a model yet the first draw clears and paints the terminal.
}

// The longest of the lines that fits the terminal's width: a line cut off would show
// a wrong size.
void NcursesTerminal::Impl::show_too_small() {
  const std::string times = utf8 ? "\u00D7" : "x";
  const std::string wanted = "80" + times + "25";
  const std::string now = std::to_string(cols) + times + std::to_string(rows);
  const std::string lines[] = {
      "Fenster zu klein: bitte mindestens " + wanted + " Zeichen (jetzt " + now + ")",
      "Fenster zu klein: mindestens " + wanted + " (jetzt " + now + ")",
      "Zu klein: mind. " + wanted + " (jetzt " + now + ")",
      "Zu klein: mind. " + wanted,
      "mind. " + wanted,
      wanted,
  };
  std::vector<Glyph> glyphs;
  for (const std::string& line : lines) {
    glyphs.clear();
    for (std::size_t i = 0; i < line.size(); ++i) {
      std::size_t n = (static_cast<unsigned char>(line[i]) & 0xE0) == 0xC0 ? 2 : 1;
      glyphs.push_back(Glyph::of(std::string_view(line).substr(i, n)));
      i += n - 1;
    }
    if (static_cast<int>(glyphs.size()) <= cols) break;
  }
  writer->show_line(glyphs);
  after_update();
}

// What goes to the terminal past the screen, once the screen is out.
void NcursesTerminal::Impl::after_update() {
  if (mouse && !mouse_reporting) {
    writer->append(kMouseOn);
    mouse_reporting = true;
  }
  send_pending();
}

// One write per update: the terminal gets a screen whole, never half of one.
void NcursesTerminal::Impl::send_pending() {
  std::string_view bytes = writer->pending();
  while (!bytes.empty()) {
    ssize_t n = ::write(STDOUT_FILENO, bytes.data(), bytes.size());
    if (n < 0) {
      if (errno == EINTR) continue;
      if (errno == EAGAIN) {
        pollfd fd{STDOUT_FILENO, POLLOUT, 0};
        ::poll(&fd, 1, 100);
        continue;
      }
      break;  // the terminal is gone; poll_event notices the hang-up
    }
    bytes.remove_prefix(static_cast<std::size_t>(n));
  }
  writer->clear_pending();
}

// curses is not told: it draws nothing after the start, and a resize would have it
// repaint its own (blank) screen at the next key read.
void NcursesTerminal::Impl::take_new_size() {
  g_resized = 0;
  struct winsize size {};
  if (::ioctl(STDOUT_FILENO, TIOCGWINSZ, &size) == 0 && size.ws_row > 0 && size.ws_col > 0) {
    rows = size.ws_row;
    cols = size.ws_col;
    writer->resize(rows, cols);
  }
  repaint();
}

// Attributes, cursor, mouse and cursor shape as the terminal had them before.
void NcursesTerminal::Impl::leave_screen_modes() {
  writer->restore();
  if (mouse_reporting) writer->append(kMouseOff);
  mouse_reporting = false;
  if (reset_shape != nullptr && writer->shape_set()) writer->append(reset_shape);
  send_pending();
}

void NcursesTerminal::Impl::handle_signals() {
  if (g_ending_signal != 0) throw TerminalClosed{g_ending_signal};
  if (hung_up) throw TerminalClosed{0};
  if (g_stop_asked != 0) stop();
  if (g_continued != 0) take_terminal_again();
  if (g_resized != 0) take_new_size();
}

// A job-control stop: the shell gets the terminal as it gave it, the cursor below the
// screen for what it writes, and the program stops until it is continued.
void NcursesTerminal::Impl::stop() {
  g_stop_asked = 0;
  leave_screen_modes();
  send_cursor_to(rows - 1, 0);
  reset_shell_mode();  // also ends the keypad mode
  struct sigaction stop_now {
  }, ours{};
  stop_now.sa_handler = SIG_DFL;
  sigemptyset(&stop_now.sa_mask);
  sigaction(SIGTSTP, &stop_now, &ours);
  ::raise(SIGTSTP);  // returns once continued (at once where no shell could continue it)
  sigaction(SIGTSTP, &ours, nullptr);
  g_continued = 1;
}

// After a stop the shell had the terminal: its modes, attributes and contents are the
// shell's. Raw mode again, and the screen repainted whole at the size it has now.
void NcursesTerminal::Impl::take_terminal_again() {
  g_continued = 0;
  reset_prog_mode();
  keypad(stdscr, TRUE);
  start_writer();
  take_new_size();
}

bool NcursesTerminal::Impl::something_waiting() const {
  return decoder->has_events() || (!too_small && !held.empty()) || g_ending_signal != 0 ||
         g_resized != 0 || g_stop_asked != 0 || g_continued != 0 || hung_up;
}

// Reads what the terminal sent into the decoder, waiting at most wait_ms for it; false
// when nothing came. One read takes all that is there.
bool NcursesTerminal::Impl::read_input(int wait_ms) {
  if (hung_up) return false;
  if (!input_ready && wait_ms == 0 &&
      std::chrono::steady_clock::now() - found_nothing_at < kLookHolds)
    return false;
  if (!input_ready) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(wait_ms);
    pollfd fd{STDIN_FILENO, POLLIN, 0};
    for (;;) {
      const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
          deadline - std::chrono::steady_clock::now());
      const int ready = ::poll(&fd, 1, static_cast<int>(std::max<long>(left.count(), 0)));
      if (ready > 0) break;
      // A signal (a resize) does not cut the wait for the rest of a sequence short.
      if (ready < 0 && errno == EINTR && left.count() > 0) continue;
      if (ready == 0) found_nothing_at = std::chrono::steady_clock::now();
      return false;
    }
    if ((fd.revents & POLLIN) == 0) {
      hung_up = true;
      return false;
    }
  }
  input_ready = false;
  char buffer[4096];
  const ssize_t n = ::read(STDIN_FILENO, buffer, sizeof buffer);
  // A read that did not fill the buffer took all there was.
  if (n > 0 && static_cast<std::size_t>(n) < sizeof buffer)
    found_nothing_at = std::chrono::steady_clock::now();
  if (n > 0) {
    decoder->feed(std::string_view(buffer, static_cast<std::size_t>(n)));
    return true;
  }
  if (n == 0 || (errno != EINTR && errno != EAGAIN)) hung_up = true;
  return false;
}

// Nothing acts on a screen the user cannot see. While the terminal is too small, keys
// wait, and so do button releases: a button pressed on the screen and let go meanwhile
// is not held for ever. Presses are dropped, a click made meanwhile with them. Only Esc
// acts at once, so that the program can always be left. The keys typed before that Esc
// were meant for the screen it leaves: they are dropped with a beep, never acted on
// unseen nor on the screen it goes back to.
std::optional<InputEvent> NcursesTerminal::Impl::admit(const InputEvent& event) {
  if (!too_small) return event;
  if (const MouseEvent* m = std::get_if<MouseEvent>(&event)) {
    if (m->kind == MouseEvent::Kind::Release) held.push_back(event);
    return std::nullopt;
  }
  if (std::get<Key>(event) == Key::character(key::Esc)) {
    const bool keys_dropped = std::any_of(held.begin(), held.end(), [](const InputEvent& e) {
      return std::holds_alternative<Key>(e);
    });
    held.clear();
    if (keys_dropped) ::beep();
    return event;
  }
  held.push_back(event);
  return std::nullopt;
}

void NcursesTerminal::require_terminal() {
  if (!::isatty(STDIN_FILENO) || !::isatty(STDOUT_FILENO))
    throw TerminalUnavailable("velmor braucht ein Terminal als Ein- und Ausgabe");
}

NcursesTerminal::NcursesTerminal() : impl_(std::make_unique<Impl>()) {}

NcursesTerminal::~NcursesTerminal() = default;

void NcursesTerminal::render(const ScreenModel& model) {
  impl_->draw(model);
}

std::optional<InputEvent> NcursesTerminal::poll_event() {
  Impl& t = *impl_;
  t.handle_signals();
  for (;;) {
    if (!t.too_small && !t.held.empty()) {
      InputEvent event = t.held.front();
      t.held.pop_front();
      return event;
    }
    if (auto event = t.decoder->next()) {
      if (auto admitted = t.admit(*event)) return admitted;
      continue;
    }
    if (t.read_input(0)) continue;
    if (!t.decoder->incomplete()) return std::nullopt;
    // The start of a sequence: the rest of it comes within the Esc delay, or it is
    // decoded as it stands.
    if (!t.read_input(kEscDelayMs)) t.decoder->timed_out();
  }
}

void NcursesTerminal::wait_event() {
  Impl& t = *impl_;
  if (t.something_waiting()) return;
  pollfd fds[2] = {{STDIN_FILENO, POLLIN, 0}, {t.wake_read, POLLIN, 0}};
  const int timeout = t.decoder->incomplete() ? kEscDelayMs : -1;
  if (::poll(fds, 2, timeout) < 0) return;  // interrupted by a signal: the caller looks again
  if ((fds[0].revents & (POLLHUP | POLLERR | POLLNVAL)) && !(fds[0].revents & POLLIN))
    t.hung_up = true;
  t.input_ready = (fds[0].revents & POLLIN) != 0;
  if (fds[1].revents & POLLIN) {
    char drain[64];
    while (::read(t.wake_read, drain, sizeof drain) > 0) {
    }
  }
}

void NcursesTerminal::beep() {
  ::beep();
}

bool NcursesTerminal::has_mouse() const {
  return impl_->mouse;
}

}  // namespace velmor

// The terminfo names are macros for fields of the current terminal; kept apart at the
// end of the file because term.h defines hundreds of them with everyday names.
#include <term.h>

namespace velmor {

namespace {

void send_now(const char* cap) {
  tputs(cap, 1, std::putchar);
  std::fflush(stdout);
}

void send_cursor_to(int row, int col) {
  if (cursor_address != nullptr) send_now(tiparm(cursor_address, row, col));
}

std::optional<std::string> unusable_description() {
  int error = 0;
  if (setupterm(nullptr, STDOUT_FILENO, &error) != OK) return "";
  const bool addresses_cursor = valid_capability(cursor_address);
  del_curterm(cur_term);
  if (addresses_cursor) return std::nullopt;
  return " (ohne Cursor-Adressierung)";
}

std::vector<KeySequence> described_keys() {
  // Every key the description names; those without a code of their own are unknown
  // extended keys, as curses would deliver them. kmous starts the mouse reports.
  std::vector<const char*> keys;
  for (int i = 0; strnames[i] != nullptr; ++i)
    if (strnames[i][0] == 'k' && std::strcmp(strnames[i], "kmous") != 0)
      keys.push_back(strnames[i]);
  auto capability = [](const char* name) {
    char* s = tigetstr(const_cast<char*>(name));
    return valid_capability(s) ? std::string(s) : std::string();
  };
  return described_key_sequences(capability, keys);
}

}  // namespace

// The screen is not switched to the terminal's alternate screen: what the program
// leaves behind (the cleared screen) stays. curses sends the switch with its first
// refresh, its only one; switching straight back keeps the normal screen for the
// whole run.
void NcursesTerminal::Impl::keep_normal_screen() {
  wnoutrefresh(stdscr);
  doupdate();
  if (exit_ca_mode != nullptr) send_now(exit_ca_mode);
}

namespace {

TerminalCaps read_caps() {
  auto text = [](const char* name) -> std::string {
    char* s = tigetstr(const_cast<char*>(name));
    return valid_capability(s) ? std::string(s) : std::string();
  };
  auto flag = [](const char* name) { return tigetflag(const_cast<char*>(name)) > 0; };
  auto number = [](const char* name) { return std::max(tigetnum(const_cast<char*>(name)), 0); };
  TerminalCaps caps;
  const bool colour_strings = (!text("setaf").empty() && !text("setab").empty()) ||
                              (!text("setf").empty() && !text("setb").empty());
  const int colours = number("colors"), pairs = number("pairs");
  if (colour_strings && colours >= 16 && pairs > 8 * 16)
    caps.colours = TerminalCaps::Colours::Sixteen;
  else if (colour_strings && colours >= 8 && pairs >= 8 * 8)
    caps.colours = TerminalCaps::Colours::Eight;
  caps.am = flag("am");
  caps.xenl = flag("xenl");
  caps.bce = flag("bce");
  caps.msgr = flag("msgr");
  caps.ncv = number("ncv");
  caps.each_string([&](const char* name, std::string& value) { value = text(name); });
  // A line feed that the terminal driver sends as carriage return and line feed (nl
  // mode) moves to the first column.
  termios modes{};
  if (caps.cud1.find('\n') != std::string::npos &&
      (::tcgetattr(STDOUT_FILENO, &modes) != 0 ||
       ((modes.c_oflag & OPOST) != 0 && (modes.c_oflag & ONLCR) != 0)))
    caps.cud1.clear();
  return caps;
}

}  // namespace

}  // namespace velmor
