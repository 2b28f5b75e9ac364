// The data files that the xfile statements of a Command file name, entered
// in the register of the run's files (lifecycle/register.h) as soon as the
// Command file has been read, beside the names of its other statements
// (command_file/cmfnames.h): a log, SIF or Report file named before is then
// checked against them before it is made. Each statement is read by the
// reading of the checker of the extra statements (look_xfile), so the
// register holds the name the opening of the file will use: the actual name
// as written, "<cmf>" in it being no more than text.
#pragma once

#include <string>
#include <vector>

#include "extra_statements/filestmt.h"
#include "tables/krcm.h"

namespace extra_statements {

// The names of every unprocessed xfile statement of cm that reads without a
// fault, in the order of the statements. Only a look: the statements stay
// unprocessed, the checker's state is as it was, and nothing is written.
std::vector<XfileNames> xfile_names(const tables::krcm_t& cm, std::string& err);

// Enters the actual name of each xfile statement that gives one under the
// key of its logical name (lifecycle::data_key), as a file the run writes
// (NEW) or reads. A clash is refused as the register refuses it.
void enter_xfile_names(const tables::krcm_t& cm, std::string& err);

}  // namespace extra_statements
