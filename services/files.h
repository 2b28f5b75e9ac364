// Closing, rewinding and positioning the files of the unit table. Closing
// also serves the end of the run: once an error is pending or the run is
// stopping, failures are silent and every step still runs.
#pragma once

#include <string>
#include <string_view>

namespace services {

// Closes a sequential file: checks the connection, rewinds, closes.
// status is "keep" or "delete".
void clseq(int unit, std::string_view status, std::string& err);
// Closes the unit with status "keep" or "delete" (lower case). A unit that
// holds a temporary copy is deleted whatever the status.
void clfile(int unit, std::string_view status, std::string& err);
// Rewinds the unit; silent when err already holds an error.
void krrew(int unit, std::string& err);
// Backspaces the unit n records (nothing for n <= 0).
void krbsp(int unit, int n, std::string& err);
// Marks the end of the file at the current position.
void krwndf(int unit, std::string& err);
// Reads unformatted records until one whose first buffer.size() bytes equal
// text, searching from the current position and wrapping once to the start.
// text and buffer must have the same length.
void posfil(int unit, std::string_view text, std::string& buffer, std::string& err);

}  // namespace services
