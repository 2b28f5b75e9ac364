// The clean run state of the run-services test program, which links the core
// alone: the core's own reset, the whole of the state it links.
#include "kr_test.h"
#include "services/reset.h"

namespace krtest {

void reset_run_state() { services::reset_run_services(); }

}  // namespace krtest
