// The start-of-run state of all run-services state of the core.
#pragma once

namespace services {

// Closes every file, forgets what was noted of the files written, and gives
// the settings, the unit table, the arithmetic problems and floating-point
// flags, the clock, the duplicate-name table, the debug switches, the
// command-line data, the duplicate-header record, the bound on one
// allocation, the lost-write record, the stop signal and the ends of the run
// and of the process their start-of-run state. The kept run buffers of the
// file layer, the regions of fresh memory and the fault-injection plan
// belong to the process, not to a run, and stay.
void reset_run_services();

}  // namespace services
