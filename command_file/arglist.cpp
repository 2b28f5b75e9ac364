/*
 * Reads bracketed argument lists word by word with a small state machine. The state lives in the
 * ArgList, so a list can be spread over several calls; 's' or 'w' resets it and must come before
 * any 'c'. A fault either ends the reading (goon 0) or just marks the list invalid (valid 0) and
 * lets the reading go on.
 */
#include "command_file/arglist.h"

#include "services/conversions.h"
#include "services/errors.h"
#include "services/message.h"
#include "services/strings.h"
#include "services/words.h"

namespace command_file {

using namespace services;

namespace {

// Highest column a fault can be marked at; beyond it the fault becomes an internal error.
constexpr int kMaxMarker = 512;
// Must agree with the 12 blanks ArgList gives each element and with the number named in the
// message below.
constexpr std::size_t kElementLength = 12;

}  // namespace

std::string marker_line(std::string_view line, int col) {
  std::string marker;
  // Columns past the end of the line count as blanks, which faults at the end of a list rely on.
  // Column 4 under "a", tab, "b" gives blank, tab, blank, "?".
  for (int i = 1; i < col; ++i) marker += i <= int(line.size()) && line[std::size_t(i - 1)] == '\t' ? '\t' : ' ';
  return marker + '?';
}

void clas(char action, std::string_view line, const kr::Vec1<std::string>& setnames, int nsets, int elements_ok,
          int elem_with_set, ArgList& a, std::string& err) {
  if (action != 's' && action != 'w' && action != 'c') return internal_error("E-Unexpected ACTION", "CLAS  ", err);
  if (action != 'c') {
    a.nargs = 0;
    a.state = 1;
    a.colon = false;
    a.goon = a.valid = 1;
    a.endfound = 0;
    for (auto& e : a.elements) e.assign(kElementLength, ' ');
  }
  int wf = 0, wl = 0;
  // A fault at the word in hand: the line, the marker and the message.
  auto fault = [&](std::string_view text, bool stop) {
    // A stopping fault is one after which the state no longer tells what may follow.
    if (stop) a.goon = 0;
    else a.valid = 0;
    if (wf > kMaxMarker) return internal_error("E 1 410", "CLAS  ", err);
    krto1("%t", line, 0, err);
    if (!iserr(err)) krto1("%t", marker_line(line, wf), 0, err);
    if (!iserr(err)) krto1("%t", text, 0, err);
    if (iserr(err)) peret("CLAS  ");
  };
  // A new argument; false (and the list invalid) when there are too many.
  auto new_argument = [&](int set, std::string_view element) {
    // Tested before nargs grows, since sets and elements hold just maxargs entries.
    if (a.nargs >= a.maxargs) {
      fault("Too many arguments. At most " + itoc(a.maxargs) + " are allowed.", false);
      return false;
    }
    ++a.nargs;
    a.sets(a.nargs) = set;
    a.elements(a.nargs) = kr::pad(element, kElementLength);
    return true;
  };
  const std::string seps = elem_with_set != 0 ? "(),:" : "(),";
  int pos = 1;
  for (;;) {
    int found = 0;
    krgnw3(line, pos, 1, seps, 1, found, wf, wl, err);
    if (iserr(err)) return peret("CLAS  ");
    if (found == 0) break;
    pos = wl + 1;
    const std::string_view w = line.substr(std::size_t(wf - 1), std::size_t(wl - wf + 1));
    switch (a.state) {
      case 1:
        if (w != "(") return fault("Expecting '('.", true);
        a.state = 2;
        break;
      case 2:
        if (w[0] == '"') {
          // The shortest accepted word is one character between quotes, so an empty pair is
          // refused too.
          if (w.size() < 3 || w.back() != '"')
            return fault("Element name must begin and end with \" and contain no spaces.", true);
          if (elements_ok == 0) {
            fault("Element names not allowed here", false);
          } else if (w.size() - 2 > kElementLength) {
            fault("Element names are restricted to 12 characters.", false);
          } else {
            // When elements need a set, state 4 insists on ":" next; otherwise the argument is
            // complete.
            if (new_argument(0, w.substr(1, w.size() - 2))) a.state = elem_with_set != 0 ? 4 : 3;
          }
        } else {
          int letter = 0;
          krislt(w[0], letter, err);
          if (letter == 0) return fault("Expecting a set name", true);
          int isset = 0, index = 0;
          gicfd(w, nsets, setnames, 1, nsets, isset, index, err);
          if (iserr(err)) return peret("CLAS  ");
          if (isset == 0) {
            fault("Unknown set name '" + std::string(w.substr(0, 62)) + "'.", false);
          } else if (a.colon) {
            // The set belongs to the element already stored, so no argument is added. "r1":COM
            // with COM as set 5 gives one argument, element r1 with set number -5.
            a.sets(a.nargs) = -index;
            a.colon = false;
            a.state = 3;
          } else if (new_argument(index, "")) {
            a.state = 3;
          }
        }
        // A fault whose display failed has already added its traceback, so this returns without
        // another.
        if (iserr(err)) return;
        break;
      case 3:
        if (w == ",") {
          a.state = 2;
        } else if (w == ")") {
          // Reading stops at the bracket; endpos lets the caller go on with the text behind it.
          a.endfound = 1;
          a.endpos = wf;
          return;
        } else {
          return fault("Expected ',' or ')'.", true);
        }
        break;
      default:
        if (w != ":") return fault("Expected ':' and setname.", true);
        a.colon = true;
        a.state = 2;
        break;
    }
  }
  // For 's' and 'c' an unfinished list is no fault: the state waits for the next 'c' call.
  if (action != 'w') return;
  // Places the "?" one column after the last character, where the missing word belongs.
  wf = int(line.size()) + 1;
  switch (a.state) {
    case 1:
      return fault("Expecting '('.", true);
    case 2:
      return fault(elements_ok != 0 ? "Expecting set/element followed by ')' to end arguments"
                                    : "Expecting set followed by ')' to end arguments",
                   true);
    case 3:
      return fault("Expecting ')' to end arguments", true);
    default:
      return fault("Expected ':' and setname.", true);
  }
}

}  // namespace command_file
