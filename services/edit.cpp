#include "services/edit.h"

#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

namespace services::edit {

std::string stars(int w) { return std::string(std::size_t(w > 0 ? w : 0), '*'); }

namespace {

std::string right(const std::string& s, int w) {
  if (int(s.size()) > w) return stars(w);
  return std::string(std::size_t(w) - s.size(), ' ') + s;
}

// Infinity and NaN are written as words, right-justified, when they fit.
bool special(double v, int w, std::string& out) {
  if (std::isnan(v)) {
    out = right("NaN", w);
    return true;
  }
  if (std::isinf(v)) {
    std::string s = v < 0 ? "-Infinity" : "Infinity";
    if (int(s.size()) > w) s = v < 0 ? "-Inf" : "Inf";
    out = right(s, w);
    return true;
  }
  return false;
}

// Decimal digits of |v| (v != 0), correctly rounded to prec + 1 significant
// digits: |v| = 0.D * 10**x.
void print_digits(double v, int prec, std::string& digits, int& x) {
  char buf[128];
  auto res = std::to_chars(buf, buf + sizeof buf - 1, std::fabs(v), std::chars_format::scientific, prec);
  *res.ptr = '\0';
  digits.clear();
  const char* p = buf;
  for (; *p && *p != 'e'; ++p)
    if (*p >= '0' && *p <= '9') digits.push_back(*p);
  x = std::atoi(p + 1) + 1;
}

// Digits of |v| enough to round it to n(x) significant digits, where n
// depends on the exponent x. A short correctly rounded print decides every
// case but a near tie (a "5" followed by zeros where the rounding falls), for
// which the exact expansion is taken.
template <class N>
void exact_digits(double v, std::string& digits, int& x, N n_of_x) {
  constexpr int kShort = 24;
  print_digits(v, kShort, digits, x);
  const int n = n_of_x(x);
  if (n >= 0 && n < kShort) {
    if (digits[std::size_t(n)] != '5' || digits.find_first_not_of('0', std::size_t(n) + 1) != std::string::npos)
      return;
  } else if (n < 0) {
    return;
  }
  print_digits(v, 70, digits, x);
}

// Rounds 0.D * 10**x to n significant digits, halves away from zero (the
// rounding of formatted output). n may be 0 or negative: the result is then
// either no digits (the value rounds to zero at that place) or "1" one place
// higher.
void round_to(std::string& digits, int& x, int n) {
  if (n < 0) {
    digits.clear();
    return;
  }
  if (std::size_t(n) >= digits.size()) {
    digits.resize(std::size_t(n), '0');
    return;
  }
  const bool up = digits[std::size_t(n)] >= '5';
  digits.resize(std::size_t(n));
  if (!up) return;
  int i = n - 1;
  while (i >= 0 && digits[std::size_t(i)] == '9') digits[std::size_t(i--)] = '0';
  if (i >= 0) {
    ++digits[std::size_t(i)];
  } else {
    digits.insert(digits.begin(), '1');
    digits.pop_back();
    if (digits.empty()) digits = "1";
    ++x;
  }
}

// |v| rounded to n significant digits: the digits and x with |v| = 0.D * 10**x.
void sig_digits(double v, int n, std::string& digits, int& x) {
  if (v == 0.0) {
    digits.assign(std::size_t(n), '0');
    x = 0;
    return;
  }
  exact_digits(v, digits, x, [n](int) { return n; });
  round_to(digits, x, n);
}

// Fw.d of a value a float holds, with at most 8 decimals, whose value times
// 10**d stays below 2**52: that product is exact in double (24 bits of the
// float and at most 19 of 5**d), so adding a half and taking the whole part
// rounds it to d decimals halves away from zero, as the digits of the exact
// value do, without printing them. False for any other value.
bool fw_scaled(double v, int w, int d, std::string& out) {
  static constexpr std::uint64_t kTens[] = {1, 10, 100, 1000, 10000, 100000, 1000000, 10000000, 100000000};
  if (d < 0 || d > 8 || double(float(v)) != v) return false;
  const double y = std::fabs(v) * double(kTens[d]);
  if (!(y < 4503599627370496.0)) return false;  // 2**52
  const std::uint64_t r = std::uint64_t(std::floor(y + 0.5));
  const std::uint64_t whole = r / kTens[d], part = r % kTens[d];
  // Sign, whole figures, point, d decimals; a value that rounds to zero has no sign.
  char buf[48];
  char* e = buf + sizeof buf;
  char* p = e;
  std::uint64_t f = part;
  for (int k = 0; k < d; ++k, f /= 10) *--p = char('0' + f % 10);
  *--p = '.';
  std::uint64_t n = whole;
  do {
    *--p = char('0' + n % 10);
    n /= 10;
  } while (n != 0);
  if (r != 0 && std::signbit(v)) *--p = '-';
  // The zero before the point is optional.
  if (e - p > w && whole == 0) {
    char* zero = p[0] == '-' ? p + 1 : p;
    for (char* q = zero; q > p; --q) q[0] = q[-1];
    ++p;
  }
  out = right(std::string(p, e), w);
  return true;
}

}  // namespace

std::string iw(long long v, int w) {
  std::string s = std::to_string(v);
  return right(s, w);
}

std::string fw(double v, int w, int d) {
  // NaN and infinities are never taken the short way; the digits' way
  // writes their words.
  std::string out;
  if (fw_scaled(v, w, d, out)) return out;
  return detail::fw_by_digits(v, w, d);
}

std::string detail::fw_by_digits(double v, int w, int d) {
  std::string out;
  if (special(v, w, out)) return out;
  std::string digits;
  int x = 0;
  bool zero = true;
  if (v != 0.0) {
    exact_digits(v, digits, x, [d](int ex) { return ex + d; });
    const int n = x + d;  // significant digits kept
    if (n == 0 && digits[0] >= '5') {
      digits = "1";
      ++x;
    } else {
      round_to(digits, x, n);
    }
    // A carry into a new leading figure (9.5 with no decimals) raises x but
    // keeps the count of digits: one more figure, a zero, is due.
    if (int(digits.size()) < x + d) digits.resize(std::size_t(x + d), '0');
    zero = digits.find_first_not_of('0') == std::string::npos;
  }
  std::string intpart, frac;
  if (zero) {
    intpart = "0";
    frac.assign(std::size_t(d), '0');
  } else {
    // digits hold the figures from 10**(x-1) down to 10**(-d).
    const int nint = x;
    if (nint <= 0) {
      intpart = "0";
      frac = std::string(std::size_t(-nint), '0') + digits;
    } else {
      intpart = digits.substr(0, std::size_t(nint));
      frac = digits.substr(std::size_t(nint));
    }
    frac.resize(std::size_t(d), '0');
  }
  std::string s = intpart + "." + frac;
  if (!zero && std::signbit(v)) s = "-" + s;
  if (int(s.size()) > w && intpart == "0") {
    // The zero before the point is optional.
    std::size_t z = s.find("0.");
    s.erase(z, 1);
  }
  return right(s, w);
}

std::string ew(double v, int w, int d, int e, int k) {
  std::string out;
  if (special(v, w, out)) return out;
  // Significant digits: d with k <= 0, d + 1 with k > 0.
  int nsig = k > 0 ? d + 1 : d + k;
  if (nsig < 1) nsig = 1;
  std::string digits;
  int x = 0;
  sig_digits(v, nsig, digits, x);
  int expo = (v == 0.0) ? 0 : x - k;
  std::string mant;
  if (k > 0) {
    mant = digits.substr(0, std::size_t(k)) + "." + digits.substr(std::size_t(k));
  } else {
    mant = "0." + std::string(std::size_t(-k), '0') + digits;
  }
  char eb[32];
  int ae = std::abs(expo);
  std::string ed = std::to_string(ae);
  if (int(ed.size()) > e) return stars(w);
  ed = std::string(std::size_t(e) - ed.size(), '0') + ed;
  std::snprintf(eb, sizeof eb, "E%c%s", expo < 0 ? '-' : '+', ed.c_str());
  std::string s = (std::signbit(v) && v != 0.0 ? "-" : "") + mant + eb;
  if (int(s.size()) > w && k <= 0) {
    // The zero before the point is optional.
    std::size_t z = s.find("0.");
    if (z != std::string::npos) s.erase(z, 1);
  }
  return right(s, w);
}

std::string gw(double v, int w, int d, int e, int k) {
  std::string out;
  if (special(v, w, out)) return out;
  const int n = e + 2;
  if (v == 0.0) return fw(0.0, w - n, d - 1) + std::string(std::size_t(n), ' ');
  std::string digits;
  int x = 0;
  sig_digits(v, d, digits, x);  // x after rounding to d significant digits
  if (x >= 0 && x <= d) {
    // 0.1 <= |v| (after rounding) < 10**d: fixed notation with d - x decimals.
    return fw(v, w - n, d - x) + std::string(std::size_t(n), ' ');
  }
  return ew(v, w, d, e, k);
}

}  // namespace services::edit
