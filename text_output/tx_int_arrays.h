// Integer matrices and set mappings on text data files.
#pragma once

#include <span>
#include <string>
#include <string_view>

#include "text_output/tx_real_arrays.h"
#include "services/kr_types.h"

namespace text_output {

// Reads or writes the block rows x cols at (row1, col1) of the integer matrix
// m declared d1 x d2 (column-major) in the layout dftopt; width is the record
// width of the file for the spreadsheet layouts. done as for rwr7tx.
void rwi2tx(std::string_view action, int unit, std::string_view dftopt, int rank, kr::Vec1<int>& m, char sepch,
            int width, int d1, int d2, int row1, int col1, int rows, int cols, const TextLabels* labels, int echo,
            int& done, std::string& err);

// Writes the mapping `name` from set `from` to set `to` (set numbers 1-based
// into ssz, stnm and elad; elad <= 0 means no element names): the value for
// element i of `from` is map[start + i - 1] (0-based span). form 'c' writes
// the target elements' names, 'i' their numbers.
void wrmptx(char form, int unit, std::string_view name, std::span<const int> map, int start, int from, int to,
            std::span<const int> ssz, std::span<const std::string> stnm, std::span<const int> elad,
            std::span<const std::string> stel, std::string& err);

// The long name of a mapping: "Mapping M from A(nA) to B(nB)", cut to 70.
std::string mapping_long_name(std::string_view name, std::string_view from, int nfrom, std::string_view to, int nto);

}  // namespace text_output
