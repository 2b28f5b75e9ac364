// The run's numbered debug switches, set by the "debug options" statement of
// the Command file (command_file/debug_options.h).
#pragma once

#include "services/kr_types.h"

namespace services {

// The debug switches of the run, DEBG(1..200).
constexpr int kDebugSwitches = 200;
struct krdebg_t {
  kr::Vec1<int> debg = kr::Vec1<int>(kDebugSwitches, 0);
  void reset() { *this = krdebg_t{}; }
};
extern krdebg_t krdebg;
// Whether debug switch n of the run is on; false outside 1..200.
bool debug_on(int n);

}  // namespace services
