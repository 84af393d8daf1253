#pragma once
#include <array>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "terminal/console.h"

namespace velmor {

/// The window layer: up to 10 framed, overlapping windows (handles 1 to 10) and 50
/// push buttons, drawn on the console's screen model. Texts are code page 437.
class Windows {
 public:
  explicit Windows(Console& console);

  void ui_init();
  void win_open(int handle, int row1, int col1, int row2, int col2, int text_fg, int text_bg,
                int frame_fg, int frame_bg, int highlight, bool movable, bool closable,
                bool sizable, bool modal, int border, std::string_view title);
  /// Handle 0 closes every window, the current one first; a handle not open is ignored.
  void win_close(int handle);
  void win_locate(int row, int col);
  void win_print(int mode, std::string_view text);
  void win_colour(int fg, int bg);
  void win_line(int row);
  void win_box(int row1, int col1, int row2, int col2);
  void draw_box(int row1, int col1, int row2, int col2, int fg, int bg,
                std::string_view frame_chars, bool fill);
  void button_add(int number, int state, std::string_view text, int row1, int col1, int row2,
                  int col2, int kind);
  /// Returns the number of the button chosen (1 to 3), or 0.
  int alert_box(int mode, std::string_view text, int row1, int col1, int row2, int col2,
                std::string_view b1, std::string_view b2, std::string_view b3);
  void win_event_loop(int first_button, int first_field);

  /// One sentence in a box with an "OK" button; waits for the user.
  int show_message(std::string_view text);
  void wait_mouse_release();

  /// The current window's handle, or 0.
  int current() const;
  bool is_open(int handle) const;

  Console& console() { return console_; }

 private:
  Console& console_;
  struct Impl;
  std::shared_ptr<Impl> impl_;
};

}  // namespace velmor
