/*
 * Resets the checker's state first, then the pass's record flag.
 */
#include "extra_statements/reset.h"

#include "extra_statements/checker.h"
#include "extra_statements/pass.h"

namespace extra_statements {

void reset_extra_statements() {
  reset_checker_state();
  exsrun.reset();
}

}  // namespace extra_statements
