/*
 * Writes out the names meant by a range between two element names, such as "c08 - c11". The names
 * are split into a common stem and trailing digits, the digits are checked, and the names after
 * the first are then stored behind those already counted. The first name is not written here: the
 * example adds c09, c10 and c11. A refused range adds nothing and leaves count as it was.
 */
#include "extra_statements/setrange.h"

#include <climits>

#include "extra_statements/scratch.h"
#include "services/errors.h"
#include "services/strings.h"
#include "tables/stores.h"

namespace extra_statements {

using services::iserr;

namespace {

bool is_digit(char c) { return c >= '0' && c <= '9'; }

// The value of a run of digits, or -1 beyond the 4-byte integer range.
long long digits_value(std::string_view d) {
  long long v = 0;
  for (char c : d) {
    v = v * 10 + (c - '0');
    // Leaving at the first value past the limit keeps v from overflowing, however long the run of
    // digits is.
    if (v > INT_MAX) return -1;
  }
  return v;
}

}  // namespace

void element_range(std::string_view p, std::string_view q, int pos, const RepCtx& ctx, int total, int capacity,
                   int& count, std::string& err) {
  auto refuse = [&](std::string_view p1, std::string_view p2, std::string_view t1) {
    fbsme2(fbsdi.line, pos, ctx, err);
    if (iserr(err)) return;
    xsmsg(p1, p2, "\\x", t1, "", "", 0, 0, err);
    if (iserr(err)) return;
  };
  p = kr::rtrim(p);
  q = kr::rtrim(q);
  const std::size_t lp = p.size(), lq = q.size();
  // The stem is the common prefix less its trailing digits. "c18" and "c19" share "c1", but the
  // stem must go back to "c" so that the numbers are 18 and 19, not 8 and 9. The comparison is
  // case-sensitive.
  std::size_t l = 0;
  while (l < lp && l < lq && p[l] == q[l]) ++l;
  if (l == 0) return refuse(" Element names before and after this have no common stem.", "\\x", "");
  while (l > 0 && is_digit(p[l - 1])) --l;
  if (l >= lp || l >= lq)
    return refuse(" Expected at least one digit after common stem in names", " before and after this.", "");
  for (std::string_view rest : {p.substr(l), q.substr(l)})
    for (char c : rest)
      if (!is_digit(c))
        return refuse(" Expected digits only after common stem in names", " before and after this.", "");
  const std::string_view stem = p.substr(0, l), d1 = p.substr(l), d2 = q.substr(l);
  const long long n1 = digits_value(d1), n2 = digits_value(d2);
  if (n1 < 0 || n2 < 0)
    return refuse(" Integers after the common stem must not exceed %s.", "\\x", std::to_string(INT_MAX));
  if (n1 >= n2)
    return refuse(" After the common stem, expected first integer to be less", " than the second.", "");
  const std::size_t w1 = d1.size(), w2 = d2.size();
  // Widths may differ only without leading zeros: "c8 - c10" passes, while "c08 - c100" is refused
  // with the hints "c8 - c100" and "c008 - c100". A lone "0" as first number is allowed.
  if (w2 < w1 || (w1 < w2 && ((d1[0] == '0' && w1 > 1) || d2[0] == '0'))) {
    refuse(" Digits before and after the common stem do not match.", "\\x", "");
    if (iserr(err)) return;
    const std::string s1 = std::to_string(n1), s2 = std::to_string(n2);
    std::string hint = "   Expected '" + std::string(stem) + s1 + " - " + std::string(stem) + s2 + "'";
    if (s1.size() < s2.size())
      hint += " or '" + std::string(stem) + std::string(s2.size() - s1.size(), '0') + s1 + " - " +
              std::string(stem) + s2 + "'";
    hint = hint.substr(0, 75);
    xsmsg("%s", "\\x", "\\x", hint, "", "", 0, 0, err);
    if (iserr(err)) return;
    return;
  }
  // Room for every name before the first is written.
  auto& el = tables::pvinc3;
  if (units1.elfun == 0 && capacity > el.stel.size()) capacity = int(el.stel.size());
  const long long last = (long long)total + count + (n2 - n1);
  services::incpar(last > INT_MAX ? INT_MAX : int(last), last > INT_MAX ? -1 : capacity, "MMSTEL", err);
  if (iserr(err)) return;
  // The counter is long long so that it can step past n2 even when n2 is INT_MAX.
  for (long long n = n1 + 1; n <= n2; ++n) {
    std::string num = std::to_string(n);
    // Equal widths mean that zeros are kept: after "c08", 9 becomes "09".
    if (w1 == w2 && num.size() < w1) num.insert(0, w1 - num.size(), '0');
    const std::string name = kr::pad(std::string(stem) + num, 12);
    const int at = total + count + 1;
    if (units1.elfun != 0) {
      fbptrc(units1.elfun, at, name, err);
      if (iserr(err)) return;
    } else {
      el.stel(at) = name;
    }
    ++count;
  }
}

}  // namespace extra_statements
