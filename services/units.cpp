/*
 * Keeps the table that hands out unit numbers and writes notes naming the file behind a unit.
 * Requests go through one dispatcher, kruni2, which works on the shared table krunits; krunit is a
 * narrower entrance to it that refuses the actions needing a description or a temporary-copy mark.
 * A unit is taken with "new", used while its slot is marked, and given back with "end". Closing
 * the file itself is left to the caller.
 */
#include "services/units.h"

#include "services/edit.h"
#include "services/errors.h"
#include "services/fio.h"
#include "services/kr_types.h"
#include "services/message.h"
#include "services/output.h"

namespace services {

krunits_t krunits;

namespace {
bool all_digits(std::string_view s) {
  if (s.empty()) return false;
  for (char c : s)
    if (c < '0' || c > '9') return false;
  return true;
}
}  // namespace

void kruni2(std::string_view action, int& unit, std::string& desc, std::string& err) {
  const std::string_view a = kr::rtrim(action);
  krunits_t& t = krunits;
  if (a == "begin") {
    t.inuse.fill(0);
    t.tempcopy.fill('?');
    return;
  }
  if (a == "new") {
    // The lowest free slot wins, so a number given back by "end" is soon handed out again. Slot 1
    // is unit 51 and slot 240 is unit 290.
    for (int i = 1; i <= kUnitSlots; ++i) {
      if (t.inuse[std::size_t(i)] == 0) {
        t.inuse[std::size_t(i)] = 1;
        t.width[std::size_t(i)] = 80;
        t.desc[std::size_t(i)] = kr::pad(desc, 6);
        t.tempcopy[std::size_t(i)] = 'n';
        unit = 50 + i;
        return;
      }
    }
    seterr(err, "E - No unit numbers left");
    return peretm("KRUNI2", err);
  }
  // Any other action starting with "w" is taken as a request to set the width, as in "w132";
  // "width" itself asks for it.
  const bool width_action = !a.empty() && a[0] == 'w' && a != "width";
  if (a == "w?") {
    krtowe('t', 0, 'x', " KRUNI2 called with invalid action = (w?)");
    return internal_error("E - bad KRUNIT action (w?)", "KRUNI2", err);
  }
  if (a != "end" && a != "width" && !width_action && a != "desc" && a != "tempcopy" && a != "nottempc" &&
      a != "tempc?") {
    seterr(err, "E - Unexpected Action - " + std::string(a));
    return peretm("KRUNI2", err);
  }
  // Checked only now because "begin" and "new" do not read unit. The actions below use it to index
  // the table.
  if (unit < kFirstUnit || unit > kLastUnit) {
    seterr(err, "E - LUNIT does not exist");
    return peretm("KRUNI2", err);
  }
  const std::size_t i = std::size_t(unit - 50);
  if (a == "end") {
    t.inuse[i] = 0;
    t.tempcopy[i] = '?';
  } else if (a == "width") {
    // The width replaces the unit number in the caller's variable, so a caller that still needs
    // the number must pass a copy.
    unit = t.width[i];
  } else if (a == "desc") {
    desc = t.desc[i];
  } else if (a == "tempcopy") {
    t.tempcopy[i] = 'y';
  } else if (a == "nottempc") {
    t.tempcopy[i] = 'n';
  } else if (a == "tempc?") {
    // '?' marks a slot that is not handed out: "new" sets 'n', and "begin" and "end" put '?' back.
    if (t.tempcopy[i] == '?') {
      krtowe('t', 0, 'x', "");
      krtowe('t', 0, 'x', "KRUNI2. ACTION=tempc?. UNIT=" + edit::iw(unit, 6) + ". UNDESC=" + t.desc[i]);
      return internal_error(std::string("E-Unexpected value \"") + t.tempcopy[i] + "\" in IsTempCopyOpen array", "KRUNI2", err);
    }
    desc = std::string(1, t.tempcopy[i]);
  } else {
    // "w" followed by digits: the record width, at most 999.
    std::string_view digits = a.substr(1);
    if (!all_digits(digits)) {
      internal_error("E-Character is not a digit", "KRCHTI", err);
      return peret("KRUNI2");
    }
    long long v = 0;
    for (char c : digits) {
      v = v * 10 + (c - '0');
      // Holding v at 1000 keeps a long row of digits from overflowing: "w12345" reaches 1234, is
      // held at 1000 from there on, and is stored as 999.
      if (v > 999) v = 1000;
    }
    t.width[i] = v >= 1000 ? 999 : int(v);
  }
}

void krunit(std::string_view action, int& unit, std::string& err) {
  const std::string_view a = kr::rtrim(action);
  if (a == "desc" || a == "tempcopy" || a == "nottempc" || a == "tempc?") {
    return internal_error("E-Unexpected ACTION:" + std::string(a), "KRUNIT", err);
  }
  std::string desc(6, ' ');
  kruni2(action, unit, desc, err);
  if (iserr(err)) return peret("KRUNIT");
}

void kriefn(int dest, int unit, std::string_view text, std::string& err) {
  const bool had_error = iserr(err);
  std::string name;
  bool known = fio::name_of(unit, name);
  name = std::string(kr::rtrim(name));
  if (!known || name.empty()) {
    // An error that came in is kept as it is; the missing name is reported only when there was
    // none.
    if (had_error) return;
    inquire_failed(unit, known ? 0 : fio::kNotConnected, err);
    return peretm("KRIEFN", err);
  }
  krienm(dest, name, text, err);
}

void krienm(int dest, std::string_view name, std::string_view text, std::string& err) {
  const bool had_error = iserr(err);
  // Lines are built in a buffer of 522 characters.
  auto cut = [](std::string s) {
    if (s.size() > 522) s.resize(522);
    return s;
  };
  const std::string lead = dest == 0 ? "" : "! ";
  // Brackets, quotes and the full stop add six characters that len leaves out, so a note on one
  // line has at most 71 + 6 = 77.
  const std::size_t len = text.size() + name.size() + (dest == 0 ? 0 : 2);
  if (len < 72) {
    krtowe('u', dest, 'x', cut(lead + "(" + std::string(text) + " '" + std::string(name) + "'.)"));
    return;
  }
  krtowe('u', dest, 'x', cut(lead + "(" + std::string(text)));
  const std::string second = cut((dest == 0 ? " '" : "! '") + std::string(name) + "'.)");
  // With an error already in err, the test after krto1 could not tell a new failure from the old
  // one, so such a note takes the plain path.
  if (dest == 0 && !had_error) {
    // Through the formatter, so that a long name wraps at the terminal width.
    krto1("%t", second, 0, err);
    if (iserr(err)) return peret("KRIEFN");
  } else {
    krtowe('u', dest, 'x', second);
  }
}

}  // namespace services
