/*
 * Binds ledora's coefficient arrays to the engine's general storage routines. Nearly every
 * function here passes the same two things on: kShape, which describes the coefficients, and
 * ledora_c1, which holds the arrays. Allocation steps arrive through with_storage and ssal1c,
 * formula routines reach the arrays through coef, and the engine copies by number through the
 * hooks set in register_storage.
 */
#include "models/ledora/storage.h"

#include "engine/storage.h"
#include "models/ledora/ledora_desc.h"
#include "models/ledora/stubs.h"
#include "services/errors.h"
#include "tables/pvinc5.h"

namespace models::ledora {

ledora_c1_t ledora_c1;

namespace {

constexpr engine::FixedSet kFixed[] = {{GDPEXPITEM, 5}, {GDPSRCITEM, 3},  {CAPACCTITEM, 2}, {CURACCTITEM, 2},
                                       {CIFITEM, 2},    {OUTDISPITEM, 3}, {SALESAGENT, 3},  {VALCOMP, 2},
                                       {DOMIMP, 2},     {OUTVALITEM, 2},  {EXPVALITEM, 2},  {IMPVALITEM, 2}};

// The subset maps that the formulas read (CGDS_in_NSAV and ENDWC_in_NSAV are read by none).
constexpr engine::MapUse kMaps[] = {{MARG_in_TRAD, MARG_COMM, TRAD_COMM}, {NMRG_in_TRAD, NMRG_COMM, TRAD_COMM},
                                    {TRAD_in_PROD, TRAD_COMM, PROD_COMM}, {CGDS_in_PROD, CGDS_COMM, PROD_COMM},
                                    {ENDW_in_DEMD, ENDW_COMM, DEMD_COMM}, {TRAD_in_DEMD, TRAD_COMM, DEMD_COMM},
                                    {DEMD_in_NSAV, DEMD_COMM, NSAV_COMM}, {PROD_in_NSAV, PROD_COMM, NSAV_COMM}};

// Coefficient numbers start at 1 and the description's list at 0, so number 1 reads entry 0. There
// is no range check here; coefficient_sets makes one first.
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

// The flag true copies out of storage; ssritc passes false to copy in.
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

// The hooks must be set before the engine copies any coefficient by number. The ctu hook gets a
// procedure with an empty body.
void register_storage() {
  engine::fxstor.ctri = ssctri;
  engine::fxstor.ritc = ssritc;
  engine::fxstor.where = [](const kr::Vec1<int>& ssz, int csno) { return engine::coef_where(kShape, ledora_c1, ssz, csno); };
  engine::fxstor.ctu = ssctu;
}

engine::FArr coef(Coef c) { return engine::coef_view(kShape, ledora_c1, c); }

// A formula that reads another subset map needs an entry in kMaps, or that map goes unchecked.
void after_structure(std::string& err) {
  engine::check_storage_once(kShape, kMaps, err);
  // Skipped after a failed check, so err reaches the caller as the check left it.
  if (!services::iserr(err)) engine::coef_make_present(ledora_c1);
}

}  // namespace models::ledora
