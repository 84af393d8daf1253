#include "calculator/calc_eval.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

namespace velmor {
namespace {

struct Case {
  const char* text;
  double value;
};

double evaluate(std::string text) {
  return calc_evaluate(text).to_double();
}

double percent(std::string text) {
  return calc_percent(text).to_double();
}

TEST(CalcEvaluate, LeftToRightWithParenthesesAsTheOnlyGrouping) {
  const Case cases[] = {
      {"2+3*4", 20},    // no precedence: (2+3)*4
      {"2+(3*4)", 14},  // parentheses group
      {"2*(3+4)", 14},  // the "*" in front of the parenthesis is found by the second split
      {"(1+2)*(3+4)", 21},
      {"8-3-1", 4},    // left-associative
      {"2^3^2", 64},   // (2^3)^2
      {"-5+3", -2},    // a leading "-" is 0 - 5
      {"2*-3", -3},    // 2 * 0 - 3
      {"2*5(3)", 6},   // the number right before "(" is dropped
      {"1,5+1,5", 3},  // decimal commas
      {"7/2", 3.5},
      {"1/0", kCalcError},
      {"1/0*0", 0},  // the error value multiplied away by the outer step
      {"", 0},
      {"   ", 0},   // only blanks
      {" 42", 42},  // a number without operator
      {"5,", 5},    // a trailing decimal comma
      {",5", 0.5},
      {"((2))", 2},
      {"(2+3", 5},     // no closing parenthesis
      {"2+3)", 5},     // no opening parenthesis
      {"1,2,3", 1.2},  // the second comma ends the number
      {" 2+ 3", 5},    // blanks before a number are skipped
      {"2 3+1", 3},    // a blank ends a number
  };
  for (const Case& c : cases) EXPECT_DOUBLE_EQ(evaluate(c.text), c.value) << c.text;
}

TEST(CalcEvaluate, FailedStepsGiveTheErrorValueAtTheirLevel) {
  const Case cases[] = {
      {"(0-8)^(1,5)", kCalcError},  // a negative base with a fractional exponent
      {"(-8)^(1,5)", kCalcError},
      {"(-8)^(1/3)", kCalcError},
      {"(-8)^3", -512},  // a whole exponent is fine
      {"0/0", kCalcError},
      {"0^(0-1)", kCalcError},      // a power that divides by zero
      {"99999999^99", kCalcError},  // overflow
      {"1/0+1", kCalcError + 1},    // the error value goes on into the outer steps
      {"(1/0)*0+7", 7},
  };
  for (const Case& c : cases) {
    double v = evaluate(c.text);
    EXPECT_TRUE(std::isfinite(v)) << c.text;
    EXPECT_DOUBLE_EQ(v, c.value) << c.text;
  }
}

TEST(CalcPercent, APercentIsExactlyAHundredth) {
  const Case cases[] = {
      {"200+10", 220},
      {"200-10", 180},
      {"200*10", 20},
      {"200/10", 2000},
      {"100^50", 10},  // 100 raised to 0,5
      {"50", 0},       // no operator
      {"", 0},
      {"(200)", 0},  // a parenthesis is no percent operator
      {"200/0", kCalcError},
      {"(0-8)^50", kCalcError},
      {"1,5*200", 3},
      {"(100+100)+10", 220},  // the rest is evaluated as an expression
  };
  for (const Case& c : cases) EXPECT_DOUBLE_EQ(percent(c.text), c.value) << c.text;
  EXPECT_NEAR(percent("200+10"), 220, 1e-6);
  EXPECT_NEAR(percent("200-10"), 180, 1e-6);
  EXPECT_NEAR(percent("200/10"), 2000, 1e-4);
}

TEST(CalcFunctions, ShortenTheCallersText) {
  std::string text = "2+3";
  EXPECT_EQ(calc_evaluate(text).to_double(), 5);
  EXPECT_EQ(text, "2");

  text = "1,5+1,5";
  calc_evaluate(text);
  EXPECT_EQ(text, "1.5");

  text = "200+10";
  calc_percent(text);
  EXPECT_EQ(text, "200");
}

TEST(CalcSplit, SplitsAtTheRightmostOperatorOrLeavesEverythingButCommas) {
  std::string text = "1,5*(2+3,5";
  char op = '?';
  Decimal right = Decimal::from_int(-1);
  EXPECT_TRUE(calc_split(text, op, right));
  EXPECT_EQ(op, '+');
  EXPECT_DOUBLE_EQ(right.to_double(), 3.5);
  EXPECT_EQ(text, "1.5*(2");

  text = "4,25";
  op = '?';
  right = Decimal::from_int(-1);
  EXPECT_FALSE(calc_split(text, op, right));
  EXPECT_EQ(text, "4.25");
  EXPECT_EQ(op, '?');
  EXPECT_EQ(right.to_double(), -1);
}

}  // namespace
}  // namespace velmor
