// Closing, rewinding and positioning the files of the unit table. Closing
// also serves the end of the run: once an error is pending or the run is
// stopping, failures are silent and every step still runs.
#pragma once

#include <string>
#include <string_view>

namespace services {

// The note of a file kept that may lack some of its bytes: " (%%Information.
// Retained (possibly incomplete) file '...'.)".
inline constexpr std::string_view kRetained = "%%Information. Retained (possibly incomplete) file";

// What the user is told of an output once it is finished (finish_output):
// the text of the note (" (<text> '<name>'.)") for a file kept whole, and
// for a file kept that may lack bytes; an empty text tells nothing. A file
// to be deleted that stays (a device or a pipe written in place, a removal
// refused) is told as one that may lack bytes.
struct Told {
  std::string_view whole;
  std::string_view partial;
};

// The one ending of an output: whether the file on `unit` got every byte
// the run wrote to it, and the user told so. What the unit holds is written
// out (unless the file is deleted, `del`) and the unit closed. The file is
// whole when no write to it was ever refused (fio::lost: a line or record
// refused on the way, a refusal kept from another operation) and the
// write-out and the close succeeded. The first failure is reported as what
// it is, a refused write (krwerr, once: not again when its writer reported
// it) or a failed close (close_failed), with the traceback line of
// `routine` (none when it is empty), unless err is an error already. A log
// that a refused write took out of use was reported then: it is closed, not
// whole. Last comes the note `told` gives, as a line that says what became
// of a file (it reaches the user even when the log refuses it). True when
// the file is whole. With Failures::passed_over (the run is ending) no
// failure is reported and err is left as it is, the note still given.
enum class Failures { reported, passed_over };
bool finish_output(int unit, bool del, const Told& told, std::string_view routine, std::string& err,
                   Failures failures = Failures::reported);
// Its first step alone, for a file that is written on after it: what the
// unit holds written out, and the first write refused on the unit (now or
// before) reported as a refused write, once (not when its writer reported
// it, nor when err is an error already). True when every byte the run wrote
// to the unit reached the file.
bool all_written(int unit, std::string& err);

// Closes a sequential file: checks the connection, rewinds, closes.
// status is "keep" or "delete"; `told` as for finish_output.
void clseq(int unit, std::string_view status, std::string& err);
void clseq(int unit, std::string_view status, const Told& told, std::string& err);
// Closes the unit with status "keep" or "delete" (lower case) through
// finish_output, so that a write refused on the way, at the write-out or
// at the close is reported as such. A unit that holds a temporary copy is
// deleted whatever the status.
void clfile(int unit, std::string_view status, std::string& err);
void clfile(int unit, std::string_view status, const Told& told, std::string& err);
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
