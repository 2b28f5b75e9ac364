// Copies between a coefficient's array and the dense work vector of a READ,
// WRITE or DISPLAY statement whose arguments are subsets of the
// coefficient's sets or fixed elements.
#pragma once

#include <array>
#include <span>
#include <string>
#include <string_view>

#include "services/kr_types.h"

namespace engine {

using Dims7i = std::array<int, 7>;

// act 't': work vector to the full array; 'f': full array to the work
// vector. work: the work vector (its size is the declared size); work_name:
// the name of its size parameter ("DWA", "DIWA") or "?". n: sizes of the
// statement's part; bd: declared extents of the full array; bs: start
// positions in it. steps: per dimension 0 (work index is the full index),
// S > 0 (S subset-map steps) or S < 0 (|S| offset steps); list: the step
// entries of dimension 1, then 2, ...: for a map step the position before
// the subset's first value in ssmp, for an offset step a subset number into
// ssios. Every check comes before anything is copied.
void fxtrss(char act, std::span<float> work, std::string_view work_name, const Dims7i& n, const Dims7i& bd,
            std::span<float> full, const Dims7i& bs, const kr::Vec1<int>& ssmp, const Dims7i& steps,
            const kr::Vec1<int>& list, const kr::Vec1<int>& ssios, std::string& err);
// The same for integer coefficients.
void fxtiss(char act, std::span<int> work, std::string_view work_name, const Dims7i& n, const Dims7i& bd,
            std::span<int> full, const Dims7i& bs, const kr::Vec1<int>& ssmp, const Dims7i& steps,
            const kr::Vec1<int>& list, const kr::Vec1<int>& ssios, std::string& err);

}  // namespace engine
