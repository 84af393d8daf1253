#pragma once
#include <cstdint>
#include <string>
#include <string_view>

#include "text/currency.h"

namespace velmor {

// Number and text conversions shared by every mask and report. Texts are code
// page 437; numbers are formatted with the decimal comma and "." for thousands,
// by the program's own code, whatever the locale says.

/// Blanks anywhere are ignored; then an optional sign, digits, optionally "." and
/// more digits; reading stops at any other character. No digits: 0.
double number_value(std::string_view text);

/// A blank (or "-" when negative), the digits without leading zeros and, only when
/// there is a fraction, "." and its digits without trailing zeros.
std::string plain_number(std::int64_t value);
std::string plain_number(Currency value);
/// The plain number text without its leading blank.
std::string plain_number_trimmed(std::int64_t value);
std::string plain_number_trimmed(Currency value);

/// Padded with blanks on the left to n; a longer text keeps its first n characters.
std::string right_aligned(std::string_view text, std::size_t n);

/// A number formatted by a pattern of "0", "#", "," and "." (for example "#.##0,00"),
/// rounded to the pattern's decimals in decimal: a value exactly halfway between two
/// texts goes away from zero (0,125 gives 0,13). A double counts as the shortest decimal
/// that reads back as it, so 1.005 gives 1,01.
std::string patterned(double value, std::string_view pattern);
std::string patterned(Decimal value, std::string_view pattern);

/// Left-aligned in n: padded with blanks on the right or cut on the right.
std::string fixed_width(std::string_view text, std::size_t n);
bool is_blank(std::string_view text);
std::string_view trim_right(std::string_view text);
bool contains_blank(std::string_view text);

}  // namespace velmor
