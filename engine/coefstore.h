// The coefficient storage of a generated program, one shape for every
// program: one single-precision array per coefficient (first index fastest),
// allocated over the current set sizes (or the sizes the program fixes for
// some sets), filled from /fxincf/, copied out and in by number with the
// checks that keep a copy inside both arrays, and freed. A program gives its
// coefficient count, the sets of each coefficient and its fixed sets; the
// storage procedures of the program are then one line each.
#pragma once

#include <array>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "engine/frame.h"
#include "services/fresh_alloc.h"
#include "services/kr_types.h"

namespace engine {

// What a program fixes of its storage: the number of coefficients, the sets
// of each coefficient's dimensions (first index first; none for a single
// value), and the sets whose sizes its code holds as constants.
struct CoefShape {
  int count = 0;
  std::span<const int> (*sets)(int csno) = nullptr;
  std::span<const FixedSet> fixed;
};

// One coefficient's values. Its memory is fresh and zero when allocated, so
// the usual start value 0 costs no pass of its own: the first write of a
// formula or a READ is the first touch of each page.
using CoefVec = std::vector<float, services::FreshAlloc<float>>;

// The arrays, whether each is allocated, and the extents each was allocated
// with (index = coefficient number, 1 to count).
struct CoefArrays {
  std::vector<CoefVec> c;
  std::vector<bool> allocated;
  std::vector<std::array<int, 7>> ext;
  explicit CoefArrays(int count)
      : c(std::size_t(count) + 1), allocated(std::size_t(count) + 1), ext(std::size_t(count) + 1) {}
};

// The size the program fixes for set `set`, 0 when it fixes none.
int fixed_size(const CoefShape& shape, int set);
// The extents of coefficient csno as the storage takes them: the current size
// of each set (-1 for a set beyond ssz), the fixed size for a fixed set,
// padded with 1 to seven.
std::array<int, 7> storage_extents(const CoefShape& shape, int csno, const kr::Vec1<int>& ssz);

// Allocation of coefficient csno (ssal1c; a number outside the table does
// nothing): the fixed sets of its dimensions must have their sizes in this
// run; the array is filled with /fxincf/ word 2 when word 1 is non-zero. A
// failure is "E-Insufficient memory" with the traceback name "SSAL1C    ".
void coef_alloc(const CoefShape& shape, CoefArrays& a, int csno, const kr::Vec1<int>& ssz, std::string& err);
// Copy of coefficient csno out to rcmem (out, ssctri) or from rcmem into it
// (ssritc). The number, the allocation and the extents since the allocation
// are checked before the copier, which checks that each side holds the whole
// shape. A number outside the table is "E-Unexpected CSNO".
void coef_copy(const CoefShape& shape, CoefArrays& a, bool out, const kr::Vec1<int>& ssz, int csno,
               std::span<float> rcmem, std::string& err);
// The values of coefficient csno in place, laid out as coef_copy gives them
// (its storage extents from these set sizes, first index fastest): empty
// when the number is outside the table, the coefficient is not allocated,
// or its sets have changed size since.
std::span<float> coef_where(const CoefShape& shape, CoefArrays& a, const kr::Vec1<int>& ssz, int csno);
// Frees every allocated coefficient, in ascending number (ssdaac).
void coef_free_all(CoefArrays& a);
// Allocates coefficients 1 to n whose flag is 'n' (ssalac); stops at the
// first error with the traceback line "SSALAC".
void coef_alloc_flagged(const CoefShape& shape, CoefArrays& a, int n, const kr::Vec1<char>& flags,
                        const kr::Vec1<int>& ssz, std::string& err);
// Coefficient csno as a formula routine sees it: extents from the current set
// sizes (the checks made once per run keep those equal to the fixed sizes).
FArr coef_view(const CoefShape& shape, CoefArrays& a, int csno);

// The checks made once per run after the structure of the preliminary pass
// is formed: each fixed set has its fixed size, and every subset map that a
// formula reads is usable; the formula loops then need no checks of their
// own. Errors carry the traceback name "SSCKPP".
void check_storage_once(const CoefShape& shape, std::span<const MapUse> maps, std::string& err);

// The pages of the allocated coefficients made present before the run reads
// and computes them (services::make_present): each large page of them is
// made by one thread, the free cores sharing them, where the formulas that
// share their loops would otherwise meet fresh pages in several threads at
// once.
void coef_make_present(const CoefArrays& a);

}  // namespace engine
