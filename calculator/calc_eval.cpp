#include "calculator/calc_eval.h"

#include <charconv>
#include <cmath>
#include <string_view>

namespace velmor {
namespace {

constexpr std::string_view kOperators = "+-*/^()";

bool is_digit(char c) {
  return c >= '0' && c <= '9';
}

// Leading blanks are skipped, then digits with at most one "." are taken; any other
// character ends the number. This is not number_value: a sign is an operator here.
double read_number(std::string_view text) {
  std::size_t i = text.find_first_not_of(' ');
  if (i == std::string_view::npos) return 0;
  std::string digits;
  bool point = false;
  bool any_digit = false;
  for (; i < text.size(); ++i) {
    char c = text[i];
    if (is_digit(c)) {
      digits += c;
      any_digit = true;
    } else if (c == '.' && !point) {
      digits += c;
      point = true;
    } else {
      break;
    }
  }
  if (!any_digit) return 0;
  if (digits.front() == '.') digits.insert(digits.begin(), '0');
  if (digits.back() == '.') digits.pop_back();
  double value = 0;
  auto [end, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), value,
                                   std::chars_format::fixed);
  // Only a number beyond any double lands here; no screen text is that long.
  if (ec != std::errc{}) return kCalcError;
  return value;
}

// A step whose result is no finite number failed (overflow, a negative base with a
// fractional exponent).
double checked(double value) {
  return std::isfinite(value) ? value : kCalcError;
}

double divided(double left, double right) {
  return right == 0 ? kCalcError : checked(left / right);
}

}  // namespace

bool calc_split(std::string& text, char& op, double& right) {
  for (char& c : text)
    if (c == ',') c = '.';
  std::size_t i = text.find_last_of(kOperators);
  if (i == std::string::npos) return false;
  right = read_number(std::string_view(text).substr(i + 1));
  op = text[i];
  text.resize(i);
  return true;
}

double calc_evaluate(std::string& text) {
  char op = 0;
  double right = 0;
  if (!calc_split(text, op, right)) return read_number(text);
  if (op == ')') {
    // The inner call consumes the text up to the matching "("; the split after it
    // finds the operator in front of the parenthesis, if any.
    double inner = calc_evaluate(text);
    calc_split(text, op, right);
    right = inner;
  }
  // The left operand is always evaluated first: it consumes the rest of the text.
  switch (op) {
    case '+':
      return checked(calc_evaluate(text) + right);
    case '-':
      return checked(calc_evaluate(text) - right);
    case '*':
      return checked(calc_evaluate(text) * right);
    case '/':
      return divided(calc_evaluate(text), right);
    case '^':
      return checked(std::pow(calc_evaluate(text), right));
    default:  // "(" or ")": no operator in front of a parenthesis
      return right;
  }
}

double calc_percent(std::string& text) {
  char op = 0;
  double p = 0;
  calc_split(text, op, p);
  double a = calc_evaluate(text);
  const double k = kPercentFactor;
  switch (op) {
    case '+':
      return checked(a + p * a * k);
    case '-':
      return checked(a - p * a * k);
    case '*':
      return checked(a * p * k);
    case '/':
      return divided(a, p * k);
    case '^':
      return checked(std::pow(a, p * k));
    default:
      return 0;
  }
}

}  // namespace velmor
