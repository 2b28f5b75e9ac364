// Checks on the element names of a set read from a data file: never blank,
// never two alike ignoring case, and in the strict style only letters,
// digits, "_" and "@", beginning with a letter.
#pragma once

#include <string>

namespace engine {

// Checks the n names of the element store from position elad. strict true
// applies the strict style. The first failure writes its lines and sets its
// error text; the caller writes the traceback.
void fxcsen(int elad, int n, bool strict, std::string& err);

}  // namespace engine
