// Printing a run of real values as text, five to a line, without labels
// (the real-value writer with no labels).
#pragma once

#include <string>

namespace text_output {

// Writes values[start], values[start + stride], ... (count of them; values
// indexed from 1, arsize of them) five to a line, each right-justified in 15
// columns with one blank between fields: fixed form with 8 significant
// digits and 4 trailing blanks when 0.1 <= |v| < 1e8 (and for 0), otherwise
// one digit, a point, 8 digits and an exponent. dest is "t" (the terminal),
// "f" (the file on unit), "b" (both, the terminal first) or "u" (the file on
// unit, the terminal when unit is 0); file lines are moved one column right.
// A count of 0 writes one empty line, a negative count nothing.
void krtoar(char dest, int unit, int arsize, const float* values, int start, int count, int stride,
            std::string& err);

}  // namespace text_output
