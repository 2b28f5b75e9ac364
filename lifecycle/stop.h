// The end-of-run sequence.
#pragma once

#include <string>

namespace lifecycle {

// Ends the run: closes the input-related files, deletes the files asked to
// be deleted, writes the verdict and warning lines, the last line of the log
// file and the status lines of the Report file, and exits with 1 when the
// Error text begins with "E", else 0.
[[noreturn]] void krstop(std::string err);

// How far the end of the run has come: not begun, the main program's error
// exit under way (it ends in krstop), or krstop begun. The end of a run that
// an allocation then fails goes on from where it stood: it cannot go
// through a step that has begun again.
enum class EndStage { running, error_exit, stopping };
EndStage end_stage();
// The main program's error exit has begun.
void begin_error_exit();
// Forgets it, for the next run in the same process.
void reset_end();

// Whether the start of the run has put the settings of its messages in
// place (krstrt), so that its end can write its lines; until then a run
// that ends has opened nothing and writes only what needs none of them.
bool run_begun();
void begin_run();

}  // namespace lifecycle
