#include "lifecycle/logfile.h"

#include <cerrno>
#include <filesystem>
#include <limits>

#include "lifecycle/newfiles.h"
#include "lifecycle/report.h"
#include "lifecycle/startup.h"
#include "services/clock.h"
#include "services/edit.h"
#include "services/errors.h"
#include "services/files.h"
#include "services/fio.h"
#include "services/kr_types.h"
#include "services/message.h"
#include "services/names.h"
#include "services/output.h"
#include "services/settings.h"
#include "services/units.h"

namespace lifecycle {

using namespace services;

krtmpl_t krtmpl;

namespace {

constexpr int kTries = 200;
constexpr std::string_view kEndMarker = "$$$XYXYXY$$$";

// Closes the temporary log with "delete" and hands its unit back. One that
// could not be written has been reported: its close is quiet.
void drop_temporary_log(int unit, std::string& err) {
  const LogFailure failed = log_failure();
  std::string quiet;
  clseq(unit, "delete", failed.open && failed.unit == unit ? quiet : err);
  log_closed(unit);
  int u = unit;
  std::string priv;
  krunit("end", u, priv);
  if (unit == krtmpl.unit) krtmpl.reset();
}

}  // namespace

bool open_temporary(int unit, std::string_view suffix, std::string_view what, std::string& name) {
  // In the temporary directory, where the names of the other temporary
  // files are taken too.
  const std::string dir = temp_directory();
  // Each try takes a name that does not exist yet and creates the file
  // exclusively, so that a file made meanwhile by another run is never
  // opened or removed. Only such a file sends the search on: any other
  // failure of the opening ends it.
  fio::OpenSpec spec;
  spec.status = "new";
  FreeName got = open_free_name(unit, spec, kTries, true, [&](int i) { return dir + "/" + temp_name(i, suffix); });
  // Moved, not copied: from the opening on nothing asks for memory until
  // the caller has noted the file (a run that ends for want of memory then
  // still knows it).
  name = std::move(got.name);
  if (got.status == 0) return true;
  const int rc = got.status;
  // Which file and where, so that the user can make room or point TEMP at
  // a directory the run may write.
  std::error_code ec;
  const std::filesystem::path where = std::filesystem::absolute(dir, ec);
  krtowe('t', 0, 'x', "");
  krtowe('t', 0, 'x', " %% Unable to create the " + std::string(what) + " '" + name + "'");
  krtowe('t', 0, 'x', "  in the directory '" + (ec ? dir : where.lexically_normal().string()) + "'");
  krtowe('t', 0, 'x', "  (the directory for temporary files: TEMP, else TMPDIR, else the current one).");
  if (rc != 0 && rc != EEXIST) {
    krtowe('t', 0, 'x', "     (IOSTAT value is " + edit::iw(rc, 6) + ".)");
    krtios(rc);
  }
  return false;
}

void open_temporary_log(std::string& err) {
  int unit = 0;
  krunit("new", unit, err);
  if (iserr(err)) return peret("KRTLOG");
  std::string suffix;
  int suflen = 0;
  krsuf("log", suffix, suflen, err);
  if (iserr(err)) return peret("KRTLOG");
  krsefo(0);
  std::string name;
  const bool opened = open_temporary(unit, suffix, "temporary log file", name);
  krsefo(1);
  if (!opened) {
    seterr(err, "E-Unable to open temporary log file");
    return peretm("KRTLOG", err);
  }
  krtmpl.unit = unit;
  krtmpl.name = std::move(name);
  krtmpl.kept = 0;
  krslog(1, unit, 'b', err);
  if (iserr(err)) return peret("KRTLOG");
}

void krtlog(std::string_view title, std::string& err) {
  open_temporary_log(err);
  if (iserr(err)) return;
  log_banner(krtmpl.unit, title, false, err);
  if (iserr(err)) return peret("KRTLOG");
}

void log_banner(int unit, std::string_view title, bool again, std::string& err) {
  std::string when(40, ' '), release;
  krtdc(when, err);
  if (iserr(err)) return peret("KRLGBN");
  relinf(release);
  krtog('f', unit, "\\n This KORIMAT log file was created %t by the program ",
        again ? "\\n  %t\\n which accesses some of the routines in" : "\\n  %t\\n which accesses some of the routines in ",
        " the KORIMAT software release\\n  %t\\n", when, title, release, 0, 0, 0.0f, 0.0f, err);
  if (iserr(err)) return peret("KRLGBN");
}

CopiedLines copy_log_lines(int from, int to, std::int64_t verbatim, std::string_view marker) {
  CopiedLines st;
  std::string line;
  for (;;) {
    // Where the line begins, asked only when it decides.
    std::int64_t at = 0;
    if (verbatim != std::numeric_limits<std::int64_t>::max() && verbatim > 0 && (st.read = fio::tell(from, at)) != 0)
      return st;
    st.read = fio::read_line(from, line);
    if (st.read == -1 && marker.empty()) {
      st.read = 0;
      return st;
    }
    if (st.read != 0) return st;
    std::string_view out = line;
    if (at < verbatim) {
      if (out.size() > kMaxLogLine) out = out.substr(0, kMaxLogLine);
      if (!marker.empty() && kr::same_text(out, marker)) return st;
      out = kr::trimmed1(out.empty() ? std::string_view(" ") : out);
    }
    if ((st.refused = fio::write_line(to, out)) != 0) return st;
  }
}

void krplog(int unit, std::string& err) {
  int silent = 0, logunit = -1;
  char letter = 'n';
  krsil(silent, err);
  if (iserr(err)) return peret("KRPLOG");
  // A temporary log that the system refused a write to has been reported
  // and taken out of use: it cannot be copied whole.
  const LogFailure failed = log_failure();
  if (failed.open && failed.unit == krtmpl.unit) {
    seterr(err, "E-WRITE ERROR");
    return peretm("KRPLOG", err);
  }
  krlog(letter, logunit, err);
  if (iserr(err)) return peret("KRPLOG");
  if (letter != (silent ? 'l' : 'b')) {
    return internal_error("E-Unexpected TLOGCH", "KRPLOG", err);
  }
  // The last lines of the temporary log wait in its buffer until now: a
  // write the system refuses (a full disk, the limit on the size of files)
  // fails here, and is reported as the failed write it is, not later as a
  // log that ends before its marker.
  int rc = fio::write_line(logunit, kEndMarker);
  if (rc != 0) {
    log_write_failed(logunit, rc, err);
  } else {
    flush_log(logunit, err);
  }
  if (iserr(err)) return peretm("KRPLOG", err);
  krrew(logunit, err);
  if (iserr(err)) return peret("KRPLOG");
  const CopiedLines copied = copy_log_lines(logunit, unit, std::numeric_limits<std::int64_t>::max(), kEndMarker);
  if (copied.read == -1) {
    std::string priv;
    krto2("\\n  **STOP since end of file reached during", "\\n    a read statement from unit number %i.", "", "",
          logunit, 0, priv);
    seterr(err, "E--END OF FILE DURING READ");
    return peretm("KRPLOG", err);
  }
  if (copied.read != 0) {
    std::string priv;
    krto2("\\n  **STOP since error during read from unit number %i.", "\\n     (IOSTAT value is %i.)", "", "",
          logunit, copied.read, priv);
    seterr(err, "E--READ ERROR");
    return peretm("KRPLOG", err);
  }
  if (copied.refused != 0) {
    log_write_failed(unit, copied.refused, err);
    return peretm("KRPLOG", err);
  }
  // The copy is complete: the temporary log goes.
  drop_temporary_log(logunit, err);
  if (iserr(err)) return peret("KRPLOG");
}

void krtlg(int& state, int keep, std::string& err) {
  if (state != 0) {
    char letter = 'n';
    int logunit = -1;
    krlog(letter, logunit, err);
    if (iserr(err)) return peret("KRTLG ");
    // A temporary log that could not be written is out of use already; the
    // end of the run reports the run as failed.
    const LogFailure failed = log_failure();
    if (letter == 'n' && failed.open && failed.unit == krtmpl.unit) {
      logunit = failed.unit;
    } else if (letter != 'b') {
      return internal_error("E-Unexpected TLOGCH", "KRTLG ", err);
    }
    if (keep == 0 && !terminal_took_all(err)) {
      // The temporary log holds lines the terminal refused: it stays as
      // their record, named at the end of the run.
      if (iserr(err)) return peret("KRTLG ");
    } else if (keep == 0) {
      krslog(0, 0, 'n', err);
      drop_temporary_log(logunit, err);
      if (iserr(err)) return peret("KRTLG ");
    } else if (logunit == krtmpl.unit) {
      krtmpl.kept = 1;
    }
    state = 0;
  }
  krlfrp(err);
  if (iserr(err)) return peret("KRTLG ");
}

void krlfrp(std::string& err) {
  const bool quiet = iserr(err) || kristp() == 1;
  std::string priv;
  std::string& e = quiet ? priv : err;
  int rpt = 0, rptunit = -1;
  krrpt(rpt, rptunit, e);
  if (iserr(e)) {
    if (!quiet) peret("KRLFRP");
    return;
  }
  if (rpt == 0) return;
  char letter = 'n';
  int logunit = -1;
  krlog(letter, logunit, e);
  if (!iserr(e) && letter != 'n') krfnrp("Log file", logunit, e);
  if (iserr(e) && !quiet) peret("KRLFRP");
}

void keep_temporary_log(int unit) {
  create_named_log(unit);
  if (unit == krtmpl.unit && unit > 0) krtmpl.kept = 1;
}

}  // namespace lifecycle
