/*
 * Puts back what one run leaves behind, block by block, so that the next run in the same process
 * starts afresh. The files are closed first.
 */
#include "services/reset.h"

#include <cfenv>

#include "services/alloc.h"
#include "services/arith.h"
#include "services/clock.h"
#include "services/cmdline.h"
#include "services/debugopt.h"
#include "services/errors.h"
#include "services/fio.h"
#include "services/hashnames.h"
#include "services/layout.h"
#include "services/output.h"
#include "services/run_end.h"
#include "services/settings.h"
#include "services/stop_signals.h"
#include "services/units.h"

namespace services {

void reset_run_services() {
  fio::close_all();
  fio::forget_file_notes();
  fio::forget_terminal_refusal();
  forget_layout_tests();
  reset_settings();
  krunits.reset();
  krapr.reset();
  std::feclearexcept(FE_ALL_EXCEPT);
  krclck.reset();
  krdup1.reset();
  krdebg.reset();
  krbas1.reset();
  // Cleared on its own because reset_settings() does not reach it.
  krdphs_state.reset();
  memcap.reset();
  reset_krtowe_lost();
  forget_allocation_report();
  reset_stop_signal();
  // With null here end_run() takes its own minimal end, and end_process() below goes straight to
  // std::exit.
  set_run_end(nullptr);
  set_process_end(nullptr);
}

}  // namespace services
