// The data files that the xfile statements of a Command file name, entered
// in the register of the run's files (lifecycle/register.h) as soon as the
// Command file has been read, beside the names of its other statements
// (command_file/cmfnames.h): a log, SIF or Report file named before is then
// checked against them before it is made. Each statement is read by the
// reading of the checker of the extra statements (look_xfile), so the
// register holds the name the opening of the file will use: the actual name
// as written, "<cmf>" in it being no more than text. The names of a
// statement the checker will refuse are entered too, till it refuses it.
#pragma once

#include <string>
#include <vector>

#include "extra_statements/filestmt.h"
#include "tables/krcm.h"

namespace extra_statements {

// What a look finds in every unprocessed xfile statement of cm (look_xfile),
// in the order of the statements, each with its statement number. Only a
// look: the statements stay unprocessed, the checker's state is as it was,
// and nothing is written.
struct XfileStatement {
  int statement = 0;
  XfileLook look;
};
std::vector<XfileStatement> xfile_names(const tables::krcm_t& cm, std::string& err);

// Enters the names of the xfile statements. A sound statement's actual name,
// when it gives one, is entered under the key of its logical name
// (lifecycle::data_key) as a file the run writes (NEW) or reads. The checker
// refuses a statement that is not sound, and the run stops there; till then
// each name it gives is a file the run must not replace: it is entered under
// a key of its own ("xfile:<statement>:<n>"), as a file the run reads (OLD),
// writes (NEW) or, when that is not known, may write (a data file), so that
// a log, SIF or Report file named for it is refused before it is made. When
// such a statement may give a name that cannot be read, the run never knows
// every file (lifecycle::name_left_unread). A clash is refused as the
// register refuses it.
void enter_xfile_names(const tables::krcm_t& cm, std::string& err);

}  // namespace extra_statements
