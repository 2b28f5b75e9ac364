#include "services/output.h"

#include <time.h>

#include <cerrno>
#include <utility>

#include "services/edit.h"
#include "services/errors.h"
#include "services/fio.h"
#include "services/kr_types.h"
#include "services/message.h"
#include "services/run_state.h"
#include "services/settings.h"
#include "services/stop_signals.h"
#include "services/units.h"

namespace services {

namespace {

// The line as written: up to its last non-blank character, at least one
// character, with the leading blank of the "x" kind (made in `room`; a line
// of the "a" kind is a part of the line given).
std::string_view shaped(char kind, std::string_view line, std::string& room) {
  std::string_view t = kr::rtrim(line);
  if (t.empty()) t = " ";
  if (kind != 'x') return t;
  room.assign(1, ' ');
  room.append(t);
  return room;
}

LostWrite lost;
LogFailure broken;
// The name the user knows the log by while its lines go to a temporary file.
struct KnownAs {
  int unit = 0;
  std::string name;
} known_as;

// The lines that say what became of a file, kept while they are written
// to the log alone and not yet written out (begin_fate_lines).
struct FateLines {
  int depth = 0;                   // nesting of begin_fate_lines
  int unit = 0;                    // the log they went to
  std::vector<std::string> lines;  // as written
  int status = 0;                  // the status of a failed log at the outermost begin
  bool log_refused = false;        // the log refused the checking writer's line now being written
  int terminal_status = 0;         // the status of a write the terminal refused meanwhile, not yet reported
} fate;

// The terminal once it has refused a write (fio gives it up then): `told`
// once its failure is reported (or, when a stop signal had come, passed over
// as the stop's consequence), after which no line is tried on it; `taken`
// once the run is ending, after which the refusal is given to no Error text.
struct TerminalRefusal {
  bool told = false;
  bool taken = false;
} terminal;

// The report of the terminal's refusal (its status), said once: its lines
// reach the log and the terminal's stand-in.
void tell_refusal(int status) {
  terminal.told = true;
  krtowe('t', 0, 'x', "  **ERROR during write to unit *");
  krtowe('t', 0, 'x', "     (IOSTAT value is " + edit::iw(status, 12) + ".)");
  krtios(status);
  std::string said;
  seterr(said, kWriteErrorInKrtow);
  peretm("KRTOW ", said);
}

// A terminal that refuses once a stop signal has come (a hang-up closes
// it) is the stop's own consequence: the stop is the run's one failure,
// and the refusal is given up unsaid (true then). A write that the signal
// broke off (EINTR) gives nothing up.
bool refused_for_stop(int status) {
  // A terminal device refuses as soon as it is hung up, a moment before the
  // system sends the signal of the hang-up: the signal is given that moment
  // (a tenth of a second at most) to come.
  if (stop_signal() == 0 && fio::terminal_hung_up()) {
    for (int waited = 0; waited < 100 && stop_signal() == 0; ++waited) {
      const timespec ms{0, 1000000};
      nanosleep(&ms, nullptr);
    }
  }
  if (stop_signal() == 0) return false;
  if (status != EINTR) terminal.told = true;
  return true;
}

// The same, err getting the error unless it holds one (true then).
bool terminal_failed(int status, std::string& err) {
  tell_refusal(status);
  if (iserr(err)) return false;
  seterr(err, kWriteErrorInKrtow);
  return true;
}

// Keeps a line of the terminal that goes to the log alone (`log` is the
// log setting), while lines that say what became of a file are written.
void keep_fate_line(char log, std::string_view s) {
  if (fate.depth == 0 || log != 'l') return;
  fate.unit = krruni.word(kRuniLogUnit);
  fate.lines.emplace_back(s);
}

// The log on `unit` has refused a write and its failure has been reported:
// the lines kept that say what became of a file go to the terminal, in
// their place before every line after them.
void tell_kept_fate(int unit) {
  if (fate.lines.empty() || unit != fate.unit) return;
  for (const std::string& line : fate.lines) fio::write_line(0, line);
  fate.lines.clear();
}

// Whether the unit is the log in use.
bool is_log(int unit) {
  const char log = krrun.at(kRconLog);
  return (log == 'l' || log == 'b') && unit == krruni.word(kRuniLogUnit);
}

// Whether the unit holds a log that a refused write took out of use: nothing
// more is written to it.
bool is_broken(int unit) { return broken.open && broken.unit == unit; }

// The log setting for the terminal part; a log that failed stays out of use
// even when a caller has put back the setting it saved before the failure.
char log_setting() {
  char log = krrun.at(kRconLog);
  if ((log == 'l' || log == 'b') && is_broken(krruni.word(kRuniLogUnit))) log = krrun.at(kRconLog) = 'n';
  return log;
}

// Takes the log on `unit` out of use after a refused write.
void take_log_out(int unit, int status) {
  krrun.at(kRconLog) = 'n';
  broken = {unit, status, true, {}};
}

// The note that names a log file that cannot be written.
void name_failed_log(int unit) {
  std::string name;
  if (unit == known_as.unit && !known_as.name.empty()) {
    name = known_as.name;
  } else if (!fio::name_of(unit, name)) {
    return;
  }
  if (kr::rtrim(name).empty()) return;
  if (is_broken(unit)) broken.named = kr::rtrim(name);
  std::string priv;
  krienm(0, kr::rtrim(name), "Output can no longer be written to log file", priv);
}

// Writes a line to a unit other than the terminal. A refused write (an I/O
// status of the system; a unit found closed is not a lost write of a file)
// is remembered when it is the first; on the log it is reported at once.
void write_remembered(int unit, std::string_view s) {
  if (is_broken(unit)) return;
  const int rc = fio::write_line(unit, s);
  if (!fio::system_failure(rc)) return;
  if (lost.status == 0) lost = {unit, rc};
  if (is_log(unit)) {
    std::string priv;
    log_write_failed(unit, rc, priv);
  }
}

bool terminal_part(char dest, int unit) { return dest == 't' || dest == 'b' || (dest == 'u' && unit == 0); }
bool unit_part(char dest, int unit) { return dest == 'f' || dest == 'b' || (dest == 'u' && unit != 0); }

// Failed write to the log unit or another unit. The log goes out of use
// first, so that the report reaches the screen only, and is named.
void unit_write_failed(int unit, int status, std::string& err) {
  const bool log = is_log(unit);
  if (log) take_log_out(unit, status);
  if (log && fate.depth > 0) fate.log_refused = true;
  fio::write_line(0, "  ** ERROR during write to unit number " + edit::iw(unit, 12));
  krtowe('t', 0, 'x', "");
  krtowe('t', 0, 'x', " ?? Is the disk full?");
  fio::write_line(0, "     (IOSTAT value is " + edit::iw(status, 12) + ".)");
  krtun(unit);
  krtios(status);
  // The file's lack is told now: its close does not report the write again.
  fio::tell_lost(unit);
  if (log) name_failed_log(unit);
  tell_kept_fate(unit);
  seterr(err, kWriteErrorInKrtow);
  peretm("KRTOW ", err);
}

// Width checks and the write of one line to a unit (log or other); nothing
// goes to a log that failed.
bool to_unit(int unit, char kind, std::string_view line, std::string& err) {
  if (unit != 0 && is_broken(unit)) return true;
  std::string room;
  const std::string_view s = shaped(kind, line, room);
  if (unit != 0) {
    int width = 0;
    krwide(unit, width, err);
    if (iserr(err)) {
      peret("KRTOW ");
      return false;
    }
    int usable = width - (kind == 'x' ? 1 : 0);
    if (usable <= 1 || int(s.size()) > width) {
      internal_error(usable <= 1 ? "E - Output line length too short" : "E - Character string too long", "KRTOW ", err);
      return false;
    }
  }
  int rc = fio::write_line(unit, s);
  if (rc != 0) {
    unit_write_failed(unit, rc, err);
    return false;
  }
  return true;
}

}  // namespace

void krtowe(char dest, int unit, char kind, std::string_view line) {
  if (kind != 'x' && kind != 'a') return;
  if (dest != 't' && dest != 'u' && dest != 'f') return;
  std::string room;
  const std::string_view s = shaped(kind, line, room);
  if (dest == 't' || (dest == 'u' && unit == 0)) {
    const char log = log_setting();
    if (log != 'l') fio::write_line(0, s);
    keep_fate_line(log, s);
    if (log == 'l' || log == 'b') write_remembered(krruni.word(kRuniLogUnit), s);
  } else {
    write_remembered(unit, s);
  }
}

LostWrite krtowe_lost() { return lost; }

void lost_reported(int unit) {
  if (lost.unit == unit) services::reset_to_start(lost);
}

void reset_krtowe_lost() {
  services::reset_to_start(lost);
  services::reset_to_start(terminal);
  services::reset_to_start(broken);
  services::reset_to_start(known_as);
  services::reset_to_start(fate);
}

void log_known_as(int unit, std::string_view name) { known_as = {name.empty() ? 0 : unit, std::string(name)}; }

LogFailure log_failure() { return broken; }

bool terminal_given_up() { return terminal.told || fio::terminal_refusal() != 0; }

bool terminal_took_all(std::string& err) {
  if (terminal.told) return false;
  const int status = fio::flush(0);
  if (status == 0) return true;
  if (!refused_for_stop(status)) terminal_failed(status, err);
  return false;
}

bool tell_terminal_refusal(std::string& err) {
  const bool due = refusal_due("", err);
  terminal.taken = true;
  if (due || terminal.told) return due;
  return !terminal_took_all(err) && iserr(err);
}

void terminal_refusal_taken() { terminal.taken = true; }

bool refusal_due(std::string_view name, std::string& err) {
  if (!terminal.told || terminal.taken || iserr(err) || stop_signal() != 0) return false;
  seterr(err, kWriteErrorInKrtow);
  if (!name.empty()) peret(name);
  return true;
}

void log_write_failed(int unit, int status, std::string& err) {
  if (is_broken(unit)) {
    seterr(err, "E-WRITE ERROR");
    return;
  }
  if (is_log(unit)) take_log_out(unit, status);
  krwerr(unit, status, err);
  name_failed_log(unit);
  tell_kept_fate(unit);
}

bool flush_log(int unit, std::string& err) {
  int rc = is_broken(unit) ? broken.status : fio::flush(unit);
  if (rc == 0) return true;
  log_write_failed(unit, rc, err);
  return false;
}

void begin_fate_lines() {
  if (fate.depth++ == 0) fate.status = broken.status;
}

void end_fate_lines(std::string_view routine, std::string& err) {
  if (fate.depth == 0 || --fate.depth > 0) return;
  std::string refused;
  if (!fate.lines.empty()) flush_log(fate.unit, refused);
  fate.lines.clear();
  // A terminal that refused one of their lines.
  if (const int status = std::exchange(fate.terminal_status, 0); status != 0) {
    if (terminal_failed(status, err) && !routine.empty()) peret(routine);
    return;
  }
  // A log that failed meanwhile, here or on a line of theirs.
  if (broken.status == 0 || fate.status != 0 || iserr(err)) return;
  seterr(err, "E-WRITE ERROR");
  if (!routine.empty()) peretm(routine, err);
}

bool fate_goes_on(std::string& err) {
  const bool refused = fate.log_refused;
  fate.log_refused = false;
  if (!refused || fate.depth == 0 || fate.status != 0) return false;
  err.clear();
  return true;
}

void tell_fate(char kind, std::initializer_list<std::string_view> lines, std::string_view routine,
               std::string& err) {
  begin_fate_lines();
  for (std::string_view line : lines) krtowe('t', 0, kind, line);
  end_fate_lines(routine, err);
}

void tell_fate_note(std::string_view name, std::string_view text, std::string_view routine, std::string& err) {
  const bool had_error = iserr(err);
  begin_fate_lines();
  krienm(0, name, text, err);
  if (!had_error && iserr(err) && !routine.empty()) peret(routine);
  end_fate_lines(routine, err);
}

void tell_deleted(std::string_view name, std::string_view routine, std::string& err) {
  begin_fate_lines();
  krto1("\\n  (Existing file \\b'%s'\\b has been deleted.)", name, 0, err);
  if (iserr(err)) peret(routine);
  end_fate_lines(routine, err);
}

void log_closed(int unit) {
  if (broken.unit == unit) broken.open = false;
}

void krtow(char dest, int unit, char kind, std::string_view line, std::string& err) {
  if (dest != 't' && dest != 'f' && dest != 'u' && dest != 'b') {
    return internal_error("E-Unexpected ACT", "KRTOW ", err);
  }
  if (kind != 'a' && kind != 'x') {
    return internal_error("E-Unexpected SPACE", "KRTOW ", err);
  }
  // Whether the log refuses this line is known from here on (fate_goes_on).
  fate.log_refused = false;
  if (unit_part(dest, unit) && unit != 0) {
    int conn = 0;
    krflatun(unit, 1, "internal", conn, err);
    if (iserr(err)) return peret("KRTOW ");
  }
  if (terminal_part(dest, unit)) {
    char log = 'n';
    int logunit = -1;
    krlog(log, logunit, err);
    if (iserr(err)) return peret("KRTOW ");
    log = log_setting();
    const bool to_terminal = log == 'n' || log == 'b';
    int refused = 0;
    if (to_terminal) {
      // Once the terminal is given up its lines go to its stand-in (fio).
      std::string room;
      const int rc = fio::write_line(0, shaped(kind, line, room));
      if (!terminal.told) refused = rc;
    }
    // The line goes to the log whether or not the terminal took it: the
    // log is the record of the run.
    if (log == 'l' || log == 'b') {
      if (fate.depth > 0) {
        std::string room;
        keep_fate_line(log, shaped(kind, line, room));
      }
      if (!to_unit(logunit, kind, line, err)) return;
    }
    if (refused != 0) {
      if (refused_for_stop(refused)) {
        // The stop ends the run as interrupted here, unless the run has
        // met it already.
        if (!stop_met()) {
          stop_check("KRTOW ", err);
          if (iserr(err)) return;
        }
      } else if (fate.depth == 0) {
        // Reported once, here; the caller goes on as if the terminal had
        // taken the line, the lines after it reaching the log (and the
        // terminal's stand-in) alone, and the run stops for the refusal at
        // its next step (refusal_due).
        tell_refusal(refused);
      } else {
        // Lines that say what became of a file are not cut short: their
        // end reports the failure, after them.
        terminal.told = true;
        fate.terminal_status = refused;
      }
    }
  }
  if (unit_part(dest, unit)) {
    if (!to_unit(unit, kind, line, err)) return;
  }
}

void krwide(int unit, int& width, std::string& err) {
  int u = unit;
  krunit("width", u, err);
  if (iserr(err)) return peret("KRWIDE");
  width = u;
}

void krtoac(char dest, int unit, const std::vector<std::string>& lines, int first, int n,
            std::string& err) {
  const int size = int(lines.size());
  tstlei(0, n, "E 1 110", err);
  if (!iserr(err)) tstlei(1, first, "E 1 120", err);
  if (!iserr(err)) tstlei(first + n - 1, size, "E 1 130", err);
  if (iserr(err)) return peretm("KRTOAC", err);
  for (int i = first; i < first + n; ++i) {
    krtog(dest, unit, "%t", "\\x", "\\x", lines[std::size_t(i - 1)], "", "", 0, 0, 0.0f, 0.0f, err);
    if (iserr(err)) return peret("KRTOAC");
  }
}

void krcpmt(std::string& err) {
  krto("\\n ", err);
  if (iserr(err)) return peret("krcpmt");
}

}  // namespace services
