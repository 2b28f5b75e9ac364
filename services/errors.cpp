#include "services/errors.h"

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstdint>

#include "services/edit.h"
#include "services/fio.h"
#include "services/kr_types.h"
#include "services/message.h"
#include "services/output.h"
#include "services/settings.h"
#include "services/units.h"

namespace services {

namespace {
// What the run has said of a failed allocation: kraerr has begun its
// report; the Error texts that hold the text kraerr or set_no_memory_text
// set (their addresses, only compared, never followed; 0 for a free place),
// each until another text is set there; a traceback has written that text.
// A run holds that text in its own Error text and, when a later lack of
// memory fails a step of its end (the making of a log named for the end),
// in that step's own: a few places are enough, the oldest given up first.
// Touched on the run's thread alone: an allocation that fails in a piece on
// a helper thread is thrown again on the run's thread (pieces.h), and
// reported there.
bool allocation_told = false;
std::array<std::uintptr_t, 4> no_memory_text_in{};
bool no_memory_text_told = false;

std::uintptr_t address_of(const std::string& err) { return reinterpret_cast<std::uintptr_t>(&err); }

// Whether err is one of the Error texts that hold the text of a failed
// allocation. A place whose text was replaced by plain assignment (not by
// seterr) is no longer one: its words must still be that text.
bool holds_no_memory_text(const std::string& err) {
  return std::find(no_memory_text_in.begin(), no_memory_text_in.end(), address_of(err)) != no_memory_text_in.end() &&
         err == kNoMemoryText;
}
void forget_no_memory_text(const std::string& err) {
  std::replace(no_memory_text_in.begin(), no_memory_text_in.end(), address_of(err), std::uintptr_t(0));
}

// The line of a traceback that says its Error text; for the text of a
// failed allocation only when none has said it, which it marks said.
void say_error_text(const std::string& err, bool no_memory) {
  if (no_memory && no_memory_text_told) return;
  std::string e = err.empty() ? std::string(" ") : std::string(kr::trimmed1(err));
  krtowe('t', 0, 'x', "  (" + e + ")");
  if (no_memory) no_memory_text_told = true;
}
}  // namespace

void seterr(std::string& err, std::string_view text) {
  err = std::string(text.substr(0, 70));
  forget_no_memory_text(err);
}

// The text of a failed allocation is written by the first traceback that
// raises it; a later one, of another step that found no memory, or of the
// run's end, writes only its routine's line.
void peretm(std::string_view name, const std::string& err) {
  const bool no_memory = holds_no_memory_text(err);
  krtowe('t', 0, 'x', "");
  krtowe('t', 0, 'x', "  (ERROR RETURN FROM ROUTINE: " + std::string(name) + ")");
  say_error_text(err, no_memory);
}

void say_no_memory_text(const std::string& err) {
  if (holds_no_memory_text(err)) say_error_text(err, true);
}

void peret(std::string_view name) {
  krtowe('t', 0, 'x', "  (ERROR RETURN FROM ROUTINE: " + std::string(name) + ")");
}

void krpger(int unit) {
  const std::string frame = "  " + std::string(56, '%');
  static const char* const body[] = {
      "  A fatal error has occurred while running this program.",
      " This is probably the result of an internal program error.",
      " Please keep a copy of all relevant files EXACTLY as they",
      "  are now in case they are needed to reproduce the error.",
      "  (Ideally ZIP them into a single ZIP file now.)",
  };
  krtowe('u', unit, 'x', "");
  krtowe('u', unit, 'x', frame);
  for (const char* l : body) krtowe('u', unit, 'x', l);
  krtowe('u', unit, 'x', frame);
  krtowe('u', unit, 'x', "  ");
}

void krtios(int status) {
  std::string msg = fio::message(status);
  if (kr::rtrim(msg).empty()) return;
  krtowe('t', 0, 'x', "");
  krtowe('t', 0, 'x', " %% The I/O library gives this explanation:");
  krtowe('t', 0, 'x', std::string(kr::rtrim(msg)));
  krtowe('t', 0, 'x', "");
}

bool report_io_status(int status, std::string& err) {
  krto1("     (IOSTAT value is %i.)", "", status, err);
  if (iserr(err)) return false;
  krtios(status);
  return true;
}

void report_not_created(std::string_view name, int status) {
  if (status == 0 || status == EEXIST) return;
  std::string priv;
  if (report_io_status(status, priv)) krto1("\\n **UNABLE TO OPEN NEW FILE \\b'%t'.", kr::rtrim(name), 0, priv);
}

void krtun(int unit) {
  if (unit < kFirstUnit || unit > kLastUnit) return;
  std::string priv, desc(6, ' ');
  int u = unit;
  kruni2("desc", u, desc, priv);
  if (iserr(priv) || kr::rtrim(desc).empty()) return;
  krtowe('t', 0, 'x', "  [Unit is " + desc + "]");
}

namespace {
// Message of a reporter, written with a private blank Error text.
void report(std::string_view p1, std::string_view p2, std::string_view t1, int i1, int i2) {
  std::string priv;
  krtog('t', 0, p1, p2, "\\x", t1, "", "", i1, i2, 0.0f, 0.0f, priv);
}
}  // namespace

bool allocation_reported() { return allocation_told; }

bool no_memory_text_written() { return no_memory_text_told; }

void forget_allocation_report() {
  allocation_told = false;
  no_memory_text_in.fill(0);
  no_memory_text_told = false;
}

void set_no_memory_text(std::string& err) {
  seterr(err, kNoMemoryText);
  auto free_place = std::find(no_memory_text_in.begin(), no_memory_text_in.end(), std::uintptr_t(0));
  if (free_place == no_memory_text_in.end()) {
    std::shift_left(no_memory_text_in.begin(), no_memory_text_in.end(), 1);
    free_place = no_memory_text_in.end() - 1;
  }
  *free_place = address_of(err);
}

namespace {
// kraerr's own lines.
bool allocation_lines(int status, std::string& err) {
  krto2("\\n \\%\\% Unable to allocate sufficient memory.", " (IOSTAT value is %i.)", "", "", status, 0,
        err);
  if (iserr(err)) {
    peret("KRAERR");
    return false;
  }
  krtios(status);
  return true;
}
}  // namespace

void kraerr(int status, std::string& err) { kraerr(status, err, allocation_lines); }

// The report is said once in a run: a later failure, of a step of the end
// of a run that has failed for want of memory, sets only its text.
void kraerr(int status, std::string& err, AllocationLines lines) {
  if (allocation_told) return set_no_memory_text(err);
  allocation_told = true;
  if (lines(status, err)) set_no_memory_text(err);
}

void krderr(int status, std::string& err) {
  krto2("\\n \\%\\% Error deallocating memory.", " (IOSTAT value is %i.)", "", "", status, 0, err);
  if (iserr(err)) return peret("KRDERR");
  krtios(status);
  seterr(err, "E-Deallocation error");
}

bool report_no_memory(int status, std::string& err) {
  if (status != ENOMEM) return false;
  kraerr(status, err);
  return true;
}

void krrerr(int unit, int status, std::string& err) {
  if (report_no_memory(status, err)) return;
  report("\\n  **STOP since error during read from unit number %i. ", "\\n     (IOSTAT value is %i.)", "",
         unit, status);
  krtun(unit);
  krtios(status);
  seterr(err, "E-Read error");
}

bool report_changed_input(std::string_view name, std::string& err) {
  krto1("\\n \\%\\% Data file \\b'%t'\\b has been changed or replaced since", kr::rtrim(name), 0, err);
  if (!iserr(err)) krto("  this run first opened it: another program has written it meanwhile.", err);
  if (iserr(err)) return false;
  seterr(err, "E-Data file changed during the run");
  return true;
}

bool report_changed_unit(int unit, int status, std::string& err) {
  if (status != fio::kChangedMeanwhile) return false;
  std::string name;
  fio::name_of(unit, name);
  report_changed_input(name, err);
  return true;
}

void report_damaged_file(int unit, std::string_view header, std::string_view text, std::string& err) {
  if (report_changed_unit(unit, fio::unchanged(unit), err)) return;
  std::string priv;
  krto("\\n \\%\\% The data on this file are not as expected: the file is damaged,", priv);
  priv.clear();
  krto("   or it is not the file this program needs.", priv);
  priv.clear();
  kriefn(0, unit, "File at fault is", priv);
  priv.clear();
  if (!kr::rtrim(header).empty()) krto1("(Header at fault is '%t'.)", header, 0, priv);
  seterr(err, text);
}

void krwerr(int unit, int status, std::string& err) {
  if (report_no_memory(status, err)) {
    // What the write's buffer would have held never reached the file.
    krswer(1);
    return fio::tell_lost(unit);
  }
  report("\\n  ** ERROR during write to unit number %i.", "\\n     (IOSTAT value is %i.) \\n%s\\n",
         " Is the disk full?", unit, status);
  krtun(unit);
  krtios(status);
  krswer(1);
  fio::tell_lost(unit);
  seterr(err, "E-WRITE ERROR");
}

void kreofe(int unit, std::string& err) {
  report("\\n  **STOP since end of file reached during", "\\n    a read statement from unit number %i.", "",
         unit, 0);
  krtun(unit);
  seterr(err, "E--END OF FILE DURING READ");
}

void kriwer(int status, std::string& err) {
  report("\\n  ** ERROR during internal write.", "\\n     (IOSTAT value is %i.)", "", status, 0);
  krtios(status);
  seterr(err, "E-Internal write error");
}

void krefer(int unit, int status, std::string& err) {
  report("\\n  **STOP since error putting ENDFILE record on %s %i. ", "\\n     (IOSTAT value is %i.)",
         "unit number", unit, status);
  krtios(status);
  if (!iserr(err)) seterr(err, "E-ENDFILE error");
}

namespace {
// The report of an operation on a unit that returned an I/O status.
void unit_status(std::string_view what, int unit, int status) {
  krtowe('t', 0, 'x', "");
  krtowe('t', 0, 'x', std::string(what) + edit::iw(unit, 6) + ".");
  krtowe('t', 0, 'x', "      (IOSTAT value is " + edit::iw(status, 6) + ".)");
  krtios(status);
}
}  // namespace

void inquire_failed(int unit, int status, std::string& err) {
  unit_status("   ** INQUIRE ERROR on unit number ", unit, status);
  seterr(err, "E-INQUIRE ERROR");
}

void close_failed(int unit, int status, std::string& err) {
  unit_status("   ** ERROR closing file attached to unit number ", unit, status);
  seterr(err, "E-Error closing unit");
}

void krflatun(int unit, int report_flag, std::string_view mode, int& connected, std::string& err) {
  bool pending = iserr(err) || kristp() == 1;
  std::string name;
  connected = (fio::connected(unit) && (unit == 0 || fio::name_of(unit, name))) ? 1 : 0;
  if (connected == 1 || report_flag == 0) return;
  std::string num = edit::iw(unit, 6);
  if (!pending) {
    krtowe('t', 0, 'x', "");
    krtowe('t', 0, 'x', " [ %% There is no file connected to unit " + num + "]");
  } else {
    krtowe('t', 0, 'x', " [KRFLATUN. %% There is no file connected to unit " + num + "]");
  }
  krtun(unit);
  if (pending) return;
  seterr(err, "E-No file connected to unit");
  if (mode != "fatal") krpger(0);
  peretm("KRFLATUN", err);
}

void krncal(std::string_view name, std::string& err) {
  std::string priv;
  krto1("\\n Subroutine '%t' should not be called in this setting.", name, 0, priv);
  internal_error("E-Routine should not be called", "KRNCAL", err);
}

void incpar(int needed, int current, std::string_view name, std::string& err) {
  if (current >= needed) return;
  krtog('t', 0, "\\n (Parameter problem with '%t'.)", "\\n (Current value is %i but should be at least %i.)\\n",
        "\\x", name, "", "", current, needed, 0.0f, 0.0f, err);
  if (iserr(err)) return peret("INCPAR");
  internal_error("E-Parameter value problem", "INCPAR", err);
}

namespace {
// A check code must begin with "E"; otherwise the check is misused.
bool bad_code(std::string_view who, std::string_view code, std::string& err, bool only_if_clear) {
  if (!code.empty() && code[0] == 'E') return false;
  krto2(" \\%\\%WARNING in subroutine '%t' ", "\\n  ERRVAL is \\b'%t'.", who, code, 0, 0, err);
  int one = 1;
  krwrn("in", one);
  if (!only_if_clear || !iserr(err)) {
    if (err.empty()) err.push_back('E');
    else err[0] = 'E';
  }
  return true;
}
}  // namespace

void tsteqi(int i1, int i2, std::string_view code, std::string& err) {
  if (bad_code("TSTEQI", code, err, true)) return;
  if (i1 == i2) return;
  peret("TSTEQI");
  krto2(" Two unequal integers should have been equal.", "\\n  Their values are %i and %i.\\n", "", "", i1,
        i2, err);
  if (iserr(err)) return peret("TSTEQI");
  dcdev(code, err);
}

void tstlei(int i1, int i2, std::string_view code, std::string& err) {
  if (bad_code("TSTLEI", code, err, false)) return;
  if (i1 <= i2) return;
  peret("TSTLEI");
  krto2("\\n One integer with value %i", "\\b  should not have been greater than %i.\\n", "", "", i1, i2, err);
  if (iserr(err)) return peret("TSTLEI");
  dcdev(code, err);
}

void tsteqc(std::string_view c1, std::string_view c2, std::string_view code, std::string& err) {
  if (c1.size() != c2.size()) {
    krto2(" \\%\\%WARNING in subroutine '%t' ", "\\n  Unequal lengths %i and %i.", "TSTEQC", "", int(c1.size()),
          int(c2.size()), err);
    int one = 1;
    krwrn("in", one);
    if (!iserr(err)) seterr(err, "W-Warning in TSTEQC");
  }
  if (bad_code("TSTEQC", code, err, true)) return;
  if (kr::same_text(c1, c2)) return;
  peret("TSTEQC");
  krtog('t', 0, " Unequal character variables should have been equal.", "\\n  Their values are \\b'%t' and \\b'%t'.\\n",
        "\\x", c1, c2, "", 0, 0, 0.0f, 0.0f, err);
  if (iserr(err)) return peret("TSTEQC");
  dcdev(code, err);
}

void dcdev(std::string_view code, std::string& err) {
  std::string r;
  if (code.size() == 1) {
    r = std::string(code);
  } else if (code.size() == 2 || code.size() == 3) {
    r = std::string(1, code[0]) + "- TYPE:" + std::string(code.substr(1));
  } else if (code.size() >= 4) {
    r = std::string(1, code[0]) + "--TYPE:" + std::string(code.substr(1, 2)) + "  POSITION:" +
        std::string(code.substr(3));
  }
  seterr(err, r);
}

void internal_error(std::string_view text, std::string_view name, std::string& err) {
  seterr(err, text);
  krpger(0);
  peretm(name, err);
}

}  // namespace services
