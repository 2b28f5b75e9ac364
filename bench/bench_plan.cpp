// The action plan over a long chain of statements and the names of a large
// product set: both must grow linearly with their input.
#include <benchmark/benchmark.h>

#include <string>

#include "engine/plan.h"
#include "engine/setrec.h"
#include "services/settings.h"
#include "services/units.h"
#include "tables/pvinc1.h"
#include "tables/pvinc5.h"
#include "tables/reset.h"
#include "tables/sizing.h"

namespace {

// n/2 coefficients, each read then used by the next formula: statement 2k-1
// reads coefficient k, statement 2k computes it again from coefficient k-1;
// the last is displayed, so every statement is done.
void make_chain(int n) {
  tables::reset_tables();
  std::string err;
  const int ncs = n / 2;
  tables::allig(n, err);
  tables::allrig(2 * n, err);
  tables::allcs(ncs, err);
  tables::allwr(1, err);
  tables::pvinc5_t& t = tables::pvinc5;
  t.NUMIG = n;
  tables::pvinc1.NUMCS = ncs;
  int pos = 0;
  for (int k = 1; k <= ncs; ++k) {
    const int rd = 2 * k - 1, fm = 2 * k;
    t.igtp(rd) = "rd";
    t.igpostsim(rd) = 'n';
    t.ncsrig(rd) = 2;
    t.csrig(++pos) = k;
    t.csrig(++pos) = k % 97 + 1;  // READ groups
    t.igtp(fm) = k == ncs ? "ds" : "fm";
    t.igpostsim(fm) = 'n';
    t.ncsrig(fm) = k == ncs ? 1 : 2;
    t.csrig(++pos) = k == ncs ? k : k + 1;
    if (k != ncs) t.csrig(++pos) = k;
    tables::pvinc1.cspostsim(k) = 'n';
    tables::pvinc1.csnud(k) = 'n';
  }
}

void BM_ActionPlan(benchmark::State& state) {
  services::reset_settings();
  services::krunits.reset();
  make_chain(int(state.range(0)));
  engine::PlanInput in;
  in.displays = true;
  for (auto _ : state) {
    std::string err;
    engine::fxrftd(in, err);
    if (!err.empty()) state.SkipWithError(err.c_str());
  }
  state.SetComplexityN(state.range(0));
}

void BM_ProductNames(benchmark::State& state) {
  const int na = int(state.range(0)), nb = na;
  kr::Vec1<std::string> stel(std::size_t(na + nb + na * nb), std::string(12, ' '));
  for (int k = 1; k <= na; ++k) stel(k) = kr::pad("r" + std::to_string(k), 12);
  for (int k = 1; k <= nb; ++k) stel(na + k) = kr::pad("c" + std::to_string(k), 12);
  for (auto _ : state) {
    int distinct = 0, i = 0, j = 0;
    std::string e1, e2, err;
    engine::fxelpr(0, stel, "reg", "com", 1, na + 1, na + nb + 1, na, nb, distinct, e1, e2, i, j, err);
    if (distinct != 1) state.SkipWithError("unexpected clash");
  }
  state.SetComplexityN(state.range(0) * state.range(0));
}

}  // namespace

BENCHMARK(BM_ActionPlan)->RangeMultiplier(4)->Range(1 << 10, 1 << 16)->Complexity(benchmark::oN);
BENCHMARK(BM_ProductNames)->RangeMultiplier(2)->Range(64, 512)->Complexity(benchmark::oN);
