// Real arrays of up to seven dimensions on text data files or the terminal:
// the entry point that checks its arguments and the room available, has the
// "how much data" information written or read, and writes the values in row
// order, column order or the two spreadsheet layouts, or reads them.
#pragma once

#include <array>
#include <span>
#include <string>
#include <string_view>

#include "header_array/ha_common.h"
#include "text_output/tx_write.h"

namespace text_output {

// Label information for the comment lines and the spreadsheet labels: the
// coefficient's name and, per argument 1..7 (entry 0 unused), the set its
// values run over in the Set table (0: none): for a part over a subset, the
// subset, whose elements the values follow one by one. aelem holds the
// element an argument is fixed at, by its position in that set (0: the
// values run over the set from its first element).
struct TextLabels {
  std::string coef;
  std::array<int, 8> aset{};
  std::array<int, 8> aelem{};
  SetTable sets;
  // The values of the row and column layouts carry their element labels;
  // false leaves them out (the spreadsheet layouts keep theirs).
  bool element_labels = true;
};

// action "r"/"w"; avch "a" (a section of the array a, declared D, from the
// first indices S) or "v" (the values in vec from position t). vsize is the
// declared size of vec, named pname in messages. N are the sizes of the
// data (taken from the file when reading with knowsz 0). labels may be null.
// done 0 when the data were not read or written (the reason is written).
void rwr7tx(std::string_view action, int unit, std::string_view avch, int knowsz, int rank, const header_array::Dims7& D,
            std::span<float> a, const header_array::Dims7& S, int vsize, std::string_view pname, std::span<float> vec, int t,
            header_array::Dims7& N, std::string_view dftopt, char sepch, int recl, const TextLabels* labels, int echo, int& done,
            std::string& err);

}  // namespace text_output
