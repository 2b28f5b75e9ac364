// Display of arrays of up to seven dimensions as a series of print tables,
// each headed by a line that says which submatrix follows.
#pragma once

#include <array>
#include <span>
#include <string>
#include <string_view>

#include "header_array/ha_common.h"
#include "services/kr_types.h"
#include "text_output/tx_print.h"

namespace text_output {

using header_array::Dims7;

// The array and the part of it to show: dtype "r" reads r (declared rdim),
// "i" reads iv (declared idim), first index fastest; per dimension psize
// entries from index pstart.
struct DisplayPart {
  char dtype = 'r';
  std::span<const float> r;
  Dims7 rdim{1, 1, 1, 1, 1, 1, 1};
  std::span<const int> iv;
  Dims7 idim{1, 1, 1, 1, 1, 1, 1};
  Dims7 psize{1, 1, 1, 1, 1, 1, 1};
  Dims7 pstart{1, 1, 1, 1, 1, 1, 1};
  int narg = 0;
  int usewk = 1;  // 0: the part must be the whole array
  int mdo1 = 0;   // show a single free dimension as one row
};

// The coefficient and the Set table for the headings and element names
// (sets numbered from 1).
struct DisplayNames {
  int wanted = 0;
  std::string cname;
  std::array<int, 7> aset{};
  std::array<int, 7> aelem{};
  const kr::Vec1<std::string>* stnm = nullptr;
  const kr::Vec1<char>* stelst = nullptr;
  const kr::Vec1<int>* elad = nullptr;
  const kr::Vec1<std::string>* stel = nullptr;
};

// Shows the part as tables printed by wr2dmt on unit. The caller's page
// state, headings (the number of page-bottom lines may become 0) and title
// flag are used as wr2dmt uses them; the title-line array must have room
// for the one or two heading lines of each table.
void wr7dmt(const DisplayPart& p, PrintState& st, PrintHeadings& h, const DisplayNames& nm, int unit,
            std::string& err);

// "(" a1 "," a2 ... ")" for the first narg arguments: the set's name for
// element 0, "%1", "%2"... for negative ones, the element's number or
// quoted name otherwise. text keeps its size; len is the position of ")".
void krsesz(int narg, const std::array<int, 7>& aset, const std::array<int, 7>& aelem, const DisplayNames& nm,
            std::string& text, int& len, std::string& err);

}  // namespace text_output
