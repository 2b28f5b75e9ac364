// A program skeleton on the run services: start-up with the command line and
// the temporary log, the command-line program-option rule of the main
// program, the end of the temporary log, and the end of the run.
#include <string>

#include "services/cmdline.h"
#include "services/errors.h"
#include "lifecycle/logfile.h"
#include "lifecycle/startup.h"
#include "lifecycle/stop.h"

int main() {
  using namespace lifecycle;
  using namespace services;
  std::string err;
  krbas1.mxothw = 15;
  krstrt("<skeleton 01-JAN-2024 (a test program of the run services)>", 0, "FXPROG", 34000, err);
  if (!iserr(err) && !krbas1.othwd.empty() && krbas1.clcmf == 0) {
    seterr(err, "E-Options on command line allowed only if also have \"-cmf\"");
    peretm("FXPROG", err);
  }
  if (!iserr(err)) {
    // A log file named on the command line has already taken over the
    // temporary log.
    int tmplog = (krbas1.cllog || krbas1.cllon) ? 0 : 1;
    krtlg(tmplog, 0, err);
  }
  if (iserr(err)) peret("FXPROG");
  krstop(err);
}
