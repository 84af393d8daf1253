#pragma once
#include <array>
#include <functional>
#include <optional>
#include <span>
#include <vector>

#include "terminal/console.h"
#include "terminal/keys.h"
#include "ui/field_editor.h"
#include "ui/palette.h"

namespace velmor {

// The form engine: a mask is its fields, the keys that move between them and the few
// callbacks in which masks differ; one loop runs them all.

/// Where a key that leaves a field sends the cursor.
enum class Move { Next, Previous, First, Last };

struct MoveKey {
  Key key;
  Move move;
};

/// Enter and Down go on, Up goes back, Home and End go to the first and the last field.
inline constexpr std::array<MoveKey, 5> kFieldMoves{{
    {Key::character(key::Enter), Move::Next},
    {Key::extended(scan::Down), Move::Next},
    {Key::extended(scan::Up), Move::Previous},
    {Key::extended(scan::Home), Move::First},
    {Key::extended(scan::End), Move::Last},
}};
/// Enter alone goes on; the other move keys are refused.
inline constexpr std::array<MoveKey, 1> kEnterMoves{{{Key::character(key::Enter), Move::Next}}};

/// The move a key stands for in the table, or none.
std::optional<Move> move_of(std::span<const MoveKey> moves, Key k);

/// The field (1 to count) a move reaches from field `current`; the numbers wrap round.
int moved_to(Move move, int current, int count);

/// A field of a form and how it is typed in.
struct FormField {
  Field field;
  FieldRules rules;
};

/// What a mask's callback tells the engine after a key.
struct FormStep {
  enum class Kind {
    Stay,   ///< the cursor stays where the callback left it
    Enter,  ///< field `field` becomes current: its colours, the cursor on its first column
    Close,  ///< the mask has ended
  };
  Kind kind = Kind::Stay;
  int field = 0;

  static FormStep stay() { return {}; }
  static FormStep enter(int n) { return {Kind::Enter, n}; }
  static FormStep close() { return {Kind::Close, 0}; }
};

/// A field being left by a move key.
struct Leaving {
  int from;  ///< the current field
  int to;    ///< the field the move reaches, wrapped round
  Move move;
  Key key;
};

/// A key that neither edits, nor moves, nor is taken by the mask: it beeps, and the
/// cursor stays or goes back to the field's first column.
enum class Refused { Beep, BeepToFieldStart };

/// A mask as data.
struct Form {
  std::vector<FormField> fields = {};
  Colours colours = {};  ///< of the field being typed in
  std::span<const MoveKey> moves = kFieldMoves;
  /// A move key leaves field `from`; without a callback field `to` is entered.
  std::function<FormStep(const Leaving&)> leave = {};
  /// Esc ends the mask, after this (closing its window, say).
  std::function<void()> escape = {};
  /// Any other key before it is edited (function keys, say); none: not the mask's.
  std::function<std::optional<FormStep>(int current, Key k)> key = {};
  Refused refused = Refused::BeepToFieldStart;

  int count() const { return static_cast<int>(fields.size()); }
  const FormField& field(int n) const { return fields[n - 1]; }
};

/// The form fields of a mask's field table, whose rows hold them as `form`.
template <class Row, std::size_t N>
std::vector<FormField> form_fields(const std::array<Row, N>& table) {
  std::vector<FormField> fields;
  for (const Row& row : table) fields.push_back(row.form);
  return fields;
}

/// Field n becomes the one typed in: the form's colours, the underline cursor on its
/// first column.
void enter_field(Console& con, const Form& form, int n);

/// One key in field `current`, as run_form takes it: Esc ends the form, a move key
/// leaves the field, a key the mask takes does what it says, an editing key edits, any
/// other is refused. Afterwards `current` is the field the cursor waits in; false when
/// the form has ended.
bool form_key(Console& con, const Form& form, int& current, Key k);

/// Runs the form from field `first` until Esc or a callback ends it.
void run_form(Console& con, const Form& form, int first = 1);

}  // namespace velmor
