// The start-of-run state of the upper run services.
#pragma once

namespace lifecycle {

// The core's reset (services::reset_run_services) and then the install
// directory, the temporary log, the delete-on-end names and the record of
// the last opening.
void reset_lifecycle();

}  // namespace lifecycle
