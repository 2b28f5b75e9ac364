// The records of an accepted xwrite or xdisplay statement on the EXS work
// file, rebuilt from the statement's tokens: the group "3t" that the READ,
// WRITE and DISPLAY executor of the statement engine reads back.
#pragma once

#include <string>
#include <string_view>

#include "extra_statements/quantifiers.h"

namespace extra_statements {

// Writes statement stno ("wr" or "ds") whose tokens begin at record first
// of the list, with its Postsim mark ('y' or not) and labelling text. The
// model's tables (tables::pvinc1) and the set, subset and file tables
// (tables::pvinc5) describe what the tokens name. Anything in the tokens
// that an accepted statement cannot give is an internal error.
void fbcd3t(int stno, int unit, std::string_view kind, int first, char postsim, std::string_view label,
            const TokenList& tl, std::string& err);

}  // namespace extra_statements
