#pragma once
#include <array>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "terminal/console.h"
#include "ui/palette.h"

namespace velmor {

/// A window to open: its inner area (screen rows and columns, 1-based; the frame lies
/// around it), its colours, its flags and its frame.
struct WindowSpec {
  int row1 = 0, col1 = 0, row2 = 0, col2 = 0;
  Colours text = palette::kWindowText;
  Colours frame = palette::kWindowText;
  int highlight = palette::kHighlight;  ///< foreground of the title and the default button
  bool movable = false, closable = false, sizable = false, modal = true;
  int border = 2;               ///< 0 blanks, 1 single line, 2 double line
  std::string_view title = {};  ///< at most 15 characters are shown
};

/// The window layer: up to 10 framed, overlapping windows (handles 1 to 10) and 50
/// push buttons, drawn on the console's screen model. Texts are code page 437.
class Windows {
 public:
  explicit Windows(Console& console);

  void ui_init();
  void win_open(int handle, const WindowSpec& spec);
  /// Handle 0 closes every window, the current one first; a handle not open is ignored.
  void win_close(int handle);
  void win_locate(int row, int col);
  void win_print(int mode, std::string_view text);
  void win_colour(Colours colours);
  void win_line(int row);
  void win_box(int row1, int col1, int row2, int col2);
  void draw_box(int row1, int col1, int row2, int col2, Colours colours,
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

 private:
  Console& console_;
  struct Impl;
  std::shared_ptr<Impl> impl_;
};

}  // namespace velmor
