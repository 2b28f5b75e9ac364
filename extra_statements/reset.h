// The start-of-run state of the extra-statements layer.
#pragma once

namespace extra_statements {

// Gives the checker's state and what the run keeps of the extra-statements
// pass their start-of-run state.
void reset_extra_statements();

}  // namespace extra_statements
