// Creation information of files: which program wrote a file, with which
// release of the library, and when. Header Array files carry it as the
// arrays "XXCR" (creation and release texts) and "XXCD" (date and time);
// formatted and unformatted files as a "CREI" record group; print files as
// comment lines.
#pragma once

#include <string>
#include <string_view>

namespace lifecycle {

// Writes the creation information at the current position of a newly opened
// file of type "header", "formatted", "unformatted" or "print" (case ignored).
void wrcref(int unit, std::string_view creation_text, std::string_view type, std::string& err);

// What a failure of rcrepw came from: the I/O status of a read that failed
// (0 when none did), so that a caller that takes a failure of the file as a
// warning can tell the run's lack of memory; and whether it was the showing
// of the information (a line the terminal or the log refused), a failed
// write of the run and no fault of the file.
struct CreationFailure {
  int read_status = 0;
  bool showing = false;
};

// Reads the creation information of an existing file of type "header",
// "formatted" or "unformatted" and, with echo nonzero, shows it on the
// destination unit (0 the terminal and log). A read that found no memory
// for its buffer or record is reported as a failed allocation
// (services::report_no_memory). `failure` (when given) says what a failure
// came from.
void rcrepw(int unit, std::string_view type, int echo, int dest, std::string& err,
            CreationFailure* failure = nullptr);

}  // namespace lifecycle
