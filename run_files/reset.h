// The start-of-run state of the run-files layer.
#pragma once

namespace run_files {

// Gives the non-data files' state, the Auxiliary files' names, units,
// counts and flags, the data-file units and the Report file's count their
// start-of-run state, and forgets the outputs remembered as closed complete.
void reset_run_files();

}  // namespace run_files
