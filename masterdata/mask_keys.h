#pragma once
#include <array>
#include <optional>
#include <string>
#include <string_view>

#include "store/store.h"
#include "terminal/keys.h"
#include "ui/field_editor.h"
#include "ui/palette.h"

namespace velmor {

// What the rate, employee and employer masks share: the keys that leave a field and
// where they go, the editing rules of their fields, and how a field is waited in.

/// Where a key that leaves a field sends the cursor.
enum class Move { Next, Previous, First, Last };

struct MoveKey {
  Key key;
  Move move;
};

/// Enter and Down go on, Up goes back, Home and End go to the first and the last field.
inline constexpr std::array<MoveKey, 5> kMoveKeys{{
    {Key::character(key::Enter), Move::Next},
    {Key::extended(scan::Down), Move::Next},
    {Key::extended(scan::Up), Move::Previous},
    {Key::extended(scan::Home), Move::First},
    {Key::extended(scan::End), Move::Last},
}};

inline std::optional<Move> move_of(Key k) {
  for (const MoveKey& m : kMoveKeys)
    if (m.key == k) return m.move;
  return std::nullopt;
}

/// The field (1 to count) a move reaches from field `current`; the numbers wrap round.
inline int moved_to(Move move, int current, int count) {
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

/// Text fields of the address masks: a field typed full keeps the cursor on its last column.
inline constexpr FieldRules kTextRules{false, FieldRules::Full::StayAndBeep,
                                       FieldRules::Edge::BeepToFirst};
/// Postcodes: digits and blanks only, and no beep when typed full.
inline constexpr FieldRules kPostcodeRules{true, FieldRules::Full::Stay,
                                           FieldRules::Edge::BeepToFirst};

/// The field becomes the one waited in: its colours, the underline cursor on its first column.
inline void wait_in(Console& con, const Field& field, Colours colours) {
  set_colours(con, colours);
  con.set_cursor(field.row, field.col, true, 7, 8);
}

/// An extended key that no mask rule takes: beep, back to the field's first column.
inline void refuse_key(Console& con, const Field& field) {
  con.beep();
  con.set_cursor(field.row, field.col);
}

/// The one row of a table that holds at most one, read into the shared record; an
/// empty table gets a row as the record starts (blanks and zeros), which stays even when
/// the mask is left with Esc. True when a stored row was read.
template <class Record>
bool read_or_insert_only_row(Store& store, Table table, Record& record) {
  if (store.row_count(table) == 0) {
    record = Record{};
    store.insert_row(record);
    return false;
  }
  store.move_first(table);
  store.retrieve_row(record);
  return true;
}

/// The text every field of a mask shows, in the order of its field table.
template <class MaskField, std::size_t N>
std::array<std::string, N> shown_texts(Console& con, const std::array<MaskField, N>& fields) {
  std::array<std::string, N> texts;
  for (std::size_t i = 0; i < N; ++i) texts[i] = field_text(con, fields[i].field);
  return texts;
}

/// A text column of a record, read and written by name (the masks map fields to columns).
template <class Record>
struct TextColumn {
  std::string_view (*get)(const Record&);
  void (*set)(Record&, std::string_view);
};

template <class T>
struct MemberOf;
template <class Record, class T>
struct MemberOf<T Record::*> {
  using record = Record;
};

/// text_column<&ANRecord::ANNAME>(): the column's text, and assigning a text to it.
template <auto Member>
constexpr auto text_column() {
  using Record = typename MemberOf<decltype(Member)>::record;
  return TextColumn<Record>{[](const Record& r) { return (r.*Member).view(); },
                            [](Record& r, std::string_view text) { (r.*Member) = text; }};
}

}  // namespace velmor
