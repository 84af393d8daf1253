#pragma once
#include <string>

#include "text/currency.h"

namespace velmor {

// The calculator's expression language: unsigned numbers with a decimal comma, the
// operators + - * / ^ and parentheses, evaluated strictly from left to right. Every
// function works on the caller's text and shortens it; its content afterwards is
// whatever was left when evaluation stopped.
//
// Values are decimal (Decimal, 19 significant digits), so that what the display shows
// is the decimal result a user works out by hand: 0,1 + 0,2 is 0,3 and 1,005 stays
// 1,005, to be rounded to 1,01 for the display.

/// What a failed arithmetic step (division by zero, overflow, a negative base with a
/// fractional exponent) yields instead of a value: too long for the display.
inline constexpr double kCalcError = 1e20;

/// Turns decimal commas into "." and splits off the rightmost of "+-*/^()": `op` gets
/// that character, `right` the number after it, `text` keeps what stood before it.
/// Without an operator character it returns false and changes only the commas.
bool calc_split(std::string& text, char& op, Decimal& right);

/// The value of the expression, or kCalcError where a step failed.
Decimal calc_evaluate(std::string& text);

/// "a op p" with "%": a increased, decreased, multiplied, divided or raised by p
/// percent, a percent being exactly a hundredth; 0 when the text has no such operator.
Decimal calc_percent(std::string& text);

}  // namespace velmor
