// Closing the data files: after the statements of a pass (fxcdf: both data
// units closed, pending duplicate-header checks of the outputs made, the
// intermediate versions that the pass read deleted) and at the end of every
// run (fxcdfe: temporary copies of original files deleted; after an error,
// each file and version kept with a notice or deleted).
#pragma once

#include <array>
#include <string>
#include <string_view>

#include "lifecycle/openfile.h"

namespace run_files {

// The notice of an output file that a failed run keeps.
using lifecycle::kRetained;

// What the run driver tells the closing steps.
struct CloseRun {
  int extra_data = 0;
  int automatic_accuracy = 0;
  int extrapolate = 0;
  int keep_intermediate = 0;  // the complementarity setting that keeps the versions read by a pass
  std::array<int, 5> uxun{};  // units UXUN1 .. UXUN4 (index 1 .. 4) of an extrapolating run
};

// phase must be 'c'. Works on the file tables and dfunits.
void fxcdf(char phase, const CloseRun& run, std::string& err);
// err on entry tells whether the run ends after an error; that error is
// never replaced.
void fxcdfe(const CloseRun& run, std::string& err);

}  // namespace run_files
