// Copies of one coefficient of the program's storage into library-side
// arrays: a slice of a caller's real or integer array, or the end of the
// statement-value store.
#pragma once

#include <string>

#include "services/kr_types.h"

namespace engine {

// Copies coefficient k into rarr(rlo..rup) (real coefficient) or
// iarr(ilo..iup) (integer coefficient). Both slices must lie inside their
// arrays; the one the coefficient's type selects must hold all its values.
void fxctri(int nst, const kr::Vec1<int>& ssz, int k, int rup, kr::Vec1<float>& rarr, int rlo, int iup,
            kr::Vec1<int>& iarr, int ilo, std::string& err);

// Appends integer coefficient k, a vector over set s, to the statement-value
// store (an empty set still takes one entry) and records where it starts in
// pos(k). The store keeps 4-byte entries: the integers are kept bit for bit.
void ssrsmv(int k, int s, int nst, const kr::Vec1<int>& ssz, int ncs, kr::Vec1<int>& pos, std::string& err);

}  // namespace engine
