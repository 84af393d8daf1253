/*
 * Replays scripted input from one queue: the chainable calls append at the back, poll_event takes
 * from the front, so events arrive in call order.
 */
#include "core/scripted_terminal.h"

namespace velmor {

std::optional<InputEvent> ScriptedTerminal::poll_event() {
  if (events_.empty()) return std::nullopt;
  InputEvent e = events_.front();
  events_.pop_front();
  return e;
}

void ScriptedTerminal::wait_event() {
  // Throws rather than blocks, since a wait on an empty queue would never end.
  if (events_.empty()) throw ScriptExhausted();
}

ScriptedTerminal& ScriptedTerminal::key(Key k) {
  events_.push_back(k);
  return *this;
}

ScriptedTerminal& ScriptedTerminal::type(std::string_view text) {
  // unsigned char keeps codes from 0x80 up positive.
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
