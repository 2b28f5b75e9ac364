// Stops asked for from outside the process. SIGINT (Ctrl-C), SIGTERM (kill)
// and SIGHUP (a closed terminal) only mark the run as asked to stop; the run
// looks at that mark at safe points (between statements, in the long loops
// that read and write arrays, at terminal reads) and then ends through the
// error path like any failed run. A stop signal the process was started with
// ignored (nohup, a background job of a shell without job control) stays
// ignored. SIGPIPE and SIGXFSZ are ignored, so that a write to a closed pipe
// or beyond the file-size limit fails with its error and the run ends
// through the error path of that write.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace services {

// Installs the handling above for the rest of the process and clears any
// earlier stop (called by start-up). The handler of the stop signals caught
// only records the first signal; more of them before the run has seen the
// stop change nothing, so that the run still ends through its error path.
// Once the run has seen the stop (stop_check), any further one caught has its
// default action and ends the process at once.
void catch_stop_signals();

// The signal that asked the run to stop, 0 when none has. Cheap, and safe on
// any thread: long work that has no safe point of its own looks at it
// between its pieces and leaves the rest undone.
int stop_signal();

// At a safe point: when a stop has been asked for and the run is not already
// ending (the stop state of the end of the run), writes the note that the run
// was interrupted (once), sets the Error text "E-Interrupted by signal
// SIGINT" (or SIGTERM, SIGHUP) and the traceback of `name` (none for an
// empty name: the caller writes it). An Error text that already holds an
// error is left as it is.
void stop_check(std::string_view name, std::string& err);

// Whether the run has met the stop asked for (stop_check has ended it as
// interrupted).
bool stop_met();

// Between two steps of the run (statements, answers): stop_check, and then
// a refusal of the terminal that no step has met yet ends the run there as
// a failed write (refusal_due in services/output.h).
void safe_point(std::string_view name, std::string& err);

// In a long loop over many small items (names, say), which has no safe
// point of its own: after every kStopEvery items (`done` counts those
// finished), stop_check(name, err). True when the run is to stop.
inline constexpr std::int64_t kStopEvery = 4096;
bool stop_due(std::int64_t done, std::string_view name, std::string& err);

// Forgets a stop and its note (the start of a run; tests).
void reset_stop_signal();

}  // namespace services
