#pragma once
#include <array>
#include <string>
#include <string_view>

#include "store/record_columns.h"
#include "store/store.h"
#include "terminal/keys.h"
#include "ui/field_editor.h"
#include "ui/form.h"

namespace velmor {

// What the rate, employee and employer masks share: the editing rules of their fields,
// the one row of a table, and the texts their fields show.

/// Text fields of the address masks: a field typed full keeps the cursor on its last column.
inline constexpr FieldRules kTextRules{false, FieldRules::Full::StayAndBeep,
                                       FieldRules::Edge::BeepToFirst};
/// Postcodes: digits and blanks only, and no beep when typed full.
inline constexpr FieldRules kPostcodeRules{true, FieldRules::Full::Stay,
                                           FieldRules::Edge::BeepToFirst};

/// An address field at column 30: a text field, or a postcode of five characters.
constexpr FormField text_field(int row, int len) {
  return {{row, 30, len}, kTextRules};
}
constexpr FormField postcode_field(int row) {
  return {{row, 30, 5}, kPostcodeRules};
}
constexpr bool is_postcode(const FormField& f) {
  return f.rules.digits_only;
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
  for (std::size_t i = 0; i < N; ++i) texts[i] = field_text(con, fields[i].form.field);
  return texts;
}

}  // namespace velmor
