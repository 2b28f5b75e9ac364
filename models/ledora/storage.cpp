#include "models/ledora/storage.h"

#include <cstdint>

#include "engine/storage.h"
#include "header_array/copy7.h"
#include "models/ledora/ledora_desc.h"
#include "models/ledora/stubs.h"
#include "services/alloc.h"
#include "services/errors.h"
#include "tables/pvinc5.h"
#include "tables/stores.h"

namespace models::ledora {

ledora_c1_t ledora_c1;

using services::iserr;
using services::peret;

namespace {

constexpr engine::FixedSet kFixed[] = {{11, 5}, {12, 3}, {13, 2}, {14, 2}, {15, 2}, {16, 3},
                                       {17, 3}, {18, 2}, {19, 2}, {20, 2}, {21, 2}, {22, 2}};

// The subset maps that the formulas read (subsets 8 and 10 are read by none).
constexpr engine::MapUse kMaps[] = {{1, 3, 2}, {2, 4, 2}, {3, 2, 8}, {4, 5, 8},
                                    {5, 6, 9}, {6, 2, 9}, {7, 9, 10}, {9, 8, 10}};

// The traceback names of the storage procedures, ten characters.
constexpr std::string_view kCtri = "SSCTRI    ";
constexpr std::string_view kRitc = "SSRITC    ";
constexpr std::string_view kAl1c = "SSAL1C    ";

int fixed_size(int set) {
  for (const engine::FixedSet& f : kFixed)
    if (f.set == set) return f.size;
  return 0;
}

std::int64_t count_of(const std::array<int, 7>& d) {
  std::int64_t n = 1;
  for (int e : d) n *= e < 0 ? 0 : e;
  return n;
}

bool in_table(int csno) { return csno >= 1 && csno <= kNumCoefficients; }

int size_of_set(const kr::Vec1<int>& ssz, int set) {
  if (const int f = fixed_size(set); f > 0) return f;
  return set <= ssz.size() ? ssz(set) : -1;
}

// Both copies: the number, the allocation and the extents are checked before
// the copier (which checks that each side holds the whole shape) moves a value.
void copy(bool out, std::string_view name, const kr::Vec1<int>& ssz, int csno, std::span<float> rcmem,
          std::string& err) {
  if (!in_table(csno)) {
    services::seterr(err, "E-Unexpected CSNO");
    return services::peretm(name, err);
  }
  const std::array<int, 7> d = storage_extents(csno, ssz);
  bool negative = false;
  for (int e : d) negative = negative || e < 0;
  if (!negative) {
    if (!ledora_c1.allocated[std::size_t(csno)])
      return services::internal_error("E-Coefficient not allocated", name, err);
    if (ledora_c1.ext[std::size_t(csno)] != d)
      return services::internal_error("E-Coefficient sets have changed size", name, err);
  }
  std::vector<float>& c = ledora_c1.c[std::size_t(csno)];
  if (out) {
    header_array::kreqr7(d, c, rcmem, err);
  } else {
    header_array::kreqr7(d, rcmem, c, err);
  }
  if (iserr(err)) peret(name);
}

}  // namespace

std::span<const engine::FixedSet> fixed_sets() { return kFixed; }
std::span<const engine::MapUse> formula_maps() { return kMaps; }

std::span<const int> coefficient_sets(int csno) {
  if (!in_table(csno)) return {};
  return models::ledora_desc().coefficients[std::size_t(csno - 1)].sets;
}

std::array<int, 7> storage_extents(int csno, const kr::Vec1<int>& ssz) {
  std::array<int, 7> d;
  d.fill(1);
  std::size_t k = 0;
  for (int set : coefficient_sets(csno)) d[k++] = size_of_set(ssz, set);
  return d;
}

void ssctri(int, const kr::Vec1<int>& ssz, int csno, std::span<float> rcmem, std::span<int>, std::string& err) {
  copy(true, kCtri, ssz, csno, rcmem, err);
}

void ssritc(int, const kr::Vec1<int>& ssz, int csno, std::span<float> rcmem, std::span<int>, std::string& err) {
  copy(false, kRitc, ssz, csno, rcmem, err);
}

void ssal1c(int csno, int, const kr::Vec1<int>& ssz, std::string& err) {
  if (!in_table(csno)) {
    services::seterr(err, "E-Unexpected CSNO");
    return services::peretm(kAl1c, err);
  }
  // A set whose size the code fixes must have that size in this run, or the
  // formulas, which take their extents from the set sizes, would run past
  // the array.
  for (int set : coefficient_sets(csno)) {
    for (const engine::FixedSet& f : kFixed) {
      if (f.set != set) continue;
      engine::check_fixed_sets(std::span<const engine::FixedSet>(&f, 1), kAl1c, err);
      if (iserr(err)) return;
    }
  }
  const std::size_t k = std::size_t(csno);
  std::array<int, 7> d = storage_extents(csno, ssz);
  for (int& e : d) e = e < 0 ? 0 : e;
  const std::int64_t n = count_of(d);
  std::vector<float>& c = ledora_c1.c[k];
  const bool fill = tables::fxincf.init != 0;
  const float value = tables::fxincf.value;
  if (!services::allocate_step(
          ledora_c1.allocated[k], n * std::int64_t(sizeof(float)),
          [&] { c.assign(std::size_t(n), fill ? value : 0.0f); }, [&] { c = std::vector<float>(); }, kAl1c, err))
    return;
  ledora_c1.ext[k] = d;
}

void ssdaac(std::string&) {
  for (int k = 1; k <= kNumCoefficients; ++k) {
    if (!ledora_c1.allocated[std::size_t(k)]) continue;
    ledora_c1.c[std::size_t(k)] = std::vector<float>();
    ledora_c1.allocated[std::size_t(k)] = false;
  }
}

void ssalac(int n, const kr::Vec1<char>& cspostsim, int mmnst, const kr::Vec1<int>& ssz, std::string& err) {
  for (int k = 1; k <= n; ++k) {
    if (k > cspostsim.size()) return services::internal_error("E-Unexpected CSNO", "SSALAC", err);
    if (cspostsim(k) != 'n') continue;
    ssal1c(k, mmnst, ssz, err);
    if (iserr(err)) return peret("SSALAC");
  }
}

void register_storage() {
  engine::fxstor.ctri = ssctri;
  engine::fxstor.ritc = ssritc;
  engine::fxstor.ctu = ssctu;
}

engine::FArr coef(int csno) {
  const kr::Vec1<int>& ssz = tables::pvinc5.ssz;
  std::array<int, 7> d;
  d.fill(1);
  std::size_t k = 0;
  for (int set : coefficient_sets(csno)) d[k++] = ssz(set);
  return engine::FArr(ledora_c1.c[std::size_t(csno)].data(), d);
}

void check_after_prelim(std::string& err) {
  engine::check_fixed_sets(kFixed, "SSCKPP", err);
  if (iserr(err)) return;
  engine::check_maps(kMaps, "SSCKPP", err);
}

}  // namespace models::ledora
