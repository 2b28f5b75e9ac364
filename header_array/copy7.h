// Copies of blocks of seven-dimensional real arrays between a coefficient's
// storage and the flat work arrays of the Header Array readers and writers.
#pragma once

#include <array>
#include <span>
#include <string>

namespace header_array {

// Copies the block of source given by first indices f and counts n into the
// same block of target; both arrays have the declared sizes d and are
// column-major (the first index fastest). Other elements of target are left
// as they are. A count of 0 copies nothing.
void kreqar(const std::array<int, 7>& d, std::span<const float> source, std::span<float> target,
            const std::array<int, 7>& f, const std::array<int, 7>& n, std::string& err);

// kreqar over the whole array.
void kreqr7(const std::array<int, 7>& d, std::span<const float> source, std::span<float> target,
            std::string& err);

}  // namespace header_array
