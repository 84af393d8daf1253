/*
 * Joins the report word, both dates and the name into a PDF file name, passing each part through
 * one character filter; only the separators and the ending are added as they are.
 */
#include "reports/pdf_name.h"

#include <array>
#include <cstdint>

namespace velmor {

namespace {

struct SpeltOut {
  std::uint8_t code;  ///< code page 437
  std::string_view ascii;
};
constexpr std::array<SpeltOut, 7> kSpeltOut{{
    {0x84, "ae"},
    {0x94, "oe"},
    {0x81, "ue"},
    {0x8E, "Ae"},
    {0x99, "Oe"},
    {0x9A, "Ue"},
    {0xE1, "ss"},
}};

bool is_ascii_letter_or_digit(unsigned char c) {
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9');
}

void append_file_name_part(std::string& out, std::string_view text) {
  for (const char ch : text) {
    // Where char is signed, codes from 0x80 up would be negative and match nothing in the table.
    const auto c = static_cast<unsigned char>(ch);
    if (is_ascii_letter_or_digit(c)) {
      out += ch;
      continue;
    }
    // Stands for each byte the table lacks, so "A. B" gives "A__B".
    std::string_view replacement = "_";
    for (const SpeltOut& s : kSpeltOut)
      if (s.code == c) replacement = s.ascii;
    out += replacement;
  }
}

}  // namespace

std::string pdf_file_name(std::string_view report, std::string_view from_ttmmjj,
                          std::string_view to_ttmmjj, std::string_view name) {
  // Trimmed before the filter, which would turn trailing blanks into "_"; a name of blanks alone
  // becomes empty.
  const std::size_t end = name.find_last_not_of(' ');
  name = end == std::string_view::npos ? std::string_view{} : name.substr(0, end + 1);
  std::string file_name;
  append_file_name_part(file_name, report);
  file_name += '_';
  append_file_name_part(file_name, from_ttmmjj);
  file_name += '-';
  append_file_name_part(file_name, to_ttmmjj);
  file_name += '_';
  append_file_name_part(file_name, name);
  file_name += ".pdf";
  return file_name;
}

}  // namespace velmor
