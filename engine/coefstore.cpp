/*
 * Keeps one float array per coefficient and allocates, copies, exposes and frees them by
 * coefficient number. The extents come from the current set sizes, with fixed sizes taking
 * precedence, and coef_alloc records them beside each array. Copies and in-place access compare
 * those recorded extents with the current ones, so a set that changed size since allocation is
 * noticed. coef_view makes no such comparison, so check_storage_once and the allocation have to
 * come before the formulas use it.
 */
#include "engine/coefstore.h"

#include <cstdint>
#include <new>
#include <vector>

#include "header_array/copy7.h"
#include "services/alloc.h"
#include "services/errors.h"
#include "tables/pvinc5.h"
#include "tables/stores.h"

namespace engine {

using services::iserr;
using services::peret;

namespace {

// The traceback names of the storage procedures, ten characters.
constexpr std::string_view kCtri = "SSCTRI    ";
constexpr std::string_view kRitc = "SSRITC    ";
constexpr std::string_view kAl1c = "SSAL1C    ";

// A negative extent counts as 0, which makes the whole product 0; the product is formed in 64
// bits.
std::int64_t count_of(const std::array<int, 7>& d) {
  std::int64_t n = 1;
  for (int e : d) n *= e < 0 ? 0 : e;
  return n;
}

bool in_table(const CoefShape& shape, int csno) { return csno >= 1 && csno <= shape.count; }

// A number outside the table gives no sets, so its extents all come out as 1.
std::span<const int> sets_of(const CoefShape& shape, int csno) {
  return in_table(shape, csno) ? shape.sets(csno) : std::span<const int>();
}

}  // namespace

// Because 0 means "not fixed", a set cannot be fixed at size 0.
int fixed_size(const CoefShape& shape, int set) {
  for (const FixedSet& f : shape.fixed)
    if (f.set == set) return f.size;
  return 0;
}

// For sets of current size 3 and fixed size 5 the result is 3, 5, 1, 1, 1, 1, 1. A coefficient may
// have at most seven sets, as d is filled without a check.
std::array<int, 7> storage_extents(const CoefShape& shape, int csno, const kr::Vec1<int>& ssz) {
  std::array<int, 7> d;
  d.fill(1);
  std::size_t k = 0;
  for (int set : sets_of(shape, csno)) {
    const int f = fixed_size(shape, set);
    d[k++] = f > 0 ? f : set >= 1 && set <= ssz.size() ? ssz(set) : -1;
  }
  return d;
}

void coef_alloc(const CoefShape& shape, CoefArrays& a, int csno, const kr::Vec1<int>& ssz, std::string& err) {
  if (!in_table(shape, csno)) return;
  // A set whose size the code fixes must have that size in this run, or the
  // formulas, which take their extents from the set sizes, would run past
  // the array.
  for (int set : sets_of(shape, csno)) {
    // Each fixed set is checked on its own, so a mismatch in a set this coefficient does not use
    // cannot block its allocation.
    for (const FixedSet& f : shape.fixed) {
      if (f.set != set) continue;
      check_fixed_sets(std::span<const FixedSet>(&f, 1), kAl1c, err);
      if (iserr(err)) return;
    }
  }
  const std::size_t k = std::size_t(csno);
  std::array<int, 7> d = storage_extents(shape, csno, ssz);
  // An unknown size becomes 0, giving an empty array, and it is this 0 that is recorded in ext.
  for (int& e : d) e = e < 0 ? 0 : e;
  const std::int64_t n = count_of(d);
  CoefVec& c = a.c[k];
  const float value = tables::fxincf.init != 0 ? tables::fxincf.value : 0.0f;
  // A plain bool is used because an element of vector<bool> is not a real bool; it is stored back,
  // with the extents, only after success.
  bool allocated = a.allocated[k];
  if (!services::allocate_step(
          allocated, n * std::int64_t(sizeof(float)), [&] { c = services::fresh_array(std::size_t(n), value); },
          [&] { c = CoefVec(); }, kAl1c, err))
    return;
  a.allocated[k] = allocated;
  a.ext[k] = d;
}

void coef_copy(const CoefShape& shape, CoefArrays& a, bool out, const kr::Vec1<int>& ssz, int csno,
               std::span<float> rcmem, std::string& err) {
  const std::string_view name = out ? kCtri : kRitc;
  if (!in_table(shape, csno)) {
    services::seterr(err, "E-Unexpected CSNO");
    return services::peretm(name, err);
  }
  const std::array<int, 7> d = storage_extents(shape, csno, ssz);
  bool negative = false;
  for (int e : d) negative = negative || e < 0;
  // With a negative extent these checks are passed over: coef_alloc records 0 where d has -1, so
  // the comparison would fail even if nothing had changed.
  if (!negative) {
    if (!a.allocated[std::size_t(csno)])
      return services::internal_error("E-Coefficient not allocated", name, err);
    if (a.ext[std::size_t(csno)] != d)
      return services::internal_error("E-Coefficient sets have changed size", name, err);
  }
  CoefVec& c = a.c[std::size_t(csno)];
  // kreqr7 takes the source first and the destination second.
  if (out) {
    header_array::kreqr7(d, c, rcmem, err);
  } else {
    header_array::kreqr7(d, rcmem, c, err);
  }
  if (iserr(err)) peret(name);
}

// The span points into the array itself, so it must not be used after the coefficient is freed or
// allocated again.
std::span<float> coef_where(const CoefShape& shape, CoefArrays& a, const kr::Vec1<int>& ssz, int csno) {
  if (!in_table(shape, csno) || !a.allocated[std::size_t(csno)]) return {};
  const std::array<int, 7> d = storage_extents(shape, csno, ssz);
  if (a.ext[std::size_t(csno)] != d) return {};
  CoefVec& c = a.c[std::size_t(csno)];
  return {c.data(), c.size()};
}

void coef_free_all(CoefArrays& a) {
  for (std::size_t k = 1; k < a.c.size(); ++k) {
    if (!a.allocated[k]) continue;
    // An empty vector is assigned because clear() would keep the capacity.
    a.c[k] = CoefVec();
    a.allocated[k] = false;
  }
}

// Coefficients allocated before an error stay allocated.
void coef_alloc_flagged(const CoefShape& shape, CoefArrays& a, int n, const kr::Vec1<char>& flags,
                        const kr::Vec1<int>& ssz, std::string& err) {
  for (int k = 1; k <= n; ++k) {
    if (k > flags.size()) return services::internal_error("E-Unexpected CSNO", "SSALAC", err);
    if (flags(k) != 'n') continue;
    coef_alloc(shape, a, k, ssz, err);
    if (iserr(err)) return peret("SSALAC");
  }
}

// Sizes are read straight from the set table, without the fixed sizes or any test that the array
// is allocated.
FArr coef_view(const CoefShape& shape, CoefArrays& a, int csno) {
  const kr::Vec1<int>& ssz = tables::pvinc5.ssz;
  std::array<int, 7> d;
  d.fill(1);
  std::size_t k = 0;
  for (int set : sets_of(shape, csno)) d[k++] = ssz(set);
  return FArr(a.c[std::size_t(csno)].data(), d);
}

void coef_make_present(const CoefArrays& a) {
  std::vector<services::Block> blocks;
  try {
    for (std::size_t k = 1; k < a.c.size(); ++k)
      if (a.allocated[k] && !a.c[k].empty()) blocks.push_back({a.c[k].data(), a.c[k].size() * sizeof(float)});
  } catch (const std::bad_alloc&) {
    return;  // the pages come at their first touch
  }
  services::make_present(blocks);
}

// The maps are checked only if the fixed sets pass.
void check_storage_once(const CoefShape& shape, std::span<const MapUse> maps, std::string& err) {
  check_fixed_sets(shape.fixed, "SSCKPP", err);
  if (iserr(err)) return;
  check_maps(maps, "SSCKPP", err);
}

}  // namespace engine
