// The two work files of the extra-statement pass: the EXS file (unformatted
// sequential; the checked statements as records, read back in every pass of
// the calculation, deleted by the end-of-run file closing) and the INF file
// (formatted; a copy of every checker message, deleted when the pass ends).
//
// Every statement on the EXS file begins with a header record of 4 blanks
// and a 2-letter kind ("st", "ss", "3t", "tr"); one record of 4 blanks and
// "dn" ends the file.
#pragma once

#include <string>
#include <string_view>

namespace extra_statements {

// The work-file name for the suffix (".exs", ".inx"): beside the Command
// file when its name is longer than four characters and ends in ".cmf" (any
// case): the name without those four characters, cut to 512, then the
// suffix. Otherwise a new temporary name with that suffix.
void fxwfnm(std::string_view cmfname, std::string_view suffix, std::string& name, std::string& err);

// Opens both files, quietly (the echo of opened files is off meanwhile and
// then back as it was): the EXS file on a unit taken here, the INF file on
// infun (already taken by the pass). Any old file of either name is
// replaced. Sets SEMCHK and the no-errors flag of the pass.
void fxpebg(int& exsun, bool& exsopn, int infun, bool& infopn, std::string& err);

// Ends the pass: deletes the INF file; with no errors found, ends the EXS
// file with the "dn" record and rewinds it when any statement wrote records
// (an empty file is left as it is); otherwise reports the errors and stops
// with "E-Errors found in "extra" statements on Command file".
void fxpend(int exsun, bool exshas, int infun, bool& infopn, std::string& err);

}  // namespace extra_statements
