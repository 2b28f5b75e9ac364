// What the formula routines of a generated program call around their
// arithmetic: the report of an arithmetic error number, the report of
// divisions by zero covered by defaults, and the model functions.
#pragma once

#include <string>
#include <string_view>

namespace engine {

// Writes the message of arithmetic error number ier met while doing the
// work named by the context code ("fm" a formula, "eq" a submatrix, "bs" a
// backsolve, "ud" an update, blank none) and sets the error text.
void fxier(std::string_view context, int ier, std::string& err);

// Reports the divisions of zero by zero (nzz, given the default dzz) and of
// a nonzero by zero (nnz, default dnz) that defaults covered.
void fbedz(int nzz, float dzz, int nnz, float dnz, std::string_view context, std::string& err);

// x, or 1 when x is zero (or not a number).
float id01(float x);
// x, or v when x is zero (or not a number).
float id0v(float x, float v);
// The cumulative standard normal probability of x.
float fxfcmn(float x);
// The standard normal density at x.
float fxfnor(float x);

}  // namespace engine
