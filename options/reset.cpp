/*
 * Resets krpbop_state, the units and log mode krpbop keeps between calls.
 */
#include "options/reset.h"

#include "options/basic.h"

namespace options {

void reset_options() { krpbop_state.reset(); }

}  // namespace options
