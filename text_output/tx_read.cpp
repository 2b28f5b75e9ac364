// Reading array values from text data files and the terminal.
#include "text_output/tx_read.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <cstdint>

#include "header_array/ha_common.h"
#include "services/answers.h"
#include "services/constants.h"
#include "services/conversions.h"
#include "services/errors.h"
#include "services/fio.h"
#include "services/input.h"
#include "services/message.h"
#include "services/settings.h"
#include "services/strings.h"
#include "services/words.h"
#include "text_output/tx_write.h"

namespace text_output {

using namespace services;
namespace fio = services::fio;

namespace {

// Fills caller-owned arrays with numbers taken from text, where unit 0 is the terminal and other
// units are files. Two readers do the work here: free_read runs over lines and ignores surplus
// values, while krinra goes line by line, decodes each word with krctmr and rejects a surplus.
// r7rvtx and r2iatx cut a column-major block into rows or columns and start a reader for each,
// giving it a first element and a stride; r2iatx takes its integer lists through krini2. Values
// are stored as they are read, so a failed read can leave the array partly filled.
constexpr int kLineLen = 512;  // the line reader's whole line
// The gap between 500 and 512 lets krinra see text beyond the limit and report the line as too
// long.
constexpr int kMaxLine = 500;  // longest line of values

// One number of a free-format read.
bool parse_number(std::string_view t, float& v) {
  // Works on a copy because from_chars knows no D exponent: "1.5d3" becomes "1.5E3" and gives
  // 1500.
  std::string s(t);
  for (char& c : s)
    if (c == 'd' || c == 'D') c = 'E';
  const char* b = s.data();
  // from_chars accepts no leading plus sign, so it is stepped over.
  if (!s.empty() && s[0] == '+') ++b;
  const auto r = std::from_chars(b, s.data() + s.size(), v);
  // The whole word must be used up, so "1.2x" fails. Out-of-range values fail through ec, and
  // "inf" and "nan", which from_chars does accept, fail on isfinite.
  return r.ec == std::errc() && r.ptr == s.data() + s.size() && std::isfinite(v);
}
bool parse_number(std::string_view t, int& v) {
  const char* b = t.data();
  if (!t.empty() && t[0] == '+') ++b;
  const auto r = std::from_chars(b, t.data() + t.size(), v);
  // Parsing "3.0" stops at the point, short of the end, so it does not pass as an integer.
  return r.ec == std::errc() && r.ptr == t.data() + t.size();
}

// The free-format read of count values: from the start of the next line,
// over as many lines as needed, values separated by commas and/or blanks
// ("n*v" stands for n copies of v); what follows the last value on its last
// line is not read. At the end of the file or on a bad value the message is
// written and false returned (err set only by a failing write).
template <class T, class Store>
bool free_read(int unit, char sepch, std::int64_t count, Store store, std::string& err) {
  // k runs on across lines. A count of 0 returns true without taking a line.
  std::int64_t k = 0;
  std::string line;
  while (k < count) {
    int rc = 0;
    if (unit == 0) {
      line.assign(kLineLen, ' ');
      int done = 0;
      krinc2(0, line, done, err);
      if (iserr(err)) return false;
      // When the terminal gives no line the read fails here without the message written further
      // down.
      if (done == 0) return false;
    } else {
      rc = fio::read_line(unit, line);
    }
    std::size_t p = 0;
    // A run of separators is one gap: "1,,2" gives two values, not an empty one between them.
    const auto is_sep = [&](char c) { return c == ' ' || c == ',' || c == '\t' || c == sepch; };
    while (rc == 0 && k < count) {
      while (p < line.size() && is_sep(line[p])) ++p;
      // A blank or used-up line leaves rc at 0, so the outer loop fetches the next one.
      if (p >= line.size()) break;
      std::size_t q = p;
      while (q < line.size() && !is_sep(line[q])) ++q;
      const std::string_view w = std::string_view(line).substr(p, q - p);
      p = q;
      std::int64_t rep = 1;
      std::string_view num = w;
      // "3*1.5" splits into rep 3 and num "1.5". Both "*5" and "3*" fail because an empty string
      // does not parse, while "0*7" is accepted and stores nothing.
      const std::size_t star = w.find('*');
      if (star != std::string_view::npos) {
        int r = 0;
        if (!parse_number(w.substr(0, star), r) || r < 0) {
          rc = 1;
          break;
        }
        rep = r;
        num = w.substr(star + 1);
      }
      T v{};
      if (!parse_number(num, v)) {
        rc = 1;
        break;
      }
      // Copies beyond count are dropped silently: with count 5 and k at 4, "3*0" stores one value
      // and the read succeeds.
      for (std::int64_t r = 0; r < rep && k < count; ++r) store(k++, v);
    }
    if (rc != 0) {
      // An rc of -1 selects the end-of-file text; other nonzero codes, including the 1 set above
      // for a bad word, give the general one.
      krto1(rc == -1 ? "\\n  End of file reached unexpectedly while reading %s" : "\\n  There was an error reading %s",
            "data from a text file.", 0, err);
      return false;
    }
  }
  return true;
}

// The report of a bad line: the line (or the word) with a marker line
// whose "?" stands under position errpos, then the message.
void report_line(std::string_view line, bool whole, int wfirst, int wlast, int errpos, std::string_view msg,
                 char tabc, std::string& err) {
  if (whole) {
    const int sig = fbsll(line);
    krto1("\\n%t", line.substr(0, std::size_t(std::max(sig, 1))), 0, err);
    std::string marker(std::size_t(std::max(errpos, 1)), ' ');
    // Tabs are copied to the same positions in the marker, so the "?" lines up whatever the tab
    // width.
    for (int i = 1; i < errpos && i <= int(line.size()); ++i)
      if (line[std::size_t(i - 1)] == tabc) marker[std::size_t(i - 1)] = tabc;
    marker.back() = '?';
    if (!iserr(err)) krto1("%t", marker, 0, err);
  } else {
    // In this form errpos is not used: the "?" goes under the last character of the word. The word
    // must not be empty, since marker.back() needs a character.
    const std::string_view word = line.substr(std::size_t(wfirst - 1), std::size_t(wlast - wfirst + 1));
    krto1("%t", word, 0, err);
    std::string marker(word.size(), ' ');
    marker.back() = '?';
    if (!iserr(err)) krto1("%t", marker, 0, err);
  }
  if (!iserr(err)) krto1("%t", msg, 0, err);
}

}  // namespace

// Splits a word at its first "*" into a repeat count and a number; without a star the count is 1.
// A bad word comes back as ok 0 with msg and errpos, a position counted from 1 within the word,
// while err carries failures of the conversion calls. count may already be set when ok is 0, so
// test ok first.
void krctmr(std::string_view word, int& ok, int& count, float& value, std::string& msg, int& errpos,
            std::string& err) {
  ok = 0;
  const std::size_t star = word.find('*');
  std::string_view real = word;
  int realpos = 1;
  if (star == std::string_view::npos) {
    count = 1;
  } else if (star == 0) {
    msg = "Expecting a (positive) integer.";
    errpos = 1;
    return;
  } else if (star + 1 == word.size()) {
    msg = "Expecting a real number.";
    errpos = int(word.size());
    return;
  } else {
    int valid = 0, n = 0;
    krctip(word.substr(0, star), valid, n, err);
    if (iserr(err)) return peret("KRCTMR");
    if (valid == 0) {
      msg = "Expecting a (positive) integer.";
      errpos = 1;
      return;
    }
    count = n;
    real = word.substr(star + 1);
    // In "3*abc" star is 1, so the number begins at position 3, which is where errpos points if it
    // is bad.
    realpos = int(star) + 2;
  }
  int valid = 0;
  krchtr(real, valid, value, err);
  if (iserr(err)) return peret("KRCTMR");
  if (valid == 0) {
    msg = "Expecting a real number.";
    errpos = realpos;
    return;
  }
  ok = 1;
}

// Stores number values at start, start + stride and so on. Bad data or a missing line normally
// gives ok 0; when err is set, ok may still hold the caller's value.
void krinra(int unit, std::string_view style, std::span<float> a, int start, int number, int stride, int& ok,
            std::string& err) {
  if (style != "kr" && style != "ft") return services::internal_error("E-Unexpected STYLE", "KRINRA", err);
  if (unit == 0 && style != "kr") return services::internal_error("E-Bad terminal STYLE", "KRINRA", err);
  // The last element touched, in 64 bits so that the product cannot overflow: start 2, number 3,
  // stride 4 gives 10. It is checked against both ends of the array because a negative stride runs
  // downwards.
  const std::int64_t last = std::int64_t(start) + std::int64_t(std::max(number, 1) - 1) * stride;
  tstlei(1, start, "E 1 110", err);
  if (!iserr(err)) tstlei(0, number, "E 1 120", err);
  if (!iserr(err) && number > 0) header_array::chk_le(last, std::int64_t(a.size()), "E 1 130", err);
  if (!iserr(err) && number > 0) header_array::chk_le(1, last, "E 1 130", err);
  if (iserr(err)) return peret("KRINRA");
  int rec = 0;
  // rec is tested once a line has proved bad: 0 turns bad input into an error in err.
  krrec(rec, err);
  if (iserr(err)) return peret("KRINRA");
  auto put = [&](std::int64_t k, float v) { a[std::size_t(start - 1 + k * stride)] = v; };
  if (style == "ft") {
    ok = free_read<float>(unit, ',', number, put, err) ? 1 : 0;
    if (iserr(err)) peret("KRINRA");
    return;
  }
  int tab = 9;
  krbnf1("tab", tab, err);
  if (iserr(err)) return peret("KRINRA");
  const char tabc = char(tab);
  std::int64_t count = 0;
  std::string line;
  std::string msg;
  for (;;) {
    // Tested before each line, so a number of 0 succeeds without reading, and values may be spread
    // over several lines.
    if (count == number) {
      ok = 1;
      return;
    }
    line.assign(kLineLen, ' ');
    int got = 0;
    krinc2(unit, line, got, err);
    if (iserr(err)) return peret("KRINRA");
    if (got == 0) {
      ok = 0;
      return;
    }
    bool bad = false;
    // The search starts at index 500, which is column 501, so trailing blanks do not make a line
    // too long.
    if (line.find_first_not_of(' ', kMaxLine) != std::string::npos) {
      if (unit != 0) krto("\\n (Reading real data from a text file.)", err);
      if (!iserr(err)) krto1(" \\%\\% Line is too long. Line length should not exceed %i.", "", kMaxLine, err);
      if (!iserr(err)) krto1(" Positions 1 to 70 in this line are \\n '%s'", line.substr(0, 70), 0, err);
      if (!iserr(err))
        krto2(" Positions %i to %i in this line are \\n '%s'", "\\x", line.substr(459, 51), "", 460, 510, err);
      if (iserr(err)) return peret("KRINRA");
      bad = true;
    }
    // lastwf and lastw keep the bounds of the latest word, because the surplus check after the
    // loop has to point at it.
    int pos = 1, wf = 0, wl = 0, lastw = 0, lastwf = 0;
    bool after_number = false;
    while (!bad) {
      int found = 0;
      krgnw2(line, pos, 1, ",", found, wf, wl, err);
      if (iserr(err)) return peret("KRINRA");
      if (found == 0) break;
      pos = wl + 1;
      lastw = wl;
      lastwf = wf;
      const std::string_view word = std::string_view(line).substr(std::size_t(wf - 1), std::size_t(wl - wf + 1));
      // One comma is skipped after a number, so a trailing comma is accepted. A leading or doubled
      // comma goes on to krctmr like any other word; after_number starts false on each line.
      if (word == "," && after_number) {
        after_number = false;
        continue;
      }
      int wok = 0, n = 0, errpos = 0;
      float v = 0.0f;
      krctmr(word, wok, n, v, msg, errpos, err);
      if (iserr(err)) return peret("KRINRA");
      if (wok == 0) {
        // The wording from krctmr is replaced by a general one, but its errpos is kept: a word at
        // column 5 with errpos 3 is marked at column 7.
        msg = "Expecting one or more real numbers.";
        const int at = wf + errpos - 1;
        const bool whole = unit == 0 || (at <= 78 && fbsll(line) <= 79);
        report_line(line, whole, wf, wl, at, msg, tabc, err);
        if (iserr(err)) return peret("KRINRA");
        bad = true;
        break;
      }
      // Storing stops at number, but count takes the full repeat. With number 5 and count 4, "3*0"
      // stores one value and makes count 7, which the check below reports as a surplus.
      for (std::int64_t r = 0; r < n && count + r < number; ++r) put(count + r, v);
      count += n;
      after_number = true;
    }
    if (!bad && count > number) {
      msg = "Expecting " + itoc(number) + " real numbers but found (at least) " + itoc(count) + ".";
      const bool whole = unit == 0 || (lastw <= 78 && fbsll(line) <= 79);
      report_line(line, whole, lastwf, lastw, lastw, msg, tabc, err);
      if (iserr(err)) return peret("KRINRA");
      bad = true;
    }
    if (!bad) continue;
    // A bad line has three outcomes: an error outside recovery mode, ok 0 for a file, or a fresh
    // request at the terminal.
    if (rec == 0) {
      seterr(err, "E-Unexpected input in non-recovery mode");
      return peretm("KRINRA", err);
    }
    if (unit != 0) {
      ok = 0;
      return;
    }
    if (number == 1) {
      krto("\\n Please input the number again.", err);
    } else {
      krto1("\\n Please input the %i numbers again.", "", number, err);
    }
    if (iserr(err)) return peret("KRINRA");
    // The terminal user must retype the full list, which overwrites what was stored before the bad
    // line.
    count = 0;
  }
}

// Reads a section of up to seven dimensions into v from element start, as consecutive n1 by n2
// sheets. ok starts at 0 and becomes 1 when everything has been read, so an early return reports
// failure by itself.
void r7rvtx(int unit, std::string_view dftopt, int rank, const Dims7& n, std::span<float> v, int start, char sepch,
            int& ok, std::string& err) {
  ok = 0;
  if (rank < 0 || rank > 7) return services::internal_error("E-Unexpected rank", "R7RVTX", err);
  std::int64_t total = 1;
  for (int k = 0; k < rank; ++k) {
    if (n[std::size_t(k)] < 0) return services::internal_error("E-Unexpected RDSZ", "R7RVTX", err);
    total *= n[std::size_t(k)];
    if (total > (std::int64_t(1) << 40)) total = std::int64_t(1) << 40;  // beyond any array
  }
  // An empty section succeeds without reading or prompting.
  if (total == 0) {
    ok = 1;
    return;
  }
  // The whole section must fit before anything is read.
  if (start < 1 || std::int64_t(start) - 1 + header_array::size_product(n) > std::int64_t(v.size()))
    return services::internal_error("E-Array too small for the data", "R7RVTX", err);
  const int n1 = n[0], n2 = n[1];
  auto sheet = [&](std::int64_t first, std::int64_t count, std::int64_t stride) {
    return free_read<float>(unit, sepch, count, [&](std::int64_t k, float x) { v[std::size_t(first - 1 + k * stride)] = x; },
                            err);
  };
  // A vector on a file is one list, so "row" and "col" make no difference; "sso" picks the
  // free-format reader.
  if (unit != 0 && rank == 1) {
    if (header_array::size_product(n) != n1)
      return services::internal_error("E-Unexpected RDSZ(2..7)", "R7RVTX", err);
    if (dftopt == "sso") {
      ok = sheet(start, n1, 1) ? 1 : 0;
      if (iserr(err)) peret("R7RVTX");
      return;
    }
    krinra(unit, "kr", v, start, n1, 1, ok, err);
    if (iserr(err)) peret("R7RVTX");
    return;
  }
  const bool bycol = dftopt == "col";
  if (!bycol && dftopt != "row" && dftopt != "sso")
    return services::internal_error("E- Bad value of data format option DFTOPT on file", "R7RVTX", err);
  std::array<int, 7> ones{};
  ones.fill(1);
  // The prompt at the terminal for the section (starts, counts).
  auto prompt = [&](const std::array<int, 7>& st, const std::array<int, 7>& cn) {
    std::string sec;
    int len = 0;
    krcpsz(std::max(rank, 1), st, cn, sec, len, err);
    if (!iserr(err)) krto1("\\n%s", " Please input the " + sec.substr(0, 110) + " entries.", 0, err);
  };
  // base is the offset just before the current column or sheet; the readers count elements from 1,
  // hence the base + 1 and base + i1 below.
  std::int64_t base = start - 1;
  std::array<int, 7> idx{};
  idx.fill(1);
  // The number of sheets, that is the product of dimensions 3 to 7.
  const std::int64_t outer = header_array::size_product(n) / (std::int64_t(n1) * n2);
  for (std::int64_t m = 0; m < outer; ++m) {
    if (bycol) {
      for (int i2 = 1; i2 <= n2; ++i2) {
        if (unit == 0) {
          std::array<int, 7> st = idx, cn = ones;
          st[0] = 1;
          cn[0] = n1;
          st[1] = i2;
          prompt(st, cn);
          if (iserr(err)) return peret("R7RVTX");
        }
        int rok = 0;
        krinra(unit, "kr", v, int(base + 1), n1, 1, rok, err);
        if (iserr(err)) return peret("R7RVTX");
        if (rok == 0) return;
        base += n1;
      }
    } else {
      for (int i1 = 1; i1 <= n1; ++i1) {
        int rok = 0;
        if (unit == 0) {
          std::array<int, 7> st = idx, cn = ones;
          st[0] = i1;
          st[1] = 1;
          cn[1] = n2;
          prompt(st, cn);
          if (iserr(err)) return peret("R7RVTX");
          // Row i1 starts at base + i1 and steps by n1. With n1 2, n2 3 and start 1, row 2 fills
          // elements 2, 4 and 6, and the next sheet has base 6.
          krinra(0, "kr", v, int(base + i1), n2, n1, rok, err);
        } else if (dftopt == "row") {
          krinra(unit, "kr", v, int(base + i1), n2, n1, rok, err);
        } else {
          // Each row is a separate free-format read, so it starts on a new line and anything left
          // on the previous row's last line is skipped.
          rok = sheet(base + i1, n2, n1) ? 1 : 0;
        }
        if (iserr(err)) return peret("R7RVTX");
        if (rok == 0) return;
      }
      base += std::int64_t(n1) * n2;
    }
    // Steps the indices of dimensions 3 to 7 like an odometer, the third fastest, matching the
    // storage order. They are used in the terminal prompts.
    for (int d = 2; d < 7; ++d) {
      if (++idx[std::size_t(d)] <= n[std::size_t(d)]) break;
      idx[std::size_t(d)] = 1;
    }
  }
  ok = 1;
}

// Reads a rows by cols block into m, declared ld1 by ld2, choosing the reading order from the
// shape on the file (flndim, flsz1, flsz2). ok is cleared on failure but not set on success, when
// it keeps the value the caller passed in.
void r2iatx(int unit, int ld1, int ld2, kr::Vec1<int>& m, int row1, int col1, int rows, int cols, int flndim,
            int flsz1, int flsz2, std::string_view dftopt, int& ok, std::string& err) {
  if (dftopt != "row" && dftopt != "col" && dftopt != "sso")
    return services::internal_error("E-Unexpected DFTOPT", "R2IATX", err);
  // The sums and the product are formed in 64 bits, so large arguments cannot wrap round and pass
  // the test.
  if (row1 < 1 || col1 < 1 || rows < 0 || cols < 0 || std::int64_t(row1) + rows - 1 > ld1 ||
      std::int64_t(col1) + cols - 1 > ld2 || ld1 < 0 || ld2 < 0 || std::int64_t(ld1) * ld2 > m.size())
    return services::internal_error("E-Not enough room in array", "R2IATX", err);
  const int size = ld1 * ld2;
  // A list read: count values from element first with the stride; false
  // when the read failed (ok is then 0).
  auto list = [&](int first, int count, int stride) {
    int lok = 0;
    krini2(unit, "kr", size, m, first, count, stride, lok, err);
    if (iserr(err)) return false;
    if (lok == 0) ok = 0;
    return lok != 0;
  };
  auto sheet = [&](int first, int count, int stride) {
    const bool done = free_read<int>(unit, ',', count, [&](std::int64_t k, int x) { m(first + long(k) * stride) = x; },
                                     err);
    if (!done) ok = 0;
    return done;
  };
  auto read = [&](bool spread, int first, int count, int stride) {
    return spread ? sheet(first, count, stride) : list(first, count, stride);
  };
  // With ld1 4, row1 2 and col1 3 this is element 10. The next entry down is 11 and the next one
  // along the row is 14, hence strides 1 and ld1.
  const int at = (col1 - 1) * ld1 + row1;  // element (row1, col1)
  const bool sso = dftopt == "sso";
  if (unit != 0 && flndim == 1) {
    if (flsz2 != 1) return services::internal_error("E-Unexpected FLSZ2", "R2IATX", err);
    // A one-dimensional file fills a column if its length equals rows, which is tried first, or
    // else a row if it equals cols.
    if (rows == flsz1) {
      read(sso, at, flsz1, 1);
    } else if (cols == flsz1) {
      read(sso, at, flsz1, ld1);
    } else {
      return services::internal_error("E-FLSZ1 problem", "R2IATX", err);
    }
  } else if ((unit == 0 && rows >= 2 && cols >= 2) || (unit != 0 && flndim == 2 && flsz1 == rows && flsz2 == cols)) {
    if (dftopt == "col") {
      for (int j = 1; j <= cols; ++j) {
        if (unit == 0) krto2("\\n Please input the %i entries in", " column %i of this matrix.", "", "", rows, j, err);
        // Stops at the first failure; ok or err is already set, and err is dealt with at the
        // common exit.
        if (iserr(err) || !read(false, at + (j - 1) * ld1, rows, 1)) break;
      }
    } else {
      for (int i = 1; i <= rows; ++i) {
        if (unit == 0) krto2("\\n Please input the %i entries in", " row %i of this matrix.", "", "", cols, i, err);
        if (iserr(err) || !read(sso, at + i - 1, cols, ld1)) break;
      }
    }
  } else if (unit == 0) {
    krto1("\\n Please input the %i integers.", "", rows * cols, err);
    if (!iserr(err)) {
      if (rows > 1) {
        read(false, at, rows, 1);
      } else {
        read(false, at, cols, ld1);
      }
    }
  } else if (rows == 1) {
    // Here the file's shape differs from the one-row block, which is filled as if from a single
    // column: under "col" that column is one list, otherwise each entry is a read of its own.
    if (dftopt == "col") {
      read(false, at, cols, ld1);
    } else {
      for (int j = 0; j < cols && !iserr(err); ++j)
        if (!read(sso, at + j * ld1, 1, 1)) break;
    }
  } else if (cols == 1) {
    // The mirror case: a one-column block filled as if from a single row, so "col" reads entry by
    // entry and the other options read one list.
    if (dftopt == "col") {
      for (int i = 0; i < rows && !iserr(err); ++i)
        if (!read(false, at + i, 1, 1)) break;
    } else {
      read(sso, at, rows, 1);
    }
  } else {
    // The file's shape fits no way of filling the block.
    krto2("\\n The data on the file (%i by %i)", " do not fit the block to be read: nothing was read.", "", "", flsz1,
          flsz2, err);
    // A shape mismatch is reported through ok with a message, not through err.
    ok = 0;
  }
  if (iserr(err)) peret("R2IATX");
}

}  // namespace text_output
