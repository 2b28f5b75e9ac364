// The start-of-run state of all run-services state of the core.
#pragma once

namespace services {

// Closes every file and gives the settings, the unit table, the arithmetic
// problems and floating-point flags, the clock, the duplicate-name table, the
// debug switches, the command-line data, the duplicate-header record, the
// bound on one allocation and the end of run their start-of-run state.
void reset_run_services();

}  // namespace services
