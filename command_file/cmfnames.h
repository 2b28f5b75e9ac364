// The names of the files a Command file gives, entered in the register of
// the run's files (lifecycle/register.h) as soon as the Command file has
// been read, each checked against the files of the run named before it (the
// Command file itself, a log named on the command line or the options
// screen, a file of stored inputs, a Report file) and against the others.
// So a log named for later is refused at once when the Command file names
// the same file, and a log the Command file names is checked against its
// Display and data files before it is made, long before they are.
#pragma once

#include <string>

#include "tables/krcm.h"

namespace command_file {

// Enters, in this order: the work files named after the Command file (its
// name less ".cmf", with ".el2", ".exs" and ".inx"), the log of "log
// file|only = name ;" (unless a log is named already: the option statements
// refuse that one), the Display file ("display file = name ;", else the name
// after the Command file with ".dis") as a file the run may not make (see
// lifecycle::name_provisional), and the data files of "file <logical name> =
// name ;". Each name is read by the reading of its statement that the run
// uses when it takes the statement (stmtnames.h); the statements stay
// unprocessed, and a name that does not read is left to the checks that take
// it later, without a word here. A clash is refused as the register refuses
// it. (The data files of the extra statements "xfile" are entered by the
// checker of the extra statements, which reads them.)
void enter_statement_names(const tables::krcm_t& cm, std::string& err);
// After a refusal of the Command file before its names are entered (a line
// its reader refuses, in either pass, a statement in error, its debug options
// statement): the log that a log statement among those the reader has taken
// names (cm as the reader leaves it), which the run will not make, leaves
// the temporary log kept and named at the end, as a refusal after the names
// are entered does (lifecycle::log_stays_unmade).
void keep_statement_log(const tables::krcm_t& cm);

}  // namespace command_file
