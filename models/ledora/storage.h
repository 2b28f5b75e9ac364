// The coefficient storage of ledora: one single-precision array per
// coefficient (C00001 to C00082, first index fastest), allocated, filled,
// copied out and in by number, and freed. The formula routines read and write
// the arrays in place; the library reaches them only by number, through the
// copy procedures registered with the engine.
#pragma once

#include <array>
#include <span>
#include <string>
#include <vector>

#include "engine/coefstore.h"
#include "engine/frame.h"
#include "models/ledora/ledora_desc.h"
#include "services/kr_types.h"
#include "services/run_state.h"
#include "tables/pvinc5.h"
#include "tables/stores.h"

namespace models::ledora {

// Module ledora_c1: the arrays, whether each is allocated, and the extents
// each was allocated with (index = coefficient number).
struct ledora_c1_t : engine::CoefArrays {
  ledora_c1_t() : engine::CoefArrays(kNumCoefficients) {}
  void reset() { services::reset_to_start(*this); }
};
extern ledora_c1_t ledora_c1;

// The sets whose sizes the program fixes (GDPEXPITEM to IMPVALITEM), with those sizes.
std::span<const engine::FixedSet> fixed_sets();
// The argument sets of coefficient csno, first index first (none for a
// single value).
std::span<const int> coefficient_sets(int csno);
// The extents of coefficient csno as the storage takes them: the current
// size of each set, the fixed size for GDPEXPITEM to IMPVALITEM, padded with 1 to seven.
std::array<int, 7> storage_extents(int csno, const kr::Vec1<int>& ssz);

// Copies coefficient csno out to rcmem from its first position (icmem is not
// touched).
void ssctri(int mmnst, const kr::Vec1<int>& ssz, int csno, std::span<float> rcmem, std::span<int> icmem,
            std::string& err);
// Copies the first values of rcmem into coefficient csno.
void ssritc(int mmnst, const kr::Vec1<int>& ssz, int csno, std::span<float> rcmem, std::span<int> icmem,
            std::string& err);
// Allocates coefficient csno and fills it when the run asks for it.
void ssal1c(int csno, int mmnst, const kr::Vec1<int>& ssz, std::string& err);
// Frees every allocated coefficient.
void ssdaac(std::string& err);
// Allocates coefficients 1 to n whose post-simulation flag is 'n'.
void ssalac(int n, const kr::Vec1<char>& cspostsim, int mmnst, const kr::Vec1<int>& ssz, std::string& err);

// Makes the copy procedures the ones the engine uses.
void register_storage();

// What a formula routine reads its arrays and loops with, by the program's
// own names: a set given where a coefficient belongs, a coefficient where a
// set or a subset belongs, or a bare number, does not compile.
// coef(c): coefficient c, its extents from the current set sizes.
engine::FArr coef(Coef c);
// The current size of set s, and map(m, x): the position in its big set of
// element x of subset m. Both read the set tables directly, as engine::sz
// and engine::map do, so that the formula loops compile to the same code as
// with those.
inline int sz(Set s) { return tables::pvinc5.ssz(s); }
inline int map(Subset m, int x) { return tables::pvinc6.ssmp(tables::pvinc5.ssmpst(m) + x - 1); }

// Once per run in the preliminary pass, once the structure stands (sets,
// subsets, the coefficients allocated): the checks of the fixed set sizes
// and of every subset map that a formula reads, so that the formula loops
// need no checks of their own, then the coefficients' pages made present
// (engine::coef_make_present).
void after_structure(std::string& err);
// The subset maps the formula routines read.
std::span<const engine::MapUse> formula_maps();

}  // namespace models::ledora
