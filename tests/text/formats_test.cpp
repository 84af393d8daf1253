/*
 * Checks the way from typed text to numbers and from numbers to the text of fixed-width fields.
 * number_value() reads leniently, plain_number() writes the shortest form with a place for the
 * sign, and patterned() fills a pattern with German separators from a double or a Decimal. The
 * remaining helpers pad, cut and trim. Rounding in patterns goes by the decimal digits, with ties
 * away from zero.
 */
#include "text/formats.h"

#include <gtest/gtest.h>

#include <clocale>
#include <cmath>
#include <string>
#include <string_view>

namespace velmor {
namespace {

// Blanks are skipped wherever they stand, so "1 234" is 1234 and "- 7" is -7. Reading ends at the
// first character that does not fit: "12,5" gives 12 because the comma is no decimal point, and
// "1E3" gives 1 because exponents are not read. Without any digit before that point the value is
// 0, as for "--5".
TEST(NumberValue, ReadsSignDigitsAndPointIgnoringBlanks) {
  const struct {
    const char* text;
    double value;
  } cases[] = {
      {"0815", 815},  {"   ", 0},         {"", 0},      {"1 234", 1234}, {"12,5", 12},
      {"12.5", 12.5}, {" 12.25 ", 12.25}, {"-7", -7},   {"- 7", -7},     {"+3", 3},
      {"abc", 0},     {"1275", 1275},     {"12a3", 12}, {".5", 0.5},     {"1.2.3", 1.2},
      {"--5", 0},     {"5-", 5},          {"00", 0},    {"2459", 2459},  {"1E3", 1},
  };
  for (const auto& c : cases)
    EXPECT_DOUBLE_EQ(number_value(c.text), c.value) << '"' << c.text << '"';
}

TEST(NumberValue, IgnoresAGermanNumericLocale) {
  // setlocale() returns null and changes nothing when the locale is not installed, so skipping
  // here leaves nothing to restore.
  if (std::setlocale(LC_NUMERIC, "de_DE.UTF-8") == nullptr) GTEST_SKIP() << "no German locale here";
  const double value = number_value("1.5");
  const std::string text = patterned(1234.5, "#.##0,00");
  // The locale belongs to the whole process, so it is set back before the results are compared and
  // before another test runs.
  std::setlocale(LC_NUMERIC, "C");
  EXPECT_DOUBLE_EQ(value, 1.5);
  EXPECT_EQ(text, "1.234,50");
}

// A value that is not negative starts with a blank where the minus would stand. The trimmed form
// drops that blank but keeps a minus, so the loop derives its expected text from the same row.
TEST(PlainNumber, IntegersAndCurrency) {
  const struct {
    Currency value;
    const char* plain;
  } cases[] = {
      {Currency::from_int(125), " 125"},
      {Currency::from_double(12.5), " 12.5"},
      {Currency::from_int(0), " 0"},
      {Currency::from_int(-3), "-3"},
      {Currency::from_double(0.1667), " 0.1667"},
      {Currency::from_double(-0.5), "-0.5"},
      {Currency::from_double(8.25), " 8.25"},
      {Currency::from_ticks(1), " 0.0001"},
      {Currency::from_double(100.1), " 100.1"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(plain_number(c.value), c.plain);
    EXPECT_EQ(plain_number_trimmed(c.value),
              std::string(c.plain).substr(c.plain[0] == ' ' ? 1 : 0));
  }
  EXPECT_EQ(plain_number(std::int64_t{125}), " 125");
  EXPECT_EQ(plain_number(std::int64_t{0}), " 0");
  EXPECT_EQ(plain_number(std::int64_t{-42}), "-42");
  // This magnitude does not fit in an int64, so negating the value first and then writing its
  // digits would overflow.
  EXPECT_EQ(plain_number(INT64_MIN), "-9223372036854775808");
  EXPECT_EQ(plain_number_trimmed(std::int64_t{460}), "460");
  EXPECT_EQ(plain_number_trimmed(std::int64_t{-1}), "-1");
  EXPECT_EQ(plain_number(Currency::from_ticks(INT64_MIN)), "-922337203685477.5808");
}

TEST(RightAligned, PadsOnTheLeftAndKeepsTheFirstCharacters) {
  EXPECT_EQ(right_aligned("7", 3), "  7");
  EXPECT_EQ(right_aligned("", 2), "  ");
  EXPECT_EQ(right_aligned("123", 3), "123");
  // The leading blank counts as one of the six characters kept, so the decimal digit is lost.
  EXPECT_EQ(right_aligned(" 1234.5", 6), " 1234.");
}

// A "0" always shows a digit, while "#" shows one only where the number has a significant digit: 5
// with "0#" is "05", and 0 with "##" is empty. The point groups thousands and the comma starts the
// decimals. Grouping goes on to the left of the pattern, so 1234567.891 with "##.##0,00" becomes
// "1.234.567,89".
TEST(Patterned, EveryPatternInUse) {
  const struct {
    double value;
    const char* pattern;
    const char* text;
  } cases[] = {
      {5, "0#", "05"},
      {17, "0#", "17"},
      {123, "0#", "123"},  // more integer digits than positions: all of them
      {0, "0#", "0"},      // the units "#" shows nothing where 0 has no significant digit
      {6, "00", "06"},
      {460, "0000", "0460"},
      {12345, "0000", "12345"},
      {0, "##0", "0"},
      {12, "##0", "12"},
      {0, "##", ""},
      {7, "##", "7"},
      {46, "0,00", "46,00"},
      {0.5, "0,00", "0,50"},
      {46, "#0,00", "46,00"},
      {0.5, "#0,00", "0,50"},
      {0, "#0,00", "0,00"},
      {8.5, "00,00", "08,50"},
      {0.1667, "00,00", "00,17"},
      {1234.5, "#.##0,00", "1.234,50"},
      {0, "#.##0,00", "0,00"},
      {1234.5, "##.##0,00", "1.234,50"},
      {0, "##.##0,00", "0,00"},
      {1234567.891, "##.##0,00", "1.234.567,89"},
      {999.999, "##.##0,00", "1.000,00"},
      {1234.5, "##############0,00", "1234,50"},
      {1e20, "##############0,00", "100000000000000000000,00"},
      {1e15, "##############0,00", "1000000000000000,00"},
      {1234, "##.###", "1.234"},
      {0, "##.###", ""},
      {1234, "###.###", "1.234"},
      {0, "###.###", ""},
      {999, "###.###", "999"},
      {1234567, "###.###", "1.234.567"},
      {-1234.5, "#.##0,00", "-1.234,50"},
      {-8.5, "00,00", "-08,50"},
      {-7, "##", "-7"},
      {-0.001, "0,00", "0,00"},  // rounds to zero: no sign
      {0.004, "##", ""},
  };
  for (const auto& c : cases)
    EXPECT_EQ(patterned(c.value, c.pattern), c.text) << c.value << " with " << c.pattern;
}

TEST(Patterned, AValueHalfwayInDecimalRoundsAwayFromZero) {
  const struct {
    double value;
    const char* pattern;
    const char* text;
  } cases[] = {
      {0.125, "0,00", "0,13"},  // halfway in binary as well: no longer to the even 0,12
      {-0.125, "0,00", "-0,13"},
      {1.005, "0,00", "1,01"},  // the double is 1,00499999999999989…, standing for 1,005
      {-1.005, "#0,00", "-1,01"},
      {2.675, "#0,00", "2,68"},
      {0.015, "0,00", "0,02"},
      {2.5, "##0", "3"},
      {-2.5, "##0", "-3"},
      {0.5, "##", "1"},
      {8.125, "00,00", "08,13"},
      {1234.565, "#.##0,00", "1.234,57"},
      {-1234567.125, "##.##0,00", "-1.234.567,13"},
      {999.995, "##.##0,00", "1.000,00"},  // the carry runs into a new thousands group
      {1500.5, "##.###", "1.501"},
      {12.125, "##############0,00", "12,13"},
      // Just below and just above halfway: to the nearer result, as before.
      {1.0049999, "0,00", "1,00"},
      {1.0050001, "0,00", "1,01"},
      {-0.1249999, "0,00", "-0,12"},
      {-0.1250001, "0,00", "-0,13"},
      {2.4999999, "##0", "2"},
      {2.5000001, "##0", "3"},
      {-2.4999999, "##0", "-2"},
  };
  for (const auto& c : cases)
    EXPECT_EQ(patterned(c.value, c.pattern), c.text) << c.value << " with " << c.pattern;
}

TEST(Patterned, DecimalValuesRoundTheirExactDigits) {
  // The values are texts because a double could not hold them all: near 1e14 neighbouring doubles
  // are about 0.016 apart, too coarse for .995. There the tie rounds up and the carry runs through
  // all fourteen nines, adding a digit in front.
  const struct {
    const char* value;
    const char* pattern;
    const char* text;
  } cases[] = {
      {"1.005", "0,00", "1,01"},
      {"0.125", "##############0,00", "0,13"},
      {"1.004999999999999999", "0,00", "1,00"},  // 19 digits, just below halfway
      // Halfway in the last of the display's 17 digits, beyond a double's precision.
      {"99999999999999.995", "##############0,00", "100000000000000,00"},
      {"12345678901234.565", "##############0,00", "12345678901234,57"},
      {"12345678901234.5649", "##############0,00", "12345678901234,56"},
      {"100000000000000000000", "##############0,00", "100000000000000000000,00"},
      {"0.0000000001", "0,00", "0,00"},
      {"2.5", "##0", "3"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(patterned(Decimal::from_text(c.value), c.pattern), c.text) << c.value;
    // Negated, the same digits with a minus sign; a value that rounds to zero has none.
    const std::string negated =
        std::string_view(c.text) == "0,00" ? "0,00" : std::string("-") + c.text;
    // The minus is applied to the Decimal and not written into the text, so both signs round the
    // same digits.
    EXPECT_EQ(patterned(-Decimal::from_text(c.value), c.pattern), negated) << "-" << c.value;
  }
}

// Infinity and NaN give a very long text instead of an error. Only a length above 300 and the
// leading minus are checked, not the exact characters.
TEST(Patterned, ValuesWithoutDigitsAreTooLongForAnyField) {
  EXPECT_GT(patterned(HUGE_VAL, "##############0,00").size(), 300u);
  EXPECT_EQ(patterned(-HUGE_VAL, "0").front(), '-');
  EXPECT_GT(patterned(NAN, "0").size(), 300u);
}

// fixed_width() pads on the right, where right_aligned() pads on the left; both keep the beginning
// of a text that is too long. An empty text counts as blank, and trim_right() leaves leading and
// inner blanks alone.
TEST(FixedTexts, WidthBlankAndTrim) {
  EXPECT_EQ(fixed_width("abc", 5), "abc  ");
  EXPECT_EQ(fixed_width("abcdef", 4), "abcd");
  EXPECT_EQ(fixed_width("", 2), "  ");
  EXPECT_TRUE(is_blank(""));
  EXPECT_TRUE(is_blank("   "));
  EXPECT_FALSE(is_blank("  x "));
  EXPECT_EQ(trim_right("ab  "), "ab");
  EXPECT_EQ(trim_right(" a b "), " a b");
  EXPECT_EQ(trim_right("   "), "");
  EXPECT_TRUE(contains_blank("12 4"));
  EXPECT_FALSE(contains_blank("1234"));
}

}  // namespace
}  // namespace velmor
