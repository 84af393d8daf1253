#pragma once
#include <string>

namespace velmor {

// The calculator's expression language: unsigned numbers with a decimal comma, the
// operators + - * / ^ and parentheses, evaluated strictly from left to right. Every
// function works on the caller's text and shortens it; its content afterwards is
// whatever was left when evaluation stopped.

/// What a failed arithmetic step (division by zero, overflow, a negative base with a
/// fractional exponent) yields instead of a value.
inline constexpr double kCalcError = 1e20;

/// One percent as the calculator has always held it: in single precision.
inline constexpr double kPercentFactor = static_cast<double>(0.01f);

/// Turns decimal commas into "." and splits off the rightmost of "+-*/^()": `op` gets
/// that character, `right` the number after it, `text` keeps what stood before it.
/// Without an operator character it returns false and changes only the commas.
bool calc_split(std::string& text, char& op, double& right);

/// The value of the expression, or kCalcError where a step failed.
double calc_evaluate(std::string& text);

/// "a op p" with "%": a increased, decreased, multiplied, divided or raised by p
/// percent; 0 when the text has no such operator.
double calc_percent(std::string& text);

}  // namespace velmor
