// The "debug options = n1 n2 ... ;" statement of a Command file, which
// switches on numbered debug switches.
#pragma once

#include <string>
#include <vector>

#include "services/kr_types.h"
#include "tables/krcm.h"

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

// Finds the unprocessed "debug options =" statement of the stored Command
// file, sets the listed switches (1..maximum) to 1 and marks it processed; a
// second such statement is an error.
void cmdbop(tables::krcm_t& cm, int maximum, kr::Vec1<int>& switches, std::string& err);

}  // namespace services
