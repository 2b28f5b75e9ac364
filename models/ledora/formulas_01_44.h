// The formula routines of ledora run by its second sequencer: s00001 to
// s00022 build the first national-accounts views (private, investment and
// government spending, trade, GDP by expenditure, factor income, domestic
// sales and output values), s00023 to s00044 the rest (net taxes, GDP by
// source, the capital and current accounts, the export, import and CIF
// decompositions, output and domestic-sales dispositions). Each works on the
// coefficient storage in place, inside the engine's formula frame.
#pragma once

#include <algorithm>
#include <string>
#include <vector>

#include "engine/frame.h"
#include "engine/share.h"
#include "models/ledora/ledora_desc.h"
#include "models/ledora/storage.h"

namespace models::ledora {

// The formula routines, in statement order: each is one formula step of the
// second sequencer.
void s00001(const engine::FormulaArgs& args, std::string& err);
void s00002(const engine::FormulaArgs& args, std::string& err);
void s00003(const engine::FormulaArgs& args, std::string& err);
void s00004(const engine::FormulaArgs& args, std::string& err);
void s00005(const engine::FormulaArgs& args, std::string& err);
void s00006(const engine::FormulaArgs& args, std::string& err);
void s00007(const engine::FormulaArgs& args, std::string& err);
void s00008(const engine::FormulaArgs& args, std::string& err);
void s00009(const engine::FormulaArgs& args, std::string& err);
void s00010(const engine::FormulaArgs& args, std::string& err);
void s00011(const engine::FormulaArgs& args, std::string& err);
void s00012(const engine::FormulaArgs& args, std::string& err);
void s00013(const engine::FormulaArgs& args, std::string& err);
void s00014(const engine::FormulaArgs& args, std::string& err);
void s00015(const engine::FormulaArgs& args, std::string& err);
void s00016(const engine::FormulaArgs& args, std::string& err);
void s00017(const engine::FormulaArgs& args, std::string& err);
void s00018(const engine::FormulaArgs& args, std::string& err);
void s00019(const engine::FormulaArgs& args, std::string& err);
void s00020(const engine::FormulaArgs& args, std::string& err);
void s00021(const engine::FormulaArgs& args, std::string& err);
void s00022(const engine::FormulaArgs& args, std::string& err);
void s00023(const engine::FormulaArgs& args, std::string& err);
void s00024(const engine::FormulaArgs& args, std::string& err);
void s00025(const engine::FormulaArgs& args, std::string& err);
void s00026(const engine::FormulaArgs& args, std::string& err);
void s00027(const engine::FormulaArgs& args, std::string& err);
void s00028(const engine::FormulaArgs& args, std::string& err);
void s00029(const engine::FormulaArgs& args, std::string& err);
void s00030(const engine::FormulaArgs& args, std::string& err);
void s00031(const engine::FormulaArgs& args, std::string& err);
void s00032(const engine::FormulaArgs& args, std::string& err);
void s00033(const engine::FormulaArgs& args, std::string& err);
void s00034(const engine::FormulaArgs& args, std::string& err);
void s00035(const engine::FormulaArgs& args, std::string& err);
void s00036(const engine::FormulaArgs& args, std::string& err);
void s00037(const engine::FormulaArgs& args, std::string& err);
void s00038(const engine::FormulaArgs& args, std::string& err);
void s00039(const engine::FormulaArgs& args, std::string& err);
void s00040(const engine::FormulaArgs& args, std::string& err);
void s00041(const engine::FormulaArgs& args, std::string& err);
void s00042(const engine::FormulaArgs& args, std::string& err);
void s00043(const engine::FormulaArgs& args, std::string& err);
void s00044(const engine::FormulaArgs& args, std::string& err);

// The one-line formulas that place a regional value in a fixed element of a
// table: target(r, e) = from(r), or its negation, for every region r (the
// target's first set is the regions, its second the fixed set).
void region_to_element(const engine::FormulaId& id, const engine::FormulaArgs& args, std::string& err, Coef target,
                       Element e, Coef from, bool negate);

// How many sums whose terms lie along the storage are advanced together
// (engine::fsums in groups): enough to keep the adder busy.
constexpr int kChains = 8;

// Route i of the plane s of a coefficient over (traded commodity, region,
// region): the routes (c, r, s) for one s lie side by side, c fastest, i =
// (c - 1) + (r - 1) * n2 + 1 (n2 the size of TRAD_COMM).
inline float route(const engine::FArr& x, int i, int s) { return (&x.at(1, 1, s))[i - 1]; }

// The sums over the partner region s of every traded commodity c and region
// r at once: sums[(c - 1) + (r - 1) * n2] becomes the SUM over s of
// term(i, s), or term(i, s, partial) as in engine::fsum, for i the route
// (c, r) in its plane. Each sum takes its terms in the order of s; advanced
// together, they read the planes once, in storage order. The routes are
// shared among the free cores (engine/share.h), each sum made whole by one.
template <class Term>
void route_sums(std::vector<float>& sums, Term&& term) {
  const int n = std::max(0, sz(TRAD_COMM) * sz(REG)), len = sz(REG);
  sums.assign(std::size_t(n), 0.0f);
  engine::share(n, long(n) * std::max(len, 0), [&](long first, long last) {
    engine::fsums_part(sums.data(), int(first) + 1, int(last), len, term);
  });
}
// The same for the SUM over s of x(c, r, s).
void route_sums(std::vector<float>& sums, const engine::FArr& x);
// The elements read by a loop over the regions that reads the commodities of
// every sector (four such arrays) and of every route (two), as a formula
// tells engine::share what its work reaches.
inline long region_elements() {
  return long(sz(TRAD_COMM)) * sz(REG) * (4L * sz(PROD_COMM) + 2L * sz(REG));
}

// body(r, scratch) for every region r, the regions shared among the free
// cores (engine/share.h) when `elements` (what the whole loop reads and
// writes) makes it worth it: each region's values are made whole by one
// thread, with a scratch vector of that thread's own, so they are the same
// however the regions are cut.
template <class Body>
void each_region(long elements, Body&& body) {
  engine::share(sz(REG), elements, [&](long first, long last) {
    std::vector<float> scratch;
    for (int r = int(first) + 1; r <= int(last); ++r) body(r, scratch);
  });
}
// The same for a body that counts its zero divisions: body(r, scratch, w)
// with the work of its piece, added into the formula's in region order.
template <class Body>
void each_region(engine::FormulaWork& w, long elements, Body&& body) {
  engine::share(w, sz(REG), elements, [&](long first, long last, engine::FormulaWork& piece) {
    std::vector<float> scratch;
    for (int r = int(first) + 1; r <= int(last); ++r) body(r, scratch, piece);
  });
}

// The sums over the partner region s of x(c, r, s) for the commodities
// c = map(sub, i) of a subset of the traded set (set small), i = 1 to its
// size. A subset of fewer than a quarter of the traded commodities (the
// margins) sums its own routes region by region, a few sums at a time; the
// others take the route sums of every commodity at once. The sums are the
// same either way.
class SubsetRoutes {
 public:
  SubsetRoutes(const engine::FArr& x, Subset sub, Set small);
  // Makes the sums of region r, before sum(i, r) is read.
  void region(int r);
  // The sum for commodity i of the subset in region r.
  float sum(int i, int r) const;

 private:
  const engine::FArr& x_;
  Subset sub_;
  Set small_;
  bool few_;
  std::vector<float> sums_;
};

}  // namespace models::ledora
