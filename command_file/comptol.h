// The tolerances of the model's complementarities: the expression tolerance
// (pvcomp cpeactol) and the variable tolerance (cpbactol) of each, from the
// "complementarity tolerance|expression_tolerance|variable_tolerance ="
// statements of the Command file, or 0.00002 by default.
#pragma once

#include <string>

#include "tables/krcm.h"

namespace command_file {

// Gives every complementarity of the model (tables::pvcomp) its two
// tolerances. cmf is 1 when a Command file is in use. A statement that names
// a complementarity sets that one; a statement without a name sets all that
// have no statement of their own.
void fxcpbt(int cmf, tables::krcm_t& cm, std::string& err);

}  // namespace command_file
