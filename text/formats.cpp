#include "text/formats.h"

#include <algorithm>
#include <cfloat>
#include <charconv>
#include <cmath>

namespace velmor {

double number_value(std::string_view text) {
  // The characters read are collected first and converted by from_chars, which knows
  // no locale: a German LC_NUMERIC cannot change what "." means.
  bool negative = false;
  bool sign_allowed = true;
  bool any_digit = false;
  bool in_fraction = false;
  std::string number = "0";  // so that ".5" reads as 0.5
  for (char c : text) {
    if (c == ' ') continue;
    if (sign_allowed && (c == '-' || c == '+')) {
      negative = c == '-';
      sign_allowed = false;
      continue;
    }
    sign_allowed = false;
    if (c >= '0' && c <= '9') {
      number += c;
      any_digit = true;
    } else if (c == '.' && !in_fraction) {
      number += c;
      in_fraction = true;
    } else {
      break;
    }
  }
  if (!any_digit) return 0.0;
  double value = 0.0;
  const auto result = std::from_chars(number.data(), number.data() + number.size(), value);
  if (result.ec == std::errc::result_out_of_range) {
    // Beyond a double: too many integer digits, or a fraction too small to hold.
    const std::string_view integer = std::string_view(number).substr(0, number.find('.'));
    value = integer.find_first_not_of('0') != std::string_view::npos ? HUGE_VAL : 0.0;
  }
  return negative ? -value : value;
}

namespace {

std::string digits_of(std::uint64_t magnitude) {
  return std::to_string(magnitude);
}

std::uint64_t magnitude_of(std::int64_t value) {
  // Negating in unsigned arithmetic also serves the most negative value.
  return value < 0 ? 0 - static_cast<std::uint64_t>(value) : static_cast<std::uint64_t>(value);
}

}  // namespace

// The sign is appended to, not the digits inserted after it: GCC 12 at -O3 warns falsely
// (-Wrestrict, its bug 105329) on a literal put before a temporary string.
std::string plain_number(std::int64_t value) {
  std::string text(1, value < 0 ? '-' : ' ');
  return text += digits_of(magnitude_of(value));
}

std::string plain_number(Currency value) {
  const std::uint64_t magnitude = magnitude_of(value.ticks());
  const auto scale = static_cast<std::uint64_t>(Currency::kScale);
  std::string text(1, value.ticks() < 0 ? '-' : ' ');
  text += digits_of(magnitude / scale);
  if (const std::uint64_t fraction = magnitude % scale; fraction != 0) {
    std::string fraction_digits = std::to_string(fraction + scale).substr(1);  // four digits
    while (fraction_digits.back() == '0') fraction_digits.pop_back();
    text += '.' + fraction_digits;
  }
  return text;
}

std::string plain_number_trimmed(std::int64_t value) {
  const std::string text = plain_number(value);
  return text[0] == ' ' ? text.substr(1) : text;
}

std::string plain_number_trimmed(Currency value) {
  const std::string text = plain_number(value);
  return text[0] == ' ' ? text.substr(1) : text;
}

std::string right_aligned(std::string_view text, std::size_t n) {
  if (text.size() >= n) return std::string(text.substr(0, n));
  return std::string(n - text.size(), ' ') + std::string(text);
}

namespace {

struct Pattern {
  std::string integer_positions;   ///< "0" and "#" before the comma, "." left out
  std::string fraction_positions;  ///< "0" and "#" after the comma
  bool thousands = false;
};

Pattern parse_pattern(std::string_view pattern) {
  Pattern p;
  bool after_comma = false;
  for (char c : pattern) {
    if (c == ',') {
      after_comma = true;
    } else if (c == '.') {
      p.thousands = true;
    } else if (c == '0' || c == '#') {
      (after_comma ? p.fraction_positions : p.integer_positions) += c;
    }
  }
  return p;
}

/// A number as decimal digits: digits × 10^exponent, with its sign apart.
struct DecimalDigits {
  bool negative = false;
  std::string digits;
  int exponent = 0;
};

/// The digits of a value rounded to a number of decimals.
struct RoundedDigits {
  bool negative = false;
  std::string integer;   ///< without leading zeros: empty for a value below 1
  std::string fraction;  ///< exactly as many digits as decimals asked for
};

/// The rounding of every value format: to `decimals` places, and a value exactly halfway
/// between two results goes away from zero (0,125 gives 0,13, -2,5 gives -3).
RoundedDigits rounded_to(const DecimalDigits& value, std::size_t decimals) {
  // All digits from the first, the point after `point` of them.
  std::string all = value.digits;
  long point = static_cast<long>(all.size()) + value.exponent;
  if (point < 0) {
    all.insert(0, static_cast<std::size_t>(-point), '0');
    point = 0;
  }
  if (static_cast<long>(all.size()) < point) all.resize(static_cast<std::size_t>(point), '0');
  const std::size_t kept = static_cast<std::size_t>(point) + decimals;
  if (all.size() > kept) {
    // The digits dropped are at least half a unit of the last digit kept when the first
    // of them is 5 or more: then the magnitude goes up by one unit.
    const bool up = all[kept] >= '5';
    all.resize(kept);
    if (up) {
      std::size_t i = all.size();
      while (i > 0 && all[i - 1] == '9') all[--i] = '0';
      if (i == 0) {
        all.insert(all.begin(), '1');
        ++point;
      } else {
        ++all[i - 1];
      }
    }
  }
  all.resize(static_cast<std::size_t>(point) + decimals, '0');
  RoundedDigits r;
  r.negative = value.negative;
  r.integer = all.substr(0, static_cast<std::size_t>(point));
  r.fraction = all.substr(static_cast<std::size_t>(point));
  r.integer.erase(0, std::min(r.integer.find_first_not_of('0'), r.integer.size()));
  return r;
}

DecimalDigits decimal_digits(Decimal value) {
  return {value.negative(), std::to_string(value.coefficient()), value.exponent()};
}

/// The decimal a double stands for: below 2^53 the shortest one that reads back as it
/// (1.005 is 1,005, not the binary 1,00499999999999989…), so that a value typed or
/// computed as halfway is halfway; from 2^53 on, where every double is a whole number,
/// its exact digits.
DecimalDigits decimal_digits(double value) {
  // A value without digits (infinite, not a number) is shown as the largest one, so
  // that it stays recognisably too long for any field.
  if (!std::isfinite(value)) value = std::signbit(value) && !std::isnan(value) ? -DBL_MAX : DBL_MAX;
  if (std::fabs(value) < 9007199254740992.0) return decimal_digits(Decimal::from_double(value));
  char buffer[DBL_MAX_10_EXP + 2];
  const auto [end, ec] =
      std::to_chars(buffer, buffer + sizeof buffer, std::fabs(value), std::chars_format::fixed, 0);
  return {std::signbit(value), std::string(buffer, end), 0};
}

std::string patterned_digits(const DecimalDigits& value, std::string_view pattern) {
  const Pattern p = parse_pattern(pattern);
  RoundedDigits r = rounded_to(value, p.fraction_positions.size());
  const std::string& integer_digits = r.integer;

  // A "0" position fills every position to its right as well, except a "#" at the
  // units of a number without integer digits: that shows nothing ("##" gives the
  // empty text for 0, and "0#" gives 0, so a day field shows one character to type over).
  const std::size_t leftmost_zero = p.integer_positions.find('0');
  std::size_t min_digits =
      leftmost_zero == std::string::npos ? 0 : p.integer_positions.size() - leftmost_zero;
  if (integer_digits.empty() && leftmost_zero != std::string::npos)
    min_digits = p.integer_positions.rfind('0') - leftmost_zero + 1;
  std::string integer_part(integer_digits);
  if (integer_part.size() < min_digits)
    integer_part.insert(0, min_digits - integer_part.size(), '0');
  if (p.thousands) {
    for (std::size_t i = integer_part.size(); i > 3; i -= 3) integer_part.insert(i - 3, 1, '.');
  }

  // "#" after the comma drops a zero at the end of the fraction.
  std::string& fraction_digits = r.fraction;
  std::size_t shown_decimals = fraction_digits.size();
  while (shown_decimals > 0 && p.fraction_positions[shown_decimals - 1] == '#' &&
         fraction_digits[shown_decimals - 1] == '0')
    --shown_decimals;
  fraction_digits.resize(shown_decimals);

  const bool zero =
      integer_digits.empty() &&
      std::all_of(fraction_digits.begin(), fraction_digits.end(), [](char c) { return c == '0'; });
  std::string text = r.negative && !zero ? "-" : "";
  text += integer_part;
  if (!fraction_digits.empty()) text += ',' + fraction_digits;
  return text;
}

}  // namespace

std::string patterned(double value, std::string_view pattern) {
  return patterned_digits(decimal_digits(value), pattern);
}

std::string patterned(Decimal value, std::string_view pattern) {
  return patterned_digits(decimal_digits(value), pattern);
}

std::string fixed_width(std::string_view text, std::size_t n) {
  std::string out(text.substr(0, std::min(text.size(), n)));
  out.resize(n, ' ');
  return out;
}

bool is_blank(std::string_view text) {
  return text.find_first_not_of(' ') == std::string_view::npos;
}

std::string_view trim_right(std::string_view text) {
  const std::size_t last = text.find_last_not_of(' ');
  return last == std::string_view::npos ? text.substr(0, 0) : text.substr(0, last + 1);
}

bool contains_blank(std::string_view text) {
  return text.find(' ') != std::string_view::npos;
}

}  // namespace velmor
