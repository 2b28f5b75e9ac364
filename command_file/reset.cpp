/*
 * Resets fxlg1 and fxchel in place, after the option statements' state.
 */
#include "command_file/reset.h"

#include "command_file/optstmts.h"
#include "command_file/progopts.h"

namespace command_file {

void reset_command_file() {
  reset_option_state();
  fxlg1.reset();
  fxchel.reset();
}

}  // namespace command_file
