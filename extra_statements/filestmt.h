// The checker of an xfile statement: a new logical file for the run's file
// table (tables::pvinc5), with its origin, form, text-file order and
// spreadsheet separator, its logical name and, optionally, its actual name
// and information text.
//
//   xfile [ ( qualifier {, qualifier} ) ] logical-name [ "actual" ] [ #info# ] ;
#pragma once

#include <string>
#include <vector>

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

// What a look finds in an xfile statement. A sound statement (one that
// reads without a fault) has its names in `names`. A statement that the
// checker refuses names no file of the run, but its names are files the run
// must not replace all the same: `given` holds every text it gives in quotes
// but a SEPARATOR character and a text that begins with a blank (which names
// no file), as written, in order; `origin` is 'o' for an OLD and 'n' for a
// NEW file when that was read before its first fault, else 'u' (not known);
// `unread` is set when a quoted name or an information text of it does not
// close, so that a name it may give is not known (the quoted texts after its
// opening character are in `given` all the same). A quoted text longer than
// a token, which the checker refuses, is read whole.
struct XfileLook {
  bool sound = false;
  XfileNames names;
  std::vector<std::string> given;
  char origin = 'u';
  bool unread = false;
};

// Reads the statement in hand from just after its keyword as fbsfl does
// (its tokeniser, its qualifiers), without a check: nothing is reported and
// no state of the checker changes but the reading position. A statement is
// sound when fbsfl reads it without a fault (fbsfl says why not when it
// checks it); its logical name is not looked for among the model's files. A
// statement that is not sound is read again from just after its keyword,
// token by token to its end, for the names it gives.
void look_xfile(XfileLook& look, const RepCtx& ctx, std::string& err);

}  // namespace extra_statements
