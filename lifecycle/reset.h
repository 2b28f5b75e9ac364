// The start-of-run state of the upper run services.
#pragma once

namespace lifecycle {

// Gives the install directory, the temporary log, the delete-on-end names,
// the record of the last opening and the files named to be created later
// their start-of-run state.
void reset_lifecycle();

}  // namespace lifecycle
