/*
 * Cuts lines into words and matches or copies texts held in fixed-length fields and 1-based
 * arrays. The word finders share one scanner, krgnw3, and differ in the options they pass; cmsubw
 * scans by itself and counts words. Arguments that index an array are tested before it is read,
 * and a failure goes back through err with a traceback. A search without a hit is no error: it
 * only leaves found or matched at 0, so callers must look at both.
 */
#include "services/words.h"

#include <algorithm>
#include <cstdlib>

#include "services/constants.h"
#include "services/conversions.h"
#include "services/errors.h"
#include "services/message.h"
#include "services/strings.h"

namespace services {

void krgnw3(std::string_view line, int pos, int usesep, std::string_view seps, int quotes, int& found,
            int& wfirst, int& wlast, std::string& err) {
  found = 0;
  const int n = int(line.size());
  pos = std::max(pos, 1);
  if (pos > n) return;
  // A line with only blanks left needs no tabulation character, so it returns before that is
  // fetched.
  if (line.find_first_not_of(' ', std::size_t(pos - 1)) == std::string_view::npos) return;
  int tab = 9;
  krbnf1("tab", tab, err);
  if (iserr(err)) return peret("KRGNW3");
  const char tabc = char(tab);
  auto is_sep = [&](char c) { return usesep != 0 && seps.find(c) != std::string_view::npos; };

  for (int i = pos; i <= n; ++i) {
    const char c = line[std::size_t(i - 1)];
    // Separators are tested before quotes and blanks, so a quote or blank listed in seps is a word
    // by itself.
    if (is_sep(c)) {
      found = 1;
      wfirst = wlast = i;
      return;
    }
    if (quotes != 0 && c == '"') {
      // The search starts just after the opening quote. For "a b" in quotes at position 1, close
      // is index 4 and wlast is 5.
      const std::size_t close = i < n ? line.find('"', std::size_t(i)) : std::string_view::npos;
      if (close == std::string_view::npos) {
        // Puts a '?' under the unmatched quote, in a line long enough to reach position i. Unless
        // a message fails, err stays as it was, so the caller sees only found 0.
        std::string marker(std::size_t(std::max(512, i)), ' ');
        marker[std::size_t(i - 1)] = '?';
        krto1("\\n%t", line, 0, err);
        if (!iserr(err)) krto1("\\n%t", marker, 0, err);
        if (!iserr(err)) krto1("\\n \\%\\% No matching quote for quote in position %i.", "", i, err);
        if (iserr(err)) peret("KRGNW3");
        return;
      }
      found = 1;
      wfirst = i;
      wlast = int(close) + 1;
      return;
    }
    if (c == ' ' || c == tabc) continue;
    int j = i;
    while (j < n) {
      // line[j] is the character after 1-based position j, so j stops on the word's last
      // character: "ab cd" from 1 gives 1 and 2. A quote inside a word does not end it.
      const char d = line[std::size_t(j)];
      if (d == ' ' || d == tabc || is_sep(d)) break;
      ++j;
    }
    found = 1;
    wfirst = i;
    wlast = j;
    return;
  }
}

void krgnw2(std::string_view line, int pos, int usesep, std::string_view seps, int& found, int& wfirst,
            int& wlast, std::string& err) {
  krgnw3(line, pos, usesep, seps, 0, found, wfirst, wlast, err);
  if (iserr(err)) peret("KRGNW2");
}

void krgnwl(std::string_view line, int pos, int& found, int& wfirst, int& wlast, std::string& err) {
  krgnw3(line, pos, 0, " ", 0, found, wfirst, wlast, err);
  if (iserr(err)) peret("KRGNWL");
}

void cmsubw(std::string_view line, int n, int& found, int& wfirst, int& wlast, std::string& err) {
  found = 0;
  tstlei(1, n, "E 1 110", err);
  if (iserr(err)) return peretm("CMSUBW", err);
  int count = 0;
  const int len = int(line.size());
  int i = 1;
  while (i <= len) {
    if (line[std::size_t(i - 1)] == ' ') {
      ++i;
      continue;
    }
    // Only a blank ends a word here; a tabulation character is part of it. In "a bc d" word 2 is 3
    // to 4.
    int j = i;
    while (j < len && line[std::size_t(j)] != ' ') ++j;
    if (++count == n) {
      found = 1;
      wfirst = i;
      wlast = j;
      return;
    }
    i = j + 1;
  }
}

void cmrfpc(int lineno, int offset, std::string& out, const kr::Vec1<char>& store, const kr::Vec1<int>& starts,
            const kr::Vec1<int>& ends, std::string& err) {
  const std::string_view text(store.data(), std::size_t(store.size()));
  tstlei(1, lineno, "E 1 110", err);
  // lineno must fit both arrays before either is read with it.
  if (!iserr(err)) tstlei(lineno, int(std::min(starts.size(), ends.size())), "E 1 120", err);
  if (iserr(err)) return peretm("CMRFPC", err);
  // A start may be stored negative; only its size counts. With start -11, end 20 and offset 3,
  // positions 13 to 20 are copied.
  const long first = std::labs(long(starts(lineno))) + offset - 1;
  const long last = ends(lineno);
  tstlei(1, int(first), "E 1 130", err);
  // When the offset runs past the line's end nothing is read, so last is not tested and out
  // becomes blank.
  if (!iserr(err) && last >= first) tstlei(int(last), int(text.size()), "E 1 130", err);
  if (iserr(err)) return peretm("CMRFPC", err);
  std::string_view piece = last >= first ? text.substr(std::size_t(first - 1), std::size_t(last - first + 1)) : "";
  out = kr::pad(piece, out.size());
}

void cmmat(std::string_view word, std::string_view pattern, int& matched, std::string& match, int& matchlen,
           std::string& err) {
  matched = 0;
  std::fill(match.begin(), match.end(), ' ');
  matchlen = 1;
  const std::string_view pat = kr::rtrim(pattern);
  std::string_view alt;
  int hits = 0;
  if (pat == "*" || pat == "...") {
    alt = word;
    hits = 1;
  } else {
    std::size_t s = 0;
    for (;;) {
      const std::size_t bar = pat.find('|', s);
      const std::string_view a = pat.substr(s, bar == std::string_view::npos ? std::string_view::npos : bar - s);
      int eq = 0;
      // An alternative fits when it begins with the word: "LIN" against "LINEAR|LOG" gives
      // "LINEAR" and matchlen 6.
      if (a.size() >= word.size()) iccheq(a.substr(0, word.size()), word, eq, err);
      if (eq) {
        // A full match has no preference over a longer alternative: "ON" against "ON|ONLY" counts
        // two hits and matches nothing.
        if (++hits > 1) break;  // an ambiguous abbreviation
        alt = a;
      }
      if (bar == std::string_view::npos) break;
      s = bar + 1;
    }
  }
  if (hits != 1) return;
  // Tested before matched is set, so on this error matched stays 0 and match blank.
  if (match.size() < alt.size()) {
    return internal_error("E-MATCH too short", "CMMAT", err);
  }
  matched = 1;
  std::copy(alt.begin(), alt.end(), match.begin());
  matchlen = int(alt.size());
}

void krcsca(std::string_view text, int size, std::string_view name, kr::Vec1<char>& array, int start,
            std::string& err) {
  tstlei(0, start, "E 1 110", err);
  if (!iserr(err)) tstlei(size, int(array.size()), "E 1 120", err);
  if (iserr(err)) return peretm("KRCSCA", err);
  // start counts the elements before the text: with start 3, two characters go to elements 4 and 5
  // and size must be at least 5.
  incpar(start + int(text.size()), size, name, err);
  if (iserr(err)) return peret("KRCSCA");
  for (std::size_t i = 0; i < text.size(); ++i) array(start + 1 + long(i)) = text[i];
}

void gicfd(std::string_view text, int size, const kr::Vec1<std::string>& array, int first, int n, int& found,
           int& index, std::string& err) {
  constexpr int kMmlen = 200;
  found = 0;
  index = 0;
  tstlei(1, first, "E 1 110", err);
  if (!iserr(err)) tstlei(first + n - 1, std::min(size, int(array.size())), "E 1 120", err);
  if (iserr(err)) return peretm("GICFD ", err);
  if (n < 1) return;
  const int len = fbsll(text);
  if (len == 0) {
    // A text of length 0 is found at the first element that is empty or all blank.
    for (int i = first; i < first + n; ++i) {
      if (kr::rtrim(array(i)).empty()) {
        found = 1;
        index = i;
        return;
      }
    }
    return;
  }
  if (len > kMmlen) {
    krto2("\\n Must increase parameter MMLEN ", "declared locally in subroutine '%t'.", "GICFD", "", 0, 0, err);
    // A text over the limit is reported and not searched for, so found stays 0.
    if (!iserr(err)) incpar(len, kMmlen, "MMLEN", err);
    return peret("GICFD ");
  }
  const std::string_view want = text.substr(0, std::size_t(len));
  for (int i = first; i < first + n; ++i) {
    const std::string& e = array(i);
    // Together with the next test this demands a significant length of exactly len before the
    // comparison: for "AB", "ab  " goes on to it, while "A" and "ABC" are passed over.
    if (int(e.size()) < len || e[std::size_t(len - 1)] == ' ') continue;
    if (e.find_first_not_of(' ', std::size_t(len)) != std::string::npos) continue;
    int eq = 0;
    iccheq(std::string_view(e).substr(0, std::size_t(len)), want, eq, err);
    if (eq) {
      found = 1;
      index = i;
      return;
    }
  }
}

}  // namespace services
