#pragma once
// Checked arithmetic at extended precision (64-bit mantissa). An invalid operation, a
// division by zero or an overflow raises EInvalidOp, EZeroDivide or EOverflow; underflow
// and inexact results pass silently.

namespace vcl {

// a * b / c, multiplication first, both at extended precision, the result taken to a double.
double MulDiv(double a, double b, double c);

} // namespace vcl
