/*
 * Edits input fields directly on the screen, with no text buffer behind them: the cells are the
 * content and the console cursor is the editing position. paint_field presets the cells,
 * edit_field changes them one key at a time, and field_text reads them back as the value. Nothing
 * here sets colours, so the caller chooses them before painting or editing.
 */
#include "ui/field_editor.h"

#include <algorithm>

namespace velmor {

EditResult edit_field(Console& con, const Field& field, const FieldRules& rules, Key key) {
  const int first = field.col, last = field.col + field.len - 1;
  // The mask keeps the cursor in the field; should it not, editing starts from its edge.
  int col = std::clamp(con.cursor_col(), first, last);
  con.set_cursor(field.row, col);

  if (key.is_extended()) {
    bool left = key.scan == scan::Left, right = key.scan == scan::Right;
    if (!left && !right) return EditResult::NotEditing;
    if ((left && col == first) || (right && col == last)) {
      con.beep();
      if (rules.at_edge == FieldRules::Edge::BeepToFirst) con.set_cursor(field.row, first);
    } else {
      con.set_cursor(field.row, col + (left ? -1 : 1));
    }
    return EditResult::Edited;
  }

  switch (key.ch) {
    case key::Enter:
    case key::Esc:
      return EditResult::NotEditing;
    case key::Backspace:
      if (col == first) {
        con.beep();
      } else {
        // Blanks the cell to the left without pulling the rest of the field along. The cursor is
        // set again because printing the blank moves it on.
        con.set_cursor(field.row, col - 1);
        con.print(" ");
        con.set_cursor(field.row, col - 1);
      }
      return EditResult::Edited;
    default:
      break;
  }
  if (key.ch < 32) {
    con.beep();
    return EditResult::Edited;
  }
  bool digit_or_blank = (key.ch >= '0' && key.ch <= '9') || key.ch == ' ';
  // A refused character is swallowed without a beep, yet still counts as handled, so the mask does
  // not see it.
  if (rules.digits_only && !digit_or_blank) return EditResult::Edited;

  // Typing overwrites, nothing is shifted. Before the last column the cursor stays where print
  // leaves it; on the last it is set explicitly, so that it cannot leave the field. In columns 10
  // to 15, a character typed at 15 leads back to 15, or to 10 with Wrap.
  con.print(std::string(1, static_cast<char>(key.ch)));
  if (col == last) {
    switch (rules.when_full) {
      case FieldRules::Full::Stay:
        con.set_cursor(field.row, last);
        break;
      case FieldRules::Full::StayAndBeep:
        con.set_cursor(field.row, last);
        con.beep();
        break;
      case FieldRules::Full::Wrap:
        con.set_cursor(field.row, first);
        break;
    }
  }
  return EditResult::Edited;
}

std::string field_text(Console& con, const Field& field) {
  con.show_cursor(false);
  std::string text;
  for (int c = field.col; c < field.col + field.len; ++c)
    text += static_cast<char>(con.char_at(field.row, c));
  return text;
}

void paint_field(Console& con, const Field& field, std::string_view text) {
  con.set_cursor(field.row, field.col);
  con.print(std::string(field.len, ' '));
  con.set_cursor(field.row, field.col);
  con.print(text.substr(0, std::min<std::size_t>(text.size(), field.len)));
}

}  // namespace velmor
