/*
 * Checks a fixed-point number kept as a signed 64-bit count of ten-thousandths: conversion,
 * arithmetic, comparison and the error at both range ends. Rounding is judged on raw ticks, so
 * converting back to double cannot hide a deviation.
 */
#include "core/currency.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>

namespace velmor {
namespace {

// The ties are real because 1/32 and 3/32 are exact in binary: 312.5 goes down to 312, 937.5 up to
// 938.
TEST(Currency, FromDoubleRoundsToTenThousandthsHalfToEven) {
  const struct {
    double value;
    std::int64_t ticks;
  } cases[] = {
      {1.0 / 60, 167},
      {10.0 / 60, 1667},
      {-1.0 / 60, -167},
      {8.5, 85000},
      {0.0, 0},
      // value * 10000 exactly halfway: to the even neighbour
      {0.03125, 312},
      {0.09375, 938},
      {-0.03125, -312},
      {-0.09375, -938},
      {123456.789, 1234567890},
      {1e14, 1000000000000000000},
  };
  for (const auto& c : cases) EXPECT_EQ(Currency::from_double(c.value).ticks(), c.ticks) << c.value;
}

TEST(Currency, FromIntIsExact) {
  EXPECT_EQ(Currency::from_int(7).ticks(), 70000);
  EXPECT_EQ(Currency::from_int(-32768).ticks(), -327680000);
  // Largest whole number that fits: its ticks end 5807 below INT64_MAX, so one more overflows.
  EXPECT_EQ(Currency::from_int(922337203685477).ticks(), 9223372036854770000);
}

TEST(Currency, OverflowIsAnErrorNeverAWrap) {
  const Currency max = Currency::from_ticks(INT64_MAX);
  const Currency min = Currency::from_ticks(INT64_MIN);
  const Currency tick = Currency::from_ticks(1);
  EXPECT_THROW(max + tick, CurrencyOverflow);
  EXPECT_THROW(min - tick, CurrencyOverflow);
  // INT64_MIN has no positive counterpart in 64 bits.
  EXPECT_THROW(-min, CurrencyOverflow);
  EXPECT_THROW(Currency::from_int(922337203685478), CurrencyOverflow);
  EXPECT_THROW(Currency::from_double(1e15), CurrencyOverflow);
  EXPECT_THROW(Currency::from_double(-1e15), CurrencyOverflow);
  EXPECT_THROW(Currency::from_double(HUGE_VAL), CurrencyOverflow);
  // NaN compares false with every bound, so a check for "too large" alone would miss it.
  EXPECT_THROW(Currency::from_double(NAN), CurrencyOverflow);
  Currency sum = max;
  EXPECT_THROW(sum += tick, CurrencyOverflow);
  EXPECT_EQ(sum, max);  // a failed step changes nothing
}

TEST(Currency, ArithmeticIsExactAndComparisonSigned) {
  const Currency a = Currency::from_double(0.1);
  Currency sum;
  // Ten times 1000 ticks is exactly 10000; summing 0.1 as doubles ends just below 1.
  for (int i = 0; i < 10; ++i) sum += a;
  EXPECT_EQ(sum, Currency::from_int(1));
  EXPECT_EQ((Currency::from_int(3) - Currency::from_double(4.5)).ticks(), -15000);
  EXPECT_LT(Currency::from_int(-1), Currency::from_int(0));
  EXPECT_GT(Currency::from_double(0.0001), Currency::from_int(0));
  // Comparing through the sign of a difference would overflow here.
  EXPECT_LT(Currency::from_ticks(INT64_MIN), Currency::from_ticks(INT64_MAX));
  EXPECT_DOUBLE_EQ(Currency::from_double(12.5).to_double(), 12.5);
}

}  // namespace
}  // namespace velmor
