// The "debug options = n1 n2 ... ;" statement of a Command file, which
// switches on numbered debug switches (services::krdebg).
#pragma once

#include <string>

#include "services/kr_types.h"
#include "tables/krcm.h"

namespace command_file {

// Finds the unprocessed "debug options =" statement of the stored Command
// file, sets the listed switches (1..maximum) to 1 and marks it processed; a
// second such statement is an error.
void cmdbop(tables::krcm_t& cm, int maximum, kr::Vec1<int>& switches, std::string& err);

}  // namespace command_file
