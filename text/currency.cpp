#include "text/currency.h"

#include <array>
#include <charconv>
#include <cmath>
#include <string>
#include <tuple>

namespace velmor {

Currency Currency::from_int(std::int64_t n) {
  std::int64_t ticks;
  if (__builtin_mul_overflow(n, kScale, &ticks)) throw CurrencyOverflow();
  return Currency(ticks);
}

Currency Currency::from_double(double value) {
  const double scaled = value * static_cast<double>(kScale);
  if (!std::isfinite(scaled)) throw CurrencyOverflow();
  double whole = std::floor(scaled);
  const double rest = scaled - whole;
  if (rest > 0.5 || (rest == 0.5 && std::fmod(whole, 2.0) != 0.0)) whole += 1.0;
  // 2^63 is exact in a double; every double below it in magnitude fits an int64.
  constexpr double kLimit = 9223372036854775808.0;
  if (whole >= kLimit || whole < -kLimit) throw CurrencyOverflow();
  return Currency(static_cast<std::int64_t>(whole));
}

Currency Currency::operator+(Currency other) const {
  std::int64_t ticks;
  if (__builtin_add_overflow(ticks_, other.ticks_, &ticks)) throw CurrencyOverflow();
  return Currency(ticks);
}

Currency Currency::operator-(Currency other) const {
  std::int64_t ticks;
  if (__builtin_sub_overflow(ticks_, other.ticks_, &ticks)) throw CurrencyOverflow();
  return Currency(ticks);
}

Currency Currency::operator-() const {
  return Currency() - *this;
}

namespace {

using Wide = unsigned __int128;

/// 10^0 to 10^38: every power of ten below 2^128.
constexpr std::array<Wide, 39> kPowers = [] {
  std::array<Wide, 39> p{};
  p[0] = 1;
  for (std::size_t i = 1; i < p.size(); ++i) p[i] = p[i - 1] * 10;
  return p;
}();

int digit_count(Wide n) {
  int digits = 1;
  while (digits < 39 && n >= kPowers[digits]) ++digits;
  return digits;
}

constexpr Wide kLow = kPowers[Decimal::kDigits - 1];  ///< the smallest 19-digit coefficient
constexpr Wide kHigh = kPowers[Decimal::kDigits];     ///< one more than the largest
constexpr int kMaxExponent = 308 - (Decimal::kDigits - 1);
/// The first 19 digits of the largest double, 1.797693134862315708…E308: a value
/// with them at the largest exponent is still below it.
constexpr std::uint64_t kMaxCoefficient = 1797693134862315708;
constexpr int kMinExponent = -400;

}  // namespace

Decimal Decimal::rounded(bool negative, Wide magnitude, int exponent) {
  if (magnitude == 0) return Decimal();
  const int digits = digit_count(magnitude);
  if (digits > kDigits) {
    // Half away from zero: up when what is dropped is at least half a unit of the last
    // digit kept. Anything below the magnitude's own last digit is less than one of its
    // units and so cannot change that comparison.
    const int dropped = digits - kDigits;
    const Wide rest = magnitude % kPowers[dropped];
    magnitude /= kPowers[dropped];
    exponent += dropped;
    if (rest >= 5 * kPowers[dropped - 1]) ++magnitude;
    if (magnitude == kHigh) {
      magnitude = kLow;
      ++exponent;
    }
  } else {
    magnitude *= kPowers[kDigits - digits];
    exponent -= kDigits - digits;
  }
  if (exponent > kMaxExponent || (exponent == kMaxExponent && magnitude > kMaxCoefficient))
    throw DecimalOverflow();
  if (exponent < kMinExponent) return Decimal();
  return Decimal(negative, static_cast<std::uint64_t>(magnitude), exponent);
}

Decimal Decimal::from_int(std::int64_t n) {
  const Wide magnitude = n < 0 ? 0 - static_cast<std::uint64_t>(n) : static_cast<std::uint64_t>(n);
  return rounded(n < 0, magnitude, 0);
}

Decimal Decimal::from_double(double value) {
  if (!std::isfinite(value)) throw DecimalOverflow();
  // The shortest form that reads back as value, "[-]d[.ddd]e±xx", read back as decimal.
  char buffer[32];
  const auto [end, ec] =
      std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::scientific);
  const std::string_view text(buffer, static_cast<std::size_t>(end - buffer));
  const std::size_t e = text.find('e');
  const bool negative = text.front() == '-';
  const Decimal mantissa = from_text(text.substr(negative ? 1 : 0, e - (negative ? 1 : 0)));
  int power = 0;
  const std::string_view exponent_text = text.substr(e + 1);
  std::from_chars(exponent_text.data() + (exponent_text.front() == '+' ? 1 : 0),
                  exponent_text.data() + exponent_text.size(), power);
  if (mantissa.is_zero()) return Decimal();
  return rounded(negative, mantissa.coefficient_, mantissa.exponent_ + power);
}

Decimal Decimal::from_text(std::string_view text) {
  // Up to 38 significant digits are kept, exactly; a digit after them only moves the
  // point, being below one unit of the last digit kept (see rounded).
  Wide magnitude = 0;
  int exponent = 0;
  int kept = 0;
  bool point = false;
  for (char c : text) {
    if (c == '.' && !point) {
      point = true;
      continue;
    }
    if (c < '0' || c > '9') break;
    if (magnitude == 0 && c == '0') {
      if (point) --exponent;
    } else if (kept < 38) {
      magnitude = magnitude * 10 + static_cast<unsigned>(c - '0');
      ++kept;
      if (point) --exponent;
    } else if (!point) {
      ++exponent;
    }
  }
  return rounded(false, magnitude, exponent);
}

double Decimal::to_double() const {
  // The decimal text read by from_chars: the nearest double, whatever the locale.
  const std::string text = std::to_string(coefficient_) + 'e' + std::to_string(exponent_);
  double value = 0;
  std::from_chars(text.data(), text.data() + text.size(), value);
  return negative_ ? -value : value;
}

bool Decimal::is_integer() const {
  if (coefficient_ == 0 || exponent_ >= 0) return true;
  if (exponent_ <= -kDigits) return false;  // below 1 in magnitude
  return coefficient_ % static_cast<std::uint64_t>(kPowers[-exponent_]) == 0;
}

std::optional<std::int64_t> Decimal::to_int64() const {
  if (!is_integer()) return std::nullopt;
  // |value| < 2^63 needs at most 19 digits before the point.
  if (exponent_ > 0) return std::nullopt;
  const std::uint64_t magnitude = coefficient_ / static_cast<std::uint64_t>(kPowers[-exponent_]);
  const std::uint64_t limit = static_cast<std::uint64_t>(INT64_MAX) + (negative_ ? 1 : 0);
  if (magnitude > limit) return std::nullopt;
  // In unsigned arithmetic the negation also reaches the most negative value.
  return static_cast<std::int64_t>(negative_ ? 0 - magnitude : magnitude);
}

Decimal Decimal::operator-() const {
  return is_zero() ? *this : Decimal(!negative_, coefficient_, exponent_);
}

std::strong_ordering operator<=>(Decimal a, Decimal b) {
  if (a.negative_ != b.negative_) return b.negative_ <=> a.negative_;
  // With 19-digit coefficients a larger exponent means a larger magnitude.
  auto magnitude = [](Decimal d) {
    return std::tuple(d.coefficient_ != 0, d.exponent_, d.coefficient_);
  };
  return a.negative_ ? magnitude(b) <=> magnitude(a) : magnitude(a) <=> magnitude(b);
}

Decimal Decimal::operator+(Decimal other) const {
  if (other.is_zero()) return *this;
  if (is_zero()) return other;
  // a is the operand of the larger magnitude, so also of the larger (or equal) exponent.
  const bool this_larger =
      std::tuple(exponent_, coefficient_) >= std::tuple(other.exponent_, other.coefficient_);
  const Decimal& a = this_larger ? *this : other;
  const Decimal& b = this_larger ? other : *this;
  const bool subtract = a.negative_ != b.negative_;
  const int difference = a.exponent_ - b.exponent_;
  if (difference <= kDigits) {
    // Both aligned exactly: below 10^38 + 10^19.
    const Wide aligned = static_cast<Wide>(a.coefficient_) * kPowers[difference];
    return rounded(a.negative_, subtract ? aligned - b.coefficient_ : aligned + b.coefficient_,
                   b.exponent_);
  }
  // b starts more than 19 places below a's last digit: a gets 19 more digits (38 in all),
  // and of b only its part down to them is added. The rest of b lies below one unit of
  // that sum and so cannot change its rounding (see rounded); in a difference it borrows
  // one unit, so that the sum stays below the true difference by less than one unit.
  const int shift = difference - kDigits;
  const Wide aligned = static_cast<Wide>(a.coefficient_) * kPowers[kDigits];
  const Wide b_part = shift < kDigits + 1 ? b.coefficient_ / kPowers[shift] : 0;
  const bool b_rest = shift < kDigits + 1 ? b.coefficient_ % kPowers[shift] != 0 : true;
  const Wide sum = subtract ? aligned - b_part - (b_rest ? 1 : 0) : aligned + b_part;
  return rounded(a.negative_, sum, a.exponent_ - kDigits);
}

Decimal Decimal::operator*(Decimal other) const {
  if (is_zero() || other.is_zero()) return Decimal();
  // Two 19-digit coefficients: a product below 10^38, exact before its one rounding.
  return rounded(negative_ != other.negative_, static_cast<Wide>(coefficient_) * other.coefficient_,
                 exponent_ + other.exponent_);
}

Decimal Decimal::operator/(Decimal other) const {
  if (other.is_zero()) throw DecimalOverflow();
  if (is_zero()) return Decimal();
  // The dividend with 19 more digits gives a quotient of 19 or 20 digits. Of 20 the
  // rounding drops the last; of 19 the remainder decides, half of the divisor or more
  // rounding up. Both round the true quotient: in rounded, the remainder below the
  // 20th digit is less than one of its units.
  const bool negative = negative_ != other.negative_;
  const Wide dividend = static_cast<Wide>(coefficient_) * kPowers[kDigits];
  Wide quotient = dividend / other.coefficient_;
  const Wide remainder = dividend % other.coefficient_;
  if (quotient < kHigh && 2 * remainder >= other.coefficient_) ++quotient;
  return rounded(negative, quotient, exponent_ - other.exponent_ - kDigits);
}

}  // namespace velmor
