// The xpostsim statement, which opens and closes a block of Postsim extra
// statements:  xpostsim ( begin ) ;   xpostsim ( end ) ;
#pragma once

#include <string>

#include "extra_statements/checker.h"

namespace extra_statements {

// Reads the statement in hand after its keyword. BEGIN turns the block
// letter (fbsdc2.block) from "n" to "y", END from "y" to "n"; otherwise the
// letter stays. A wrong token is a syntax error with the message of the
// place, and ends the statement; eot is 1 when the statement text ended
// first.
void fbsps(int& eot, const RepCtx& ctx, std::string& err);

}  // namespace extra_statements
