// The xtransfer statement: its checker, which adds a transfer of Header
// Array data to the transfer table (tables::pvinc5), and its record on the
// EXS work file.
//
//   xtransfer "hd" | UNREAD | UNWRITTEN FROM FILE source TO FILE destination ;
//   xtransfer "hd" | UNREAD FROM FILE source TO UPDATED FILE ;
#pragma once

#include <string>

#include "extra_statements/checker.h"

namespace extra_statements {

// Checks the statement in hand from just after its keyword. The capacity of
// the transfer table is checked first ("MMNTR"); entry NUMTR + 1 is filled
// while the statement is read, and only a statement without error raises
// NUMTR (trno is then the new number, else 0). The header is kept as typed,
// cut to 4 characters; UNREAD and UNWRITTEN give the codes " % r" and
// " % w"; TO UPDATED FILE gives the negative of the source file as
// destination. A blank header is refused. The new write is checked against
// the earlier writes, transfers and the model's READ statements
// (tables::pvinc1). eot is 1 when the text ended before the statement did.
void fbstr(int& eot, int& trno, const RepCtx& ctx, std::string& err);

// Writes transfer j (the kind record "tr" and its body: blank, header or
// code, source file, destination file). With codegen set (never in these
// programs) the code-writing branch is refused.
void fbcdtr(int unit, int j, bool codegen, std::string& err);

}  // namespace extra_statements
