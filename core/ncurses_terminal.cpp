#include "core/ncurses_terminal.h"

#include <fcntl.h>
#include <langinfo.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <array>
#include <cerrno>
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

#include "core/cp437.h"
#include "core/terminal_writer.h"

// curses last: it defines macros with common names.
#include <curses.h>

namespace velmor {

namespace {

// A signal handler can only set flags and write to a pipe, so this one piece of
// state is process-wide; NcursesTerminal sets it up and takes it down.
volatile std::sig_atomic_t g_ending_signal = 0;
volatile std::sig_atomic_t g_resized = 0;
volatile int g_wake_fd = -1;

void on_signal(int sig) {
  int saved_errno = errno;
  if (sig == SIGWINCH)
    g_resized = 1;
  else
    g_ending_signal = sig;
  if (g_wake_fd >= 0) {
    char byte = 0;
    [[maybe_unused]] ssize_t n = ::write(g_wake_fd, &byte, 1);
  }
  errno = saved_errno;
}

constexpr std::array kCaughtSignals{SIGTERM, SIGHUP, SIGINT, SIGWINCH};

constexpr int kEsc = 27;
constexpr int kEscDelayMs = 25;

// The mouse is read from xterm's reports by the program itself: curses merges a press
// and a release that arrive in one read into one event (and several clicks into one),
// so a quick click would be lost. SGR reports (mode 1006) are asked for; a terminal
// that knows only the old encoding sends that, and both are read.
constexpr int kSgrMouseKey = 0x7F00;  // curses key codes for the two report starts
constexpr int kX10MouseKey = 0x7F01;
constexpr const char* kMouseOn = "\033[?1000h\033[?1006h";
constexpr const char* kMouseOff = "\033[?1006l\033[?1000l";
constexpr int kReportWaitMs = 50;  // for the rest of a report split across reads

// Curses key codes with a scan code of their own; every other curses key becomes
// scan::Unknown. The keypad's corner keys (numeric keypad without Num Lock) act as
// the keys printed on them.
struct KeyCode {
  int curses;
  std::uint8_t scan;
};
constexpr KeyCode kKeyCodes[] = {
    {KEY_F(1), scan::F1},       {KEY_F(2), scan::F2},     {KEY_F(3), scan::F3},
    {KEY_F(4), scan::F4},       {KEY_F(5), scan::F5},     {KEY_F(6), scan::F6},
    {KEY_F(7), scan::F7},       {KEY_F(8), scan::F8},     {KEY_F(9), scan::F9},
    {KEY_F(10), scan::F10},     {KEY_HOME, scan::Home},   {KEY_A1, scan::Home},
    {KEY_UP, scan::Up},         {KEY_PPAGE, scan::PgUp},  {KEY_A3, scan::PgUp},
    {KEY_LEFT, scan::Left},     {KEY_RIGHT, scan::Right}, {KEY_END, scan::End},
    {KEY_C1, scan::End},        {KEY_DOWN, scan::Down},   {KEY_NPAGE, scan::PgDn},
    {KEY_C3, scan::PgDn},       {KEY_IC, scan::Ins},      {KEY_DC, scan::Del},
    {KEY_BTAB, scan::ShiftTab},
};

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
    if (u < 0x20 || u == 0x7F) u = U' ';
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

// curses reads the keys and sets the terminal's modes; the screen is drawn by a
// TerminalWriter from the terminal's description, which keeps the terminal's
// attributes and cursor from one update to the next instead of resetting them as
// curses does at the end of every refresh.
struct NcursesTerminal::Impl {
  SCREEN* screen = nullptr;
  bool utf8 = false;
  bool mouse = false;
  bool mouse_reporting = false;       // switched on with the first screen drawn
  const char* reset_shape = nullptr;  // terminfo Se
  std::optional<TerminalWriter> writer;
  int rows = 0, cols = 0;  // the terminal's size

  ScreenModel wanted;  // the last model given to render
  bool have_model = false;
  bool too_small = false;
  bool hung_up = false;
  bool input_ready = false;  // the last wait saw bytes waiting: reading them cannot block
  std::deque<InputEvent> pending;

  int wake_read = -1;
  int wake_write = -1;
  std::array<struct sigaction, kCaughtSignals.size()> old_actions{};
  bool signals_installed = false;

  Impl();
  ~Impl();
  void install_signals();
  void remove_signals();
  void keep_normal_screen();
  void draw(const ScreenModel& model);
  void repaint();
  void after_update();
  void send_pending();
  void show_too_small();
  void take_new_size();
  std::optional<InputEvent> from_key_code(wint_t code);
  std::optional<InputEvent> after_escape();
  std::optional<int> report_char();
  void read_mouse_report(int key_code);
};

NcursesTerminal::Impl::Impl() {
  require_terminal();
  utf8 = choose_utf8_locale();

  int fds[2];
  if (::pipe2(fds, O_NONBLOCK | O_CLOEXEC) != 0)
    throw TerminalUnavailable(std::string("Terminal nicht nutzbar: ") + std::strerror(errno));
  wake_read = fds[0];
  wake_write = fds[1];
  // Ours before curses starts, so that curses installs no handlers of its own for them.
  install_signals();

  screen = newterm(nullptr, stdout, stdin);
  if (screen == nullptr) {
    const char* term = std::getenv("TERM");
    remove_signals();
    throw TerminalUnavailable(std::string("Terminal nicht nutzbar: TERM=") +
                              (term ? term : "(nicht gesetzt)"));
  }
  keep_normal_screen();
  raw();  // Ctrl+C, Ctrl+S, Ctrl+Z arrive as characters
  noecho();
  nonl();
  intrflush(stdscr, FALSE);
  keypad(stdscr, TRUE);
  nodelay(stdscr, TRUE);
  scrollok(stdscr, FALSE);
  leaveok(stdscr, FALSE);
  set_escdelay(kEscDelayMs);

  rows = LINES;
  cols = COLS;
  writer.emplace(read_caps(), glyph_table(utf8), rows, cols);

  // A terminal whose description has mouse reports gets the mouse.
  if (char* kmous = tigetstr(const_cast<char*>("kmous")); valid_capability(kmous)) {
    mouse = define_key("\033[<", kSgrMouseKey) == OK && define_key("\033[M", kX10MouseKey) == OK;
  }

  if (char* se = tigetstr(const_cast<char*>("Se")); valid_capability(se)) reset_shape = se;

  repaint();
}

NcursesTerminal::Impl::~Impl() {
  if (screen != nullptr) {
    writer->restore();
    if (mouse_reporting) writer->append(kMouseOff);
    if (reset_shape != nullptr && writer->shape_set()) writer->append(reset_shape);
    send_pending();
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

void NcursesTerminal::Impl::show_too_small() {
  const std::string times = utf8 ? "\u00D7" : "x";
  const std::string line = "Fenster zu klein: bitte mindestens 80" + times + "25 Zeichen (jetzt " +
                           std::to_string(cols) + times + std::to_string(rows) + ")";
  std::vector<Glyph> glyphs;
  for (std::size_t i = 0; i < line.size(); ++i) {
    std::size_t n = (static_cast<unsigned char>(line[i]) & 0xE0) == 0xC0 ? 2 : 1;
    glyphs.push_back(Glyph::of(std::string_view(line).substr(i, n)));
    i += n - 1;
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

/// The next character of a mouse report, waiting a little for one split off.
std::optional<int> NcursesTerminal::Impl::report_char() {
  for (int tries = 0; tries < 2; ++tries) {
    wint_t wc = 0;
    int rc = wget_wch(stdscr, &wc);
    if (rc == OK) return static_cast<int>(wc);
    if (rc == KEY_CODE_YES) return std::nullopt;
    pollfd fd{STDIN_FILENO, POLLIN, 0};
    if (::poll(&fd, 1, kReportWaitMs) <= 0) return std::nullopt;
  }
  return std::nullopt;
}

// SGR: "ESC [ <" button ";" column ";" row, then "M" for a press or "m" for a release.
// The old encoding: "ESC [ M" and three characters, each the value plus 32; button 3
// there means "released" without saying which.
void NcursesTerminal::Impl::read_mouse_report(int key_code) {
  int button_code = 0, col = 0, row = 0;
  bool press = true;
  if (key_code == kSgrMouseKey) {
    int fields[3] = {0, 0, 0};
    int n = 0;
    for (;;) {
      auto c = report_char();
      if (!c) return;  // broken off: dropped
      if (*c >= '0' && *c <= '9' && n < 3) {
        fields[n] = std::min(fields[n] * 10 + (*c - '0'), 9999);
      } else if (*c == ';' && n < 2) {
        ++n;
      } else if ((*c == 'M' || *c == 'm') && n == 2) {
        press = *c == 'M';
        break;
      } else {
        return;
      }
    }
    button_code = fields[0], col = fields[1], row = fields[2];
  } else {
    int values[3];
    for (int& v : values) {
      auto c = report_char();
      if (!c) return;
      v = *c - 32;
    }
    button_code = values[0], col = values[1], row = values[2];
    if ((button_code & 3) == 3) {
      if (too_small) return;
      pending.push_back(MouseEvent{MouseEvent::Kind::Release, 1, row, col});
      pending.push_back(MouseEvent{MouseEvent::Kind::Release, 3, row, col});
      return;
    }
  }
  // Modifier keys do not matter; moves and the wheel are not buttons 1 and 3.
  int button = button_code & ~(4 | 8 | 16);
  if (too_small || (button != 0 && button != 2)) return;
  pending.push_back(MouseEvent{press ? MouseEvent::Kind::Press : MouseEvent::Kind::Release,
                               button == 0 ? 1 : 3, row, col});
}

std::optional<InputEvent> NcursesTerminal::Impl::from_key_code(wint_t code) {
  switch (code) {
    case kSgrMouseKey:
    case kX10MouseKey:
      read_mouse_report(static_cast<int>(code));
      return std::nullopt;
    case KEY_RESIZE:
      take_new_size();
      return std::nullopt;
    case KEY_ENTER:
      return Key::character(key::Enter);
    case KEY_BACKSPACE:
      return Key::character(key::Backspace);
    default:
      break;
  }
  for (const auto& k : kKeyCodes)
    if (static_cast<wint_t>(k.curses) == code) return Key::extended(k.scan);
  return Key::extended(scan::Unknown);
}

// An Esc with further input right behind it was sent by a key (Alt+letter, a sequence
// curses does not know): it is one unknown key, never Esc. curses has waited
// ESCDELAY for a continuation already, so a lone Esc is one with nothing behind it.
std::optional<InputEvent> NcursesTerminal::Impl::after_escape() {
  wint_t next = 0;
  int rc = wget_wch(stdscr, &next);
  if (rc == ERR) return Key::character(key::Esc);
  if (rc == KEY_CODE_YES) {
    if (next == kSgrMouseKey || next == kX10MouseKey || next == KEY_RESIZE) {
      if (auto event = from_key_code(next)) pending.push_back(*event);
      return Key::character(key::Esc);
    }
    return Key::extended(scan::Unknown);
  }
  if (next == '[' || next == 'O') {
    // The rest of a control sequence: parameters and intermediates, then one final byte.
    while (wget_wch(stdscr, &next) == OK && next >= 0x20 && next <= 0x3F) {
    }
  }
  return Key::extended(scan::Unknown);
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
  if (g_ending_signal != 0) throw TerminalClosed{g_ending_signal};
  if (t.hung_up) throw TerminalClosed{0};
  if (g_resized != 0) t.take_new_size();
  for (;;) {
    if (!t.pending.empty()) {
      InputEvent event = t.pending.front();
      t.pending.pop_front();
      return event;
    }
    wint_t wc = 0;
    int rc;
    if (t.input_ready) {
      // Bytes are waiting: read them without curses looking first whether there are any.
      t.input_ready = false;
      nodelay(stdscr, FALSE);
      rc = wget_wch(stdscr, &wc);
      nodelay(stdscr, TRUE);
    } else {
      rc = wget_wch(stdscr, &wc);
    }
    if (rc == ERR) return std::nullopt;
    if (rc == KEY_CODE_YES) {
      if (auto event = t.from_key_code(wc)) return event;
      continue;
    }
    switch (wc) {
      case kEsc:
        return t.after_escape();
      case '\r':
      case '\n':
        return Key::character(key::Enter);
      case 127:
      case '\b':
        return Key::character(key::Backspace);
      case 0:
        return Key::extended(scan::Unknown);
      default:
        break;
    }
    if (wc < 0x20) return Key::character(static_cast<std::uint8_t>(wc));
    // A character without a code page 437 code is ignored.
    if (auto code = unicode_to_cp437(static_cast<char32_t>(wc))) return Key::character(*code);
  }
}

void NcursesTerminal::wait_event() {
  Impl& t = *impl_;
  if (!t.pending.empty() || g_ending_signal != 0 || g_resized != 0 || t.hung_up) return;
  pollfd fds[2] = {{STDIN_FILENO, POLLIN, 0}, {t.wake_read, POLLIN, 0}};
  if (::poll(fds, 2, -1) < 0) return;  // interrupted by a signal: the caller looks again
  if (fds[0].revents & (POLLHUP | POLLERR | POLLNVAL)) t.hung_up = true;
  t.input_ready = (fds[0].revents & POLLIN) != 0 && !t.hung_up;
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
  return caps;
}

}  // namespace

}  // namespace velmor
