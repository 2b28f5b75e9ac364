/*
 * Ends a run in a fixed order: the closing lines and the warning count go out first, then the log
 * is finished and closed, then the Report file gets its status, and last the files still open are
 * closed and the process exits. The text err alone settles the verdict, the Report status and the
 * exit code. Failures of the steps here gather in priv and are dropped.
 */
#include "services/stop.h"

#include <cstdlib>

#include "services/clock.h"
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
// Closes a unit with "keep" and hands it back, ignoring failures.
void close_keep(int unit) {
  fio::close(unit, false);
  std::string priv;
  // krunit takes its unit by reference, so it gets a copy.
  int u = unit;
  krunit("end", u, priv);
}
}  // namespace

void krstop(std::string err) {
  krsstp(1);
  std::string priv;

  // The final lines reach the terminal too unless the run is silent.
  char log = 'n';
  int logunit = -1, silent = 0;
  krlog(log, logunit, priv);
  // Read directly: the end of the run may come before the command line set it.
  silent = krrun.at(8) == 's' ? 1 : 0;
  priv.clear();
  // The local log keeps the mode krlog gave, so the log branch further down still runs after this
  // change.
  if (silent == 0 && log == 'l') krrun.at(19) = 'b';

  krtowe('t', 0, 'x', "");
  krtowe('t', 0, 'x', iserr(err) ? " (The program terminated with an error.)" : " (The program has completed without error.)");
  int nwarn = 0;
  krwrn("hm", nwarn);
  if (nwarn > 0) {
    krtowe('t', 0, 'x', " (There were" + edit::iw(nwarn, 9) + " warnings.)");
    krtowe('t', 0, 'x', " (If you have a LOG file, search for '%%W' to see them.)");
    if (krapn() == 'T') krtowe('t', 0, 'x', " (Alternatively, search the Information file for '%%W'.)");
    if (iswarn(err)) {
      krtowe('t', 0, 'x', " (The last was:");
      std::string_view w = kr::rtrim(err);
      // Drops the two-character prefix and keeps at most 72 characters: "W-Low" gives "Low", and a
      // text of two characters or fewer gives a blank.
      std::string_view t = w.size() > 2 ? w.substr(2, 72) : std::string_view(" ");
      krtowe('t', 0, 'x', "  '" + std::string(t) + "')");
    }
  }
  krtowe('t', 0, 'x', "");

  if (log == 'l' || log == 'b') {
    krrun.at(19) = 'n';
    if (silent == 0) {
      std::string name;
      fio::name_of(logunit, name);
      krtowe('t', 0, 'x', "(Output has also been written to log file '" + name + "'.)");
    }
    std::string when(40, ' ');
    krtdc(when, priv);
    fio::write_line(logunit, "  ");
    fio::write_line(logunit, "  This run ended " + std::string(kr::rtrim(when)));
    close_keep(logunit);
  }

  int rpt = 0, rptunit = -1;
  priv.clear();
  krrpt(rpt, rptunit, priv);
  if (rpt == 1) {
    if (iserr(err)) {
      fio::write_line(rptunit, "Status = error");
      fio::write_line(rptunit, "Error = " + std::string(kr::rtrim(std::string_view(err).substr(0, 92))));
    } else {
      fio::write_line(rptunit, "Status = ok");
    }
    close_keep(rptunit);
  }

  fio::close_all();
  std::exit(iserr(err) ? 1 : 0);
}

}  // namespace services
