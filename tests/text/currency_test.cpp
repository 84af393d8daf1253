/*
 * Checks two number types that avoid binary rounding errors. Currency counts ten-thousandths in a
 * 64-bit integer and rounds a double half to even; Decimal keeps 19 significant digits with an
 * exponent and rounds ties away from zero. Both throw their own overflow error instead of
 * returning a wrong number. The Decimal tests build most operands and expected values with dec(),
 * so they rest on from_text(), which has checks of its own.
 */
#include "text/currency.h"

#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <cstdint>
#include <optional>

namespace velmor {
namespace {

// 1.0 / 60 is about 166.67 ticks and gives 167. 0.03125 and 0.09375 are 1/32 and 3/32, which a
// double holds exactly, so their 312.5 and 937.5 ticks are true ties: the first goes down to 312,
// the second up to 938.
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
  // The largest whole amount that fits: its ticks lie 5807 below INT64_MAX, and one unit more
  // would need another 10000.
  EXPECT_EQ(Currency::from_int(922337203685477).ticks(), 9223372036854770000);
}

TEST(Currency, OverflowIsAnErrorNeverAWrap) {
  const Currency max = Currency::from_ticks(INT64_MAX);
  const Currency min = Currency::from_ticks(INT64_MIN);
  const Currency tick = Currency::from_ticks(1);
  EXPECT_THROW(max + tick, CurrencyOverflow);
  EXPECT_THROW(min - tick, CurrencyOverflow);
  // The positive counterpart of INT64_MIN is one more than INT64_MAX, so it cannot be represented.
  EXPECT_THROW(-min, CurrencyOverflow);
  EXPECT_THROW(Currency::from_int(922337203685478), CurrencyOverflow);
  // 1e15 would need 1e19 ticks, while an int64 ends near 9.22e18.
  EXPECT_THROW(Currency::from_double(1e15), CurrencyOverflow);
  EXPECT_THROW(Currency::from_double(-1e15), CurrencyOverflow);
  EXPECT_THROW(Currency::from_double(HUGE_VAL), CurrencyOverflow);
  // NaN is neither above nor below a limit, so testing only for values beyond the range would let
  // it through.
  EXPECT_THROW(Currency::from_double(NAN), CurrencyOverflow);
  Currency sum = max;
  EXPECT_THROW(sum += tick, CurrencyOverflow);
  EXPECT_EQ(sum, max);  // a failed step changes nothing
}

TEST(Currency, ArithmeticIsExactAndComparisonSigned) {
  const Currency a = Currency::from_double(0.1);
  Currency sum;
  // Each step adds exactly 1000 ticks, so ten of them make 10000, which is 1. Ten additions of the
  // double 0.1 end slightly below 1.
  for (int i = 0; i < 10; ++i) sum += a;
  EXPECT_EQ(sum, Currency::from_int(1));
  EXPECT_EQ((Currency::from_int(3) - Currency::from_double(4.5)).ticks(), -15000);
  EXPECT_LT(Currency::from_int(-1), Currency::from_int(0));
  EXPECT_GT(Currency::from_double(0.0001), Currency::from_int(0));
  EXPECT_LT(Currency::from_ticks(INT64_MIN), Currency::from_ticks(INT64_MAX));
  EXPECT_DOUBLE_EQ(Currency::from_double(12.5).to_double(), 12.5);
}

}  // namespace
}  // namespace velmor

namespace velmor {
namespace {

// Strips a leading minus and negates the result, so from_text() gets the digits without a sign:
// dec("-1.5") is -from_text("1.5"). An empty text is passed on as it is.
Decimal dec(const char* text) {
  return text[0] == '-' ? -Decimal::from_text(text + 1) : Decimal::from_text(text);
}

TEST(Decimal, SumsDifferencesAndProductsOfFewDigitsAreExact) {
  EXPECT_EQ(dec("0.1") + dec("0.2"), dec("0.3"));
  EXPECT_EQ(dec("0.3") - dec("0.1"), dec("0.2"));
  // As doubles, 1.15 * 100 comes out just below 115, since 1.15 has no exact binary form.
  EXPECT_EQ(dec("1.15") * dec("100"), dec("115"));
  EXPECT_EQ(dec("1.005") * dec("1000"), dec("1005"));
  EXPECT_EQ(dec("2.5") - dec("2.5"), Decimal());
  EXPECT_EQ(dec("-1.5") + dec("0.25"), dec("-1.25"));
  EXPECT_EQ(dec("-1.5") * dec("-2"), dec("3"));
  EXPECT_EQ(dec("99999999") * dec("99999999"), dec("9999999800000001"));
  EXPECT_EQ(dec("1") / dec("8"), dec("0.125"));
  EXPECT_EQ(dec("0.1") / dec("100"), dec("0.001"));
}

// 1/3 keeps nineteen threes, and 2/3 ends in 7 because the twentieth digit is a 6. The sign does
// not affect the size of the result. 5 * 2000000000000000001 is 10000000000000000005, one digit
// too long; the tie goes up to ...10, where half to even would give ...00.
TEST(Decimal, ALongerResultRoundsAtItsNineteenthDigitATieAwayFromZero) {
  const struct {
    Decimal result;
    const char* expected;
  } cases[] = {
      {dec("1") / dec("3"), "0.3333333333333333333"},
      {dec("2") / dec("3"), "0.6666666666666666667"},
      {dec("-2") / dec("3"), "-0.6666666666666666667"},
      {dec("2") / dec("-3"), "-0.6666666666666666667"},
      // Quotients of 20 digits ending in 5, just below and just above.
      {dec("9999999999999999999") / dec("2"), "5000000000000000000"},
      {dec("-9999999999999999999") / dec("2"), "-5000000000000000000"},
      {dec("9999999999999999997") / dec("4"), "2499999999999999999"},
      {dec("9999999999999999998") / dec("4"), "2500000000000000000"},
      {dec("9999999999999999999") / dec("4"), "2500000000000000000"},
      // A product and sums of 20 digits ending in 5: the even neighbour would be ...0.
      {dec("5") * dec("2000000000000000001"), "10000000000000000010"},
      {dec("-5") * dec("2000000000000000001"), "-10000000000000000010"},
      {dec("10000000000000000000") + dec("5"), "10000000000000000010"},
      {dec("10000000000000000000") + dec("4.9999"), "10000000000000000000"},
      {dec("10000000000000000000000000000000000000") + dec("5000000000000000000"),
       "10000000000000000010000000000000000000"},
      // A part far below the other operand still decides the rounding, in a sum up, in a
      // difference down (the exact difference ends in 4999…9).
      {dec("100000000000000000000000000000000000000") + dec("5000000000000000001"),
       "100000000000000000000000000000000000000"},
      {dec("100000000000000000000000000000000000000") - dec("5000000000000000001"),
       "99999999999999999990000000000000000000"},
      {dec("100000000000000000000000000000000000000") - dec("4999999999999999999"),
       "100000000000000000000000000000000000000"},
      {dec("1") - dec("0.00000000000000000001"), "1"},
      {dec("1") - dec("0.00000000000000000006"), "0.9999999999999999999"},
      {dec("12345678901234567895"), "12345678901234567900"},  // read: the 20th digit
  };
  for (const auto& c : cases)
    EXPECT_EQ(c.result, dec(c.expected))
        << c.expected << ": " << c.result.coefficient() << "E" << c.result.exponent();
}

TEST(Decimal, ReadsDigitsWithOnePointAndDoublesAsTheirShortestDecimal) {
  // Reading stops at the first character that does not fit, here the second point, and keeps what
  // came before. In the same way "12a3" gives 12, and a text without digits gives zero.
  EXPECT_EQ(Decimal::from_text("1.2.3"), dec("1.2"));
  EXPECT_EQ(Decimal::from_text(".5"), dec("0.5"));
  EXPECT_EQ(Decimal::from_text("5."), dec("5"));
  EXPECT_EQ(Decimal::from_text("007"), Decimal::from_int(7));
  EXPECT_EQ(Decimal::from_text("0.050"), dec("0.05"));
  EXPECT_EQ(Decimal::from_text("12a3"), Decimal::from_int(12));
  EXPECT_EQ(Decimal::from_text(""), Decimal());
  EXPECT_EQ(Decimal::from_text("000.000"), Decimal());
  EXPECT_EQ(Decimal::from_double(0.1), dec("0.1"));
  // The double nearest to 1.005 lies slightly below it. Taking the shortest decimal that reads
  // back as the same double gives 1.005 itself, not the long binary expansion.
  EXPECT_EQ(Decimal::from_double(1.005), dec("1.005"));
  EXPECT_EQ(Decimal::from_double(-2.5), dec("-2.5"));
  EXPECT_EQ(Decimal::from_double(1e20), dec("100000000000000000000"));
  EXPECT_EQ(Decimal::from_double(0.0), Decimal());
  EXPECT_EQ(Decimal::from_double(-0.0), Decimal());
  // The magnitude of INT64_MIN, 9223372036854775808, has exactly 19 digits, so it passes through
  // without rounding.
  EXPECT_EQ(Decimal::from_int(INT64_MIN).to_int64(), INT64_MIN);
  EXPECT_DOUBLE_EQ(dec("1.005").to_double(), 1.005);
  EXPECT_DOUBLE_EQ(dec("-0.1").to_double(), -0.1);
  EXPECT_EQ(Decimal::from_double(DBL_MAX).to_double(), DBL_MAX);
}

TEST(Decimal, WholeNumbersAndComparison) {
  EXPECT_TRUE(dec("3").is_integer());
  EXPECT_TRUE(dec("100000000000000000000").is_integer());
  EXPECT_FALSE(dec("2.5").is_integer());
  EXPECT_FALSE(dec("0.3333333333333333333").is_integer());
  EXPECT_EQ(dec("-8").to_int64(), -8);
  EXPECT_EQ(dec("2.5").to_int64(), std::nullopt);
  // is_integer() is true for this same value, so a whole number does not guarantee that to_int64()
  // returns one.
  EXPECT_EQ(dec("100000000000000000000").to_int64(), std::nullopt);  // beyond an int64
  EXPECT_LT(dec("-2"), dec("-1"));
  EXPECT_LT(dec("-1"), Decimal());
  EXPECT_LT(Decimal(), dec("0.0001"));
  // The coefficients alone would mislead here: 999 is more than 10, so the exponents have to count
  // as well.
  EXPECT_LT(dec("9.99"), dec("10"));
  EXPECT_GT(dec("-0.5"), dec("-5"));
  // Zero has no sign, so a negated zero still equals the default value.
  EXPECT_EQ(-Decimal(), Decimal());
}

TEST(Decimal, BeyondTheLargestDoubleOrByZeroIsAnError) {
  const Decimal max = Decimal::from_double(DBL_MAX);
  EXPECT_THROW(max * Decimal::from_int(2), DecimalOverflow);
  EXPECT_THROW(max + max, DecimalOverflow);
  EXPECT_THROW(-max - max, DecimalOverflow);
  EXPECT_THROW(Decimal::from_int(1) / Decimal(), DecimalOverflow);
  EXPECT_THROW(Decimal() / Decimal(), DecimalOverflow);
  EXPECT_THROW(Decimal::from_double(HUGE_VAL), DecimalOverflow);
  EXPECT_THROW(Decimal::from_double(NAN), DecimalOverflow);
  // Half of DBL_MAX still fits in 19 digits, so doubling it lands exactly on the limit, which is
  // itself allowed.
  EXPECT_EQ(max / Decimal::from_int(2) * Decimal::from_int(2), max);
  // Far below anything shown: zero, as a double's underflow.
  const Decimal tiny = Decimal::from_double(1e-300);
  // The product would be 1e-600, far below the smallest positive double of about 4.9e-324.
  EXPECT_EQ(tiny * tiny, Decimal());
}

}  // namespace
}  // namespace velmor
