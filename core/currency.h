#pragma once
#include <compare>
#include <cstdint>
#include <stdexcept>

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

}  // namespace velmor
