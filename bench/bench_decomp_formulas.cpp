// The formulas of decomp's third and fourth sequencers at the size of a large
// data base: 160 regions and 65 traded commodities (5 endowments, 3 margin
// commodities, one capital good). Each run computes every formula once, as
// one pass does; the items counted are the target elements written.
#include <benchmark/benchmark.h>

#include <numeric>
#include <string>
#include <vector>

#include "engine/frame.h"
#include "models/decomp/formulas.h"
#include "models/decomp/storage.h"
#include "tables/fxincp.h"
#include "tables/pvinc5.h"
#include "tables/reset.h"
#include "tables/sizing.h"
#include "tables/stores.h"

namespace {

namespace dc = models::decomp;

// Fills the global set tables and decomp's coefficient storage with made-up data, then times lists
// of formula routines over them. The routines take no data as arguments: they work on that shared
// state, so make_run has to succeed before the first call. Each benchmark passes run_all its
// routines, called in the listed order, and the numbers of the coefficients whose sizes give the
// item count.
constexpr int kRegions = 160;
constexpr int kTraded = 65;
constexpr int kEndw = 5;
constexpr int kMargins = 3;

// Both ends are included, so range(1, 3) gives 1, 2, 3. The value of to must not be below from -
// 1, or the unsigned size wraps.
std::vector<int> range(int from, int to) {
  std::vector<int> v(std::size_t(to - from + 1));
  std::iota(v.begin(), v.end(), from);
  return v;
}

// The sets and the maps of the subsets that the formulas read, with
// produced = traded then capital, demanded = endowments then traded,
// non-saving = demanded then capital; every coefficient allocated and filled.
bool make_run(std::string& err) {
  tables::reset_tables();
  dc::decomp_c1.reset();
  engine::pvzdi.reset();
  engine::fxecho.reset();
  tables::allig(411, err);
  tables::allst('p', 23, err);
  tables::allss('p', 13, err);
  tables::allssm('p', 1, err);
  if (!err.empty()) return false;
  tables::pvinc5_t& t = tables::pvinc5;
  t.NUMIG = 411;
  t.NUMST = 23;
  t.NUMSS = 13;
  t.MMNST = 23;
  for (int k = 1; k <= 411; ++k) t.doig(k) = 'y';
  // Sets 1 to 10 get the sizes 160, 65, 3, 62, 1, 5, 1, 66, 70 and 71. The fixed sets follow, and
  // sets 22 and 23 (2 and 72) are written last, so they win over any earlier value.
  const int sizes[] = {kRegions, kTraded, kMargins, kTraded - kMargins, 1, kEndw, 1, kTraded + 1,
                       kEndw + kTraded, kEndw + kTraded + 1};
  for (int s = 1; s <= 10; ++s) t.ssz(s) = sizes[s - 1];
  for (const engine::FixedSet& f : dc::fixed_sets()) t.ssz(f.set) = f.size;
  t.ssz(22) = 2;
  t.ssz(23) = kEndw + kTraded + 2;
  // Positions 6 to 70 and then 71: 66 entries, the size of set 8.
  std::vector<int> produced = range(kEndw + 1, kEndw + kTraded);
  produced.push_back(kEndw + kTraded + 1);
  const std::vector<std::pair<int, std::vector<int>>> maps = {
      {1, range(1, kMargins)},
      {2, range(kMargins + 1, kTraded)},
      {3, range(1, kTraded)},
      {4, {kTraded + 1}},
      {5, range(1, kEndw)},
      {7, range(1, kEndw + kTraded)},
      {9, produced},
  };
  // The maps lie end to end in ssmp, and ssmpst holds the 1-based start of each: subset 1 starts
  // at 1, subset 2 at 4, subset 3 at 66. Room is requested before each map is copied in.
  int next = 1;
  for (const auto& [s, m] : maps) {
    t.ssmpst(s) = next;
    tables::fxincp(next + int(m.size()), tables::pvinc6.DSSMP, "DSSMP", err);
    for (int p : m) tables::pvinc6.ssmp(next++) = p;
  }
  tables::fxincf.init = 0;
  // Allocation takes its extents from ssz, so all the set sizes must be in place by now. As k
  // starts at 1, no filled value is zero.
  for (int k = 1; k <= dc::kNumCoefficients; ++k) {
    dc::ssal1c(k, 23, t.ssz, err);
    engine::CoefVec& c = dc::decomp_c1.c[std::size_t(k)];
    for (std::size_t n = 0; n < c.size(); ++n) c[n] = static_cast<float>(k + double(n % 1000) / 7.0);
  }
  return err.empty();
}

void run_all(benchmark::State& state, std::initializer_list<engine::FormulaRoutine> routines,
             std::initializer_list<int> targets) {
  std::string err;
  if (!make_run(err)) {
    state.SkipWithError(err.c_str());
    return;
  }
  for (auto _ : state) {
    for (engine::FormulaRoutine s : routines) s(engine::FormulaArgs{'y', 0}, err);
    // Only a message starting with 'E' stops the run; other text in err is let through.
    if (!err.empty() && err[0] == 'E') {
      state.SkipWithError(err.c_str());
      break;
    }
    benchmark::ClobberMemory();
  }
  long elements = 0;
  // A target counts once per iteration at its full size, however many routines write to it.
  for (int k : targets) elements += long(dc::decomp_c1.c[std::size_t(k)].size());
  state.SetItemsProcessed(state.iterations() * elements);
  dc::decomp_c1.reset();
}

void BM_DecompThirdSequencerFormulas(benchmark::State& state) {
  run_all(state,
          {dc::s00028, dc::s00029, dc::s00030, dc::s00031, dc::s00032, dc::s00033, dc::s00034, dc::s00035,
           dc::s00036, dc::s00037, dc::s00038, dc::s00039, dc::s00040, dc::s00041, dc::s00042, dc::s00043,
           dc::s00044, dc::s00045, dc::s00046, dc::s00047, dc::s00048, dc::s00049, dc::s00050, dc::s00051,
           dc::s00052, dc::s00053, dc::s00054, dc::s00055},
          {48, 50, 54, 55, 56, 57, 64, 67, 72});
}
BENCHMARK(BM_DecompThirdSequencerFormulas)->Unit(benchmark::kMillisecond);

// Does not continue from the third sequencer's results: run_all resets and refills the storage
// first.
void BM_DecompFourthSequencerFormulas(benchmark::State& state) {
  run_all(state,
          {dc::s00056, dc::s00057, dc::s00058, dc::s00059, dc::s00060, dc::s00061, dc::s00062, dc::s00063,
           dc::s00064, dc::s00065, dc::s00066, dc::s00067, dc::s00068, dc::s00069, dc::s00070, dc::s00071,
           dc::s00072, dc::s00073, dc::s00074, dc::s00075, dc::s00076, dc::s00077, dc::s00078, dc::s00079},
          {81, 90, 93, 96, 98, 101, 103, 105});
}
BENCHMARK(BM_DecompFourthSequencerFormulas)->Unit(benchmark::kMillisecond);

}  // namespace
