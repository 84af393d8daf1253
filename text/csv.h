#pragma once
#include <string>
#include <string_view>
#include <vector>

namespace velmor {

// Comma-separated values as RFC 4180 writes them, with the separator and line end a
// spreadsheet of the user's country opens as they are; UTF-8 texts.

/// A stored text as a field carries it: valid UTF-8, each byte that is no part of a
/// character as U+FFFD, and without NUL, which many readers take for the text's end.
/// Other control characters stay, as text a program reads back (a field with a line
/// break is quoted).
std::string csv_text(std::string_view text);

/// The field as it stands, or in double quotes with each quote doubled when it holds the
/// separator, a quote, CR or LF.
std::string csv_field(std::string_view text, char separator);

/// The fields, each as csv_field writes it, joined by the separator and ended by line_end.
std::string csv_line(const std::vector<std::string>& fields, char separator,
                     std::string_view line_end);

/// A free text as a spreadsheet shows it without running it: one that begins with "=",
/// "+", "-", "@", TAB or CR, which a spreadsheet would take as the start of a formula,
/// gets an apostrophe before it.
std::string spreadsheet_text(std::string_view text);

}  // namespace velmor
