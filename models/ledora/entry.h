// What ledora gives the run driver's main program: its identification, its
// five statement sequencers, its coefficient storage, the values its range
// checks test and the reset of its own state. The program's main and the
// whole-run fuzz target both run it. Its creation time is the description's,
// which the build also writes on the Auxiliary files, so the program runs
// only beside the files made with it.
#pragma once

#include "driver/main_program.h"

namespace models::ledora {

// Built anew at each call; driver::fxprog runs the program from it.
driver::ProgramEntry program_entry();

// The program's own run state back at its start: its coefficients and its
// sequencers' words. The run's reset calls it before registering the storage
// again; the model tests call it around a case.
void reset_program_state();

}  // namespace models::ledora
