/*
 * Writes component numbers as compact text in which runs of consecutive numbers are shortened.
 * prcmp prints a list held in an array, line after line, with prcmpc filling each line from the
 * runs it finds. krlstc takes numbers one at a time instead, keeps the open run in a ListStream
 * and has krlspr write it out.
 */
#include "command_file/complist.h"

#include <algorithm>

#include "services/errors.h"
#include "services/message.h"
#include "services/strings.h"

namespace command_file {

using namespace services;

namespace {

// Longer widths given to prcmp are cut to this.
constexpr int kMaxWidth = 200;

}  // namespace

// The separator is written before the number is tried, so a line on which the number does not fit
// already ends in its comma. A number must leave one place over for such a comma: 123 needs room
// 4.
void prnumc(int number, int sep, int /*width*/, int& room, std::string& line, int& fitted, std::string& err) {
  fitted = 0;
  if (sep == 1 && !line.empty()) {
    if (room >= 2) {
      line += ", ";
      room -= 2;
    } else if (room == 1) {
      line += ",";
      room = 0;
    }
  }
  if (number < 0) return internal_error("E-Negative integer not allowed here", "PRNUMC", err);
  const std::string digits = itoc(number);
  if (room < int(digits.size()) + 1) return;
  line += digits;
  room -= int(digits.size());
  fitted = 1;
}

void prdshc(int first, int last, int width, int& room, std::string& line, int& fitted, std::string& err) {
  fitted = 0;
  // The 4 covers " - " and one spare place, the 2 a leading ", ". Adding 3 - 12 to a started line
  // needs 1 + 2 + 4 + 2 = 9 places and fills 8. Testing this first keeps a range from being split
  // between lines.
  const int need = int(itoc(first).size() + itoc(last).size()) + 4 + (line.empty() ? 0 : 2);
  if (need > room) {
    if (room > 0 && !line.empty()) {
      line += ",";
      --room;
    }
    return;
  }
  int ok = 0;
  prnumc(first, 1, width, room, line, ok, err);
  if (iserr(err)) return peret("PRDSHC");
  if (ok == 1) {
    line += " - ";
    room -= 3;
    prnumc(last, 2, width, room, line, ok, err);
    if (iserr(err)) return peret("PRDSHC");
  }
  if (ok != 1) return internal_error("E-Expected room", "PRDSHC", err);
  fitted = 1;
}

// One or two numbers are written singly and may be placed in part; three or more become a range,
// placed whole or not at all.
void prseqc(const kr::Vec1<int>& list, int first, int last, int& room, int width, std::string& line, int& placed,
            int& fitted, std::string& err) {
  placed = 0;
  fitted = 0;
  tstlei(1, first, "E 1 110", err);
  if (!iserr(err)) tstlei(first, last, "E 1 120", err);
  if (iserr(err)) return peretm("PRSEQC", err);
  if (last - first + 1 <= 2) {
    for (int i = first; i <= last; ++i) {
      prnumc(list(i), 1, width, room, line, fitted, err);
      if (iserr(err)) return peret("PRSEQC");
      if (fitted == 0) return;
      ++placed;
    }
    return;
  }
  prdshc(list(first), list(last), width, room, line, fitted, err);
  if (iserr(err)) return peret("PRSEQC");
  if (fitted == 1) placed = last - first + 1;
}

void prcmpc(const kr::Vec1<int>& list, int count, int position, int width, std::string& line, int& used, int& placed,
            std::string& err) {
  line.clear();
  used = placed = 0;
  tstlei(0, position, "E 1 110", err);
  if (!iserr(err)) tstlei(0, count, "E 1 120", err);
  if (!iserr(err)) tstlei(position + count, int(list.size()), "E 1 130", err);
  if (!iserr(err)) tstlei(1, width, "E 1 140", err);
  if (iserr(err)) return peretm("PRCMPC", err);
  int room = width;
  int i = position + 1;
  const int end = position + count;
  while (i <= end) {
    // Extends the run while numbers rise by one. At width 20 the list 3, 4, 5, 9 gives "3 - 5, 9",
    // with placed 4 and used 8.
    int j = i;
    while (j < end && list(j + 1) == list(j) + 1) ++j;
    int n = 0, fitted = 0;
    prseqc(list, i, j, room, width, line, n, fitted, err);
    if (iserr(err)) return peret("PRCMPC");
    placed += n;
    if (fitted == 0) break;
    i = j + 1;
  }
  used = width - room;
}

void prcmp(int unit, const kr::Vec1<int>& list, int count, int position, int width, std::string& err) {
  width = std::min(width, kMaxWidth);
  int pos = position, left = count;
  while (left > 0) {
    std::string line;
    int used = 0, placed = 0;
    prcmpc(list, left, pos, width, line, used, placed, err);
    if (iserr(err)) return peret("PRCMP ");
    // Without this stop, a number too wide for an empty line would make the loop run forever.
    if (placed == 0) {
      seterr(err, "E-No room to write next part");
      return peretm("PRCMP ", err);
    }
    krtog('u', unit, " %s", "\\x", "\\x", line, "", "", 0, 0, 0.0f, 0.0f, err);
    if (iserr(err)) return peret("PRCMP ");
    pos += placed;
    left -= placed;
  }
}

void krlspr(int unit, int width, ListStream& s, int final, std::string& err) {
  std::string text = itoc(s.first);
  if (s.last != s.first) text += "-" + itoc(s.last);
  // Keeps one place for the comma of a continued line: at width 80, a line of 74 and a text of 4
  // make 80, more than 79, so the line is printed first.
  if (!s.line.empty() && int(s.line.size() + text.size()) + 2 > width - 1) {
    s.line += ",";
    krtog('u', unit, "%t", "\\x", "\\x", s.line, "", "", 0, 0, 0.0f, 0.0f, err);
    if (iserr(err)) return peret("KRLSPR");
    s.line = text;
  } else {
    s.line += (s.line.empty() ? " " : ", ") + text;
  }
  if (final != 0) {
    krtog('u', unit, "%t", "\\x", "\\x", s.line, "", "", 0, 0, 0.0f, 0.0f, err);
    if (iserr(err)) return peret("KRLSPR");
    s.line.clear();
  }
}

// A run is written only when a number breaks it, so a last call with an action other than 1 is
// needed to print what remains. Numbers 1, 2, 3, 7 and that call give "1-3, 7". Closing a stream
// that was not opened prints nothing.
void krlstc(int unit, int width, ListStream& s, int action, int number, std::string& err) {
  if (action == 1) {
    if (s.open == 0) {
      s.open = 1;
      s.first = s.last = number;
      s.line.clear();
    } else if (number == s.last + 1) {
      s.last = number;
    } else {
      krlspr(unit, width, s, 0, err);
      if (iserr(err)) return peret("KRLSTC");
      s.first = s.last = number;
    }
    return;
  }
  if (s.open != 0) {
    krlspr(unit, width, s, 1, err);
    if (iserr(err)) return peret("KRLSTC");
    s.open = 0;
  }
}

}  // namespace command_file
