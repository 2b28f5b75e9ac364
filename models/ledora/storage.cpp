#include "models/ledora/storage.h"

#include "engine/storage.h"
#include "models/ledora/ledora_desc.h"
#include "models/ledora/stubs.h"
#include "tables/pvinc5.h"

namespace models::ledora {

ledora_c1_t ledora_c1;

namespace {

constexpr engine::FixedSet kFixed[] = {{11, 5}, {12, 3}, {13, 2}, {14, 2}, {15, 2}, {16, 3},
                                       {17, 3}, {18, 2}, {19, 2}, {20, 2}, {21, 2}, {22, 2}};

// The subset maps that the formulas read (subsets 8 and 10 are read by none).
constexpr engine::MapUse kMaps[] = {{1, 3, 2}, {2, 4, 2}, {3, 2, 8}, {4, 5, 8},
                                    {5, 6, 9}, {6, 2, 9}, {7, 9, 10}, {9, 8, 10}};

std::span<const int> sets_of(int csno) { return models::ledora_desc().coefficients[std::size_t(csno - 1)].sets; }

constexpr engine::CoefShape kShape{kNumCoefficients, sets_of, kFixed};

}  // namespace

std::span<const engine::FixedSet> fixed_sets() { return kFixed; }
std::span<const engine::MapUse> formula_maps() { return kMaps; }

std::span<const int> coefficient_sets(int csno) {
  if (csno < 1 || csno > kNumCoefficients) return {};
  return sets_of(csno);
}

std::array<int, 7> storage_extents(int csno, const kr::Vec1<int>& ssz) {
  return engine::storage_extents(kShape, csno, ssz);
}

void ssctri(int, const kr::Vec1<int>& ssz, int csno, std::span<float> rcmem, std::span<int>, std::string& err) {
  engine::coef_copy(kShape, ledora_c1, true, ssz, csno, rcmem, err);
}

void ssritc(int, const kr::Vec1<int>& ssz, int csno, std::span<float> rcmem, std::span<int>, std::string& err) {
  engine::coef_copy(kShape, ledora_c1, false, ssz, csno, rcmem, err);
}

void ssal1c(int csno, int, const kr::Vec1<int>& ssz, std::string& err) {
  engine::coef_alloc(kShape, ledora_c1, csno, ssz, err);
}

void ssdaac(std::string&) { engine::coef_free_all(ledora_c1); }

void ssalac(int n, const kr::Vec1<char>& cspostsim, int, const kr::Vec1<int>& ssz, std::string& err) {
  engine::coef_alloc_flagged(kShape, ledora_c1, n, cspostsim, ssz, err);
}

void register_storage() {
  engine::fxstor.ctri = ssctri;
  engine::fxstor.ritc = ssritc;
  engine::fxstor.where = [](const kr::Vec1<int>& ssz, int csno) { return engine::coef_where(kShape, ledora_c1, ssz, csno); };
  engine::fxstor.ctu = ssctu;
}

engine::FArr coef(int csno) { return engine::coef_view(kShape, ledora_c1, csno); }

void check_after_prelim(std::string& err) {
  engine::check_storage_once(kShape, kMaps, err);
}

}  // namespace models::ledora
