// The run's numbered debug switches, set by the "debug options" statement of
// the Command file (command_file/debug_options.h).
#pragma once

#include "services/kr_types.h"
#include "services/run_state.h"

namespace services {

// The debug switches of the run, DEBG(1..200).
constexpr int kDebugSwitches = 200;
struct krdebg_t {
  kr::Vec1<int> debg = kr::Vec1<int>(kDebugSwitches, 0);
  void reset() { services::reset_to_start(*this); }
};
extern krdebg_t krdebg;

// The switches the library and the programs test, by what each does when on.
enum DebugSwitch : int {
  kDebugPartialResults = 1,          // offer the Extrapolation Accuracy file and show each step's results in it
  kDebugKeepVersions = 6,            // intermediate versions of updated data files stay on disk
  kDebugDeleteNewEquations = 9,      // a complete new Equations file is deleted at the end
  kDebugDoAllReads = 14,             // every READ and FORMULA is carried out in every ordinary pass
  kDebugSkipAuxTimeCheck = 26,       // the creation times of the Auxiliary files are not compared
  kDebugNoAccuracyEwk = 74,          // automatic accuracy neither opens nor rewinds the EWK work file
  kDebugAllRangeFails = 76,          // range tests show and count every failing value
  kDebugExtraCounts = 81,            // the counts of extra statements and subtotals are written
  kDebugMemoryProbe = 95,            // the allocatable memory is probed at start, after allocation and at the end
  kDebugMemoryFigures = 96,          // the parts of the memory estimate are written
  kDebugSizingFigures = 97,          // the sizes behind the memory estimate are written
  kDebugKeepWorkFiles = 124,         // the UWK and memory-sharing work files are kept
  kDebugMethodPath = 130,            // the "method" statement also offers "path"
  kDebugNoCompressionFallback = 134, // a failed regrowth of the matrix store is not met by compression
  kDebugNoCompression = 138,         // the matrix store grows instead of turning on compression
  kDebugShowShockChecks = 139,       // each shocked value is shown beside the solution's
  kDebugSetCounts = 141,             // the set and subset counts are written after the first main pass
  kDebugExtraPass = 161,             // an extra pass is done to get updated values
  kDebugEachSubinterval = 171,       // accuracy is judged at every subinterval, not just the last
  kDebugTempUpdateNote = 174,        // the temporary update file of each logical file is named
  kDebugShowPlan = 176,              // the do-or-ignore plan is written
  kDebugReallocTime = 178,           // the time spent regrowing the matrix store is always reported
  kDebugZeroCpdbl2 = 182,            // the approximate complementarity run zeroes /cpdbl2/ instead of setting /cplog2/
  kDebugStyle4b = 184,               // new model and simulation files are written in the "4b" style
  kDebugHashSkips = 185,             // the duplicate-name search writes how many hash slots it skipped
  kDebugNoAccuracyVerdict = 191,     // no verdict on too low an accuracy
  kDebugShowShockError = 192,        // the largest shock-check error is written
  kDebugAllShockFailures = 197,      // every shock-check failure is recorded and shown
  kDebugTightShockCheck = 198,       // the shock check uses tight tolerances
  kDebugShowShockOverwrite = 199,    // each solution value overwritten with its shock is shown
};

// Whether debug switch n of the run is on; false outside 1..200.
bool debug_on(int n);

}  // namespace services
