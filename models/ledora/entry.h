// What ledora gives the run driver's main program: its identification, its
// five statement sequencers, its coefficient storage, the values its range
// checks test and the reset of its own state. The program's main and the
// whole-run fuzz target both run it.
#pragma once

#include "driver/main_program.h"

namespace models::ledora {

driver::ProgramEntry program_entry();

}  // namespace models::ledora
