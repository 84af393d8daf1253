#include "calculator/calc_eval.h"

#include <cmath>
#include <cstdint>
#include <string_view>

namespace velmor {
namespace {

constexpr std::string_view kOperators = "+-*/^()";

const Decimal kError = Decimal::from_double(kCalcError);
const Decimal kOne = Decimal::from_int(1);

// Leading blanks are skipped, then digits with at most one "." are taken; any other
// character ends the number. This is not number_value: a sign is an operator here.
Decimal read_number(std::string_view text) {
  const std::size_t i = text.find_first_not_of(' ');
  return i == std::string_view::npos ? Decimal() : Decimal::from_text(text.substr(i));
}

// A whole exponent multiplies exactly, by squaring; a negative one multiplies the
// reciprocal, so that a tiny result becomes 0 as a double's would instead of its
// reciprocal overflowing. Another exponent takes the double power of the two values.
Decimal power(Decimal base, Decimal exponent) {
  if (base.negative() && !exponent.is_integer()) throw DecimalOverflow();
  if (const std::optional<std::int64_t> n = exponent.to_int64()) {
    Decimal factor = *n < 0 ? kOne / base : base;
    const auto magnitude = static_cast<std::uint64_t>(*n);
    std::uint64_t count = *n < 0 ? 0 - magnitude : magnitude;
    Decimal result = kOne;
    while (count != 0) {
      if (count & 1) result = result * factor;
      count >>= 1;
      if (count != 0) factor = factor * factor;
    }
    return result;
  }
  // from_double refuses a result that is no finite number.
  return Decimal::from_double(std::pow(base.to_double(), exponent.to_double()));
}

// One arithmetic step. A step that fails (division by zero, overflow, a negative base
// with a fractional exponent) gives the error value, with which the steps around it
// go on.
Decimal step(char op, Decimal left, Decimal right) {
  try {
    switch (op) {
      case '+':
        return left + right;
      case '-':
        return left - right;
      case '*':
        return left * right;
      case '/':
        return left / right;
      default:  // '^'
        return power(left, right);
    }
  } catch (const DecimalOverflow&) {
    return kError;
  }
}

}  // namespace

bool calc_split(std::string& text, char& op, Decimal& right) {
  for (char& c : text)
    if (c == ',') c = '.';
  std::size_t i = text.find_last_of(kOperators);
  if (i == std::string::npos) return false;
  right = read_number(std::string_view(text).substr(i + 1));
  op = text[i];
  text.resize(i);
  return true;
}

Decimal calc_evaluate(std::string& text) {
  char op = 0;
  Decimal right;
  if (!calc_split(text, op, right)) return read_number(text);
  if (op == ')') {
    // The inner call consumes the text up to the matching "("; the split after it
    // finds the operator in front of the parenthesis, if any.
    const Decimal inner = calc_evaluate(text);
    calc_split(text, op, right);
    right = inner;
  }
  // "(" or ")": no operator in front of a parenthesis.
  if (op == '(' || op == ')') return right;
  // The left operand is always evaluated first: it consumes the rest of the text.
  const Decimal left = calc_evaluate(text);
  return step(op, left, right);
}

Decimal calc_percent(std::string& text) {
  char op = 0;
  Decimal p;
  calc_split(text, op, p);
  const Decimal a = calc_evaluate(text);
  if (op == 0 || op == '(' || op == ')') return Decimal();
  // A percent is a hundredth; dividing by 100 only moves the point. With + and - a
  // grows or shrinks by that share of itself; with *, / and ^ the share is the operand.
  const Decimal hundredth = p / Decimal::from_int(100);
  if (op != '+' && op != '-') return step(op, a, hundredth);
  try {
    return step(op, a, a * hundredth);
  } catch (const DecimalOverflow&) {
    return kError;
  }
}

}  // namespace velmor
