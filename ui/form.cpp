/*
 * Runs a mask from its Form description. run_form waits for keys and gives each to form_key, which
 * lets step_of turn it into a FormStep and then carries that step out. step_of only proposes the
 * next field; form_key is where the current field changes. Field numbers count from 1.
 */
#include "ui/form.h"

namespace velmor {

std::optional<Move> move_of(std::span<const MoveKey> moves, Key k) {
  for (const MoveKey& m : moves)
    if (m.key == k) return m.move;
  return std::nullopt;
}

// With three fields, Next from 3 gives 1 and Previous from 1 gives 3.
int moved_to(Move move, int current, int count) {
  switch (move) {
    case Move::Next:
      return current == count ? 1 : current + 1;
    case Move::Previous:
      return current == 1 ? count : current - 1;
    case Move::First:
      return 1;
    case Move::Last:
      return count;
  }
  return current;
}

void enter_field(Console& con, const Form& form, int n) {
  const Field& f = form.field(n).field;
  set_colours(con, form.colours);
  con.set_cursor(f.row, f.col, true, 7, 8);
}

namespace {

// The order of the tests is the priority. Esc closes before any other callback can take it, a key
// in the move table never reaches form.key, and form.key sees the remaining keys before the field
// editor does.
FormStep step_of(Console& con, const Form& form, int current, Key k) {
  if (k.is(key::Esc)) {
    if (form.escape) form.escape();
    return FormStep::close();
  }
  if (std::optional<Move> move = move_of(form.moves, k)) {
    const Leaving leaving{current, moved_to(*move, current, form.count()), *move, k};
    return form.leave ? form.leave(leaving) : FormStep::enter(leaving.to);
  }
  if (form.key)
    if (std::optional<FormStep> step = form.key(current, k)) return *step;
  const FormField& f = form.field(current);
  if (edit_field(con, f.field, f.rules, k) == EditResult::Edited) return FormStep::stay();
  con.beep();
  return form.refused == Refused::BeepToFieldStart ? FormStep::enter(current) : FormStep::stay();
}

}  // namespace

bool form_key(Console& con, const Form& form, int& current, Key k) {
  const FormStep step = step_of(con, form, current, k);
  switch (step.kind) {
    case FormStep::Kind::Close:
      return false;
    case FormStep::Kind::Enter:
      // Entering the field that is already current is not idle: it sets the form's colours again
      // and returns the cursor to the first column.
      current = step.field;
      enter_field(con, form, current);
      return true;
    case FormStep::Kind::Stay:
      return true;
  }
  return true;
}

void run_form(Console& con, const Form& form, int first) {
  int current = first;
  enter_field(con, form, current);
  while (form_key(con, form, current, con.wait_key())) {
  }
}

}  // namespace velmor
