/*
 * Puts the run-files layer back to its start-of-run state, so that nothing from an earlier run
 * carries over.
 */
#include "run_files/reset.h"

#include "run_files/auxfiles.h"
#include "run_files/datafiles.h"
#include "run_files/filenames.h"
#include "run_files/nondata.h"

namespace run_files {

void reset_run_files() {
  reset_run_file_state();
  fxaxs.reset();
  fxaxf.reset();
  dfunits.reset();
  niouf.reset();
  forget_outputs();
  forget_inputs();
}

}  // namespace run_files
