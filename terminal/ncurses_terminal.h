#pragma once
#include <memory>
#include <stdexcept>

#include "terminal/terminal.h"

namespace velmor {

/// The program cannot take the terminal (standard input or output is no terminal,
/// or TERM names none that curses knows). The message is one German line.
struct TerminalUnavailable : std::runtime_error {
  using std::runtime_error::runtime_error;
};

/// The session ended from outside: SIGTERM, SIGHUP, or the terminal went away.
/// Deliberately no std::exception, so that no mask's error handling swallows it on
/// its way up to the program's end.
struct TerminalClosed {
  int signal = 0;  ///< the signal that ended it, 0 when the terminal hung up
};

/// The real terminal, through ncursesw. Draws the 25 x 80 model at the top left,
/// only the cells that changed; repaints it whole after a resize and shows one line
/// asking for a larger window while the terminal is smaller than 80 x 25. Keeps the
/// normal screen (no alternate screen), runs raw, recognises a lone Esc within 25 ms,
/// reads the mouse through xterm reporting. Owns the terminal from construction to
/// destruction: the destructor restores it on every way out.
///
/// SIGTERM and SIGHUP are caught while it lives; poll_event then throws TerminalClosed.
/// Only one may exist at a time (signal handlers are process-wide).
class NcursesTerminal : public Terminal {
 public:
  /// Throws TerminalUnavailable when standard input or output is no terminal; lets a
  /// program refuse to start before it touches anything else.
  static void require_terminal();
  /// Throws TerminalUnavailable.
  NcursesTerminal();
  ~NcursesTerminal() override;
  NcursesTerminal(const NcursesTerminal&) = delete;
  NcursesTerminal& operator=(const NcursesTerminal&) = delete;

  void render(const ScreenModel& model) override;
  /// Throws TerminalClosed once a signal or a hang-up ended the session.
  std::optional<InputEvent> poll_event() override;
  /// Blocks on the terminal and the signals; uses no CPU while nothing happens.
  void wait_event() override;
  void beep() override;
  bool has_mouse() const override;

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

}  // namespace velmor
