#include "lifecycle/stop.h"

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "lifecycle/logfile.h"
#include "lifecycle/newfiles.h"
#include "lifecycle/openfile.h"
#include "lifecycle/report.h"
#include "services/arith.h"
#include "services/clock.h"
#include "services/edit.h"
#include "services/errors.h"
#include "services/files.h"
#include "services/fio.h"
#include "services/kr_types.h"
#include "services/message.h"
#include "services/output.h"
#include "services/run_end.h"
#include "services/settings.h"
#include "services/stop_signals.h"
#include "services/units.h"

namespace lifecycle {

using namespace services;

namespace {

constexpr std::size_t kReportError = 92;
constexpr std::size_t kLastWarning = 72;

// Closes a unit (a temporary copy is always deleted) and hands it back;
// failures are ignored, as the run is stopping.
void close_unit(int unit, bool del) {
  std::string priv;
  clseq(unit, del ? "delete" : "keep", priv);
  priv.clear();
  int u = unit;
  krunit("end", u, priv);
}

// A failure of the end of the run, reported with its Error text in priv:
// its traceback line, and the end becomes an error unless it is one already.
void end_failed(const std::string& priv, std::string& err) {
  peretm("KRSTOP", priv);
  if (!iserr(err)) err = priv;
}

// A failure of the end of the run whose lines have said its Error text
// (in priv): the traceback line, and the end becomes an error unless it is
// one already.
void end_failed_said(const std::string& priv, std::string& err) {
  peret("KRSTOP");
  if (!iserr(err)) err = priv;
}

// Closes a unit the run still needs well closed (an input it read, a file
// it wrote) and hands it back. What the unit holds is written out first, so
// that a write the system refuses is reported as a failed write; a failed
// close is reported as such. Either is reported on the terminal and makes
// the end an error: an input may not have been read as it stands, an
// output not written whole. False on such a failure.
bool close_checked(int unit, const Told& told, std::string& err) {
  if (unit == 0 || !fio::connected(unit)) return true;
  std::string priv;
  const bool whole = finish_output(unit, false, told, "", priv);
  std::string released;
  int u = unit;
  krunit("end", u, released);
  if (whole) return true;
  // A failure already reported (the run's error) leaves priv empty.
  if (iserr(priv)) end_failed(priv, err);
  return false;
}
bool close_checked(int unit, std::string& err) { return close_checked(unit, Told{}, err); }

// An error of the end of the run: its traceback line, and the end becomes
// an error unless it is one already.
void end_error(std::string_view text, std::string& err) {
  std::string priv;
  seterr(priv, text);
  end_failed(priv, err);
}

// A write of the plain line writer that failed since the last look: its
// report on the terminal, and the end becomes an error. A write to the log
// was reported when it failed.
void lost_write(std::string& err, LostWrite& seen) {
  const LostWrite now = krtowe_lost();
  if (now.status == 0 || (now.unit == seen.unit && now.status == seen.status)) return;
  seen = now;
  const LogFailure log = log_failure();
  if (log.unit == now.unit && log.status == now.status) return;
  std::string priv;
  krwerr(now.unit, now.status, priv);
  peretm("KRSTOP", priv);
  if (!iserr(err)) err = priv;
}

// The closing lines of a run: its verdict and its warnings.
std::vector<std::string> verdict(const std::string& err) {
  std::vector<std::string> lines{"", iserr(err) ? " (The program terminated with an error.)"
                                                : " (The program has completed without error.)"};
  int nwarn = 0;
  krwrn("hm", nwarn);
  if (nwarn > 0) {
    lines.push_back(" (There were" + edit::iw(nwarn, 9) + " warnings.)");
    lines.push_back(" (If you have a LOG file, search for '%%W' to see them.)");
    if (krapn() == 'T') lines.push_back(" (Alternatively, search the Information file for '%%W'.)");
    if (iswarn(err)) {
      lines.push_back(" (The last was:");
      std::string_view w = kr::rtrim(err);
      std::string_view t = w.size() > 2 ? w.substr(2, kLastWarning) : std::string_view(" ");
      lines.push_back("  '" + std::string(t) + "')");
    }
  }
  lines.push_back("");
  return lines;
}

// The files named to be deleted when the run ends well (`ok`) or with an
// error: deleted in that case, kept otherwise.
void delete_on_end(bool ok, bool failed) {
  int flag = 0, unit = -1;
  std::string name, priv;
  krdfro(ok ? "?o" : "?e", flag, unit, name, priv);
  if (flag == 0) return;
  if (failed != ok) {
    const std::string specified = "(Specified file is " + name;
    // A log that refuses them fails the end below.
    tell_fate('x',
              {"", ok ? "(Ran ok so deleting specified file)" : "(Ran with error so deleting specified file)",
               specified},
              "", priv);
    close_unit(unit, true);
  } else {
    close_unit(unit, false);
  }
}

}  // namespace

namespace {
EndStage stage = EndStage::running;
bool begun = false;
}  // namespace

EndStage end_stage() { return stage; }

void begin_error_exit() {
  if (stage == EndStage::running) stage = EndStage::error_exit;
  terminal_refusal_taken();
}

void reset_end() {
  stage = EndStage::running;
  begun = false;
}

bool run_begun() { return begun; }

void begin_run() { begun = true; }

void krstop(std::string err) {
  stage = EndStage::stopping;
  // A stop asked for from outside that no safe point of the run has met
  // makes the run end as interrupted all the same.
  stop_check("KRSTOP", err);
  // A terminal that refused a line no checked line has met yet fails the
  // run before its files are settled.
  {
    std::string refused;
    if (tell_terminal_refusal(refused)) end_failed_said(refused, err);
  }
  // The log, SIF and Report file named for a later point the run has not
  // reached are made now, with the checks possible now.
  create_named_files_at_end(err);
  krsstp(1);
  std::string priv;
  // The duplicate-header policy of the Header Array files reports here the
  // duplicates it found during the run.
  {
    char policy = ' ', occurred = ' ';
    services::krdphs('m', policy, occurred, 0, err);
  }

  // Floating-point problems not yet reported, then the count of the run's
  // arithmetic problems when they were warnings.
  int found = 0;
  std::string problem(78, ' ');
  kraprb(1, found, problem, priv);
  if (found == 1) {
    krtowe('t', 0, 'x', krapr.fatal == 1 ? "%% Have encountered the arithmetic problem:"
                                         : "%%WARNING. Have encountered the arithmetic problem:");
    krtowe('t', 0, 'x', std::string(kr::rtrim(problem)));
    if (!iserr(err)) seterr(err, krapr.fatal == 1 ? "E-Arithmetic problem" : "W-Arithmetic problem");
  }
  if (krapr.fatal == 0 && krapr.count > 0) {
    const std::string count = edit::iw(krapr.count, krapr.count > 9999 ? 9 : 4);
    krtowe('t', 0, 'x', "");
    krtowe('t', 0, 'x', " %%WARNING. There have been " + count + " arithmetic problems.");
    if (krapr.count > 20) {
      krtowe('t', 0, 'x', " Search for \"arithmetic problem\" in your LOG file");
      krtowe('t', 0, 'x', "  to see the first " + edit::iw(20, 5) + " of these.");
    } else {
      krtowe('t', 0, 'x', " Search for \"arithmetic problem\" in your LOG file to see them.");
    }
    if (!iserr(err)) {
      krwrn1();
      seterr(err, "W-Have been arithmetic problems");
    }
  }

  // Input-related files.
  // (Settings are read directly: the run may end before start-up set them.)
  const char sti = krrun.at(kRconStoredInput);
  if (sti == 'u' || sti == 'a') close_checked(krruni.word(kRuniStoredInputUnit), err);
  if (krrun.at(kRconAnswersStored) == 'y') {
    const int sifunit = krruni.word(kRuniAnswersUnit);
    kriefn(0, sifunit, "Inputs are stored on file", priv);
    close_checked(sifunit, err);
  }
  delete_on_end(true, iserr(err));
  delete_on_end(false, iserr(err));

  // The final lines reach the terminal too unless the run is silent. A
  // temporary log that was never settled into a log file is not the user's
  // log: it is removed, unless the run's output went only into it or the
  // terminal refused some of it. A log that the system refused a write to
  // is out of use (the log setting no longer names it) and may still be
  // open: it gets no more lines.
  char log = 'n';
  int logunit = -1, silent = 0;
  priv.clear();
  krlog(log, logunit, priv);
  // Read directly: the end of the run may come before the command line set it.
  silent = krrun.at(kRconSilent) == 's' ? 1 : 0;
  priv.clear();
  const bool broken = log_failure().open;
  if (broken) {
    krrun.at(kRconLog) = 'n';
    log = 'n';
    logunit = log_failure().unit;
  }
  // Whether the terminal took the lines the temporary log doubles: a
  // refusal met only now fails the end.
  std::string refused;
  const bool terminal_whole = terminal_took_all(refused);
  if (iserr(refused)) end_failed_said(refused, err);
  const bool tmp = (log != 'n' || broken) && logunit == krtmpl.unit && krtmpl.kept == 0;
  // A temporary log goes when it only doubled the terminal (which took
  // every line: one that holds lines the terminal refused stays), or when the
  // system refused it a write reported under the name of the log it was to
  // become while a file of that name is there (an earlier log, kept). Any
  // other that failed holds all that is left of the run's log: it is kept
  // as far as it went and named again below, as any log that failed.
  const LogFailure failure = log_failure();
  std::string tmpname;
  if (broken) fio::name_of(logunit, tmpname);
  const bool named_elsewhere = broken && !failure.named.empty() && failure.named != kr::rtrim(tmpname) &&
                               fio::exists(failure.named);
  const bool drop_tmp = tmp && ((log == 'b' && terminal_whole) || named_elsewhere);
  // A temporary log that stays in place of the log named (not made over an
  // existing file) is named at the end as a temporary log is, also in a
  // silent run: the user looks for the log under another name.
  const bool in_place = tmp || (logunit == krtmpl.unit && logunit > 0 && stays_on_temporary(Later::log));
  if (log == 'l' && (silent == 0 || in_place)) krrun.at(kRconLog) = 'b';
  if (drop_tmp) {
    krrun.at(kRconLog) = 'n';
    close_unit(logunit, true);
    log_closed(logunit);
    krtmpl.reset();
    log = 'n';
  }

  // The log and the Report file are finished and closed before the verdict
  // reaches the terminal, so that one of them that could not be written
  // makes the verdict an error. Reports of such failures go to the terminal
  // only, never into the log again.
  LostWrite seen;
  const bool to_log = log == 'l' || log == 'b';
  const bool to_terminal = krrun.at(kRconLog) != 'l';
  const bool failed_before = iserr(err);
  std::string logname;
  if (to_log || (broken && !drop_tmp)) fio::name_of(logunit, logname);
  bool log_whole = false;
  if (to_log) {
    lost_write(err, seen);
    for (const std::string& line : verdict(err)) krtowe('f', logunit, 'x', line);
    std::string when(40, ' ');
    priv.clear();
    krtdc(when, priv);
    krtowe('f', logunit, 'x', "");
    krtowe('f', logunit, 'x', " This run ended " + std::string(kr::rtrim(when)));
    // The log's last lines are written out here: a write the system
    // refuses is reported now as the log's failure.
    priv.clear();
    if (flush_log(logunit, priv)) {
      krrun.at(kRconLog) = 'n';
      log_whole = close_checked(logunit, err);
    } else {
      end_error(priv, err);
    }
  }
  krrun.at(kRconLog) = 'n';
  // A log that could not be written is kept as far as it went, and the run
  // has failed.
  const LogFailure logfail = log_failure();
  if (logfail.status != 0) {
    if (logfail.open) {
      close_unit(logfail.unit, false);
      log_closed(logfail.unit);
    }
    if (!iserr(err)) end_error("E-WRITE ERROR", err);
  }
  lost_write(err, seen);

  int rpt = 0, rptunit = -1;
  std::string rptname;
  priv.clear();
  krrpt(rpt, rptunit, priv);
  if (rpt == 1 && stays_on_temporary(Later::report) && fio::name_of(rptunit, rptname))
    rptname = std::string(kr::rtrim(rptname));
  if (rpt == 1) {
    lost_write(err, seen);
    // The report's lines reach the file before its status: a write refused
    // there makes the status an error, and one refused at the status or at
    // the close leaves the file without "Status = ok" (the run fails). A
    // file that lost a line is kept as one that may be incomplete, closed
    // without a second report of its failure.
    priv.clear();
    if (!all_written(rptunit, priv) && iserr(priv)) end_failed(priv, err);
    if (iserr(err)) {
      krtowe('f', rptunit, 'a', "Status = error");
      krtowe('f', rptunit, 'a', "Error = " + std::string(kr::rtrim(std::string_view(err).substr(0, kReportError))));
    } else {
      krtowe('f', rptunit, 'a', "Status = ok");
    }
    if (!close_checked(rptunit, Told{"", kRetained}, err)) rptname.clear();
  }
  lost_write(err, seen);

  // A run whose lines went only into the log shows its verdict on the
  // terminal too when the log failed it, or failed.
  if (to_terminal || (iserr(err) && !failed_before) || logfail.status != 0) {
    for (const std::string& line : verdict(err)) krtowe('t', 0, 'x', line);
  }
  priv.clear();
  // A log whose close failed may lack its last lines as one whose write did.
  const bool log_failed = (logfail.status != 0 && logfail.unit == logunit) || (to_log && !log_whole);
  if (!kr::rtrim(logname).empty() && log_failed && !drop_tmp) {
    krienm(0, kr::rtrim(logname), "Output has only partly been written to log file", priv);
  } else if (to_log && log_whole && (silent == 0 || in_place) && !kr::rtrim(logname).empty()) {
    krienm(0, kr::rtrim(logname), "Output has also been written to log file", priv);
  }
  // A Report file that stays on its temporary file is named there.
  if (!rptname.empty()) krienm(0, rptname, "Report has been written to file", priv);

  // Converted temporary copies still open are deleted, every other file kept.
  for (int unit = kFirstUnit; unit <= kLastUnit; ++unit) {
    if (krunits.inuse[std::size_t(unit - 50)] == 1 && krunits.tempcopy[std::size_t(unit - 50)] == 'y' &&
        fio::connected(unit))
      close_unit(unit, true);
  }
  fio::close_all();
  fio::flush(0);
  end_process(iserr(err) ? 1 : 0);
}

}  // namespace lifecycle
