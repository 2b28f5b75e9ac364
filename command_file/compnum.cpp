/*
 * Turns typed lines into stored component numbers with a small state machine that lives on from
 * line to line. A number is held back in the state until the next word shows whether it stands
 * alone or opens a range, and only then goes into the list. While entries keep rising no duplicate
 * is possible, so the index of runs is built only at the first entry out of order. Action 's' or
 * 'w' must come before 'c' or 'e', because only the first two reset list and state. The terminal
 * reader drives this line by line; the array position routine stands apart.
 */
#include "command_file/compnum.h"

#include <algorithm>

#include "command_file/arglist.h"
#include "services/conversions.h"
#include "services/errors.h"
#include "services/input.h"
#include "services/message.h"
#include "services/run_state.h"
#include "services/words.h"

namespace command_file {

using namespace services;

namespace {

constexpr int kMaxLine = 200;

// Whether any entry lies in first..last.
bool seen_in(const CompList& l, long long first, long long last) {
  // Runs are disjoint, so the last run starting at or before `last` also reaches furthest: if it
  // ends before `first`, no earlier run can overlap. With runs 1-3 and 7-9, asking for 4..6 looks
  // at 1-3 only and answers no.
  auto it = l.seen.upper_bound(last);
  if (it == l.seen.begin()) return false;
  --it;
  return it->second >= first;
}

// Records first..last, joining touching runs.
void remember(CompList& l, long long first, long long last) {
  // With runs 1-3 and 7-9, adding 4..6 first absorbs 1-3, because 3 touches 4, and then 7-9,
  // leaving the single run 1-9. The 64-bit bounds keep first - 1 and last + 1 from overflowing at
  // the ends of the int range.
  auto it = l.seen.upper_bound(first);
  if (it != l.seen.begin()) {
    auto prev = std::prev(it);
    if (prev->second >= first - 1) {
      first = prev->first;
      last = std::max(last, prev->second);
      it = l.seen.erase(prev);
    }
  }
  while (it != l.seen.end() && it->first <= last + 1) {
    last = std::max(last, it->second);
    it = l.seen.erase(it);
  }
  l.seen.emplace(first, last);
}

// Starts the index from the entries already in the list.
void index_entries(CompList& l, int upto) {
  // Built once; afterwards pone and prange have to record each entry they add, or later duplicates
  // would be missed.
  if (l.indexed) return;
  l.indexed = true;
  for (int i = 1; i <= upto; ++i) remember(l, l.list(l.offset + i), l.list(l.offset + i));
}

// The first entry among 1..upto that lies in first..last.
int first_in(const CompList& l, int upto, int first, int last) {
  // Scans in list order, so for entries 8, 5 and the range 5..9 the answer is 8, not the smallest
  // match.
  for (int i = 1; i <= upto; ++i) {
    const int v = l.list(l.offset + i);
    if (v >= first && v <= last) return v;
  }
  return first;
}

void internal(std::string_view text, std::string& err) { internal_error(text, "CLCMP2", err); }

// Shows the line, a marker line with "?" under column `col` (tabulation
// characters kept), and the message.
void show_fault(std::string_view line, int col, std::string_view p1, std::string_view p2, std::string_view text,
                int value, int value2, std::string& err) {
  if (col > kMaxLine) {
    seterr(err, "E 1 410");
    krpger(0);
    return peretm("CLCMP2", err);
  }
  krto1("%t", line, 0, err);
  if (!iserr(err)) krto1("%t", marker_line(line, col), 0, err);
  if (!iserr(err)) krto2(p1, p2, text, "", value, value2, err);
  if (iserr(err)) peret("CLCMP2");
}

}  // namespace

void pone(CompList& l, int value, int& code, int& bad) {
  code = 0;
  bad = 0;
  if (l.offset + l.count + 1 > l.capacity) {
    code = 3;
    bad = l.offset + l.count + 1;
    return;
  }
  const int before = l.count;
  // The value is stored before the duplicate check, so with code 1 it is in the list as well;
  // clcmp2 decides whether that is acceptable.
  l.list(l.offset + ++l.count) = value;
  // A value above the last entry of a sorted list is above every entry, so no search is needed.
  if (before == 0 || (l.sorted == 1 && l.list(l.offset + before) < value)) {
    if (l.indexed) remember(l, value, value);
    return;
  }
  l.sorted = 0;
  // Only the earlier entries are indexed here; with the new one included, the value would be found
  // as its own duplicate.
  index_entries(l, before);
  if (seen_in(l, value, value)) {
    code = 1;
    bad = value;
  }
  remember(l, value, value);
}

void prange(CompList& l, int first, int last, int& code, int& bad) {
  code = 0;
  bad = 0;
  if (first > last) {
    code = 2;
    return;
  }
  // Counted in 64 bits, since a wide range can have more members than an int holds. Room for the
  // whole range is checked before any entry is stored, so code 3 leaves the list unchanged.
  const long long n = (long long)last - first + 1;
  if (l.offset + l.count + n > l.capacity) {
    code = 3;
    bad = int(std::min<long long>(l.offset + l.count + n, 2147483647LL));
    return;
  }
  const int before = l.count;
  // An int counter could not step past last = 2147483647 to end this loop.
  for (long long v = first; v <= last; ++v) l.list(l.offset + ++l.count) = int(v);
  if (before > 0 && (l.sorted == 0 || l.list(l.offset + before) >= first)) {
    l.sorted = 0;
    index_entries(l, before);
    if (seen_in(l, first, last)) {
      code = 1;
      bad = first_in(l, before, first, last);
    }
  }
  if (l.indexed) remember(l, first, last);
}

void clcmp2(char action, std::string_view line, int varknown, std::string_view varname, int ncomp, CompList& l,
            const CompRules& rules, CompState& st, int& success, int& endfound, int& endpos, std::string& err) {
  if (action != 's' && action != 'w' && action != 'c' && action != 'e') return internal("E-Unexpected ACTION", err);
  if ((rules.expected > 0) + (rules.end_nonint != 0) + (rules.end_semicolon != 0) != 1)
    return internal("E-NTOT,ENDNI,ENDSCO problem", err);
  if (action == 's' || action == 'w') {
    l.restart();
    services::reset_to_start(st);
    tstlei(0, l.offset, "E 1 110", err);
    if (!iserr(err)) tstlei(l.offset, l.capacity, "E 1 120", err);
    if (iserr(err)) return peretm("CLCMP2", err);
    if (rules.expected > 0) {
      incpar(l.offset + rules.expected, l.capacity, l.capname, err);
      if (iserr(err)) return peret("CLCMP2");
    }
  }
  success = 1;
  endfound = 0;
  endpos = 0;
  const int len = int(line.size());
  int wf = len + 1;  // the word in hand, for the marker

  // A fault of the line: shown, and the list refused.
  auto fault = [&](std::string_view p1, std::string_view p2, std::string_view text, int value, int value2 = 0) {
    // Clears success for faults of the typed line only. Other errors set err and can leave success
    // at 1, so callers have to test err first.
    success = 0;
    show_fault(line, wf, p1, p2, text, value, value2, err);
  };
  // The result of pone or prange; false when the line cannot go on.
  auto added = [&](int code, int bad) {
    // A permitted duplicate stays in the list and counts like any other entry.
    if (code == 0 || (code == 1 && rules.dup_ok != 0)) return true;
    if (code == 1) {
      fault(" Number %i is duplicated.", "\\x", "", bad);
    } else if (code == 2) {
      fault(" Input of the form M - N is only accepted if M %s", "\\x", "is less than or equal to N.", 0);
    } else if (varknown != 0 && bad - l.offset > ncomp) {
      krtog('t', 0, "\\n You have specified at least %i components of", "\\n variable '%t' but this only has %i components.",
            "\\x", varname, "", "", bad - l.offset, ncomp, 0.0f, 0.0f, err);
      if (iserr(err)) {
        peret("CLCMP2");
      } else {
        seterr(err, "E-Too many components specified");
        peretm("CLCMP2", err);
      }
    } else {
      incpar(bad, l.capacity, l.capname, err);
      if (iserr(err)) peret("CLCMP2");
      else internal("E-Expect ERVAL > DCOMP", err);
    }
    return false;
  };
  auto append_pending = [&] {
    int code = 0, bad = 0;
    pone(l, st.pending, code, bad);
    st.state = 1;
    return added(code, bad);
  };

  int pos = 1;
  while (!st.ended) {
    int found = 0, wl = 0;
    krgnw2(line, pos, 1, rules.end_semicolon != 0 ? "-,;" : "-,", found, wf, wl, err);
    if (iserr(err)) return peret("CLCMP2");
    if (found == 0) {
      wf = len + 1;
      break;
    }
    pos = wl + 1;
    const std::string_view word = line.substr(std::size_t(wf - 1), std::size_t(wl - wf + 1));
    int valid = 0, value = 0;
    if (word != "-" && word != "," && word != ";") krctip(word, valid, value, err);
    if (iserr(err)) return peret("CLCMP2");
    if (word == ";" && rules.end_semicolon != 0) {
      if (st.state == 3) return fault(" Expecting an integer.", "\\x", "", 0);
      if (st.state == 2 && !append_pending()) return;
      st.ended = true;
      endpos = wl + 1;
      break;
    }
    if (st.state == 3) {
      if (valid != 1) {
        // The state stays 3 here, so a word that ends the list right after "M -" still leads to
        // the fault below the loop.
        if (rules.end_nonint != 0) {
          st.ended = true;
          endpos = wf;
          break;
        }
        return fault(" Expecting an integer.", "\\x", "", 0);
      }
      int code = 0, bad = 0;
      prange(l, st.pending, value, code, bad);
      if (!added(code, bad)) return;
      st.state = 1;
      st.comma_ok = true;
      continue;
    }
    // In "3 5-9, 12" the 5 stores the held 3 and then falls through to be held itself; "-" and 9
    // store 5..9, and 12 is still held when the line ends.
    if (st.state == 2) {
      if (word == "-") {
        st.state = 3;
        continue;
      }
      if (!append_pending()) return;
      st.comma_ok = false;
      if (word == ",") continue;
    }
    // State 1: a number, one comma right after a range, or the end.
    if (word == "," && st.comma_ok) {
      st.comma_ok = false;
      continue;
    }
    if (valid == 1) {
      st.pending = value;
      st.state = 2;
      st.comma_ok = false;
      continue;
    }
    if (rules.end_nonint != 0 && word != ",") {
      st.ended = true;
      endpos = wf;
      break;
    }
    return fault(st.comma_ok ? " Expecting ',' or an integer." : " Expecting an integer.", "\\x", "", 0);
  }

  const int pending = st.state == 2 ? 1 : 0;
  if (rules.expected > 0) {
    if (l.count + pending > rules.expected)
      return fault("\\n Expected %i integers but found %i.", "\\x", "", rules.expected, l.count + pending);
    if (pending == 1 && l.count + 1 == rules.expected) {
      if (!append_pending()) return;
      st.ended = true;
    }
  }
  // An unfinished list keeps its held number or open "M -" in st, so the next line can complete
  // it.
  if ((action == 's' || action == 'c') && !st.ended) return;
  if (st.state == 2 && !append_pending()) return;
  if (st.state == 3) return fault(" Expecting an integer.", "\\x", "", 0);
  if (rules.expected > 0 && l.count != rules.expected)
    return fault("\\n Expected %i integers but found %i.", "\\x", "", rules.expected, l.count);
  endfound = 1;
  if (endpos == 0) endpos = len + 1;
  st.ended = true;
}

void clcmp(char action, std::string_view line, CompList& l, const CompRules& rules, CompState& st, int& success,
           int& endfound, int& endpos, std::string& err) {
  clcmp2(action, line, 0, "", 0, l, rules, st, success, endfound, endpos, err);
  if (iserr(err)) peret("CLCMP ");
}

void rdcmp(CompList& l, int expected, int linelen, std::string& result, std::string& err) {
  tstlei(1, linelen, "E 1 105", err);
  if (iserr(err)) return peretm("RDCMP ", err);
  if (linelen > kMaxLine) {
    krto2("\\n \\%\\%WARNING from routine '%t'.", "\\n Only the first %i characters per line will be read.\\n", "RDCMP",
          "", kMaxLine, 0, err);
    if (iserr(err)) return peret("RDCMP ");
    krwrn1();
    seterr(err, "W-INPUT LINE SHORTENED IN RDCMP ");
    linelen = kMaxLine;
  }
  CompRules rules;
  rules.expected = expected;
  CompState st;
  char action = 's';
  for (;;) {
    std::string line(std::size_t(linelen), ' ');
    krincs(line, err);
    if (iserr(err)) return peret("RDCMP ");
    int success = 0, endfound = 0, endpos = 0;
    clcmp(action, kr::rtrim(line), l, rules, st, success, endfound, endpos, err);
    if (iserr(err)) return peret("RDCMP ");
    // Later lines continue the same state: "3 -" on one line and "7" on the next give the range
    // 3..7.
    action = 'c';
    if (success == 0) {
      result = "no";
      return;
    }
    // The count decides, since a list completed by a range returns with endfound still 0.
    if (l.count >= expected) {
      result = "ok";
      return;
    }
  }
}

long long krparg(char order, int maxdim, int ndim, const kr::Vec1<int>& sizes, const kr::Vec1<int>& idx,
                 std::string& err) {
  auto fail = [&](std::string_view text) {
    seterr(err, text);
    krpger(0);
    peretm("KRPARG", err);
    return 0LL;
  };
  if (order != 'f' && order != 'l') return fail("E-Unexpected FASTIN");
  if (ndim > maxdim) return fail("E-MMARG is not large enough");
  if (ndim > (order == 'f' ? 10 : 7)) return fail("E-Not implemented");
  if (ndim <= 0) return 1;
  long long pos = 0;
  // With sizes 2, 3 and indices 2, 1 the strides 1 and 2 give 1 + 0, hence position 2; order 'l'
  // gives (0 * 2 + 1) * 3 + 0 = 3, hence position 4. Indices are not checked against the sizes.
  if (order == 'f') {
    long long stride = 1;
    for (int k = 1; k <= ndim; ++k) {
      pos += stride * (idx(k) - 1);
      stride *= sizes(k);
    }
    return pos + 1;
  }
  for (int k = 1; k <= ndim; ++k) pos = pos * sizes(k) + idx(k) - 1;
  return pos + 1;
}

}  // namespace command_file
