/*
 * Checked fixed-point arithmetic: a result outside the int64 tick range throws CurrencyOverflow
 * instead of wrapping.
 */
#include "core/currency.h"

#include <cmath>

namespace velmor {

Currency Currency::from_int(std::int64_t n) {
  std::int64_t ticks;
  if (__builtin_mul_overflow(n, kScale, &ticks)) throw CurrencyOverflow();
  return Currency(ticks);
}

Currency Currency::from_double(double value) {
  const double scaled = value * static_cast<double>(kScale);
  // NaN must stop here: it would pass both range comparisons below, and casting it is undefined.
  if (!std::isfinite(scaled)) throw CurrencyOverflow();
  double whole = std::floor(scaled);
  const double rest = scaled - whole;
  // Ties go to even: 0.03125 scales to 312.5 and stays 312, 0.09375 scales to 937.5 and becomes
  // 938.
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
  // Subtracting from zero keeps the overflow check: the lowest tick count has no positive
  // counterpart and throws.
  return Currency() - *this;
}

}  // namespace velmor
