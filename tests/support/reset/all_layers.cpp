// The clean run state of a test program that links the library: every
// layer's reset, as the main program makes it at the start of a run.
#include "driver/reset.h"
#include "kr_test.h"

namespace krtest {

void reset_run_state() { driver::reset_run(); }

}  // namespace krtest
