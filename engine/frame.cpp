/*
 * Holds the steps that surround a generated formula: tests on its sets and subset maps, an
 * opening, a closing report, and a test whether its arrays can be run through as one block.
 * formula_open and formula_close bracket the calculation, and the close passes the error number
 * and division counts in FormulaWork to fxier and fbedz. The set and map checks read the global
 * tables and stop at the first mismatch.
 */
#include "engine/frame.h"

#include "engine/formula.h"
#include "services/arith.h"
#include "services/errors.h"
#include "services/message.h"

namespace engine {

pvzdi_t pvzdi;
fxecho_t fxecho;

using services::iserr;
using services::peret;

namespace {

std::string place(std::string_view words, std::string_view target) {
  std::string t(words);
  t += '"';
  t += target;
  t += '"';
  return t;
}

}  // namespace

// Compares addresses: for sizes 3, 4, 2, element (1,2,1) must lie 3 places after the first and
// (1,1,2) must lie 12 after it. Spacing within the first dimension is taken to be one.
bool side_by_side(const FArr& a, std::span<const int> n) {
  long run = 1;
  const float* first = &a.at(1);
  for (std::size_t k = 0; k + 1 < n.size() && k + 1 < 7; ++k) {
    run *= n[k];
    // A dimension with fewer than two elements has no second element to measure, and its spacing
    // does not matter.
    if (n[k + 1] < 2) continue;
    std::array<int, 7> i{1, 1, 1, 1, 1, 1, 1};
    i[k + 1] = 2;
    if (&a.at(i[0], i[1], i[2], i[3], i[4], i[5], i[6]) - first != run) return false;
  }
  return true;
}

// Returns the number of elements to run through, or -1 when some array is not contiguous. A zero
// or negative size gives 0, and no dimensions at all give 1.
long one_run(std::span<const int> n, std::initializer_list<const FArr*> arrays) {
  long len = 1;
  for (int k : n) len *= k < 0 ? 0 : k;
  for (const FArr* a : arrays)
    if (!side_by_side(*a, n)) return -1;
  return len;
}

// False means either a failure or the flag 'n', so the caller must look at err to tell them apart.
bool formula_open(const FormulaId& id, char flag, std::string& err) {
  services::kraprw(place(" before calculating formula for coefficient ", id.target), " ", err);
  if (iserr(err)) {
    peret(id.name);
    return false;
  }
  return flag != 'n';
}

void formula_close(const FormulaId& id, const FormulaWork& w, const FormulaArgs& args, std::string& err) {
  // The default pointers are read only under this condition, so they must be set whenever a guard
  // is in use and echo is on. A formula that failed skips this report and goes to its error below.
  if (id.guard != Guard::none && w.ier == 0 && args.echo != 0) {
    fbedz(w.nzz, *args.dzz, w.nnz, *args.dnz, "fm", err);
    if (iserr(err)) return peret(id.name);
  }
  if (w.ier != 0) {
    fxier("fm", w.ier, err);
    return peret(id.name);
  }
  services::kraprw(place(" while calculating formula for coefficient ", id.target), " ", err);
  if (iserr(err)) peret(id.name);
}

void check_fixed_sets(std::span<const FixedSet> sets, std::string_view name, std::string& err) {
  const tables::pvinc5_t& t = tables::pvinc5;
  for (const FixedSet& f : sets) {
    // A set number outside the table counts as having -1 elements, so it is reported as a mismatch
    // without reading past the table.
    const int have = (f.set >= 1 && f.set <= t.ssz.size()) ? t.ssz(f.set) : -1;
    if (have == f.size) continue;
    const std::string set_name = (f.set >= 1 && f.set <= t.stnm.size()) ? std::string(kr::rtrim(t.stnm(f.set))) : "";
    services::krto2("\\n \\%\\% Set '%t' has %i elements,", "\\n    but this program is made for exactly %i.", set_name,
                    "", have, f.size, err);
    if (iserr(err)) return peret(name);
    services::seterr(err, "E-Unexpected set size");
    return services::peretm(name, err);
  }
}

namespace {

// Why a subset map cannot be used, or nothing.
std::string_view map_fault(const MapUse& u) {
  // The order of the tests matters: the subset number is checked before it indexes the tables, the
  // set numbers before their sizes are read, and the range before the map entries are.
  const tables::pvinc5_t& t = tables::pvinc5;
  const tables::pvinc6_t& m = tables::pvinc6;
  if (u.subset < 1 || u.subset > t.NUMSS || u.subset > t.ssmpst.size()) return "is not in the subset table";
  if (t.ssltsn(u.subset) != u.small || t.ssbgsn(u.subset) != u.big) return "is not between the expected sets";
  if (u.small < 1 || u.small > t.ssz.size() || u.big < 1 || u.big > t.ssz.size()) return "is not between the expected sets";
  const long start = t.ssmpst(u.subset);
  const long n = t.ssz(u.small) < 0 ? 0 : t.ssz(u.small);
  if (start <= 0) return "has not been placed";
  // With start = 11 and n = 4 the map fills 11 to 14, so 14 must lie within both limits.
  if (start + n - 1 > m.DSSMP || start + n - 1 > m.ssmp.size()) return "lies outside the subset-map store";
  const int big = t.ssz(u.big);
  for (long x = 0; x < n; ++x) {
    const int p = m.ssmp(start + x);
    if (p < 1 || p > big) return "holds a position outside its big set";
  }
  return {};
}

}  // namespace

void check_maps(std::span<const MapUse> uses, std::string_view name, std::string& err) {
  for (const MapUse& u : uses) {
    const std::string_view fault = map_fault(u);
    if (fault.empty()) continue;
    services::krto2("\\n \\%\\% The map of subset number %i", " %t.", fault, "", u.subset, 0, err);
    if (iserr(err)) return peret(name);
    services::seterr(err, "E-Subset map not usable");
    return services::peretm(name, err);
  }
}

}  // namespace engine
