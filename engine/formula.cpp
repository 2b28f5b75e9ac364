/*
 * Supports generated arithmetic in three ways: it turns an error number into a message and error
 * text, reports divisions that defaults have covered, and supplies small numeric functions. fxier
 * looks its number up in the kIer table and may add a line naming the kind of work under way. The
 * numeric functions keep no state and report no errors, so they can be called in any order.
 */
#include "engine/formula.h"

#include <cmath>

#include "services/errors.h"
#include "services/kr_types.h"
#include "services/message.h"

namespace engine {

using services::iserr;

namespace {

// One row of the error table. A message containing "%s" needs a non-null value, since fxier
// chooses the writing call by that pointer alone.
struct IerText {
  int ier;
  const char* message;
  const char* value;  // shown for "%s", or null
  const char* err;
};

// Numbers 11 to 13 have the same texts as 21 to 23, but 14 and 24 differ. Each number must appear
// once, because the lookup keeps the last match.
constexpr IerText kIer[] = {
    {1, "\\n \\%\\% Error writing to disk.  Is the disk full?\\n", nullptr, "E=Write error"},
    {2, "\\n \\%\\% Division by zero (when this is not allowed).", nullptr, "E-Division by zero"},
    {3, "\\n \\%\\% Division of zero by zero when this is not allowed.", nullptr,
     "E-Unexpected division of zero by zero"},
    {4, "\\n \\%\\% Division of a nonzero by zero when this is not allowed.", nullptr,
     "E-Unexpected division of nonzero by zero"},
    {11, "\\n \\%\\% Zero raised to the power zero.", nullptr, "E-Zero raised to power zero"},
    {21, "\\n \\%\\% Zero raised to the power zero.", nullptr, "E-Zero raised to power zero"},
    {12, "\\n \\%\\% Zero raised to a negative power.", nullptr, "E-Zero raised to negative power"},
    {22, "\\n \\%\\% Zero raised to a negative power.", nullptr, "E-Zero raised to negative power"},
    {13, "\\n \\%\\% Negative number raised to the power zero.", nullptr, "E-Negative number raised to power zero"},
    {23, "\\n \\%\\% Negative number raised to the power zero.", nullptr, "E-Negative number raised to power zero"},
    {14, "\\n \\%\\% Negative number raised to %s.", "non-integer power", "E-Negative raised to non-integer power"},
    {24, "\\n \\%\\% Integer raised to negative power %s.", "in an integer expression",
     "E-integer raised to negative power in int expression"},
    {31, "\\n \\%\\% Attempt to take square root %s.", "of a negative number", "E-square root of a negative number"},
    {32, "\\n \\%\\% Attempt to take log %s.", "of zero or of a negative number",
     "E-log of zero or of a negative number"},
};

// Both comparisons are false for a NaN, so the negation catches it along with zero; a plain test
// against 0 would let it through.
bool is_zero_or_nan(float x) { return !(x > 0.0f || x < 0.0f); }

}  // namespace

void fxier(std::string_view context, int ier, std::string& err) {
  const char* doing = nullptr;
  if (context == "fm") doing = "a formula";
  else if (context == "eq") doing = "a submatrix";
  else if (context == "bs") doing = "a backsolve";
  else if (context == "ud") doing = "an update";
  else if (!kr::rtrim(context).empty()) return services::internal_error("E-Unexpected IGTYPE", "FXIER", err);
  const IerText* t = nullptr;
  for (const IerText& e : kIer)
    if (e.ier == ier) t = &e;
  if (t == nullptr) return services::internal_error("E-Unexpected IER", "FXIER", err);
  // Failures in writing the report are collected apart from err. For number 1, itself a write
  // error, they are ignored so that its own error text is still set.
  std::string werr;
  if (t->value != nullptr)
    services::krto1(t->message, t->value, 0, werr);
  else
    services::krto(t->message, werr);
  if (ier != 1 && iserr(werr)) {
    err = werr;
    return services::peret("FXIER");
  }
  if (ier != 1 && doing != nullptr) {
    services::krto1("   (This occurred while doing %s.)\\n", doing, 0, werr);
    if (iserr(werr)) {
      err = werr;
      return services::peret("FXIER");
    }
  }
  services::seterr(err, t->err);
}

// Writes nothing when both counts are zero. The "fm" form shows the default that was passed in;
// for other contexts the nonzero case prints a fixed replacement value and dnz is not used.
void fbedz(int nzz, float dzz, int nnz, float dnz, std::string_view context, std::string& err) {
  const bool fm = context == "fm";
  if (nzz > 0) {
    if (fm)
      services::krtog('t', 0, " (Number of ZERO DIVIDED BY ZERO operations was %i.)",
                      "\\n   ( Default value used was %r. )", "\\x", "", "", "", nzz, 0, dzz, 0.0f, err);
    else
      services::krtog('t', 0, "\\%\\%WARNING.", " Number of ZERO DIVIDED BY ZERO operations was %i.\\n",
                      "   ( Default value used was %r. )", "", "", "", nzz, 0, dzz, 0.0f, err);
    if (iserr(err)) return services::peret("FBEDZ");
  }
  if (nnz > 0) {
    if (fm)
      services::krtog('t', 0, "  < Number of NONZERO DIVIDED BY ZERO operations was %i. >",
                      "   < Default value used was %r. >", "\\x", "", "", "", nnz, 0, dnz, 0.0f, err);
    else
      services::krtog('t', 0, "\\%\\%WARNING.", " Number of NONZERO DIVIDED BY ZERO operations was %i. \\n",
                      "   < Zero value replaced by %t >", "0.00001", "", "", nnz, 0, 0.0f, 0.0f, err);
    if (iserr(err)) return services::peret("FBEDZ");
  }
}

float id01(float x) { return is_zero_or_nan(x) ? 1.0f : x; }

float id0v(float x, float v) { return is_zero_or_nan(x) ? v : x; }

// Scales |x| by 1/sqrt(2), finds the complementary error function there, and halves it to get one
// tail. A negative x returns that tail and a positive x returns 1 minus it: x = 1 gives about
// 0.1587 for the tail and 0.8413 as result, x = -1 gives 0.1587.
float fxfcmn(float x) {
  // The fitted polynomial sums to 1 only within its accuracy at 0; the
  // distribution is exactly one half there.
  if (x == 0.0f) return 0.5f;
  // The complementary error function by its Chebyshev-fitted rational
  // approximation (fractional error below 1.2e-7).
  static constexpr float c[10] = {-1.26551223f, 1.00002368f, 0.37409196f, 0.09678418f, -0.18628806f,
                                  0.27886807f,  -1.13520398f, 1.48851587f, -0.82215223f, 0.17087277f};
  // The constants are single-precision values widened to double; writing them as double literals
  // would change their low digits and could change the rounded result.
  const double z = std::fabs(double(x)) * double(0.70710677f);
  const double t = 1.0 / (1.0 + double(0.5f) * z);
  double poly = double(c[9]);
  // Horner's scheme, from the highest coefficient c[9] down to c[0].
  for (int k = 8; k >= 0; --k) poly = double(c[k]) + t * poly;
  const double erfc = t * std::exp(-z * z + poly);
  const double r = x < 0.0f ? double(0.5f) * erfc : 1.0 - double(0.5f) * erfc;
  return float(r);
}

float fxfnor(float x) {
  // The exponential is rounded to float before it is scaled, so a far tail such as x = 20 becomes
  // exactly 0.
  const float e = float(std::exp(-0.5 * double(x) * double(x)));
  return float(double(e) * double(0.39894229f));
}

}  // namespace engine
