// Set elements on output files (Header Array, text, GAMS text) and
// coefficients as GAMS SCALAR or PARAMETER blocks.
#pragma once

#include <array>
#include <span>
#include <string>
#include <string_view>

#include "header_array/ha_common.h"
#include "services/kr_types.h"
#include "tables/pvinc5.h"

namespace engine {

// Writes the elements of set `is` in the form of the file: 'h' as a
// character array at `header` with `long_name` (70 characters) on the Header
// Array file on unit, 't' on the text data file on unit (the "how much data"
// line without header and long name), 'g' as a SET block of the GAMS text
// file on unit. The set table is `st` (its stnm, ssz, stelst, elad), the
// element store `stel`.
void fxwse(char flform, int unit, int is, const tables::pvinc5_t& st, const kr::Vec1<std::string>& stel,
           std::string_view header, std::string_view long_name, std::string& err);

// Writes every set whose elements are known to the Header Array file on
// unit (flform must be 'h'), each at a header of its own: its element
// header, or its number in four digits, moved on by the number of sets while
// it clashes with another set's element header. In the first pass
// (fstpas) the sets known before the simulation, in post-simulation pass 3
// (postsim_pass3) the others.
void fxwase(char flform, int unit, bool fstpas, bool postsim_pass3, const tables::pvinc5_t& st,
            const kr::Vec1<std::string>& stel, std::string& err);

// Writes the SET block of set `is` to the GAMS text file on unit.
void fxwseg(int unit, int is, const tables::pvinc5_t& st, const kr::Vec1<std::string>& stel, std::string& err);

// The values of a coefficient of 0 to 7 arguments: dattp 'r' reads `reals`
// (declared rdim), 'i' reads `ints` (declared idim); the first index runs
// fastest.
struct GamsArray {
  char dattp = 'r';
  int ndim = 0;
  std::span<const float> reals;
  header_array::Dims7 rdim{1, 1, 1, 1, 1, 1, 1};
  std::span<const int> ints;
  header_array::Dims7 idim{1, 1, 1, 1, 1, 1, 1};
};

// Writes coefficient `name` (12 characters) over argument sets setno (those
// past ndim are ignored) as a SCALAR or PARAMETER block to the GAMS text
// file on unit. write_sets: the SET block of each argument set whose setdn
// letter is 'n' goes first and its letter becomes 'w' (setdn has one letter
// per set and must be as long as the set table). domain: the argument sets
// appear after the name. text: the explanatory text of the head line.
// report: the write is echoed ("(Written ...").
void fxwrig(int unit, const GamsArray& a, std::string_view name, const std::array<int, 7>& setno,
            const tables::pvinc5_t& st, const kr::Vec1<std::string>& stel, bool report, bool write_sets,
            kr::Vec1<char>& setdn, bool domain, std::string_view text, std::string& err);

}  // namespace engine
