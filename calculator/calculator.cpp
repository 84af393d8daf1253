#include "calculator/calculator.h"

#include <array>
#include <string>
#include <string_view>

#include "calculator/calc_eval.h"
#include "text/cp437.h"
#include "text/formats.h"
#include "ui/palette.h"

namespace velmor {
namespace {

constexpr int kWindow = 2;
constexpr int kDisplayRow = 6;
constexpr int kDisplayCol = 29;  ///< a result starts here
constexpr int kDisplayWidth = 19;
constexpr int kInputEnd = 47;  ///< typed text ends just before it, where the cursor waits
constexpr std::size_t kMaxText = 18;
constexpr std::string_view kResultPattern = "##############0,00";

enum class Action { Append, Evaluate, Percent, Remove, Clear };

/// One key of the calculator. Its mouse area is the 3 by 3 cells from (row, col): for a
/// boxed key its box, for an operator the cells around its character in the strip.
struct CalcKey {
  char label;
  std::string_view typed;  ///< the characters that press it from the keyboard
  int row, col;
  bool boxed;
  Action action;

  bool under(const MouseState& m) const {
    return m.row >= row && m.row <= row + 2 && m.col >= col && m.col <= col + 2;
  }
  bool typed_as(Key k) const {
    return !k.is_extended() && typed.find(static_cast<char>(k.ch)) != std::string_view::npos;
  }
};

// In the order the keys are drawn and tried on each pass.
constexpr std::array<CalcKey, 22> kKeys{{
    {'1', "1", 8, 29, true, Action::Append},     {'2', "2", 8, 33, true, Action::Append},
    {'3', "3", 8, 37, true, Action::Append},     {'4', "4", 8, 41, true, Action::Append},
    {'5', "5", 8, 45, true, Action::Append},     {'6', "6", 11, 29, true, Action::Append},
    {'7', "7", 11, 33, true, Action::Append},    {'8', "8", 11, 37, true, Action::Append},
    {'9', "9", 11, 41, true, Action::Append},    {'0', "0", 11, 45, true, Action::Append},
    {'(', "(", 14, 29, true, Action::Append},    {')', ")", 14, 33, true, Action::Append},
    {'=', "\r", 14, 37, true, Action::Evaluate},  // a typed "=" does nothing
    {'T', "\b", 14, 41, true, Action::Remove},    // a typed "T" does nothing
    {'C', "cC", 14, 45, true, Action::Clear},    {'*', "*", 18, 28, false, Action::Append},
    {'/', "/", 18, 31, false, Action::Append},   {'+', "+", 18, 34, false, Action::Append},
    {'-', "-", 18, 37, false, Action::Append},   {'^', "^", 18, 40, false, Action::Append},
    {',', ",", 18, 43, false, Action::Append},   {'%', "%", 18, 46, false, Action::Percent},
}};

class Calculator {
 public:
  explicit Calculator(App& app) : con_(app.con), win_(app.win) {}

  void open() {
    win_.win_open(kWindow, {.row1 = 6,
                            .col1 = 28,
                            .row2 = 20,
                            .col2 = 48,
                            .text = palette::kCalculator,
                            .frame = palette::kCalculator,
                            .highlight = palette::kPlainHighlight});
    win_.win_line(2);
    win_.win_line(12);
    for (const CalcKey& k : kKeys) {
      if (!k.boxed) continue;
      std::string frame = cp("┌─┐│") + k.label + cp("│└─┘");
      win_.draw_box(k.row, k.col, k.row + 2, k.col + 2, palette::kCalculator, frame, true);
    }
    win_.draw_box(18, 28, 20, 48, palette::kCalculator, cp("╔═╗║ ║╚═╝"), false);
    for (const CalcKey& k : kKeys) {
      if (k.boxed) continue;
      con_.set_cursor(19, k.col + 1);
      con_.print(std::string(1, k.label), true);
    }
    clear_display();
    con_.set_cursor(kDisplayRow, kInputEnd, true);
    con_.mouse_show();
    con_.mouse_limit(8, 29, 19, 47);
  }

  void close() {
    win_.win_close(kWindow);
    con_.mouse_hide();
  }

  bool can(Action action) const {
    switch (action) {
      case Action::Append:
      case Action::Percent:
        return text_.size() < kMaxText;
      case Action::Evaluate:
        return !is_blank(text_);
      case Action::Remove:
        return !text_.empty();
      case Action::Clear:
        return true;
    }
    return false;
  }

  /// The key that a typed key stands for acts, if it can.
  void press_typed(Key typed) {
    for (const CalcKey& k : kKeys) {
      if (k.typed_as(typed) && can(k.action)) {
        act(k);
        return;
      }
    }
  }

  /// The key under the held left button acts once it is released, if it can.
  void press_held(const MouseState& mouse) {
    for (const CalcKey& k : kKeys) {
      if (k.under(mouse) && can(k.action)) {
        win_.wait_mouse_release();
        act(k);
        return;
      }
    }
  }

  void act(const CalcKey& key) {
    switch (key.action) {
      case Action::Append:
        text_ += key.label;
        show_text();
        break;
      case Action::Evaluate:
      case Action::Percent:
        clear_display();
        con_.set_cursor(kDisplayRow, kDisplayCol);
        text_ =
            patterned(key.action == Action::Evaluate ? calc_evaluate(text_) : calc_percent(text_),
                      kResultPattern);
        show_result();
        break;
      case Action::Remove:
        text_.pop_back();
        text_.resize(trim_right(text_).size());
        clear_display();
        con_.set_cursor(kDisplayRow, kInputEnd - static_cast<int>(text_.size()));
        con_.print(text_);
        break;
      case Action::Clear:
        text_.assign(1, ' ');  // not = " ": a false -Wrestrict of GCC 12 at -O3 (its bug 105329)
        clear_display();
        con_.set_cursor(kDisplayRow, kInputEnd, true);
        break;
    }
  }

 private:
  void clear_display() {
    con_.set_cursor(kDisplayRow, kDisplayCol);
    set_colours(con_, palette::kCalculatorDisplay);
    con_.print(std::string(kDisplayWidth, ' '));
  }

  /// Typed text stands right-aligned, the cursor behind it.
  void show_text() {
    clear_display();
    con_.set_cursor(kDisplayRow, kInputEnd - static_cast<int>(text_.size()), true);
    set_colours(con_, palette::kCalculatorDisplay);
    con_.print(text_);
  }

  /// A result stands left-aligned where the cursor is; one too long for the display is
  /// an error, and the next key starts a new expression.
  void show_result() {
    if (text_.size() > kMaxText) {
      text_.clear();
      con_.set_cursor(kDisplayRow, kDisplayCol);
      set_colours(con_, palette::kCalculatorError);
      con_.print(cp("   F e h l e r !  "));
      set_colours(con_, palette::kCalculatorDisplay);
      con_.set_cursor(kDisplayRow, kInputEnd, false);
      return;
    }
    set_colours(con_, palette::kCalculatorDisplay);
    con_.print(text_);
  }

  Console& con_;
  Windows& win_;
  std::string text_;  ///< the display text: the expression typed, or the last result
};

}  // namespace

void calculator(App& app) {
  Console& con = app.con;
  Calculator calc(app);
  calc.open();
  for (;;) {
    // One event a pass, so that keys and clicks act in the order they arrived; a key
    // leaves the mouse event behind it for the next pass.
    const std::optional<Key> key = con.read_key();
    if (key && key->is(key::Esc)) break;
    const bool mouse_event = !key && con.mouse_event_waiting();
    const MouseState mouse = key ? con.mouse_state() : con.mouse_poll();
    if (key) calc.press_typed(*key);
    // A held button is looked at on every pass: a key typed while it is held may be what
    // lets its key act.
    if (mouse.left) calc.press_held(mouse);
    // Waiting for a release may have seen the right button go down.
    if (con.mouse_state().right) break;
    // A held button changes nothing until the next event: wait for one.
    if (!key && !mouse_event) con.wait_input();
  }
  calc.close();
}

}  // namespace velmor
