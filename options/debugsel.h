// DEBUG options chosen by number at the terminal (or from the Stored-input
// file): each call starts afresh and turns on the switches listed.
#pragma once

#include <string>

#include "services/kr_types.h"

namespace options {

// Sets debug(1..n) to 1 for each number listed and every other switch to 0.
// A number outside 1..n is reported and ignored in recovery mode and an
// error otherwise.
void krdbsl(int n, kr::Vec1<int>& debug, std::string& err);

}  // namespace options
