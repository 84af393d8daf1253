#pragma once
#include <compare>
#include <cstdint>
#include <optional>
#include <stdexcept>
#include <string_view>

namespace velmor {

struct CurrencyOverflow : std::overflow_error {
  CurrencyOverflow() : std::overflow_error("Currency overflow") {}
};

/// A decimal value with exactly four decimal places: a count of ten-thousandths.
class Currency {
 public:
  constexpr Currency() = default;
  static constexpr std::int64_t kScale = 10000;

  static constexpr Currency from_ticks(std::int64_t ticks) { return Currency(ticks); }
  /// Exact: n becomes n * 10000 ten-thousandths.
  static Currency from_int(std::int64_t n);
  /// value * 10000 rounded to the nearest integer, a tie to the even one.
  static Currency from_double(double value);

  constexpr std::int64_t ticks() const { return ticks_; }
  double to_double() const { return static_cast<double>(ticks_) / kScale; }

  Currency operator+(Currency other) const;
  Currency operator-(Currency other) const;
  Currency operator-() const;
  Currency& operator+=(Currency other) { return *this = *this + other; }
  Currency& operator-=(Currency other) { return *this = *this - other; }
  friend constexpr auto operator<=>(Currency, Currency) = default;

 private:
  constexpr explicit Currency(std::int64_t ticks) : ticks_(ticks) {}
  std::int64_t ticks_ = 0;
};

struct DecimalOverflow : std::overflow_error {
  DecimalOverflow() : std::overflow_error("Decimal overflow") {}
};

/// A decimal floating-point number: a coefficient of 19 significant digits times a power
/// of ten, over the range of a double. Sums, differences and products are exact as long
/// as they have at most 19 significant digits, so 0,1 + 0,2 is 0,3; a longer result (a
/// quotient such as 1/3, a long product) is rounded at its 19th significant digit, a tie
/// away from zero. A result beyond the largest double, or a division by zero, throws
/// DecimalOverflow; one below 1E-382 in magnitude becomes 0.
class Decimal {
 public:
  static constexpr int kDigits = 19;

  constexpr Decimal() = default;
  static Decimal from_int(std::int64_t n);
  /// The shortest decimal that reads back as the same double: 0.1 gives 0,1 and not the
  /// 55 digits of the binary value nearest to it. Not finite: DecimalOverflow.
  static Decimal from_double(double value);
  /// Digits with at most one "."; reading stops at any other character and at a second
  /// "." ("1.2.3" gives 1,2). No digits: 0.
  static Decimal from_text(std::string_view text);

  /// The double nearest to the value.
  double to_double() const;
  /// The value when it is a whole number within the range of an int64.
  std::optional<std::int64_t> to_int64() const;

  bool negative() const { return negative_; }
  bool is_zero() const { return coefficient_ == 0; }
  bool is_integer() const;
  /// value = ±coefficient × 10^exponent; the coefficient is 0 or has exactly 19 digits.
  std::uint64_t coefficient() const { return coefficient_; }
  int exponent() const { return exponent_; }

  Decimal operator+(Decimal other) const;
  Decimal operator-(Decimal other) const { return *this + -other; }
  Decimal operator-() const;
  Decimal operator*(Decimal other) const;
  Decimal operator/(Decimal other) const;
  friend bool operator==(Decimal, Decimal) = default;
  friend std::strong_ordering operator<=>(Decimal a, Decimal b);

 private:
  constexpr Decimal(bool negative, std::uint64_t coefficient, int exponent)
      : negative_(negative), coefficient_(coefficient), exponent_(exponent) {}
  /// ±magnitude × 10^exponent with its coefficient brought to 19 digits, rounding once.
  static Decimal rounded(bool negative, unsigned __int128 magnitude, int exponent);

  // The one form of every value, so that equal values compare equal member by member:
  // zero is positive with exponent 0.
  bool negative_ = false;
  std::uint64_t coefficient_ = 0;
  int exponent_ = 0;
};

}  // namespace velmor
