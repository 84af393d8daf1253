/*
 * Plays a queue of input events back to the program, with an empty optional marking a pause. The
 * builder calls append at the back, and polling takes from the front but halts at a pause until
 * render or wait_event removes it.
 */
#include "support/scripted_terminal.h"

namespace velmor {

void ScriptedTerminal::render(const ScreenModel& model) {
  // One call consumes one pause, so two pauses in a row need two renders and keep two screens.
  if (!events_.empty() && !events_.front()) {
    shown_at_pause.push_back(model);
    events_.pop_front();
  }
}

std::optional<InputEvent> ScriptedTerminal::poll_event() {
  if (events_.empty() || !events_.front()) return std::nullopt;
  InputEvent e = *events_.front();
  events_.pop_front();
  return e;
}

void ScriptedTerminal::wait_event() {
  // A program that waits without showing the screen first still passes a pause.
  if (!events_.empty() && !events_.front()) events_.pop_front();
  if (events_.empty()) throw ScriptExhausted();
}

ScriptedTerminal& ScriptedTerminal::pause() {
  events_.push_back(std::nullopt);
  return *this;
}

ScriptedTerminal& ScriptedTerminal::key(Key k) {
  events_.push_back(k);
  return *this;
}

ScriptedTerminal& ScriptedTerminal::type(std::string_view text) {
  for (unsigned char c : text) ch(c);
  return *this;
}

ScriptedTerminal& ScriptedTerminal::press(int row, int col, int button) {
  events_.push_back(MouseEvent{MouseEvent::Kind::Press, button, row, col});
  return *this;
}

ScriptedTerminal& ScriptedTerminal::release(int row, int col, int button) {
  events_.push_back(MouseEvent{MouseEvent::Kind::Release, button, row, col});
  return *this;
}

}  // namespace velmor
