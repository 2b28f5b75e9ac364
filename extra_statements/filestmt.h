// The checker of an xfile statement: a new logical file for the run's file
// table (tables::pvinc5), with its origin, form, text-file order and
// spreadsheet separator, its logical name and, optionally, its actual name
// and information text.
//
//   xfile [ ( qualifier {, qualifier} ) ] logical-name [ "actual" ] [ #info# ] ;
#pragma once

#include <string>

#include "extra_statements/checker.h"

namespace extra_statements {

// Checks the statement in hand from just after its keyword. The new entry
// NUMFL + 1 is filled while the statement is read (the table must have room
// for it); only a statement without error raises NUMFL, and fileno is then
// its number (0 otherwise). info receives the information text (80
// characters). eot is 1 when the text ended before the statement did.
void fbsfl(int& eot, int& fileno, std::string& info, const RepCtx& ctx, std::string& err);

// The files an xfile statement names: its logical name, its actual name as
// written (empty when it gives none; "<cmf>" in it is no more than text)
// and whether it is a NEW file.
struct XfileNames {
  std::string lname;
  std::string actual;
  bool is_new = false;
};

// Reads the statement in hand from just after its keyword as fbsfl does
// (its tokeniser, its qualifiers), without a check: nothing is reported and
// no state of the checker changes but the reading position. False when the
// statement does not read without a fault (fbsfl says why when it checks
// it). The logical name is not looked for among the model's files.
bool look_xfile(XfileNames& names, const RepCtx& ctx, std::string& err);

}  // namespace extra_statements
