/*
 * Puts the program's global state back to its starting values so that a run does not inherit
 * anything from an earlier one. The full reset calls the lower layers first, then the driver's own
 * records, and last the generated program's hook.
 */
#include "driver/reset.h"

#include "command_file/reset.h"
#include "driver/complementarity.h"
#include "driver/main_program.h"
#include "driver/newton.h"
#include "driver/passes.h"
#include "driver/shocks.h"
#include "driver/simpass.h"
#include "driver/simsetup.h"
#include "driver/verdicts.h"
#include "engine/reset.h"
#include "extra_statements/reset.h"
#include "header_array/reset.h"
#include "lifecycle/reset.h"
#include "options/reset.h"
#include "run_files/reset.h"
#include "services/reset.h"
#include "sparse/reset.h"
#include "tables/reset.h"

namespace driver {

void reset_driver() {
  fxmain.reset();
  fxpass.reset();
  simpass.reset();
  shsolcheck.reset();
  fxnewt_state.reset();
  fxssim_state.reset();
  fxlowacc.reset();
  kraccsum.reset();
  reset_complementarity_state();
}

void reset_run(const ProgramEntry* program) {
  // The text-output layer keeps no run state.
  services::reset_run_services();
  header_array::reset_header_array();
  tables::reset_tables();
  lifecycle::reset_lifecycle();
  options::reset_options();
  command_file::reset_command_file();
  sparse::reset_sparse();
  run_files::reset_run_files();
  engine::reset_engine();
  extra_statements::reset_extra_statements();
  reset_driver();
  // Both the entry and its reset hook are optional. Testing the pointer first keeps a null entry
  // from being dereferenced, and an entry without a hook is skipped.
  if (program != nullptr && program->reset) program->reset();
}

}  // namespace driver
