// New files named before the run's inputs are known.
//
// The log, the file of stored inputs (SIF) and the Report file are named on
// the command line, on the options screen, at the terminal or by a log
// statement of the Command file before every file of the run is known:
// creating one then could replace a file named only later, or one that a
// statement the run will refuse names (a statement without its ";" takes
// the next line into itself, and that line's name is never entered). So
// such a file is not created when it is named. Its name is entered in the
// register of the run's files (register.h), checked against the files of
// the run named so far; a file named after it that is the same file
// refuses it there. Its lines go meanwhile to a temporary file (the
// temporary log for the log, a temporary file on the file's own unit for
// the others). Once every file of the run is named (with a Command file,
// once every name it gives is known and the data files' names are looked
// at ahead; else once the data files are named), create_named_files checks
// each once more and creates the file, with what the temporary file holds,
// on the same unit: whoever holds the unit writes on without noticing. A
// run that ends before that point creates them at its end, but none over an
// existing file: that file may be one the run would have named later, and
// keeps its bytes; the lines stay on the temporary file, which the end of
// the run names. A name found to be a file of the run is refused with the
// message a Command file naming it gets, and nothing is replaced.
#pragma once

#include <string>
#include <string_view>

namespace lifecycle {

// The files that are created later. Each is refused as "Log", "SIF" or
// "Report" ("E-SIF file is same as for another file" ...).
enum class Later { log, sif, report };

// Names the log for later: the output goes on into the temporary log, in
// the log mode the caller sets. The name is entered in the register
// ("log"), refused there when it is a file of the run.
void name_log_later(std::string_view name, std::string& err);
// Names for later the log of a statement of the Command file, entered in
// the register by the caller, as name_log_later does. A temporary log
// refused a write before (reported under its own name) stays the run's
// log, named at the end, and no file is made of the name. The caller sets
// the log mode after.
void name_statement_log(std::string_view name, std::string& err);
// Names the SIF or the Report file for later: a temporary file is opened on
// unit (taken by the caller, its record width set) and receives the file's
// lines meanwhile. The name is entered in the register ("sif", "report").
void name_file_later(Later which, int unit, std::string_view name, std::string& err);
// Whether the file is named and not yet created.
bool named_later(Later which);
// Whether the file stays on its temporary file, on its unit, and the end of
// the run names that file: it was not made over an existing file of its
// name, because the run had not yet named every file (it stopped before),
// or its lines could not all be copied into the file made.
bool stays_on_temporary(Later which);
// Forgets a file named for later (deselected); its unit stays as it is, the
// caller closes or reuses it.
void forget_named_later(Later which);

// A file of the run whose name cannot be read (a statement of the Command
// file that its checker will refuse, with a text that does not close where
// a name may stand): the run never has every file named, and
// create_named_files makes the files named for later as a run that stops
// before that point does, none over an existing file.
void name_left_unread();

// Creates the files named for later, once every file of the run is named:
// each name checked against every file of the run (refused with its message
// and error), opened as a new file (its opening echoed as any other),
// filled with what its temporary file holds and left on the same unit. A
// file refused or not opened stays on its temporary file (a Report file is
// given up, but for one whose opening failed on an error, which stops the
// run: it stays, named at the end). A file that could not be written whole
// (a full disk, a limit on the size of files) fails the run: the log keeps
// what fitted, and the end of the run says it was only partly written; a
// SIF or a Report file is removed again, and stays on its temporary file.
// A file whose temporary file could not be read back is removed again and
// fails the run, the log too: each stays on its temporary file
// (stays_on_temporary), which the end of the run names. A temporary log
// that could not take every line fails the run once the log is made with
// what it holds.
void create_named_files(std::string& err);
// The same at the end of a run (once; err is the run's own and is set only
// when it is not an error already). Before every file of the run is named
// (a run that stopped before create_named_files), a file is made only when
// no file of its name exists: else it stays on its temporary file
// (stays_on_temporary).
void create_named_files_at_end(std::string& err);
// The same for the log alone, when a message is about to send the user to
// the file on `unit` (the run's log); before every file is named, as at
// the end.
void create_named_log(int unit);

// A log the run asked for that it does not make: a name that cannot be made
// where no other can be asked for (input not typed by a person), or the log
// of a Command file's statement when the run stops before the statement is
// taken. The run stops, and the temporary log, which holds every line of the
// run, stays as its log (stays_on_temporary), named at the end as a log
// whose file cannot be opened when it is made is. Nothing happens once a
// log is named for later (its making at the end settles it) or when there
// is no temporary log.
void log_stays_unmade();
// The log of a Command file's statement has been entered in the register as
// the file's names are read; its statement names it for later when it is
// taken (name_statement_log). A run that stops before that, the log still
// entered (not refused), ends with log_stays_unmade.
void statement_log_entered();

// Whether the run has asked for a log (named for later, or the log of a
// Command file's statement entered in the register) and has not made it:
// the temporary log then holds the lines the user asked to keep.
bool log_asked();

// A file named for later that the register has refused (by its key): it is
// given up as a refused file is when it would be made.
void give_up_named(std::string_view key);

// The start-of-run state of the files above.
void reset_named_files();

}  // namespace lifecycle
