/*
 * Reads integers and single-letter answers from the terminal or a text file, and splits comma
 * lists of positive integers held in a string. List reading goes through krini2, which either
 * hands the unit to free_format or takes the lines word by word through list_item and store.
 * krinia, krinnt, krinim and krbet are layers over its terminal mode, each adding a narrower
 * check. A wrong terminal answer is explained and asked for again only when krrec reports
 * recovery; otherwise it sets err, so batch runs stop instead of looping. Errors travel in err,
 * and each level adds its name to the traceback on the way out.
 */
#include "services/answers.h"

#include <algorithm>
#include <climits>

#include "services/constants.h"
#include "services/conversions.h"
#include "services/errors.h"
#include "services/fio.h"
#include "services/input.h"
#include "services/message.h"
#include "services/settings.h"
#include "services/strings.h"
#include "services/words.h"

namespace services {

namespace {

constexpr int kLineLen = 510;  // integer-list line buffer
constexpr int kDataLen = 500;  // of which at most this many may carry data

// One item of a list, "v" or "r*v". On a bad item returns false with the
// complaint and the offset of its column within the word.
bool list_item(std::string_view w, long long& repeat, int& value, std::string& msg, int& offset) {
  // Set first because a plain "v" leaves it at 1. For "3*-7" the result is repeat 3 and value -7.
  repeat = 1;
  std::string_view v = w;
  offset = 0;
  const std::size_t star = w.find('*');
  if (star != std::string_view::npos) {
    if (star == 0) {
      msg = "Expecting a (positive) integer.";
      return false;
    }
    if (star == w.size() - 1) {
      msg = "Expecting an integer.";
      offset = int(w.size()) - 1;
      return false;
    }
    int r = 0, valid = 0;
    // The conversion's own error text stays in this local string; the caller learns of a bad item
    // only from msg and the false return.
    std::string priv;
    krctip(w.substr(0, star), valid, r, priv);
    if (!valid) {
      msg = "Expecting a (positive) integer.";
      return false;
    }
    repeat = r;
    v = w.substr(star + 1);
    // Past the star, so a bad value is marked at its own first character: in "3*x" the offset is
    // 2.
    offset = int(star) + 1;
  }
  int valid = 0;
  std::string priv;
  krctai(v, valid, value, priv);
  if (!valid) {
    msg = "Expecting an integer.";
    return false;
  }
  return true;
}

// Stores value into the next places of the list, as many as are still wanted.
void store(kr::Vec1<int>& values, int first, int n, int stride, long long count, long long repeat, int value) {
  // The bound n cuts a repeat that runs over: with n 5, count 3 and repeat 4 only k 3 and 4 are
  // written. The caller still adds the full repeat to its count, which is how krini2 notices the
  // surplus.
  for (long long k = count; k < std::min<long long>(count + repeat, n); ++k)
    values(first + long(stride * k)) = value;
}

// Shows where on the line a problem lies, then the complaint.
void show_problem(std::string_view line, bool terminal, int col, int wfirst, int wlast, const std::string& msg,
                  std::string& err) {
  const int len = fbsll(line);
  int tab = 9;
  krbnf1("tab", tab, err);
  if (iserr(err)) return;
  // The whole line is shown when it comes from the terminal or fits the width; otherwise only the
  // offending word is. Columns are 1-based and col must be at least 1.
  if (terminal || (col <= 78 && len <= 79)) {
    std::string marker(std::size_t(col), ' ');
    // Tabs of the line are repeated in the marker, so that the "?" stays under its column however
    // wide a tab is shown.
    for (int i = 1; i < col; ++i)
      if (i <= int(line.size()) && line[std::size_t(i - 1)] == char(tab)) marker[std::size_t(i - 1)] = char(tab);
    marker[std::size_t(col - 1)] = '?';
    krto1("\\n%t", line.substr(0, std::size_t(len)), 0, err);
    if (!iserr(err)) krto1("%t", marker, 0, err);
  } else {
    // For a long file line the mark goes under the last character of the word, not under col.
    krto1("%t", line.substr(std::size_t(wfirst - 1), std::size_t(wlast - wfirst + 1)), 0, err);
    if (!iserr(err)) krto1("%t", std::string(std::size_t(wlast - wfirst), ' ') + "?", 0, err);
  }
  if (!iserr(err)) krto1("%t", msg, 0, err);
}

// Free-format read of n integers from a text file; false when they could
// not all be read (the reason has been written).
bool free_format(int unit, kr::Vec1<int>& values, int first, int n, int stride, std::string& err) {
  long long count = 0;
  std::string rec;
  while (count < n) {
    int rc = fio::read_line(unit, rec);
    bool bad = rc > 0;
    if (rc == 0) {
      int len = 0;
      krisex(rec, len, err);
      if (iserr(err)) return false;
      rec.resize(std::size_t(len));
      // Separators become blanks, so "1,,2" gives two numbers here, whereas the "kr" style of
      // krini2 accepts just one comma after a number.
      for (char& c : rec)
        if (c == '\t' || c == ',') c = ' ';
      std::size_t s = 0;
      // Reading stops as soon as n values are in; whatever else stands on that line is ignored,
      // unlike in the "kr" style.
      while (!bad && count < n && (s = rec.find_first_not_of(' ', s)) != std::string::npos) {
        std::size_t e = std::min(rec.find(' ', s), rec.size());
        long long repeat = 1;
        int value = 0, offset = 0;
        std::string msg;
        if (!list_item(std::string_view(rec).substr(s, e - s), repeat, value, msg, offset)) bad = true;
        else {
          store(values, first, n, stride, count, repeat, value);
          count += repeat;
        }
        s = e;
      }
    }
    if (rc == -1 || bad) {
      krto1(rc == -1 ? "\\n  End of file reached unexpectedly while reading %s" : "\\n  There was an error reading %s",
            "data from a text file.", 0, err);
      return false;
    }
  }
  return true;
}

}  // namespace

// done becomes 1 only when exactly n values were taken ("kr") or the first n were found ("ft"). A
// done of 0 with err empty means that no line was got or that a problem in a file was already
// shown, so callers must test both.
void krini2(int unit, std::string_view style, int size, kr::Vec1<int>& values, int first, int n, int stride,
            int& done, std::string& err) {
  done = 0;
  if (style != "kr" && style != "ft") {
    return internal_error("E-Unexpected STYLE", "KRINI2", err);
  }
  if (unit == 0 && style == "ft") {
    return internal_error("E-Bad terminal STYLE", "KRINI2", err);
  }
  tstlei(1, first, "E 1 110", err);
  if (!iserr(err)) tstlei(0, n, "E 1 120", err);
  if (!iserr(err)) tstlei(first + n - 1, size, "E 1 130", err);
  // Every place written, stride included, must lie in the array.
  if (!iserr(err)) tstlei(size, int(values.size()), "E 1 130", err);
  if (!iserr(err) && n > 0) {
    // The test of first + n - 1 ignores the stride: first 2, n 3 and stride 4 end at place 10, not
    // 4. Both bounds are tested because a negative stride runs downwards. The sum is made in long
    // long and clamped so that the cast to int cannot wrap.
    const long long last = first + (long long)stride * (n - 1);
    tstlei(1, int(std::clamp<long long>(last, INT_MIN, INT_MAX)), "E 1 130", err);
    if (!iserr(err)) tstlei(int(std::clamp<long long>(last, INT_MIN, INT_MAX)), size, "E 1 130", err);
  }
  if (iserr(err)) return peretm("KRINI2", err);
  int rec = 0;
  krrec(rec, err);
  if (iserr(err)) return peret("KRINI2");

  if (style == "ft") {
    if (free_format(unit, values, first, n, stride, err)) done = 1;
    if (iserr(err)) peret("KRINI2");
    return;
  }

  const bool terminal = unit == 0;
  std::string line;
  // Wider than int because repeats add up without being cut at n.
  long long count = 0;
  int lastf = 1, lastl = 1;  // the last word taken
  for (;;) {
    std::string msg;
    int col = 0, wf = 0, wl = 0;
    bool too_long = false;
    // Tested before any read, so n 0 succeeds without taking a line, and a list may spread over
    // several lines.
    if (count == n) {
      done = 1;
      return;
    }
    if (count > n) {
      msg = "Expecting " + itoc(n) + " integers but found (at least) " + itoc(count) + ".";
      // line still holds the last line read, so the mark falls on the end of its last word, which
      // may be a comma.
      col = wl = lastl;
      wf = lastf;
    } else {
      line.assign(kLineLen, ' ');
      int got = 0;
      krinc2(unit, line, got, err);
      if (iserr(err)) return peret("KRINI2");
      if (!got) return;
      // The buffer is ten places longer than the data may be, so text in columns 501 to 510
      // reveals a line that is too long.
      too_long = line.find_first_not_of(' ', kDataLen) != std::string::npos;
      if (!too_long) {
        int pos = 1, found = 0;
        // Starts false on each line, so a comma is skipped only directly after a number on the
        // same line; any other comma goes to list_item as a word.
        bool after_number = false;
        for (;;) {
          krgnw2(line, pos, 1, ",", found, wf, wl, err);
          if (iserr(err)) return peret("KRINI2");
          if (!found) break;
          pos = wl + 1;
          lastf = wf;
          lastl = wl;
          const std::string_view w = std::string_view(line).substr(std::size_t(wf - 1), std::size_t(wl - wf + 1));
          if (w == "," && after_number) {
            after_number = false;
            continue;
          }
          long long repeat = 1;
          int value = 0, offset = 0;
          if (!list_item(w, repeat, value, msg, offset)) {
            // Both parts count along the line: in "4 3*x" the word starts at column 3 and the
            // offset is 2, giving column 5.
            col = wf + offset;
            break;
          }
          // Values are stored before the rest of the line is checked, so after a failure the array
          // may be partly overwritten.
          if (count < n) store(values, first, n, stride, count, repeat, value);
          count += repeat;
          after_number = true;
        }
        if (msg.empty()) continue;  // line taken: check the count, read on
      }
    }

    if (too_long) {
      if (!terminal) krto("\\n (Reading integer data from a text file.)", err);
      if (!iserr(err)) krto1(" \\%\\% Line is too long. Line length should not exceed %i.", "", kDataLen, err);
      if (!iserr(err)) krto1(" Positions 1 to 70 in this line are \\n '%s'", line.substr(0, 70), 0, err);
      // Offset 459 and length 51 give columns 460 to 510, the end of the buffer, so the excess
      // past column 500 is visible.
      if (!iserr(err))
        krtog('t', 0, " Positions %i to %i in this line are \\n '%s'", "\\x", "\\x", line.substr(459, 51), "", "",
              460, 510, 0.0f, 0.0f, err);
    } else {
      show_problem(line, terminal, col, wf, wl, msg, err);
    }
    if (iserr(err)) return peret("KRINI2");
    if (!rec) {
      seterr(err, "E-Unexpected input in non-recovery mode");
      return peretm("KRINI2", err);
    }
    // A file cannot be asked again; the caller sees done 0 with err empty.
    if (!terminal) return;
    if (n == 1) krto("\\n Please input the integer again.", err);
    else krto1("\\n Please input the %i integers again.", "", n, err);
    if (iserr(err)) return peret("KRINI2");
    // The whole list is typed again, and the new values overwrite those already stored.
    count = 0;
  }
}

void krinia(int size, kr::Vec1<int>& values, int first, int n, int stride, std::string& err) {
  int done = 0;
  krini2(0, "kr", size, values, first, n, stride, done, err);
  if (iserr(err)) return peret("KRINIA");
  // On the terminal a bad list is either retried or set as an error, so done is 0 here only when
  // krinc2 got no line.
  if (done == 0) {
    internal_error("E-DONEOK problem", "KRINIA", err);
  }
}

void krinnt(int& value, std::string& err) {
  // Reading into a one-element array leaves the caller's value untouched when the read fails.
  kr::Vec1<int> one(1, value);
  krinia(1, one, 1, 1, 1, err);
  if (iserr(err)) return peret("KRINNT");
  value = one(1);
}

void krinim(int& value, int minimum, std::string& err) {
  int rec = 0;
  krrec(rec, err);
  if (iserr(err)) return peret("KRINIM");
  for (;;) {
    int v = 0;
    krinnt(v, err);
    if (iserr(err)) return peret("KRINIM");
    if (v >= minimum) {
      value = v;
      return;
    }
    krto1("\\n Your response must be greater than or equal to %i.", "", minimum, err);
    if (iserr(err)) return peret("KRINIM");
    if (!rec) {
      seterr(err, "E-Unexpected input in non-recovery mode");
      return peretm("KRINIM", err);
    }
    krto(" Please enter your response again.", err);
    if (iserr(err)) return peret("KRINIM");
  }
}

void krbet(int minimum, int maximum, int& value, std::string& err) {
  // With minimum above maximum no answer could be accepted and the loop would keep asking.
  tstlei(minimum, maximum, "E 1 110", err);
  if (iserr(err)) return peretm("KRBET ", err);
  int rec = 0;
  krrec(rec, err);
  if (iserr(err)) return peret("KRBET ");
  for (;;) {
    int v = 0;
    krinnt(v, err);
    if (iserr(err)) return peret("KRBET ");
    if (v < minimum) krto2("\\n Your input %i is lower than expected.", "\\n  It must be at least %i.", "", "", v,
                           minimum, err);
    else if (v > maximum)
      krto2("\\n Your input %i is larger than expected.", "\\n  It must not be more than %i.", "", "", v, maximum,
            err);
    else {
      value = v;
      return;
    }
    if (iserr(err)) return peret("KRBET ");
    if (!rec) {
      seterr(err, "E-INVALID INPUT IN NON-RECOVERY MODE");
      return peretm("KRBET ", err);
    }
    krto2("\\n Please input the integer again.", "\\n  (It must be between %i and %i.)", "", "", minimum, maximum,
          err);
    if (iserr(err)) return peret("KRBET ");
  }
}

void ansck(char& answer, std::string_view letters, std::string& err) {
  int rec = 0;
  krrec(rec, err);
  if (iserr(err)) return peret("ANSCK ");
  for (;;) {
    std::string line(1, ' ');
    krincs(line, err);
    if (iserr(err)) return peret("ANSCK ");
    const char a = line[0];
    // The letter as typed is tried before its other case, so letters may hold both cases with
    // different meanings. The answer has the case used in letters: "Y" against "yn" gives 'y'.
    const char swapped = a == kr::upper(a) ? kr::lower(a) : kr::upper(a);
    if (letters.find(a) != std::string_view::npos) {
      answer = a;
      return;
    }
    if (letters.find(swapped) != std::string_view::npos) {
      answer = swapped;
      return;
    }
    krto1(" Your choice '%t' is not one of those expected.", std::string(1, a), 0, err);
    if (!iserr(err) && letters.size() <= 20) {
      krto(" Your choice must be one of the following:", err);
      std::string list;
      for (char c : letters) list += std::string("  ") + c;
      if (!iserr(err)) krto1("%s", list, 0, err);
    }
    if (iserr(err)) return peret("ANSCK ");
    if (!rec) {
      seterr(err, "E-Unexpected choice in batch");
      return peretm("ANSCK ", err);
    }
    krto("Please enter your choice again.", err);
    if (iserr(err)) return peret("ANSCK ");
  }
}

// num counts the pieces tried, including one that fails, and valid becomes 1 only once the last
// piece has converted. "12,7" gives num 2 and values 12 and 7.
void krpli(std::string_view text, int maxnum, int& num, kr::Vec1<int>& values, int& valid, std::string& err) {
  constexpr std::size_t kWork = 128;
  num = 0;
  valid = 0;
  // Trailing blanks do not count towards the limit, and text that passes fits the work string
  // whole.
  if (fbsll(text) > int(kWork)) {
    return internal_error("E-TempString is not long enough", "KRPLI", err);
  }
  std::string work = kr::pad(text, kWork);
  for (;;) {
    const std::size_t comma = work.find(',');
    // An empty piece before a comma, as in ",4" or "3,,4", ends the parse with valid 0 and no
    // error.
    if (comma == 0) return;
    const std::string_view piece =
        kr::rtrim(std::string_view(work).substr(0, comma == std::string::npos ? kWork : comma));
    ++num;
    if (num > maxnum || num > values.size()) {
      return internal_error("E-MaxNumValues is not large enough", "KRPLI", err);
    }
    int ok = 0;
    // Here the conversion gets the caller's err, not a private one as in list_item.
    krctip(piece, ok, values(num), err);
    if (!ok) return;
    if (comma == std::string::npos) {
      valid = 1;
      return;
    }
    work = kr::pad(std::string_view(work).substr(comma + 1), kWork);
  }
}

}  // namespace services
