#pragma once
#include <deque>
#include <stdexcept>
#include <vector>

#include "terminal/terminal.h"

namespace velmor {

/// Thrown when a test's input is used up, so that a mask waiting for more never hangs.
struct ScriptExhausted : std::runtime_error {
  ScriptExhausted() : std::runtime_error("script of input events used up") {}
};

/// The test backend: input from a list of events, nothing drawn.
class ScriptedTerminal : public Terminal {
 public:
  explicit ScriptedTerminal(bool mouse = true) : mouse_(mouse) {}

  void render(const ScreenModel& model) override;
  std::optional<InputEvent> poll_event() override;
  void wait_event() override;
  void beep() override { ++beeps; }
  bool has_mouse() const override { return mouse_; }

  // Building the script.
  ScriptedTerminal& key(Key k);
  ScriptedTerminal& ch(unsigned char c) { return key(Key::character(c)); }
  ScriptedTerminal& ext(std::uint8_t scan) { return key(Key::extended(scan)); }
  /// Each byte of the code page 437 text as one key.
  ScriptedTerminal& type(std::string_view text);
  ScriptedTerminal& enter() { return ch(key::Enter); }
  ScriptedTerminal& esc() { return ch(key::Esc); }
  ScriptedTerminal& press(int row, int col, int button = 1);
  ScriptedTerminal& release(int row, int col, int button = 1);
  /// Press and release arriving together, as a terminal reports a quick click.
  ScriptedTerminal& click(int row, int col, int button = 1) {
    return press(row, col, button).release(row, col, button);
  }
  /// Nothing more arrives until the program has shown the screen, as it does when it
  /// finds no input waiting; that screen is kept in `shown_at_pause`.
  ScriptedTerminal& pause();
  /// Events delivered only by polling: a wait with nothing else left throws.
  bool empty() const { return events_.empty(); }
  std::size_t pending() const { return events_.size(); }

  int beeps = 0;
  /// The screen as shown at each pause of the script, in order.
  std::vector<ScreenModel> shown_at_pause;

 private:
  bool mouse_;
  std::deque<std::optional<InputEvent>> events_;  ///< nothing: a pause
};

}  // namespace velmor
