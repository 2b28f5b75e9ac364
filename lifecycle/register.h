// The register of the run's files: every file the run names, whatever road
// names it (the command line, the options screen, the terminal or a
// Stored-input file, the Command file), with what it is to the run and
// whether it is still to be made. A name is checked against the whole
// register when it is named, before anything is made or replaced; a file
// named now and made later is checked again just before it is made.
//
// Two names are one file when both exist and are the same file (device and
// inode, so another spelling, an absolute path or a link is found too), or
// when one does not exist yet and both lead to the same place (one_file).
// Two files of the run may be one file only when the run reads both (an
// input given to two logical files, say). The data files among themselves, and the
// Display file and a data file the run may write, are compared by the
// naming of the data files, which has messages of its own for them; the
// register holds them for every other file. A data file named by a "file"
// statement is entered before the run knows whether it reads or writes it
// (Role::data), and again once it knows.
//
// Entries are found by a key: "cmf", "sti", "program", "axs", "axt", "log",
// "sif", "report", "display", "cvl", "work:<suffix>", "data:<logical name>" and
// "xfile:<statement>:<n>" (the n-th name of an xfile statement that its
// checker refuses, entered till it refuses it). The
// Command file, the Stored-input file of the command line and the running
// program are files of the run from the start, without an entry.
#pragma once

#include <string>
#include <string_view>

#include "services/names.h"

namespace lifecycle {

// What a file is to the run.
enum class Role {
  command,       // the Command file
  stored_input,  // the Stored-input file, read
  stored_add,    // the Stored-input file, read and added to (ASI)
  auxiliary,     // an Auxiliary file of the program
  program,       // the running program
  input,         // a data file read
  data,          // a data file named by a "file" statement (or by a refused
                 // xfile statement of no known origin), read or written
  output,        // a data file written
  display,       // the Display file
  log,           // the log file
  sif,           // the file of stored inputs
  report,        // the Report file
  work,          // a work file of the run
  written,       // a file the run writes for the user that is not a data
                 // file (the CVL file): checked as a work file is
  open,          // a file the run has open that has no entry
};

// Enters the file `name` under key (replacing what the key held) once it is
// checked against every other file of the run. kind names the file in a
// refusal ("Log", "Display", "Data" ...); later marks a file named before
// the inputs are known and made only once every file of the run is named
// (the log, SIF and Report file of lifecycle/newfiles.h). A name that is
// already a file of the run is refused with the message " %% The name of
// the <kind> file '<name>'" / "  is the same file as '<other>', <what the
// other is>." and "E-<kind> file is same as for another file", with the
// traceback line of routine. But when the other file is one the run would
// have made over the new one (a file named for later, and the new one is
// not; or any file still to be made, and the new one is only read), the
// other is refused in the same words. A file named for later that takes
// part in a refusal leaves the register and is never made: the file of the
// refused name keeps its bytes.
void name_file(std::string_view key, Role role, std::string_view kind, std::string_view name, bool later,
               std::string_view routine, std::string& err);
// Enters, as name_file does, a file the run may make before it knows whether
// it does (the Display file the Command file names): until name_file enters
// it again (the run makes it), it is refused with no data file and refuses
// none, since the naming of the data files compares the Display file with
// them itself when the run makes one; every other file is checked against it
// as against a file the run makes. forget_provisional takes it out once the
// run knows it makes no such file.
void name_provisional(std::string_view key, Role role, std::string_view kind, std::string_view name,
                      std::string_view routine, std::string& err);
// The file of key leaves the register if it is still entered as one the
// run may make (name_provisional).
void forget_provisional(std::string_view key);
// The check of name_file alone: nothing is entered.
void check_name(std::string_view key, Role role, std::string_view kind, std::string_view name, bool later,
                std::string_view routine, std::string& err);
// Checks the file of key once more just before it is made: refused, in its
// own words, when another file of the run is now the same file. Nothing
// happens for a key without an entry.
void check_before_making(std::string_view key, std::string_view routine, std::string& err);
// The file of key has been made (it is no longer to be made later).
void file_made(std::string_view key);
// The file of key is no longer a file of the run.
void forget_file(std::string_view key);
// The name entered under key (empty: none).
std::string registered_name(std::string_view key);

// The key of a data file: "data:" and its logical name in capitals.
std::string data_key(std::string_view logical_name);

// Whether two names are one file, existing or not: the run's one answer to
// that question (services/names.h), asked by the register and by every
// check of the data files' naming.
using services::one_file;

// What a file of the role is, as the refusal says it ("which the run
// reads", "the run's log file" ...).
std::string_view what_it_is(Role role);
// The refusal of a file of kind whose name is the file other, which is a
// file of other_role: the message and "E-<kind> file is same as for another
// file", with the traceback line of routine.
void refuse_same_file(std::string_view kind, std::string_view name, std::string_view other, Role other_role,
                      std::string_view routine, std::string& err);

// The start-of-run state: no entries.
void reset_register();

}  // namespace lifecycle
