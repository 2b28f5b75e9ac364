// The error convention: the Error text passed last to nearly every routine,
// the traceback writers, the internal-error notice, the standard failure
// reporters and the internal consistency checks.
#pragma once

#include <string>
#include <string_view>

namespace services {

// The Error text holds an error when its first character is "E", a warning
// when it is "W"; anything else means no failure.
inline bool iserr(const std::string& err) { return !err.empty() && err[0] == 'E'; }
inline bool iswarn(const std::string& err) { return !err.empty() && err[0] == 'W'; }

// Sets the Error text, cut to its 70 characters (a text of a failed
// allocation held there is then no longer held: no_memory_text_written).
void seterr(std::string& err, std::string_view text);

// Traceback: the error is raised here (two lines after an empty line). The
// text of a failed allocation is written by the first traceback that raises
// it in a run, later ones writing their routine's line alone.
void peretm(std::string_view name, const std::string& err);
// Traceback: an error is passed on.
void peret(std::string_view name);
// The internal-error notice, to a unit (0 the terminal).
void krpger(int unit);
// An internal inconsistency found by routine `name`: the Error text (text),
// the internal-error notice and the traceback line.
void internal_error(std::string_view text, std::string_view name, std::string& err);

// Standard failure reporters. Each writes its message lines to the terminal
// and sets its Error text.
// A failed allocation (status from the allocator): kNoMemoryText. Its lines
// are said once in a run: a later failure (a step of the end of a run that
// failed for want of memory) sets the text alone.
inline constexpr std::string_view kNoMemoryText = "E-Insufficient memory";
void kraerr(int status, std::string& err);
// The lines of a failed allocation's report for a routine whose report has
// lines of its own, written with the status in place of kraerr's (and of
// its explanation of the status); false when a line failed, err then
// holding that failure, its traceback written.
using AllocationLines = bool (*)(int status, std::string& err);
// kraerr with those lines: said once in a run as kraerr's are, its Error
// text marked as kraerr marks it.
void kraerr(int status, std::string& err, AllocationLines lines);
// Whether kraerr has begun its report in this run: the end of a run that an
// allocation failed says the report only when none has been said, also
// when one broke off for want of memory for its own lines.
bool allocation_reported();
// Whether a traceback (peretm) has written the error text of a failed
// allocation, given the very Error text that kraerr or set_no_memory_text
// set it in, no other text set there since (seterr): the end of a run that
// finds no memory for its own end then writes only its verdict. A report
// whose own lines failed has set no such text; a copy, or a text of the
// same words set otherwise, is not that text.
bool no_memory_text_written();
// Sets err to kNoMemoryText as kraerr does, without its lines: for the end
// of a run whose allocation report has been said (allocation_reported) and
// whose Error text does not hold its text.
void set_no_memory_text(std::string& err);
// The line of a traceback that writes the text of a failed allocation, for
// err when it holds that text and no traceback has written it: for the end
// of a run whose error exit broke off for want of memory before its own
// traceback could.
void say_no_memory_text(const std::string& err);
// Forgets all of these, for the next run in the same process.
void forget_allocation_report();
// A failed deallocation: "E-Deallocation error".
void krderr(int status, std::string& err);
// A failed read from a unit, with the unit's description: "E-Read error".
// A read that failed for want of memory (ENOMEM: a buffer or record the
// read needed could not be had) is reported as a failed allocation instead
// (report_no_memory).
void krrerr(int unit, int status, std::string& err);
// The report of an operation whose status says that memory could not be
// had for it (ENOMEM), as a failed allocation: kraerr's lines and its Error
// text "E-Insufficient memory"; true then. False, with nothing written, for
// any other status. The caller writes the traceback.
bool report_no_memory(int status, std::string& err);
// An input that another program has changed or replaced since the run
// first opened it (found when it is opened again, or after a read of it:
// fio::kChangedMeanwhile): the lines naming the file, then the Error text
// "E-Data file changed during the run"; the caller writes the traceback.
// False when a line could not be written (err then holds that failure).
bool report_changed_input(std::string_view name, std::string& err);
// The same report for an input on a unit, named as the unit's file, when
// status (of a read of it, or of a look at it: fio::unchanged) says that it
// changed meanwhile: true then. False, with nothing written, for any other
// status.
bool report_changed_unit(int unit, int status, std::string& err);
// A file whose content breaks its format (a record, a count or a type that
// the file's own description or the format does not allow), on a unit: the
// lines saying that the file is damaged or not the file the program needs,
// the line naming it, and the line naming the header at fault when one is
// given (not blank); then the Error text `text`. A watched input found
// changed meanwhile is reported as changed instead (what was read of it was
// that change, not the file's fault). The caller writes the traceback.
void report_damaged_file(int unit, std::string_view header, std::string_view text, std::string& err);
// The Error text of a record shorter than any its file's format holds
// (fio::kUndersizedRecord).
inline constexpr std::string_view kUndersizedRecordText = "E-Record shorter than the format allows";
// A failed write to a unit (a full disk, most often); also marks the run as
// having had a write error: "E-WRITE ERROR". A write that found no memory
// for its buffer (ENOMEM) is reported as a failed allocation instead, the
// run marked all the same.
void krwerr(int unit, int status, std::string& err);
// End of file met in the middle of a read: "E--END OF FILE DURING READ".
void kreofe(int unit, std::string& err);
// A failed write into a text in memory: "E-Internal write error".
void kriwer(int status, std::string& err);
// A failed end-of-file mark on a unit: "E-ENDFILE error", unless an error
// is already pending.
void krefer(int unit, int status, std::string& err);
// The I/O library's explanation of a status, when it has one.
void krtios(int status);
// The report of an operation that returned an I/O status (an opening, most
// often): "     (IOSTAT value is N.)" and the I/O library's explanation.
// False when the line could not be written (err then holds that failure).
bool report_io_status(int status, std::string& err);
// The report of a new file that the system would not create (a temporary
// or work file, of a name the run chose), as the openers give it: the I/O
// status with its explanation, then "\n **UNABLE TO OPEN NEW FILE
// '<name>'.". Nothing for EEXIST, a name taken (the caller then tries
// another, or has tried them all).
void report_not_created(std::string_view name, int status);
// The report of a failed inquiry about the file on a unit (its name could
// not be found): the lines and the Error text; the caller writes the
// traceback.
void inquire_failed(int unit, int status, std::string& err);
// The report of a close that returned an I/O status: the lines and the
// Error text "E-Error closing unit"; the caller writes the traceback.
void close_failed(int unit, int status, std::string& err);
// The description of the file on a unit ("[Unit is ...]"), when it has one.
void krtun(int unit);
// Whether a file is connected to a unit (connected 1 or 0); with report
// nonzero, a missing file is reported and, unless an error is already
// pending, is an error (the internal-error notice too, unless mode is "fatal").
void krflatun(int unit, int report, std::string_view mode, int& connected, std::string& err);
// A routine called in a setting where it must not be: an internal error.
void krncal(std::string_view name, std::string& err);
// An internal error when a size parameter `name` is below what is needed.
void incpar(int needed, int current, std::string_view name, std::string& err);

// Internal checks with a check code such as "E 1 110".
// Two integers that must be equal.
void tsteqi(int i1, int i2, std::string_view code, std::string& err);
// An integer that must not exceed another.
void tstlei(int i1, int i2, std::string_view code, std::string& err);
// Two texts that must be equal (a warning too when their lengths differ).
void tsteqc(std::string_view c1, std::string_view c2, std::string_view code, std::string& err);
// Makes the Error text of a failed check from its code ("E--TYPE:..").
void dcdev(std::string_view code, std::string& err);

}  // namespace services
