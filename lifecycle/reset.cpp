/*
 * Clears lifecycle state between runs by calling each owner's reset.
 */
#include "lifecycle/reset.h"

#include "lifecycle/logfile.h"
#include "lifecycle/newfiles.h"
#include "lifecycle/openfile.h"
#include "lifecycle/register.h"
#include "lifecycle/report.h"
#include "lifecycle/startup.h"
#include "lifecycle/stop.h"

namespace lifecycle {

void reset_lifecycle() {
  krenv.reset();
  krtmpl.reset();
  krdfrn.reset();
  oseq.reset();
  krcvnm.reset();
  reset_named_files();
  // Entries left from an earlier run could make name_file refuse the next run's names.
  reset_register();
  reset_end();
}

}  // namespace lifecycle
