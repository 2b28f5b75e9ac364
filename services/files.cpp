#include "services/files.h"

#include <vector>

#include "services/edit.h"
#include "services/errors.h"
#include "services/fio.h"
#include "services/kr_types.h"
#include "services/message.h"
#include "services/output.h"
#include "services/settings.h"
#include "services/units.h"

namespace services {

namespace {
// An error is pending or the end-of-run sequence has begun.
bool error_situation(const std::string& err) { return iserr(err) || kristp() == 1; }

// all_written, its refusal reported unless `quiet`.
bool written_out(int unit, bool quiet, std::string& err) {
  int refused = fio::lost(unit);
  if (refused == 0 && fio::unwritten(unit)) refused = fio::flush(unit);
  if (refused == 0) return true;
  // Reported once: when it failed (a writer's own report), or now.
  if (quiet || fio::lost_told(unit)) return false;
  krwerr(unit, refused, err);
  lost_reported(unit);
  return false;
}
}  // namespace

bool all_written(int unit, std::string& err) { return written_out(unit, iserr(err), err); }

bool finish_output(int unit, bool del, const Told& told, std::string_view routine, std::string& err,
                   Failures failures) {
  // Failures are passed over when an error is pending or the caller says so.
  const bool quiet = iserr(err) || failures == Failures::passed_over;
  std::string name;
  fio::name_of(unit, name);
  name = std::string(kr::rtrim(name));
  // A log that a refused write took out of use was reported then.
  const LogFailure log = log_failure();
  const bool failed_log = log.open && log.unit == unit;
  bool whole = !failed_log;
  // What the unit holds, and a write refused on the way: reported while the
  // unit still names its file. A file deleted needs none of its bytes.
  if (whole && !del && !written_out(unit, quiet, err)) {
    whole = false;
    // Reported now (not by its writer when it failed): the traceback line.
    if (!quiet && iserr(err) && !routine.empty()) peretm(routine, err);
  }
  const int closed = fio::close(unit, del);
  if (failed_log) log_closed(unit);
  if (closed != 0 && whole) {
    whole = false;
    if (!quiet) {
      close_failed(unit, closed, err);
      if (!routine.empty()) peretm(routine, err);
    }
  }
  // What became of the file.
  std::string_view note = whole ? told.whole : told.partial;
  if (del) note = fio::exists(name) ? told.partial : std::string_view();
  if (!note.empty() && !name.empty()) {
    if (failures == Failures::passed_over) {
      // A failure of the note's own lines is passed over too.
      std::string passed;
      tell_fate_note(name, note, "", passed);
    } else {
      tell_fate_note(name, note, routine, err);
    }
  }
  return whole;
}

void clfile(int unit, std::string_view status, std::string& err) { clfile(unit, status, Told{}, err); }

void clfile(int unit, std::string_view status, const Told& told, std::string& err) {
  const bool situation = error_situation(err);

  int conn = 0;
  krflatun(unit, 1, "internal", conn, err);
  if (iserr(err) && !situation) return peret("CLFILE");

  const std::string_view st = kr::rtrim(status);
  bool del = false;
  if (st == "delete") {
    del = true;
  } else if (st != "keep") {
    if (situation) {
      krtowe('t', 0, 'x', " (In subroutine CLFILE,");
      krtowe('t', 0, 'x', "  status set to 'keep' for file in fatal error situation.)");
    } else {
      krpger(0);
      krtowe('t', 0, 'x', " Status must be lowercase 'keep' or 'delete'");
      seterr(err, "E-Unexpected status");
      // Outside the error situation the run is not stopping: return at once.
      return peretm("CLFILE", err);
    }
  }

  if (!del) {
    std::string priv, mark(1, ' ');
    int u = unit;
    kruni2("tempc?", u, mark, priv);
    if (iserr(priv)) {
      if (!situation) {
        seterr(err, priv);
        return peret("CLFILE");
      }
      mark = "n";
    }
    if (mark == "y") del = true;
  }

  // Once the run is ending, failures are not reported.
  finish_output(unit, del, told, "CLFILE", err,
                situation && !iserr(err) ? Failures::passed_over : Failures::reported);

  std::string priv, desc(6, ' ');
  int u = unit;
  kruni2("nottempc", u, desc, priv);
  if (iserr(priv) && !situation && !iserr(err)) {
    seterr(err, priv);
    return peret("CLFILE");
  }
}

void clseq(int unit, std::string_view status, std::string& err) { clseq(unit, status, Told{}, err); }

void clseq(int unit, std::string_view status, const Told& told, std::string& err) {
  if (!error_situation(err)) {
    int conn = 0;
    krflatun(unit, 1, "internal", conn, err);
    if (iserr(err)) return peret("CLSEQ");
    krrew(unit, err);
    if (iserr(err)) {
      // The file is closed all the same, kept or deleted as asked: one to be
      // deleted does not stay behind because its last bytes were refused.
      std::string priv = err;
      clfile(unit, status, told, priv);
      return peret("CLSEQ");
    }
    clfile(unit, status, told, err);
    if (iserr(err)) return peret("CLSEQ");
    return;
  }
  // Error situation: the steps run with a private copy of the Error text, so
  // that their failures are ignored and every file still gets closed; the
  // rewind, whose report would stand alone, is made silently.
  std::string priv = err;
  int conn = 0;
  krflatun(unit, 1, "internal", conn, priv);
  if (conn == 0) return;
  fio::rewind(unit);
  clfile(unit, status, told, priv);
}

bool write_held(int unit, std::string& err) {
  if (!fio::unwritten(unit)) return true;
  const int rc = fio::flush(unit);
  if (rc == 0 || iserr(err)) return true;
  krwerr(unit, rc, err);
  return false;
}

void krrew(int unit, std::string& err) {
  if (!write_held(unit, err)) return peretm("KRREW", err);
  int rc = fio::rewind(unit);
  if (rc == 0 || iserr(err)) return;
  krtowe('t', 0, 'x', "");
  krtowe('t', 0, 'x', "   ** ERROR rewinding file attached to unit number " + edit::iw(unit, 6) + ".");
  krtun(unit);
  krtowe('t', 0, 'x', "      (IOSTAT value is " + edit::iw(rc, 6) + ".)");
  krtios(rc);
  seterr(err, "E-ERROR REWINDING FILE");
  peretm("KRREW", err);
}

void krbsp(int unit, int n, std::string& err) {
  for (int i = 1; i <= n; ++i) {
    int rc = fio::backspace(unit);
    if (rc == 0) continue;
    std::string priv;
    krto2("\\n  ** ERROR backspacing file attached to unit number %i.", "\\n     (IOSTAT value is %i.)", "", "",
          unit, rc, priv);
    krtun(unit);
    krtios(rc);
    seterr(err, "E-ERROR backspacing file");
    return peretm("KRBSP", err);
  }
}

void krwndf(int unit, std::string& err) {
  int rc = fio::endfile(unit);
  if (rc == 0) return;
  krefer(unit, rc, err);
  peretm("KRWNDF", err);
}

void posfil(int unit, std::string_view text, std::string& buffer, std::string& err) {
  tsteqi(int(text.size()), int(buffer.size()), "E 1 110", err);
  if (iserr(err)) return peretm("POSFIL", err);
  std::vector<unsigned char> rec;
  int ends = 0;
  for (;;) {
    int rc = fio::read_record(unit, rec);
    if (rc == 0 && rec.size() < buffer.size()) rc = fio::kShortRecord;
    if (rc == 0) {
      buffer.assign(reinterpret_cast<const char*>(rec.data()), buffer.size());
      if (buffer == text) return;
      continue;
    }
    if (rc == -1) {
      if (++ends == 1) {
        krrew(unit, err);
        if (iserr(err)) return peret("POSFIL");
        continue;
      }
      krto2(" ?? while searching unit number %i,", "\\n  unable to find header '%s'.", text, "", unit, 0, err);
      if (iserr(err)) return peret("POSFIL");
      krtun(unit);
      seterr(err, "E--TYPE: 5");
      return peretm("POSFIL", err);
    }
    krtowe('t', 0, 'x', "Header is: " + std::string(text.substr(0, 69)));
    krrerr(unit, rc, err);
    return peretm("POSFIL", err);
  }
}

}  // namespace services
