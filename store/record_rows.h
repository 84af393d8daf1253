#pragma once
#include <string_view>

#include "store/record_columns.h"
#include "store/sqlite_db.h"
#include "text/cp437.h"

namespace velmor {

inline bool is_ascii(std::string_view text) {
  for (char c : text)
    if (static_cast<unsigned char>(c) >= 0x80) return false;
  return true;
}

/// A record from the columns of a row, from first_column on, in the order of its column
/// table.
// Columns cross the database edge here: texts are code page 437 inside, UTF-8 in the file.
template <class R>
R read_record(const Query& q, int first_column) {
  R r;
  int i = first_column;
  for (const Column<R>& column : columns_of<R>()) {
    if (column.kind != ColumnKind::Text) {
      column.set_number(r, q.int64(i++));
      continue;
    }
    // ASCII reads as it stands, without a converted copy: walks read many rows.
    const std::string_view utf8 = q.text(i++);
    if (is_ascii(utf8))
      column.set_text(r, utf8);
    else
      column.set_text(r, utf8_to_cp437(utf8));
  }
  return r;
}

}  // namespace velmor
