// Value lines, spreadsheet rows and matrix comment blocks of text data files.
#include "text_output/tx_write.h"

#include <algorithm>

#include "services/edit.h"
#include "header_array/ha_common.h"
#include "services/errors.h"
#include "services/fio.h"
#include "services/kr_types.h"
#include "services/message.h"
#include "services/output.h"
#include "text_output/tx_hmd.h"
#include "text_output/tx_place.h"

namespace text_output {

using namespace services;
namespace fio = services::fio;

// Formats values, labels and matrix descriptions as lines and sends them to a file or the
// terminal. SetTable turns a set number and position into a name, adding the set's start in elad
// to reach the shared list stel, and gives an empty string when a number is out of range. kroare
// and kroaie check that their run lies inside the array, then share write_run for the line breaks
// and labels. txsmhd describes a matrix with the help of krcpsz or argument_text, while txwiss and
// txwcar write integer cells and strings on their own.
std::string SetTable::element(int set, int pos) const {
  if (!known(set) || set > long(elad.size())) return "";
  const long at = long(elad[std::size_t(set - 1)]) + pos - 1;
  if (at < 1 || at > long(stel.size())) return "";
  return kr::pad(stel[std::size_t(at - 1)], 12);
}

std::string SetTable::name(int set) const {
  if (set < 1 || set > long(stnm.size())) return "";
  return std::string(kr::rtrim(stnm[std::size_t(set - 1)]));
}

// The shorter list decides, so a set number from 1 to nsets() can index both stelst and elad.
int SetTable::nsets() const { return int(std::min(stelst.size(), elad.size())); }

// Checks both ends of the range in stel: with the set starting at 21, elements 1 to 10 need a list
// of at least 30 names. The sum is 64-bit so that large arguments don't wrap.
bool SetTable::has_elements(int set, int first, int count) const {
  if (!known(set) || set > long(elad.size())) return false;
  const long long at = (long long)elad[std::size_t(set - 1)] + first - 1;
  return at >= 1 && at + count - 1 <= (long long)stel.size();
}

// The range test comes first, so set 0, meaning no set, is simply not known and never indexes
// stelst.
bool SetTable::known(int set) const { return set >= 1 && set <= long(stelst.size()) && stelst[std::size_t(set - 1)] == 'k'; }

namespace {

// Puts text into line at 1-based column col (the line grows as needed).
void place(std::string& line, int col, std::string_view text) {
  const std::size_t at = std::size_t(col - 1);
  // Only missing columns are added, as blanks; text already at those columns is overwritten. col
  // must be at least 1.
  if (line.size() < at + text.size()) line.resize(at + text.size(), ' ');
  line.replace(at, text.size(), text);
}

// An odd blank goes to the right: "7" in 12 columns gets 5 blanks before it and 6 after.
std::string centred(std::string_view s, std::size_t w) {
  std::string t(s.substr(0, w));
  const std::size_t left = (w - t.size()) / 2;
  return std::string(left, ' ') + t + std::string(w - left - t.size(), ' ');
}

// A text that is too long keeps w - 2 characters and ends in "..", so w must be at least 2. In 11
// columns a 12-character name shows its first 9.
std::string right(std::string_view s, std::size_t w) {
  std::string t(kr::rtrim(s));
  if (t.size() > w) t = t.substr(0, w - 2) + "..";
  return std::string(w - t.size(), ' ') + t;
}

// The shared loop of kroare and kroaie. value(k) formats the k-th value of
// the run (0-based) into its field.
template <class Fmt>
void write_run(std::string_view name, char dest, int unit, int count, bool reals, const RunLabels& rl,
               const SetTable& sets, Fmt value, std::string& err) {
  // Five reals of 15 columns with a blank between them fill 79 columns, so labelled lines hold
  // four and leave room for the row label. Integers are narrow enough for five either way.
  const int B = (reals && rl.labels != 0) ? 4 : 5;
  if (rl.labels != 0 && (rl.rowset < 0 || rl.colset < 0)) return services::internal_error("E-Bad SETNO", name, err);
  if (rl.labels != 0 && (rl.rowset > sets.nsets() || rl.colset > sets.nsets()))
    return services::internal_error("E-Bad SETNO", name, err);
  // A set whose names are not known is still labelled, by position numbers instead.
  const bool colnames = rl.labels != 0 && rl.usenames != 0 && rl.colset > 0 && sets.known(rl.colset);
  const bool rownames = rl.labels != 0 && rl.usenames != 0 && rl.rowset > 0 && sets.known(rl.rowset);
  // Every element name used must be in the list of names.
  if ((colnames && count > 0 && !sets.has_elements(rl.colset, 1, count)) ||
      (rownames && !sets.has_elements(rl.rowset, rl.rowpos, 1)))
    return services::internal_error("E-Element name out of range", name, err);
  // A run that fits on one line gets its column labels only when always is set.
  const bool want_cols = rl.labels != 0 && rl.colset > 0 && (count > B || rl.always != 0);
  const bool to_term = dest == 't' || dest == 'b' || (dest == 'u' && unit == 0);
  const bool to_file = dest == 'f' || dest == 'b' || (dest == 'u' && unit != 0);
  if (count < 0) return;
  int file_width = 0;
  if (to_file) {
    krwide(unit, file_width, err);
    if (iserr(err)) return peret(name);
  }
  // Eleven values at five a line give 10 / 5 + 1 = 3 lines, the last holding 1. With count 0 the
  // division truncates to 0, so one line without values is still written.
  const int nlines = (count - 1) / B + 1;
  int offset = 0;
  // Labels are 16 columns apart like the values; the first starts at 6 instead of 5 to keep a
  // blank after the "!%1=" prefix.
  static const int real_cols[4] = {6, 21, 37, 53};
  for (int i = 1; i <= nlines; ++i) {
    const int H = i < nlines ? B : count - B * (nlines - 1);
    std::string lab;
    if (want_cols) {
      lab = rl.colcode == ' ' ? "!   " : std::string("!%") + rl.colcode + "=";
      for (int j = 1; j <= H; ++j) {
        const int pos = offset + j;
        std::string t;
        if (reals) {
          t = colnames ? sets.element(rl.colset, pos) : centred(std::to_string(pos), 12);
          place(lab, real_cols[j - 1], t);
        } else {
          t = colnames ? right(sets.element(rl.colset, pos), 11) : right("#" + std::to_string(pos), 11);
          // Value j of a labelled integer line has its 11-column number at 5 + 12 * (j - 1), after
          // the three leading blanks and its own blank, so the label sits right above it.
          place(lab, 5 + 12 * (j - 1), t);
        }
      }
    }
    std::string line;
    if (!reals && rl.labels != 0) line = "   ";
    for (int j = 1; j <= H; ++j) {
      const int k = (i - 1) * B + j - 1;
      line += value(k, rl.labels != 0);
      if (reals && j < H) line += ' ';
    }
    if (rl.labels != 0 && rl.rowset > 0 && i == 1) {
      // A line of H reals ends at column 16 * H - 1, so the label follows at once. H integers end
      // at 12 * H + 3, which leaves one column blank before it.
      const int col = reals ? 16 * H : 12 * H + 5;
      place(line, col, std::string(" !%") + rl.rowcode + "=");
      if (col + 5 <= 79) {
        // The name fills what is left up to column 79: 11 columns after four reals, 10 after five
        // integers.
        std::string field(std::size_t(79 - (col + 5) + 1), ' ');
        krptcs("l", rownames ? sets.element(rl.rowset, rl.rowpos) : std::to_string(rl.rowpos), field, err);
        if (iserr(err)) return peret(name);
        place(line, col + 5, field);
      }
      if (line.size() > 79) line.resize(79);
    }
    if (to_term) {
      if (want_cols && i == 1) krtog('t', 0, " ", "\\x", "\\x", "", "", "", 0, 0, 0.0f, 0.0f, err);
      if (want_cols && !iserr(err)) krtog('t', 0, "%t", "\\x", "\\x", lab, "", "", 0, 0, 0.0f, 0.0f, err);
      if (!iserr(err)) krtog('t', 0, "%t", "\\x", "\\x", line, "", "", 0, 0, 0.0f, 0.0f, err);
    }
    if (to_file && !iserr(err)) {
      if (want_cols && i == 1) krtog('f', unit, " ", "\\x", "\\x", "", "", "", 0, 0, 0.0f, 0.0f, err);
      if (want_cols && !iserr(err))
        krtog('f', unit, "%t", "\\x", "\\x", " " + lab.substr(0, 79), "", "", 0, 0, 0.0f, 0.0f, err);
      if (!iserr(err)) {
        // A value line that fits the unit's width goes straight to the file
        // (as the formatter would write it, without trailing blanks), so
        // that large arrays are written at the speed of number formatting.
        const std::string fl = " " + line.substr(0, 79);
        if (int(kr::rtrim(fl).size()) <= file_width) {
          if (const int st = fio::write_line(unit, kr::rtrim(fl)); st != 0) {
            krwerr(unit, st, err);
            return peretm(name, err);
          }
        } else {
          krtog('f', unit, "%t", "\\x", "\\x", fl, "", "", 0, 0, 0.0f, 0.0f, err);
        }
      }
    }
    if (iserr(err)) return peret(name);
    // The labels number the run's values from 1 across its lines, so the next line continues at
    // offset + 1.
    if (rl.labels != 0) offset += B;
  }
}

// An integer right-justified in w columns; a value that needs one more
// column (-1000000000 and below in 10) takes the blank column before it, so
// it is written whole.
std::string int_field(int v, int w) {
  const std::string t = edit::iw(v, w);
  return t.find('*') == std::string::npos ? " " + t : edit::iw(v, w + 1);
}

// Tests the first and last position only, which is enough because the others lie between them, for
// a negative stride too. Start 2, count 4 and stride 3 end at 11. An empty run touches nothing and
// fits.
bool run_fits(std::size_t size, int start, int count, int stride) {
  if (count <= 0) return true;
  const long long first = start, last = start + (long long)(count - 1) * stride;
  return first >= 1 && last >= 1 && first <= (long long)size && last <= (long long)size;
}

}  // namespace

void kroare(char dest, int unit, std::span<const float> a, int start, int count, int stride, const RunLabels& rl,
            const SetTable& sets, std::string& err) {
  if (!run_fits(a.size(), start, count, stride)) return services::internal_error("E-Values outside the array", "KROARE", err);
  write_run("KROARE", dest, unit, count, true, rl, sets,
            [&](int k, bool) { return edit::gw(a[std::size_t(start - 1 + k * stride)], 15, 8, 2, 1); }, err);
}

void kroaie(char dest, int unit, std::span<const int> a, int start, int count, int stride, const RunLabels& rl,
            const SetTable& sets, std::string& err) {
  if (!run_fits(a.size(), start, count, stride)) return services::internal_error("E-Values outside the array", "KROAIE", err);
  write_run("KROAIE", dest, unit, count, false, rl, sets,
            [&](int k, bool labelled) {
              return int_field(a[std::size_t(start - 1 + k * stride)], labelled ? 11 : 10);
            },
            err);
}

void txwiss(int unit, std::span<const int> a, int start, int count, int stride, int width, char sepch, int& ok,
            std::string& err) {
  // ok becomes 1 only after the last line, so each early return reports failure. A count of 0
  // writes nothing and succeeds.
  ok = 0;
  if (!run_fits(a.size(), start, count, stride)) return services::internal_error("E-Values outside the array", "TXWISS", err);
  // The longest int, such as -2147483648, has 11 characters and with its separator takes 12, so a
  // line planned this way stays within the width even when values outgrow their 10 columns. Width
  // 80 gives 6 to a line.
  const int N = std::max((width - 1) / 12, 1);
  for (int k = 0; k < count;) {
    std::string line = " ";
    for (int j = 0; j < N && k < count; ++j, ++k) {
      // A value too wide for its 10 columns is written whole.
      const int v = a[std::size_t(start - 1 + k * stride)];
      const std::string t = edit::iw(v, 10);
      line += t.find('*') == std::string::npos ? t : std::to_string(v);
      line += sepch;
    }
    if (fio::write_line(unit, line) != 0) {
      krto1("\\n Error writing integer data to text file in %s", "spreadsheet form.", 0, err);
      if (iserr(err)) return peret("TXWISS");
      return;
    }
  }
  ok = 1;
}

void krcpsz(int acdim, std::span<const int> starts, std::span<const int> n, std::string& text, int& len,
            std::string& err) {
  if (acdim < 1) return services::internal_error("E-Expected ACDIM at least 1", "KRCPSZ", err);
  text = "(";
  int neg = 0;
  for (int k = 0; k < acdim; ++k) {
    const int s = starts[std::size_t(k)], c = n[std::size_t(k)];
    if (k > 0) text += ", ";
    // A negative start is tested before the count, so the count of such an argument is ignored.
    if (s < 0) {
      text += "%" + std::to_string(++neg);
    } else if (c == 1) {
      text += std::to_string(s);
    } else if (c == 0) {
      text += "0";
    } else if (c > 1) {
      text += std::to_string(s) + "-" + std::to_string(s + c - 1);
    } else {
      return services::internal_error("E-Unexpected N value", "KRCPSZ", err);
    }
  }
  text += ")";
  len = int(text.size());
}

namespace {

// The argument text of a coefficient: "%1" for an element -1 (numbered in
// order), the set's name for 0, the element's name (or position) otherwise.
std::string argument_text(int narg, char sepch, std::span<const int> aset, std::span<const int> aelem,
                          const SetTable& sets) {
  if (narg < 1) return "";
  std::string t = "(";
  // Numbers the shown arguments from left to right, whatever order the caller lists them in.
  int shown = 0;
  for (int k = 1; k <= narg; ++k) {
    if (k > 1) t += sepch;
    const int e = aelem[std::size_t(k)], s = aset[std::size_t(k)];
    if (e < 0) {
      t += "%" + std::to_string(++shown);
    } else if (e == 0) {
      t += sets.name(s);
    } else {
      const std::string nm(kr::rtrim(sets.element(s, e)));
      // The position stands unquoted when the name is blank or not available, which sets it apart
      // from a quoted name.
      t += nm.empty() ? std::to_string(e) : "\"" + nm + "\"";
    }
  }
  return t + ")";
}

}  // namespace

// Writes the comment line if show is set, then builds csexp if usenames is set; without usenames
// csexp comes back empty. aelem is changed on the way, so a caller must refill it before reusing
// it. The "%1 in" and "%2 in" texts follow shown, while argument_text counts by argument number,
// so shown[0] should be the lower of the two, as rwr7tx passes it.
void txsmhd(int show, int unit, int narg, int usenames, std::string_view coef, char sepch, std::span<const int> aset,
            std::span<int> aelem, const int shown[2], const int shsz[2], const SetTable& sets, std::size_t cscap,
            std::string& csexp, int& cslen, std::string& err) {
  if (narg < 0 || narg > 7 || aset.size() < 8 || aelem.size() < 8) return services::internal_error("E-Bad NARG", "TXSMHD", err);
  for (int s = 0; s < 2; ++s)
    if (shown[s] < 1 || shown[s] > std::max(narg, 1)) return services::internal_error("E-Bad SHOWN", "TXSMHD", err);
  if (usenames != 0)
    for (int k = 1; k <= narg; ++k)
      if (aset[std::size_t(k)] < 1 || aset[std::size_t(k)] > int(sets.stnm.size()))
        return services::internal_error("E-Bad SETNO", "TXSMHD", err);
  const std::string cname(kr::rtrim(coef));
  if (show != 0) {
    // The -1 marks make both argument texts print these two as "%1" and "%2".
    aelem[std::size_t(shown[0])] = -1;
    aelem[std::size_t(shown[1])] = -1;
    std::string line;
    if (usenames != 0) {
      const std::string args = argument_text(narg, sepch, aset, aelem, sets).substr(0, 78);
      const std::string s1 = sets.name(aset[std::size_t(shown[0])]), s2 = sets.name(aset[std::size_t(shown[1])]);
      line = " ! The matrix " + cname.substr(0, 64) + args;
      // The 24 is the length of " with %1 in ", " and %2 in " and the full stop together. Past 72
      // columns the set names go to a second comment line.
      if (line.size() + 24 + s1.size() + s2.size() > 72) {
        krtog('u', unit, "%t", "\\x", "\\x", line, "", "", 0, 0, 0.0f, 0.0f, err);
        if (iserr(err)) return peret("TXSMHD");
        line = " ! ";
      }
      line += " with %1 in " + s1 + " and %2 in " + s2 + ".";
    } else {
      std::array<int, 7> starts{}, ones{};
      // Counts of 1 make krcpsz print each fixed argument as a single number: aelem -1, -1, 3
      // gives "(%1, %2, 3)".
      ones.fill(1);
      for (int k = 1; k <= 7; ++k) starts[std::size_t(k - 1)] = aelem[std::size_t(k)];
      std::string sec;
      int len = 0;
      krcpsz(std::max(narg, 1), starts, ones, sec, len, err);
      if (iserr(err)) return peret("TXSMHD");
      line = " ! The " + sec.substr(0, 71) + " submatrix with %1=1-" + std::to_string(shsz[0]) + ", %2=1-" +
             std::to_string(shsz[1]) + ".";
      if (line.size() > 71) return services::internal_error("E-Line too long", "TXSMHD", err);
    }
    line += ' ';
    if (line.size() < 78) line += std::string(78 - line.size(), '+');
    krtog('u', unit, "%t", "\\x", "\\x", line, "", "", 0, 0, 0.0f, 0.0f, err);
    if (iserr(err)) return peret("TXSMHD");
  }
  csexp.clear();
  cslen = 0;
  if (usenames != 0) {
    // Zero makes argument_text print the set names, so csexp names the sets where the comment line
    // has "%1" and "%2". This must come after that line is written.
    aelem[std::size_t(shown[0])] = 0;
    aelem[std::size_t(shown[1])] = 0;
    const std::string t = cname + argument_text(narg, sepch, aset, aelem, sets);
    // A text longer than cscap is refused, not cut, and leaves csexp empty.
    if (t.size() > cscap) return services::internal_error("E-CSEXP too short", "TXSMHD", err);
    csexp = t;
    cslen = int(t.size());
  }
}

void txwcar(int unit, std::span<const std::string> strings, int first, int count, int length, int hdrgiv,
            std::string_view header, std::string_view long_name, std::string& err) {
  // The first string's size stands for the declared length of them all. An empty list gives 0,
  // which no length of 1 or more can pass, so it is refused even with count 0.
  const int declen = strings.empty() ? 0 : int(strings[0].size());
  const int nstr = int(strings.size());
  tstlei(1, length, "E 1 110", err);
  if (!iserr(err)) tstlei(length, declen, "E 1 120", err);
  if (!iserr(err)) tstlei(length, 2048, "E 1 130", err);
  if (!iserr(err)) tstlei(1, first, "E 1 140", err);
  if (!iserr(err)) tstlei(0, count, "E 1 150", err);
  // The last string used is first + count - 1, so first 3 and count 4 need 6 strings. The sum is
  // made in 64 bits to avoid overflow.
  if (!iserr(err)) header_array::chk_le(std::int64_t(first) + count - 1, nstr, "E 1 160", err);
  if (iserr(err)) {
    krpger(0);
    return peret("TXWCAR");
  }
  if (hdrgiv != 0) {
    krtog('u', unit, " %i strings length %i header \"%s\"  longname", "\\x", "\\x", hmd_text(header), "", "", count,
          length, 0.0f, 0.0f, err);
    if (!iserr(err))
      krtog('u', unit, "  \"%t\" ;", "\\x", "\\x", hmd_text(long_name), "", "", 0, 0, 0.0f, 0.0f, err);
  } else {
    krtog('u', unit, " %i strings length %i ;", "\\x", "\\x", "", "", "", count, length, 0.0f, 0.0f, err);
  }
  // Each string is padded to length, so the lines agree with the length given in the header. The
  // loop stops at the first write that sets err.
  for (int k = first; k < first + count && !iserr(err); ++k)
    krtog('u', unit, "%s", "\\x", "\\x", kr::pad(strings[std::size_t(k - 1)], std::size_t(length)), "", "", 0, 0,
          0.0f, 0.0f, err);
  if (iserr(err)) peret("TXWCAR");
}

}  // namespace text_output
