#include "lifecycle/reset.h"

#include "lifecycle/logfile.h"
#include "lifecycle/openfile.h"
#include "lifecycle/report.h"
#include "lifecycle/startup.h"
#include "services/reset.h"

namespace lifecycle {

void reset_lifecycle() {
  services::reset_run_services();
  krenv.reset();
  krtmpl.reset();
  krdfrn.reset();
  oseq.reset();
  krcvnm.reset();
}

}  // namespace lifecycle
