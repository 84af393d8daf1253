#pragma once
#include <string>
#include <vector>

#include "terminal/console.h"

namespace velmor {

/// An input field: a fixed screen area (row, column, length), 1-based.
struct Field {
  int row;
  int col;
  int len;
};

/// How the masks differ in editing a field; everything else is alike.
struct FieldRules {
  bool digits_only = false;  ///< only digits and blanks; other printable characters are ignored
  enum class Full { Stay, StayAndBeep, Wrap };
  Full when_full = Full::StayAndBeep;  ///< typing past the last column
  enum class Edge { Beep, BeepToFirst };
  Edge at_edge = Edge::Beep;  ///< Left on the first column, Right on the last
};

/// What one key did to the field being edited.
enum class EditResult {
  Edited,      ///< the key was an editing key and has acted (it may have beeped)
  NotEditing,  ///< not an editing key: the mask decides (Enter, Esc, moves, function keys)
};

/// Handles typing, Backspace, Left and Right, and control characters (beep) in a
/// field, in the console's current colours. Enter, Esc and extended keys other than
/// Left and Right are left to the mask.
EditResult edit_field(Console& con, const Field& field, const FieldRules& rules, Key key);

/// The characters the screen shows in the field, trailing blanks included; hides the cursor.
std::string field_text(Console& con, const Field& field);

/// Blanks the field, then prints the text at its first column, in the current colours.
void paint_field(Console& con, const Field& field, std::string_view text);

}  // namespace velmor
