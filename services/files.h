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
// holds a temporary copy is deleted whatever the status. A file kept gets
// what the unit holds written out first (write_held), so that a refused
// write is reported as such and not as a failed close.
void clfile(int unit, std::string_view status, std::string& err);
// Writes out what the run wrote to the unit and the file layer still holds
// in memory (the last lines of a text file, the last records of a data
// file). A write the system refuses is reported as any failed write is
// (krwerr: the lines naming the unit, "E-WRITE ERROR") and the result is
// false; the caller writes the traceback. When err already holds an error
// the write is still made, and a refusal is not reported.
bool write_held(int unit, std::string& err);
// Rewinds the unit, after writing out what it holds (write_held); silent
// when err already holds an error.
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
