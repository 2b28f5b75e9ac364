// Reading the values of arrays from text data files or the terminal, after
// their "how much data" information has been read.
#pragma once

#include <span>
#include <string>
#include <string_view>

#include "header_array/ha_common.h"
#include "services/kr_types.h"

namespace text_output {

using header_array::Dims7;

// Reads the values of a real array of sizes n (rank dimensions in use) into
// v from the 1-based position start, first index fastest. The values come
// matrix by matrix (the last dimension slowest), row by row for "row" and
// "sso", column by column for "col"; "r*v" repeats v r times. ok 0 when
// the file ends early or holds something that is not a number (the
// message is written, err is not set).
void r7rvtx(int unit, std::string_view dftopt, int rank, const Dims7& n, std::span<float> v, int start, char sepch,
            int& ok, std::string& err);

// Reads the block rows x cols at (row1, col1) of the integer matrix m
// (declared ld1 x ld2, column-major), row by row ("row", "sso") or column
// by column ("col"). ok as for r7rvtx.
void r2iatx(int unit, int ld1, int ld2, kr::Vec1<int>& m, int row1, int col1, int rows, int cols,
            std::string_view dftopt, int& ok, std::string& err);

}  // namespace text_output
