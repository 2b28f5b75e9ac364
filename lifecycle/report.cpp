/*
 * Records which files to delete when a run ends well or in error, and writes label lines to the
 * Report file. Each delete choice is split over krrun, krruni and krdfrn, which krdfro sets and
 * reads together.
 */
#include "lifecycle/report.h"

#include "services/errors.h"
#include "services/fio.h"
#include "services/kr_types.h"
#include "services/output.h"
#include "services/settings.h"

namespace lifecycle {

using namespace services;

krdfrn_t krdfrn;

namespace {
constexpr std::size_t kReportLine = 612;
}  // namespace

void krdfro(std::string_view action, int& flag, int& unit, std::string& name, std::string& err) {
  const std::string_view a = kr::rtrim(action);
  if (a == "so" || a == "se") {
    const bool ok = a == "so";
    krrun.at(ok ? kRconDeleteIfOk : kRconDeleteIfError) = flag != 0 ? 'y' : 'n';
    // Flag zero discards the caller's unit and name: a later query gives flag 0, unit -1000 and an
    // empty name.
    krruni.word(ok ? kRuniDeleteIfOkUnit : kRuniDeleteIfErrorUnit) = flag != 0 ? unit : -1000;
    (ok ? krdfrn.okname : krdfrn.errname) = flag != 0 ? name : std::string();
  } else if (a == "?o" || a == "?e") {
    const bool ok = a == "?o";
    flag = krrun.at(ok ? kRconDeleteIfOk : kRconDeleteIfError) == 'y' ? 1 : 0;
    unit = krruni.word(ok ? kRuniDeleteIfOkUnit : kRuniDeleteIfErrorUnit);
    name = flag ? (ok ? krdfrn.okname : krdfrn.errname) : std::string();
  } else if (!iserr(err)) {
    internal_error("E-Unexpected ACTION " + std::string(a), "KRDFRO", err);
  }
}

void krfnrp(std::string_view label, int unit, std::string& err) {
  const bool pending = iserr(err);
  // With an error pending, or kristp() at 1, a failed Report lookup goes to priv and leaves err as
  // it was.
  const bool quiet = pending || kristp() == 1;
  std::string priv;
  int rpt = 0, rptunit = -1;
  krrpt(rpt, rptunit, quiet ? priv : err);
  if (iserr(quiet ? priv : err)) {
    if (!quiet) peret("KRFNRP");
    return;
  }
  if (rpt == 0) return;
  std::string name;
  if (!fio::name_of(unit, name)) {
    // An error already pending is kept rather than replaced by this one.
    if (pending) return;
    inquire_failed(unit, fio::kNotConnected, err);
    return peretm("KRFNRP", err);
  }
  std::string line = std::string(label) + " = " + name;
  // The limit covers label and name together, so a long name loses its end.
  if (line.size() > kReportLine) line.resize(kReportLine);
  krtowe('f', rptunit, 'a', line);
}

}  // namespace lifecycle
