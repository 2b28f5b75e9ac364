// The end-of-run sequence.
#pragma once

#include <string>

namespace lifecycle {

// Ends the run: closes the input-related files, deletes the files asked to
// be deleted, writes the verdict and warning lines, the last line of the log
// file and the status lines of the Report file, and exits with 1 when the
// Error text begins with "E", else 0.
[[noreturn]] void krstop(std::string err);

// Whether krstop has begun: the end of a run that an allocation then fails
// cannot go through it again.
bool end_begun();
// Forgets it, for the next run in the same process.
void reset_end();

}  // namespace lifecycle
