// Output lines: every line for the terminal, the log file or a text unit
// leaves through one of the two line writers here.
#pragma once

#include <initializer_list>
#include <string>
#include <string_view>
#include <vector>

namespace services {

// Plain writer of last resort: never fails, no width check.
// dest "t" terminal part, "f" unit part, "u" terminal for unit 0 else unit;
// kind "x" one leading blank, "a" the text alone.
// A failed write to a unit other than the log (and the terminal) is not
// reported here: the first one is remembered for the end of the run. A
// failed write to the log is reported at once (see log_write_failed).
void krtowe(char dest, int unit, char kind, std::string_view line);
// The first write of krtowe to a unit that failed: its unit and I/O status
// (status 0: none since the start of the run).
struct LostWrite {
  int unit = 0;
  int status = 0;
};
// The first failed write of krtowe since the start of the run, and its
// clearing (which also forgets a failed log, below).
LostWrite krtowe_lost();
void reset_krtowe_lost();
// The lost write of the unit has been reported (by the ending of its file):
// krtowe_lost no longer gives it.
void lost_reported(int unit);

// The log that the system refused a write to. Both line writers, and the
// flush of the log, take the log out of use at the first such write: the log
// setting becomes "n", so that the failure's report, and every terminal line
// after it, goes to the screen only and never again to the failed log. The
// run ends with an error.
struct LogFailure {
  int unit = 0;       // its unit
  int status = 0;     // the I/O status of the refused write (0: none)
  bool open = false;  // still open on that unit
  // The name its report gave: the file's own, or the name of the log it was
  // to become (log_known_as), which may hold no line of this run.
  std::string named;
};
LogFailure log_failure();
// A write of a log file (the log, or the file a log is being copied into)
// that the system refused: when it is the log, the log goes out of use; the
// failure is reported on the terminal, naming the file, and err gets
// "E-WRITE ERROR". A log already out of use is not reported again.
void log_write_failed(int unit, int status, std::string& err);
// Writes out the lines held in memory for the log on `unit`; a refused write
// is the log's failure (log_write_failed). False on failure.
bool flush_log(int unit, std::string& err);
// Whether the terminal has refused a write of the run: the lines after it
// reached the log, and the terminal's stand-in (fio::write_line), alone.
bool terminal_given_up();
// Whether the terminal has taken every line so far: it is flushed, and a
// write it refused that no line has reported yet (a line of the plain
// writer, the flush) is reported now, err getting its error unless it
// holds one; one that comes once a stop signal has (a hang-up closes the
// terminal) is the stop's consequence, given up unsaid. A temporary log
// that doubles the terminal goes only after it.
bool terminal_took_all(std::string& err);
// The run is ending: as terminal_took_all, true when it reported a refusal
// now or gave err a refusal reported earlier that no step has met
// (refusal_due). From here on the refusal is given to no Error text (as
// after terminal_refusal_taken).
bool tell_terminal_refusal(std::string& err);
// The run has taken its error (its error exit has begun): the terminal's
// refusal is given to no Error text.
void terminal_refusal_taken();
// At a step of the run (a statement, an answer read, its end): a refusal of
// the terminal that has been reported, while the run is not ending and no
// stop signal has come (the stop is then the run's failure), makes err
// kWriteErrorInKrtow, its text already said by the report, with the
// traceback line of `name` (none for an empty name: the caller writes it).
// An Error text that holds an error is left as it is. True when it did so.
bool refusal_due(std::string_view name, std::string& err);
// The unit has been closed: a failed log on it is no longer open.
void log_closed(int unit);
// The log on `unit` is the file the user named `name`, though its lines go
// meanwhile to a temporary file (a log made only once every file of the run
// is named): the report of a refused write names it. An empty name (or
// another unit) forgets it.
void log_known_as(int unit, std::string_view name);
// Lines that say what became of a file (an existing file deleted, a file
// kept possibly incomplete) reach the user even when the log cannot take
// them. Between begin_fate_lines and end_fate_lines, the terminal's lines
// that go to the log alone are kept as well; end_fate_lines writes the log
// out, and when the log refuses that (or a write of those lines) it is
// reported as the log's failure, the lines go to the terminal after the
// report, and err gets "E-WRITE ERROR", with the traceback line of
// `routine` (none when it is empty), unless it is an error already. Only
// the outermost pair of nested ones does so.
void begin_fate_lines();
void end_fate_lines(std::string_view routine, std::string& err);
// Within such a pair, a line of the message formatter that the log refused
// (the checking writer's last line, its failure reported as the log's)
// does not cut the message short: err is cleared and true returned, so that
// its other lines reach the terminal; end_fate_lines gives the error. Asked
// of any other failure, or outside such a pair, it leaves err as it is.
bool fate_goes_on(std::string& err);
// Lines that say what became of a file, each in its own pair of the above
// (the callers outside this layer write none by hand): `lines` as the plain
// writer writes terminal lines of `kind` ("x", "a"); a note of the form
// " (<text> '<name>'.)" about the named file. An error has the traceback
// line of `routine` (none when it is empty).
void tell_fate(char kind, std::initializer_list<std::string_view> lines, std::string_view routine,
               std::string& err);
void tell_fate_note(std::string_view name, std::string_view text, std::string_view routine, std::string& err);
// Tells that the existing file of the name has been deleted (" (Existing
// file '...' has been deleted.)"), as a line that says what became of a
// file; an error has the traceback line of `routine`.
void tell_deleted(std::string_view name, std::string_view routine, std::string& err);
// The error of a line the terminal or the log refused.
inline constexpr std::string_view kWriteErrorInKrtow = "E-WRITE ERROR in KRTOW";
// Checking writer used by the message formatter (dest "t", "f", "u", "b").
// A line for the terminal goes to the log (when one is in use) whether or
// not the terminal takes it. The first write the terminal refuses is
// reported once, its lines in the log and on the terminal's stand-in; no
// later line is tried on the terminal. The caller's Error text is left as it is, so that a message
// goes on to its end and a step that is failing says its own failure: the
// run stops for the refusal at its next step (refusal_due), or at its end.
void krtow(char dest, int unit, char kind, std::string_view line, std::string& err);
// Record width of a unit from the unit table.
void krwide(int unit, int& width, std::string& err);
// Writes elements first..first+n-1 of a text array (1-based), one message each.
void krtoac(char dest, int unit, const std::vector<std::string>& lines, int first, int n,
            std::string& err);
// Two empty lines on the terminal before a terminal read.
void krcpmt(std::string& err);

}  // namespace services
