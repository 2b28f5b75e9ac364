// Number editing with the classic fixed edit descriptors: Iw, Fw.d, Ew.dEe
// (with a scale factor), Gw.dEe and nX. Every number that the library writes
// into a message or a text file goes through these routines; a value that
// does not fit its field is written as w asterisks.
#pragma once

#include <string>

namespace services::edit {

// Iw: integer right-justified in w characters.
std::string iw(long long v, int w);

// Fw.d: fixed notation with d decimals, right-justified in w characters.
std::string fw(double v, int w, int d);

// Ew.dEe with scale factor k (kP): exponent form. With k = 0 the form is
// 0.ddd..E+xx; with k = 1 it is one digit, a point and d digits.
std::string ew(double v, int w, int d, int e = 2, int k = 0);

// kPGw.dEe: general form: fixed notation with d significant digits and e + 2
// trailing blanks when 0.1 <= |v| < 10**d (and for zero), otherwise
// the kPEw.dEe form.
std::string gw(double v, int w, int d, int e = 2, int k = 0);

// Asterisk fill of a field of w characters.
std::string stars(int w);

namespace detail {
// Fw.d by the general way, from the correctly rounded digits of the value
// (fw takes a shorter way for values a float holds), for checking one
// against the other.
std::string fw_by_digits(double v, int w, int d);
}  // namespace detail

}  // namespace services::edit
