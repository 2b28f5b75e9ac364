// Size texts of arrays (such as 3x4x2) and the comparison of the sizes of
// stored data with the sizes a reader expects.
#pragma once

#include <string>

#include "header_array/ha_common.h"

namespace header_array {

// The first `count` sizes joined by "x"; "1" for count 0. length gets the
// length of the text.
void krcxsz(int count, const Dims7& sizes, std::string& text, int& length, std::string& err);
// The dimensions joined by "x"; a negative count means up to the last
// dimension that is not 1 and is replaced by that number; with no dimension
// the text is "1" and the count becomes 1.
void krcxsz2(int& count, const Dims7& dims, std::string& text, int& length, std::string& err);
// Compares found sizes (the first n; the rest are set to 1) with expected
// ones: exact when all seven agree, match when the sizes above 1 agree in
// number and order. A mismatch writes both size texts.
void krchmd(const Dims7& expected, int n, Dims7& found, int& match, int& exact, std::string& err);

}  // namespace header_array
