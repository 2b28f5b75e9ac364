// The start-of-run state of every layer, and of the driver's own modules.
#pragma once

namespace driver {

struct ProgramEntry;

// Gives the driver's own modules (the main program's and the passes' state,
// the simulation, Newton, shock-check, complementarity and accuracy records)
// their start-of-run state.
void reset_driver();

// Returns every module's run state to its start: each layer's own reset,
// bottom layer first, then the driver's, then the program's own state
// (its coefficients and sequencers) through the program entry when one is
// given. Closes every file; frees what the modules hold.
void reset_run(const ProgramEntry* program = nullptr);

}  // namespace driver
