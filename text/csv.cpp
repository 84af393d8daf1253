/*
 * Builds CSV lines from fields: csv_line passes each field through csv_field, while csv_text and
 * spreadsheet_text change the content itself and are left for the caller to apply.
 */
#include "text/csv.h"

#include "text/cp437.h"

namespace velmor {

std::string csv_text(std::string_view text) {
  std::string valid = well_formed_utf8(text);
  // Removed only after the check: taken out first, the bytes C3 00 A4 would close up into a valid
  // character that the text never held.
  std::erase(valid, '\0');
  return valid;
}

std::string csv_field(std::string_view text, char separator) {
  const char special[] = {separator, '"', '\r', '\n'};
  if (text.find_first_of(std::string_view(special, sizeof special)) == std::string_view::npos)
    return std::string(text);
  std::string quoted = "\"";
  for (const char c : text) {
    if (c == '"') quoted += '"';
    quoted += c;
  }
  return quoted += '"';
}

std::string csv_line(const std::vector<std::string>& fields, char separator,
                     std::string_view line_end) {
  std::string line;
  for (const std::string& field : fields) {
    // Compares addresses, not contents, so that a later field equal to the first still gets its
    // separator.
    if (&field != &fields.front()) line += separator;
    line += csv_field(field, separator);
  }
  return line += line_end;
}

std::string spreadsheet_text(std::string_view text) {
  constexpr std::string_view kFormulaStarts = "=+-@\t\r";
  if (text.empty() || kFormulaStarts.find(text.front()) == std::string_view::npos)
    return std::string(text);
  // Appended, not "'" + a temporary: GCC 12 warns wrongly on that (-Wrestrict, its bug 105329).
  std::string guarded(1, '\'');
  return guarded += text;
}

}  // namespace velmor
