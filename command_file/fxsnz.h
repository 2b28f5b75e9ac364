// The first sizes of the left-hand-side matrix store from the "start with
// MMNZ = n ;", "start with MMNZ1 = n ;" and "start with MMNZ2 = n ;"
// statements of the Command file.
#pragma once

#include <string>
#include <string_view>

#include "tables/krcm.h"

namespace command_file {

// caller is "fx", "pv" or "dx" (the last reads no MMNZ2 statement); ma48 is
// false when the older solver routines are chosen. The three sizes are -1
// when not given; any other "start with" statement is an error.
void fxsnz(std::string_view caller, bool ma48, int& mmnz, int& mmnz1, int& mmnz2, tables::krcm_t& cm, std::string& err);

}  // namespace command_file
