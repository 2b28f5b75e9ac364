// The per-kind drivers of the extra-statement pass: each runs the checker of
// its statement, turns what the checker found into entries of the run's
// tables (tables::pvinc5) and, for a statement without error, writes its
// records to the EXS work file.
//
// A driver is called with the statement's own entry already appended to
// the statement table (entry NUMIG) and the reading position just after the
// statement's keyword. Errors in the statement are reported by the checker
// (or by the driver's own semantic messages), clear the statement-valid and
// no-errors flags and leave err clear; err is set only by an internal
// error, a capacity check or a failed write.
#pragma once

#include <string>
#include <string_view>

#include "extra_statements/checker.h"
#include "extra_statements/quantifiers.h"

namespace extra_statements {

// The EXS work file as the drivers see it: its unit, and whether any
// statement has written records to it.
struct ExsFile {
  int unit = 0;
  bool has_records = false;
};

// What the WRITE and DISPLAY checker keeps over the pass: the index names
// met so far, the indices of the statement in hand, the token list (in
// memory) and the count of DISPLAY statements (the model's own first).
struct WriteScratch {
  IndexTable indices;
  ActiveIndices active;
  TokenList tl;
  int ndisp = 0;
};

// xfile: the new file gets flsm 1 and fludst "n"; no record is written.
void fxpefl(const RepCtx& ctx, std::string& err);

// xset: the SET record, then a SUBSET record for each implied relation of
// a complement (one) or a union or intersection (two). A size or range
// coefficient without values is a semantic error; one with only some values
// a warning (err then holds the "W-" text).
void fxpest(ExsFile& exs, const RepCtx& ctx, std::string& err);

// xsubset: the SUBSET record of the new relation.
void fxpess(ExsFile& exs, const RepCtx& ctx, std::string& err);

// xwrite ("wr") and xdisplay ("ds"): the SET and SUBSET records of the
// singleton sets the statement implies, then its own record group. caller
// is "fx" or "pv" (the pass gives "pv").
void fxpe3t(std::string_view caller, std::string_view kind, ExsFile& exs, WriteScratch& w, const RepCtx& ctx,
            std::string& err);

// xtransfer: the TRANSFER record; a transfer to the updated version of a
// file that is not updated in the run is a semantic error.
void fxpetr(ExsFile& exs, const RepCtx& ctx, std::string& err);

}  // namespace extra_statements
