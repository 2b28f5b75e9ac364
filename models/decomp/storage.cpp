/*
 * Ties the engine's general coefficient routines to this program by handing them kShape, which
 * gives the number of coefficients, their argument sets and the sizes of the fixed sets, and
 * decomp_c1, the one store they work on. The ss routines allocate, copy and free through these,
 * and coef gives a view of the same store. register_storage places the copy and lookup routines in
 * engine::fxstor for the engine to call. after_structure runs the storage check before
 * coef_make_present.
 */
#include "models/decomp/storage.h"

#include "engine/storage.h"
#include "models/decomp/decomp_desc.h"
#include "services/errors.h"
#include "tables/pvinc5.h"

namespace models::decomp {

decomp_c1_t decomp_c1;

namespace {

constexpr engine::FixedSet kFixed[] = {{TAXTYPE, 7},  {TRADETAX, 2}, {WELFCOMP, 8}, {TECHTYPE, 4},
                                       {TOTCOMP, 3},  {IMPDOM, 2},   {AGENT, 3},    {TAXCOMP, 4},
                                       {TRADEDIR, 2}, {TOTSCALE, 2}, {CGDSITEM, 3}};

// The subset maps that the formulas of the first two sequencers read.
constexpr engine::MapUse kMaps[] = {{MARG_in_TRAD, MARG_COMM, TRAD_COMM}, {NMRG_in_TRAD, NMRG_COMM, TRAD_COMM},
                                    {TRAD_in_PROD, TRAD_COMM, PROD_COMM}, {CGDS_in_PROD, CGDS_COMM, PROD_COMM},
                                    {ENDW_in_DEMD, ENDW_COMM, DEMD_COMM}, {DEMD_in_NSAV, DEMD_COMM, NSAV_COMM},
                                    {PROD_in_NSAV, PROD_COMM, NSAV_COMM}};

// Coefficient numbers run from 1 and the table from 0, so number 1 reads entry 0. No range test is
// made here; coefficient_sets makes its own first and gives an empty span outside the range.
std::span<const int> sets_of(int csno) { return models::decomp_desc().coefficients[std::size_t(csno - 1)].sets; }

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
  engine::coef_copy(kShape, decomp_c1, true, ssz, csno, rcmem, err);
}

void ssritc(int, const kr::Vec1<int>& ssz, int csno, std::span<float> rcmem, std::span<int>, std::string& err) {
  engine::coef_copy(kShape, decomp_c1, false, ssz, csno, rcmem, err);
}

void ssal1c(int csno, int, const kr::Vec1<int>& ssz, std::string& err) {
  engine::coef_alloc(kShape, decomp_c1, csno, ssz, err);
}

void ssdaac(std::string&) { engine::coef_free_all(decomp_c1); }

void ssalac(int n, const kr::Vec1<char>& flags, int, const kr::Vec1<int>& ssz, std::string& err) {
  engine::coef_alloc_flagged(kShape, decomp_c1, n, flags, ssz, err);
}

void register_storage() {
  engine::fxstor.ctri = ssctri;
  engine::fxstor.ritc = ssritc;
  engine::fxstor.where = [](const kr::Vec1<int>& ssz, int csno) { return engine::coef_where(kShape, decomp_c1, ssz, csno); };
  // The program keeps no updated values: the updated-value copy moves nothing.
  engine::fxstor.ctu = [](int, const kr::Vec1<int>&, int, std::span<float>, std::string&) {};
}

engine::FArr coef(Coef c) { return engine::coef_view(kShape, decomp_c1, c); }

// An error after the check of sizes and maps stops the second step, so the coefficients are not
// made present for a structure that failed it.
void after_structure(std::string& err) {
  engine::check_storage_once(kShape, kMaps, err);
  if (!services::iserr(err)) engine::coef_make_present(decomp_c1);
}

}  // namespace models::decomp
