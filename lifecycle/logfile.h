// The temporary log and the log file. From the first moments of a run every
// terminal line also goes to a temporary log, because the user may choose a
// log file only later; the chosen log file then receives a copy of it.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "services/run_state.h"

namespace lifecycle {

// The temporary log of the run.
struct krtmpl_t {
  int unit = -1;     // its unit while it is open
  std::string name;  // its file name (in the temporary directory)
  int kept = 0;      // 1 when the run keeps it as its log file
  void reset() { services::reset_to_start(*this); }
};
extern krtmpl_t krtmpl;

// Opens a new file under a fresh temporary name with the suffix, in the
// temporary directory, on the unit: created exclusively, so that no existing
// file is touched. False when none could be made (reported, naming `what`).
bool open_temporary(int unit, std::string_view suffix, std::string_view what, std::string& name);
// Opens the temporary log (created exclusively under a fresh name, so that
// no existing file is touched) and points the log setting at it ("b").
void open_temporary_log(std::string& err);
// Opens the temporary log and writes the log banner.
void krtlog(std::string_view title, std::string& err);
// The longest line a log file receives from the temporary log.
constexpr std::size_t kMaxLogLine = 1024;
// Copies the lines of the temporary file on `from`, from its position on,
// to the file on `to`: each line that begins before position `verbatim` as
// a log file receives the temporary log's lines (up to its last non-blank
// character, at least one, at most kMaxLogLine long), every later one as
// it stands; up to the line `marker` (not copied) when it is not empty,
// else to the end of the file. The status of the first failure: `read` of
// a read of `from` (-1 when the end came before the marker), `refused` of a
// write to `to`; the copy stops there.
struct CopiedLines {
  int read = 0;
  int refused = 0;
};
CopiedLines copy_log_lines(int from, int to, std::int64_t verbatim, std::string_view marker);
// Copies the temporary log up to its end marker to the file open on `unit`,
// then closes and deletes the temporary log. The run's own roads make a log
// from the temporary log through the files named for later (newfiles.h),
// which copy its lines by copy_log_lines too.
void krplog(int unit, std::string& err);
// Writes the log banner (the time, the program's title, the release) to the
// log on `unit`; `again` for a log begun after the temporary log of the
// start was given up (a log chosen again on the options screen, or named by
// a statement then), whose banner has its own spacing.
void log_banner(int unit, std::string_view title, bool again, std::string& err);
// Ends the use of the temporary log when no log file was chosen: `state` is
// the caller's flag that it is still in use (cleared here); with `keep`
// nonzero it stays as the run's log. Then the log file goes on record in the
// Report file.
void krtlg(int& state, int keep, std::string& err);
// Records the log file's name in the Report file.
void krlfrp(std::string& err);
// A message is about to send the user to the log on `unit`: a log named to
// be created later is created now (with the checks possible then), on the
// same unit; when `unit` is still the temporary log's, it stays after the
// run as the run's log.
void keep_temporary_log(int unit);

}  // namespace lifecycle
