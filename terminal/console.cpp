#include "terminal/console.h"

#include <algorithm>

namespace velmor {

Console::Console(Terminal& terminal) : terminal_(terminal) {}

void Console::set_cursor(int row, int col) {
  model_.cursor.row = std::clamp(row, 1, kRows);
  model_.cursor.col = std::clamp(col, 1, kCols);
}

void Console::set_cursor(int row, int col, bool visible, int first_line, int last_line) {
  set_cursor(row, col);
  model_.cursor.visible = visible;
  model_.cursor.first_line = first_line;
  model_.cursor.last_line = last_line;
}

void Console::show_cursor(bool visible) {
  model_.cursor.visible = visible;
}

void Console::set_colours(int fg, int bg, bool blink) {
  fg_ = fg & 15;
  bg_ = bg & 7;
  blink_ = blink;
}

void Console::print(std::string_view text, bool end_line) {
  auto& cur = model_.cursor;
  for (unsigned char c : text) {
    if (cur.row > kRows) break;
    model_.at(cur.row, cur.col) =
        Cell{c, static_cast<std::uint8_t>(fg_), static_cast<std::uint8_t>(bg_), blink_};
    if (++cur.col > kCols) {
      cur.col = 1;
      ++cur.row;
    }
  }
  if (end_line) {
    cur.col = 1;
    ++cur.row;
  }
  // The cursor stays on the screen: writing the last cell never scrolls.
  if (cur.row > kRows) {
    cur.row = kRows;
    cur.col = end_line ? 1 : kCols;
  }
}

std::uint8_t Console::char_at(int row, int col) const {
  return ScreenModel::inside(row, col) ? model_.at(row, col).ch : ' ';
}

void Console::clear_screen() {
  model_.cells.fill(
      Cell{' ', static_cast<std::uint8_t>(fg_), static_cast<std::uint8_t>(bg_), false});
  model_.cursor.row = 1;
  model_.cursor.col = 1;
}

void Console::beep() {
  terminal_.beep();
}

void Console::flush() {
  terminal_.render(model_);
}

// Every operation looks only at the front of the queue, so the terminal is asked only
// when the queue is empty: each question costs a system call.
void Console::pump() {
  if (!queue_.empty()) return;
  while (auto event = terminal_.poll_event()) {
    // Without a mouse nothing takes mouse events; kept, they would block every key behind them.
    if (std::holds_alternative<MouseEvent>(*event) && !has_mouse()) continue;
    queue_.push_back(*event);
  }
  asked_ = true;
}

bool Console::key_waiting() {
  pump();
  return !queue_.empty() && std::holds_alternative<Key>(queue_.front());
}

std::optional<Key> Console::read_key() {
  pump();
  if (queue_.empty()) flush();
  if (queue_.empty() || !std::holds_alternative<Key>(queue_.front())) return std::nullopt;
  Key k = std::get<Key>(queue_.front());
  queue_.pop_front();
  return k;
}

void Console::wait_input() {
  // Once the terminal has been asked, it had nothing more: asking again is the wait's
  // job, which returns at once for anything that came since.
  if (!asked_) pump();
  while (queue_.empty()) {
    flush();
    terminal_.wait_event();
    pump();
  }
}

Key Console::wait_key() {
  for (;;) {
    if (auto k = read_key()) return *k;
    while (!queue_.empty() && std::holds_alternative<MouseEvent>(queue_.front())) {
      apply(std::get<MouseEvent>(queue_.front()));
      queue_.pop_front();
    }
    wait_input();
  }
}

bool Console::has_mouse() const {
  return terminal_.has_mouse();
}

void Console::mouse_reset() {
  mouse_hidden_count_ = 1;
  mouse_ = MouseState{};
  limit_row1_ = 1, limit_col1_ = 1, limit_row2_ = kRows, limit_col2_ = kCols;
}

void Console::mouse_show() {
  if (mouse_hidden_count_ > 0) --mouse_hidden_count_;
}

void Console::mouse_hide() {
  ++mouse_hidden_count_;
}

void Console::apply(const MouseEvent& e) {
  mouse_.row = std::clamp(e.row, limit_row1_, limit_row2_);
  mouse_.col = std::clamp(e.col, limit_col1_, limit_col2_);
  bool inside =
      e.row >= limit_row1_ && e.row <= limit_row2_ && e.col >= limit_col1_ && e.col <= limit_col2_;
  bool& held = e.button == 3 ? mouse_.right : mouse_.left;
  switch (e.kind) {
    case MouseEvent::Kind::Press:
      // A press outside the rectangle the pointer is confined to never acts.
      held = inside;
      break;
    case MouseEvent::Kind::Release:
      held = false;
      break;
    case MouseEvent::Kind::Move:
      break;
  }
}

MouseState Console::mouse_poll() {
  if (!has_mouse()) return MouseState{};
  pump();
  if (!queue_.empty() && std::holds_alternative<MouseEvent>(queue_.front())) {
    apply(std::get<MouseEvent>(queue_.front()));
    queue_.pop_front();
  }
  return mouse_;
}

void Console::mouse_limit(int row1, int col1, int row2, int col2) {
  limit_row1_ = std::min(row1, row2), limit_row2_ = std::max(row1, row2);
  limit_col1_ = std::min(col1, col2), limit_col2_ = std::max(col1, col2);
  mouse_.row = std::clamp(mouse_.row, limit_row1_, limit_row2_);
  mouse_.col = std::clamp(mouse_.col, limit_col1_, limit_col2_);
}

void Console::end_held_press() {
  mouse_.left = false;
  mouse_.right = false;
}

}  // namespace velmor
