// Growing and shrinking the left-hand-side matrix store (fxmnz.h) while
// keeping its values.
#pragma once

#include <string>
#include <string_view>

namespace tables {

// Grows the store to about n entries, keeping its values, through a work
// file: which "3" grows all three arrays, "fr" the row and value arrays. The
// growth rate gives the sizes tried (the largest first); with growth not
// allowed only n is tried. For the solver "ma48ag" compression may be turned
// on instead (compressed true, the store unchanged).
void fxsvramnz(std::string_view solver, std::string_view which, bool grow, int n, bool& compressed,
               std::string& err);
// Grows the value, row and column arrays by the given increases.
void fxsvramnzxx(int inc_mmnz1, int inc_mmnz, int inc_mmnz2, std::string& err);
// Shrinks the column array to its first n entries.
void fxsvraeqcol(int n, std::string& err);

}  // namespace tables
