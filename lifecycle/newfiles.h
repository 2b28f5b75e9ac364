// New files named before the run's inputs are known, and the check that a
// new file is not a file of the run.
//
// The log, the file of stored inputs (SIF) and the Report file are named on
// the command line, on the options screen or at the terminal before the
// data files are: creating one then could replace an input named only
// later. So such a file is not created when it is named. Its name is
// checked at once against the files of the run known then, and its lines
// go meanwhile to a temporary file (the temporary log for the log, a
// temporary file on the file's own unit for the others). Once every file of
// the run is named (after the Command file and the Auxiliary files, or
// after the data files), create_named_files checks each name again against
// them all and creates the file, with what the temporary file holds, on the
// same unit: whoever holds the unit writes on without noticing. A run that
// ends before that point creates them at its end, with the checks possible
// then. A name found to be a file of the run is refused with the message a
// Command file naming it gets, and nothing is replaced.
#pragma once

#include <string>
#include <string_view>

namespace lifecycle {

// True when name and other are the same existing file (device and inode),
// so that another spelling, an absolute path or a link is found too.
bool same_file(std::string_view name, std::string_view other);

// Whether name is a file of the run: open on one of its units (the
// Auxiliary files, the log, the Stored-input file ...), its Command file or
// Stored-input file (also before they are opened), or a file named to be
// created later (compared by its path while neither exists). other receives
// the file's name.
bool open_in_run(std::string_view name, std::string& other);

// The refusal of a new file (kind names it in the message: "Log",
// "Display" ...) that is the file other: the message and "E-<kind> file is
// same as for another file", with the traceback line of routine.
void refuse_same_file(std::string_view kind, std::string_view name, std::string_view other,
                      std::string_view routine, std::string& err);

// The files of the run that only upper layers know (the files the Command
// file's statements name, the data files once named): installed from above,
// as the end of the run is. Sets other to the clashing name.
using RunFileLookup = bool (*)(std::string_view name, std::string& other);
void set_run_file_lookup(RunFileLookup lookup);

// Refuses a name for a new file that is a file of the run (open_in_run or
// the installed lookup); err unchanged when it is none.
void refuse_file_of_run(std::string_view kind, std::string_view name, std::string_view routine, std::string& err);

// Refuses an input, named now, that is a file named to be created later
// (the log, SIF or Report file named before the inputs were known): the
// refusal that file gets when it is created, given before the run makes any
// output, so that an earlier run's outputs stay as they were.
void refuse_input_named_later(std::string_view input, std::string_view routine, std::string& err);

// The files that are created later. Each is refused as "Log", "SIF" or
// "Report" ("E-SIF file is same as for another file" ...).
enum class Later { log, sif, report };

// Names the log for later: the output goes on into the temporary log, in
// the log mode the caller sets. The name has been checked.
void name_log_later(std::string_view name, std::string& err);
// Names the SIF or the Report file for later: a temporary file is opened on
// unit (taken by the caller, its record width set) and receives the file's
// lines meanwhile. The name has been checked.
void name_file_later(Later which, int unit, std::string_view name, std::string& err);
// Whether the file is named and not yet created.
bool named_later(Later which);
// Forgets a file named for later (deselected); its unit stays as it is, the
// caller closes or reuses it.
void forget_named_later(Later which);

// Creates the files named for later: each name checked against every file
// of the run (refused with its message and error), opened as a new file
// (its opening echoed as any other), filled with what its temporary file
// holds and left on the same unit. A file refused or not opened stays on its
// temporary file (a Report file is given up).
void create_named_files(std::string& err);
// The same at the end of a run (once; err is the run's own and is set only
// when it is not an error already).
void create_named_files_at_end(std::string& err);
// The same for the log alone, when a message is about to send the user to
// the file on `unit` (the run's log).
void create_named_log(int unit);

// The start-of-run state of the files above (the lookup included).
void reset_named_files();

}  // namespace lifecycle
