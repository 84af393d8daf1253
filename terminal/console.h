#pragma once
#include <deque>
#include <optional>
#include <string_view>

#include "terminal/keys.h"
#include "terminal/screen_model.h"
#include "terminal/terminal.h"

namespace velmor {

/// What mouse_poll reports.
struct MouseState {
  int row = 1;
  int col = 1;
  bool left = false;
  bool right = false;
};

/// The text screen, keyboard and mouse as the masks use them. All drawing goes
/// to the screen model; the terminal shows it whenever the program waits for input.
///
/// Keys and mouse events wait in one queue in the order they arrived: read_key
/// takes a key only from the front, mouse_poll a mouse event only from the front.
/// A loop that never polls the mouse must wait with wait_key, which applies the
/// mouse events in its way, or it would wait on an event it never takes.
class Console {
 public:
  explicit Console(Terminal& terminal);

  // Text screen.
  void set_cursor(int row, int col);
  void set_cursor(int row, int col, bool visible, int first_line = 7, int last_line = 8);
  void show_cursor(bool visible);
  void set_colours(int fg, int bg, bool blink = false);
  int foreground() const { return fg_; }
  int background() const { return bg_; }
  /// Writes code page 437 text at the cursor in the current colours; the cursor moves
  /// behind it. Text past column 80 continues on the next row; nothing ever scrolls.
  void print(std::string_view text, bool end_line = false);
  std::uint8_t char_at(int row, int col) const;
  int cursor_row() const { return model_.cursor.row; }
  int cursor_col() const { return model_.cursor.col; }
  void clear_screen();
  void beep();

  /// The key waiting, or nothing. Never blocks; shows the screen when nothing waits.
  std::optional<Key> read_key();
  /// Blocks until a key or a mouse event is waiting. A loop that found no key and
  /// no mouse event calls this instead of polling again.
  void wait_input();
  /// Blocks until a key arrives; mouse events meanwhile only update the mouse state.
  Key wait_key();

  // Mouse.
  bool has_mouse() const;
  void mouse_reset();
  void mouse_show();
  void mouse_hide();
  bool mouse_visible() const { return mouse_hidden_count_ == 0; }
  /// Applies at most one waiting mouse event, so a press is seen as held by at
  /// least one poll even when its release came with it.
  MouseState mouse_poll();
  /// The mouse as the polls so far have left it; takes no event.
  MouseState mouse_state() const { return mouse_; }
  /// Confines what the program sees of the pointer to this rectangle.
  void mouse_limit(int row1, int col1, int row2, int col2);
  /// Ends a held press: the buttons read as not held until the next press.
  void end_held_press();
  /// True when the event at the front of the queue is a mouse event.
  bool mouse_event_waiting() const {
    return !queue_.empty() && std::holds_alternative<MouseEvent>(queue_.front());
  }
  /// True when a key is at the front of the queue; it stays there for read_key.
  bool key_waiting();

  const ScreenModel& model() const { return model_; }
  ScreenModel& model() { return model_; }
  /// Shows the model on the terminal now.
  void flush();

 private:
  void pump();  ///< moves every event the terminal has into the queue, once it is empty
  void apply(const MouseEvent& event);

  Terminal& terminal_;
  ScreenModel model_;
  int fg_ = 7, bg_ = 0;
  bool blink_ = false;
  std::deque<InputEvent> queue_;
  bool asked_ = false;  ///< the terminal was asked for its events at least once
  MouseState mouse_;
  int mouse_hidden_count_ = 1;
  int limit_row1_ = 1, limit_col1_ = 1, limit_row2_ = kRows, limit_col2_ = kCols;
};

}  // namespace velmor
