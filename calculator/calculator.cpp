#include "calculator/calculator.h"

#include <array>
#include <string>
#include <string_view>

#include "calculator/calc_eval.h"
#include "core/cp437.h"
#include "core/formats.h"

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
    win_.win_open(kWindow, 6, 28, 20, 48, 0, 3, 0, 3, 0, false, false, false, true, 2, "");
    win_.win_line(2);
    win_.win_line(12);
    for (const CalcKey& k : kKeys) {
      if (!k.boxed) continue;
      std::string frame = cp("┌─┐│") + k.label + cp("│└─┘");
      win_.draw_box(k.row, k.col, k.row + 2, k.col + 2, 0, 3, frame, true);
    }
    win_.draw_box(18, 28, 20, 48, 0, 3, cp("╔═╗║ ║╚═╝"), false);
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
        text_ = " ";
        clear_display();
        con_.set_cursor(kDisplayRow, kInputEnd, true);
        break;
    }
  }

 private:
  void clear_display() {
    con_.set_cursor(kDisplayRow, kDisplayCol);
    con_.set_colours(15, 0);
    con_.print(std::string(kDisplayWidth, ' '));
  }

  /// Typed text stands right-aligned, the cursor behind it.
  void show_text() {
    clear_display();
    con_.set_cursor(kDisplayRow, kInputEnd - static_cast<int>(text_.size()), true);
    con_.set_colours(15, 0);
    con_.print(text_);
  }

  /// A result stands left-aligned where the cursor is; one too long for the display is
  /// an error, and the next key starts a new expression.
  void show_result() {
    if (text_.size() > kMaxText) {
      text_.clear();
      con_.set_cursor(kDisplayRow, kDisplayCol);
      con_.set_colours(12, 0, true);
      con_.print(cp("   F e h l e r !  "));
      con_.set_colours(15, 0);
      con_.set_cursor(kDisplayRow, kInputEnd, false);
      return;
    }
    con_.set_colours(15, 0);
    con_.print(text_);
  }

  Console& con_;
  Windows& win_;
  std::string text_;  ///< the display text: the expression typed, or the last result
};

}  // namespace

void calculator(App& app) {
  Calculator calc(app);
  calc.open();
  for (;;) {
    std::optional<Key> key = app.con.read_key();
    const MouseState mouse = app.con.mouse_poll();
    // Several keys may act in one pass: a click and a typed key, one after the other.
    for (const CalcKey& k : kKeys) {
      if (mouse.left && k.under(mouse) && calc.can(k.action)) {
        app.win.wait_mouse_release();
        calc.act(k);
      } else if (key && k.typed_as(*key) && calc.can(k.action)) {
        calc.act(k);
      }
    }
    if (mouse.right || (key && key->is(key::Esc))) {
      calc.close();
      return;
    }
    // The pass has acted on all it read; a held button changes nothing until the next
    // event, so wait for one instead of going round.
    app.con.wait_input();
  }
}

}  // namespace velmor
