// The xwrite and xdisplay statements: the checker, which reads one statement
// after its keyword, reports what is wrong with it and, while the pass has
// no errors, appends its tokens to the token list for the record writer.
//
//   xwrite [quantifiers] [(SET|ALLSETS|BY_ELEMENTS|PostSim, ...)] [quantifiers]
//          object [(arguments)] TO FILE name [HEADER "hd" [LONGNAME "ln"]] |
//          TO TERMINAL [#text#] ;
//   xdisplay [quantifiers] [(POSTSIM)] [quantifiers] object [(arguments)] [#text#] ;
#pragma once

#include <string>
#include <string_view>

#include "extra_statements/checker.h"
#include "extra_statements/quantifiers.h"

namespace extra_statements {

// What the checker found for one statement.
struct RwdResult {
  int objno = 0;       // coefficient or variable; minus the set; 0 all sets; minus a displayed variable
  char wtype = '?';    // 'a' the whole object, 's' a part of it
  int fileno = 0;      // -1 the terminal
  std::string header;  // 4 characters; "xXaS" for all sets
  std::string label;   // 80 characters
  std::string longname;  // 70 characters
  char objkind = 'c';  // 'c', 's', 'S', 'v' a variable written
  int number = 0;      // the statement's WRITE or DISPLAY number
  int first = 0, last = 0;  // its first and last token records
  char postsim = ' ';  // 'y' for a Postsim statement
};

// Checks the statement in hand ("wr" for xwrite, "ds" for xdisplay) with the
// model's tables (tables::pvinc1) and the extra tables (tables::pvinc5). A
// WRITE enters its file and header as write NUMWR + 1 and raises NUMWR;
// ndisp counts the DISPLAY statements. eoi is 1 when the Command file ended
// inside the statement.
void fbsrwd(std::string_view kind, int& eoi, const RepCtx& ctx, IndexTable& indices, ActiveIndices& active,
            TokenList& tl, int& ndisp, RwdResult& r, std::string& err);

}  // namespace extra_statements
