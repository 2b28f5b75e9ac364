/*
 * Converts between texts and numbers, compares and searches texts and arrays, and builds the
 * argument text of an array element. Results go back through reference arguments, and failures
 * through err: a routine that tests its arguments with tstlei looks at iserr straight after each
 * test and leaves with its own name passed to peret. The tests come before the indexing they
 * protect, so their order matters. Outcome flags such as eq, found and valid are cleared first, so
 * that an early return already means "no".
 */
#include "services/conversions.h"

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdlib>

#include "services/arith.h"
#include "services/edit.h"
#include "services/errors.h"
#include "services/strings.h"

namespace services {

namespace {

constexpr long long kMaxInt = 2147483647;  // the largest integer a text may hold, either sign

bool is_digit(char c) { return c >= '0' && c <= '9'; }
bool is_letter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
char swap_case(char c) {
  if (c >= 'a' && c <= 'z') return char(c - 'a' + 'A');
  if (c >= 'A' && c <= 'Z') return char(c - 'A' + 'a');
  return c;
}

// Digits only, value within the integer range.
bool digits_value(std::string_view d, long long& v) {
  if (d.empty()) return false;
  v = 0;
  for (char c : d) {
    if (!is_digit(c)) return false;
    v = v * 10 + (c - '0');
    // Testing after each digit keeps v at or below 21474836479, so a text of any length cannot
    // overflow the long long.
    if (v > kMaxInt) return false;
  }
  return true;
}

}  // namespace

void chcs1(char in, char& out, std::string& /*err*/) { out = swap_case(in); }

void chcs(std::string_view in, std::string& out, std::string& err) {
  // Positions of out past the length of in keep what they held.
  tstlei(int(in.size()), int(out.size()), "E 1 110", err);
  if (iserr(err)) return peret("CHCS  ");
  for (std::size_t i = 0; i < in.size(); ++i) out[i] = swap_case(in[i]);
}

void iccheq(std::string_view a, std::string_view b, int& eq, std::string& /*err*/) {
  // Set before the length test, so each early return leaves the answer at 0.
  eq = 0;
  if (a.size() != b.size()) return;
  for (std::size_t i = 0; i < a.size(); ++i)
    if (kr::upper(a[i]) != kr::upper(b[i])) return;
  eq = 1;
}

void icceq2(std::string_view a, std::string_view b, int& eq, std::string& err) {
  // Cutting both texts first lets fields of different lengths agree: "Ab" and "AB  " compare equal
  // here but not in iccheq.
  const int la = fbsll(a), lb = fbsll(b);
  eq = 0;
  if (la != lb) return;
  iccheq(a.substr(0, std::size_t(la)), b.substr(0, std::size_t(lb)), eq, err);
  if (iserr(err)) return peret("ICCEQ2");
}

void initch(std::string& text, std::string_view ch, std::string& err) {
  if (ch.size() != 1) {
    seterr(err, "E-LEN(CH) not 1");
    return peretm("INITCH", err);
  }
  // The text's own length is the repeat count, so an empty text stays empty.
  text.assign(text.size(), ch[0]);
}

void kromq(std::string& text, std::string& err) {
  if (text.size() > 1024) {
    return internal_error("E-NEWSTR not long enough", "KROMQ ", err);
  }
  // A text that is not quoted is left as it is, without an error. The same holds below when the
  // closing quote is missing, when nothing stands between the quotes, or when a nonblank follows
  // the closing one. A six-character field "ab" with its quotes and two blanks becomes ab and four
  // blanks.
  if (text.size() <= 2 || text[0] != '"') return;
  const std::size_t close = text.find('"', 1);
  if (close == std::string::npos || close < 2) return;
  for (std::size_t i = close + 1; i < text.size(); ++i)
    if (text[i] != ' ') return;
  text = kr::pad(std::string_view(text).substr(1, close - 1), text.size());
}

void krfplc(std::string_view text, std::string_view sub, int& found, int& where, std::string& /*err*/) {
  found = 0;
  where = 0;
  // An empty sub counts as not found; rfind alone would report a match at the end of the text.
  if (sub.empty() || sub.size() > text.size()) return;
  // Searching from the end finds overlapping occurrences: "aa" in "aaa" is found at offset 1, so
  // where is 2.
  const std::size_t at = text.rfind(sub);
  if (at == std::string_view::npos) return;
  found = 1;
  where = int(at) + 1;
}

void krchti(std::string_view chars, int n, int& value, std::string& err) {
  tstlei(0, n, "E 1 110", err);
  if (iserr(err)) return peret("KRCHTI");
  tstlei(n, int(chars.size()), "E 1 120", err);
  if (iserr(err)) return peret("KRCHTI");
  // With n = 0 the loop is skipped and value becomes 0. On an error value keeps what it held.
  long long v = 0;
  for (int i = 0; i < n; ++i) {
    const char c = chars[std::size_t(i)];
    // Beyond the integer range the digits cannot be taken as a number either.
    if (!is_digit(c) || (v = v * 10 + (c - '0')) > kMaxInt) {
      return internal_error("E-Character is not a digit", "KRCHTI", err);
    }
  }
  value = int(v);
}

void krctip(std::string_view chars, int& valid, int& value, std::string& /*err*/) {
  valid = 0;
  long long v = 0;
  // A blank text has no digits after trimming and is therefore not valid.
  if (!digits_value(kr::rtrim(chars), v)) return;
  valid = 1;
  value = int(v);
}

void krctai(std::string_view chars, int& valid, int& value, std::string& /*err*/) {
  valid = 0;
  std::string_view t = kr::rtrim(chars);
  // Only "-" is taken off, so "+5" is not valid, and neither is "-" alone. The limit applies to
  // the digits without their sign: -2147483647 is accepted and -2147483648 is not.
  const bool neg = !t.empty() && t[0] == '-';
  if (neg) t.remove_prefix(1);
  long long v = 0;
  if (!digits_value(t, v)) return;
  valid = 1;
  value = int(neg ? -v : v);
}

void krisdg(char ch, int& is, std::string& /*err*/) { is = is_digit(ch) ? 1 : 0; }

void krislt(char ch, int& is, std::string& /*err*/) { is = is_letter(ch) ? 1 : 0; }

void iarfd(int value, int size, const kr::Vec1<int>& array, int first, int n, int& found, int& index,
           std::string& err) {
  found = 0;
  index = 0;
  // An empty range is simply "not found", whatever first and size are.
  if (n < 1) return;
  // The sum is taken in long long because first + n - 1 could overflow an int. With size 6, first
  // 3 and n 4 the range ends at 6 and passes; n 5 fails.
  if ((long long)first + n - 1 > size) {
    return internal_error("E-END too large", "IARFD ", err);
  }
  // The caller's declared size must be within the array it passes.
  tstlei(1, first, "E 1 110", err);
  if (iserr(err)) return peret("IARFD ");
  tstlei(size, int(array.size()), "E 1 120", err);
  if (iserr(err)) return peret("IARFD ");
  for (int k = first; k <= first + n - 1; ++k) {
    if (array(k) == value) {
      found = 1;
      index = k;
      return;
    }
  }
}

void inttot(int size, int n, const kr::Vec1<int>& array, long long& total, std::string& err) {
  tstlei(0, n, "E 1 110", err);
  if (iserr(err)) return peret("INTTOT");
  tstlei(n, size, "E 1 120", err);
  if (iserr(err)) return peret("INTTOT");
  tstlei(n, int(array.size()), "E 1 130", err);
  if (iserr(err)) return peret("INTTOT");
  // Summing in 64 bits lets the total pass the int range, and total is written only once all tests
  // have passed.
  long long t = 0;
  for (int k = 1; k <= n; ++k) t += array(k);
  total = t;
}

void krchtr(std::string_view chars, int& valid, float& value, std::string& err) {
  valid = 0;
  const std::string_view t = kr::rtrim(chars);
  const std::size_t len = t.size();
  if (len == 0) return;
  int npoint = 0, nexp = 0;
  std::size_t point_at = 0, exp_at = 0;
  for (std::size_t i = 0; i < len; ++i) {
    const char c = t[i];
    // A sign is accepted here only in first place, and further down only right after the exponent
    // letter, so "1-3" is refused.
    if ((c == '+' || c == '-') && i == 0) {
      if (len == 1) return;
    } else if (c == '.') {
      ++npoint;
      point_at = i;
    } else if (c == 'E' || c == 'e' || c == 'D' || c == 'd') {
      ++nexp;
      exp_at = i;
    } else if ((c == '+' || c == '-') && nexp > 0 && i == exp_at + 1) {
      // sign of the exponent
    } else if (!is_digit(c)) {
      return;
    }
  }
  // Counts and positions are judged after the scan: "1.5D-3" passes, while "1.2.3", "1E2.5" and
  // "1E" leave valid at 0 without an error.
  if (npoint > 1 || nexp > 1) return;
  if (npoint == 1 && nexp == 1 && point_at > exp_at) return;
  if (nexp == 1 && exp_at == len - 1) return;
  // Still provisional. Texts such as ".", "E5" or "1E+" get this far but have no readable number,
  // so they end in the conversion error below, which sets valid back to 0.
  valid = 1;

  // The read: a mantissa needs a digit, an exponent needs a digit, and the
  // value must be a finite single-precision real.
  std::string s(t);
  const std::size_t mant_end = nexp ? exp_at : len;
  bool readable = false;
  for (std::size_t i = 0; i < mant_end; ++i) readable = readable || is_digit(s[i]);
  if (nexp) {
    // strtof knows no "D" exponent, so every exponent letter is made "E" in the copy.
    s[exp_at] = 'E';
    readable = readable && is_digit(s.back());
  }
  float v = 0.0f;
  if (readable) {
    FpFlagsKept keep;
    errno = 0;
    char* end = nullptr;
    v = std::strtof(s.c_str(), &end);
    // The whole text must have been used, and an overflow such as "1E400", which reads as
    // infinity, is refused.
    readable = end == s.c_str() + s.size() && std::isfinite(v);
  }
  if (!readable) {
    valid = 0;
    return internal_error("E-Conversion error", "KRCHTR", err);
  }
  value = v;
}

void rtoch(float value, int ndec, std::string& chars, std::string& err) {
  const int len = int(chars.size());
  // Guarantees w >= ndec + 2, the room "0." and the decimals need; the padding for zero below
  // relies on it. Two decimals need at least 5 characters.
  if (len < ndec + 3) {
    seterr(err, "E-NDEC too large");
    return peretm("RTOCH ", err);
  }
  if (ndec < 0) {
    seterr(err, "E-NDEC too small");
    return peretm("RTOCH ", err);
  }
  // The last position of chars always stays blank.
  const int w = len - 1;
  chars.assign(std::size_t(len), ' ');
  FpFlagsKept keep;
  std::string field;
  if (value == 0.0f) {
    const std::string zero = "0." + std::string(std::size_t(ndec), '0');
    field = std::string(std::size_t(w) - zero.size(), ' ') + zero;
  } else {
    const double v = value;
    // Fixed notation is used while the figures fit, the factor 0.95 leaving a margin for rounding
    // up. A negative value has one place less because of its sign: with w 8 and ndec 2 the limits
    // are 95000 for positive values and 9500 for negative ones.
    const bool fixed = (v > 0 && v < 0.95 * std::pow(10.0, w - ndec - 1)) ||
                       (v < 0 && -v < 0.95 * std::pow(10.0, w - ndec - 2));
    field = fixed ? edit::fw(v, w, ndec) : edit::ew(v, w, ndec);
    // A value its edit cannot write fills the field with "*"; the first
    // position then keeps the sign.
    if (field == edit::stars(w)) field[0] = value <= 0.0f ? '-' : '+';
  }
  chars.replace(0, std::size_t(w), field.substr(0, std::size_t(w)));
}

void krses2(int nargs, char sep, const std::array<int, 7>& sets, const std::array<int, 7>& elems,
            int nsets, const kr::Vec1<std::string>& stnm, const kr::Vec1<char>& stelst,
            const kr::Vec1<int>& elad, int nel, const kr::Vec1<std::string>& stel, std::string& out,
            int& nout, std::string& err) {
  const int len = int(out.size());
  out.assign(std::size_t(len), ' ');
  nout = 0;
  tstlei(nargs, 7, "E 1 110", err);
  if (iserr(err)) return peret("KRSES2");
  // Set numbers and element positions index the set and element tables.
  long long tables = nsets;
  // The shortest of the declared and actual sizes, so one test of s covers stnm, stelst and elad.
  tables = std::min<long long>({tables, stnm.size(), stelst.size(), elad.size()});
  const int nels = int(std::min<long long>(nel, stel.size()));
  if (len < 1) {
    return internal_error("E-SECH too small", "KRSES2", err);
  }
  out[0] = '(';
  int p = 1;
  // Counts only the negative codes: codes -1, 0, -1 give %1, the set's name, %2.
  int running = 0;
  bool lost = false;
  for (int i = 0; i < nargs; ++i) {
    const int e = elems[std::size_t(i)];
    const int s = sets[std::size_t(i)];
    std::string piece;
    if (e < 0) {
      piece = "%" + itoc(++running);
    } else {
      tstlei(1, s, "E 1 120", err);
      if (iserr(err)) return peret("KRSES2");
      tstlei(s, int(tables), "E 1 130", err);
      if (iserr(err)) return peret("KRSES2");
      if (e == 0) {
        piece = std::string(kr::rtrim(stnm(s)));
      } else if (stelst(s) == 'k') {
        // With elad(s) 5 and code 3 the name is stel(7). The sum is formed in long long so that
        // two large ints cannot overflow.
        const long long at = (long long)elad(s) + e - 1;
        tstlei(1, int(std::max<long long>(at, -1)), "E 1 140", err);
        if (iserr(err)) return peret("KRSES2");
        tstlei(int(std::min<long long>(at, kMaxInt)), nels, "E 1 150", err);
        if (iserr(err)) return peret("KRSES2");
        piece = "\"" + std::string(kr::rtrim(stel(long(at)))) + "\"";
      } else {
        piece = itoc(e);
      }
    }
    // Strictly less, because the separator or ")" after the piece needs a position too.
    if (p + int(piece.size()) < len) {
      out.replace(std::size_t(p), piece.size(), piece);
      p += int(piece.size());
      out[std::size_t(p)] = (i == nargs - 1) ? ')' : sep;
      ++p;
    } else {
      lost = true;
    }
  }
  // Without arguments the loop writes no ")", so the text "()" is completed here and nout is 2.
  if (nargs <= 0 && len >= 2) out[std::size_t(p++)] = ')';
  // p is the offset after the last character written, which equals that character's position
  // counted from 1. It is handed back before the error for lost pieces is raised.
  nout = p;
  if (lost) {
    return internal_error("E-SECH too small", "KRSES2", err);
  }
}

}  // namespace services
