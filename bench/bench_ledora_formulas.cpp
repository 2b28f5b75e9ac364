// The formula routines of ledora on storage of a large data base (160
// regions, 65 traded commodities of which 3 margins, 1 capital good, 5
// endowments) filled with deterministic values: each formula alone, and
// formulas 1 to 44 (the second sequencer's) and 45 to 112 each in statement
// order, with no file work at all.
// Beside the time, every benchmark gives the bytes its formulas read and
// write (counter "MB", the elements each formula reaches, at 4 bytes), so
// that the time can be set against the memory traffic.
//
// Run with --benchmark_repetitions=N: the statistic "min" is the one to
// compare, since the machine may be busy with other work.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include "engine/frame.h"
#include "models/ledora/formulas_01_44.h"
#include "models/ledora/formulas_45_112.h"
#include "models/ledora/storage.h"
#include "services/reset.h"
#include "tables/pvinc5.h"
#include "tables/reset.h"
#include "tables/stores.h"

namespace ld = models::ledora;

namespace {

// Sizes of the data base and of the sets made from them.
struct Z {
  double R = 160, T = 65, M = 3, K = 1, E = 5;
  double N = T - M, P = T + K, D = E + T, A = D + K;
};
constexpr Z z{};

// Sets 1 to 10 and their subset maps (subset 10, the capital endowment, is
// read by no formula), as the set statements make them: the margins are the
// last traded commodities; unions put the first set's elements first.
void make_sets(std::string& err) {
  const int R = int(z.R), T = int(z.T), M = int(z.M), K = int(z.K), E = int(z.E);
  const int N = T - M, P = T + K, D = E + T, A = D + K;
  tables::reset_tables();
  ld::ledora_c1.reset();
  tables::allst('p', 22, err);
  tables::allss('p', 10, err);
  tables::allssm('p', 1000, err);
  if (!err.empty()) return;
  tables::pvinc5_t& t = tables::pvinc5;
  t.NUMST = 22;
  t.NUMSS = 10;
  const int sizes[10] = {R, T, M, N, K, E, 1, P, D, A};
  for (int s = 1; s <= 10; ++s) t.ssz(s) = sizes[s - 1];
  for (const engine::FixedSet& f : ld::fixed_sets()) t.ssz(f.set) = f.size;
  auto range = [](int first, int n) {
    std::vector<int> v;
    for (int i = 0; i < n; ++i) v.push_back(first + i);
    return v;
  };
  std::vector<int> prod_in_nsav = range(E + 1, T);
  prod_in_nsav.push_back(A);
  const std::vector<int> maps[10] = {range(N + 1, M), range(1, N),     range(1, T), {P},          range(1, E),
                                     range(E + 1, T), range(1, D),     {A},         prod_in_nsav, {2}};
  // Small and big set of each subset.
  const int between[10][2] = {{3, 2}, {4, 2}, {2, 8}, {5, 8}, {6, 9}, {2, 9}, {9, 10}, {5, 10}, {8, 10}, {7, 10}};
  int next = 1;
  for (int s = 1; s <= 10; ++s) {
    t.ssltsn(s) = between[s - 1][0];
    t.ssbgsn(s) = between[s - 1][1];
    t.ssmpst(s) = next;
    for (int x : maps[s - 1]) tables::pvinc6.ssmp(next++) = x;
  }
  tables::pvinc6.DSSMP = next - 1;
}

// Every coefficient allocated by the program's own allocation and filled
// with values of both signs over a range of magnitudes, none zero.
void fill(std::string& err) {
  std::uint64_t state = 20261214;
  auto next = [&] {
    state = state * 6364136223846793005u + 1442695040888963407u;
    return std::uint32_t(state >> 33);
  };
  for (int k = 1; k <= ld::kNumCoefficients; ++k) {
    ld::ssal1c(k, 0, tables::pvinc5.ssz, err);
    if (!err.empty()) return;
    for (float& x : ld::ledora_c1.c[std::size_t(k)]) {
      const float mant = 0.5f + float(next() % 1024) / 2048.0f;
      x = std::ldexp(next() % 4 == 0 ? -mant : mant, int(next() % 19) - 6);
    }
  }
}

// The storage, made once for every benchmark. The formulas write only their
// targets from other coefficients, so running one again gives the same work.
bool storage_ready(benchmark::State& state) {
  static std::string err = [] {
    services::reset_run_services();
    std::string e;
    make_sets(e);
    if (e.empty()) fill(e);
    if (e.empty()) ld::after_structure(e);
    return e;
  }();
  if (!err.empty()) state.SkipWithError(err.c_str());
  return err.empty();
}

using Routine = void (*)(const engine::FormulaArgs&, std::string&);

// A formula routine with the elements it reads and writes.
struct Formula {
  Routine s;
  double elements;
};

const Formula kFormulas[] = {
    // 1 to 22
    {ld::s00001, 3 * z.T * z.R},
    {ld::s00002, z.T * z.R + z.R},
    {ld::s00003, 2 * z.E * z.P * z.R},
    {ld::s00004, 3 * z.T * z.P * z.R},
    {ld::s00005, 2 * z.E * z.R},
    {ld::s00006, z.D * z.P * z.R + z.P * z.R},
    {ld::s00007, z.K * z.R + z.R},
    {ld::s00008, 3 * z.T * z.R},
    {ld::s00009, z.T * z.R + z.R},
    {ld::s00010, z.T * z.R * z.R + z.M * z.R + z.R},
    {ld::s00011, z.T * z.R * z.R + z.R},
    {ld::s00012, 2 * z.R},
    {ld::s00013, 2 * z.R},
    {ld::s00014, 2 * z.R},
    {ld::s00015, 2 * z.R},
    {ld::s00016, 2 * z.R},
    {ld::s00017, z.E * z.R + 2 * z.R},
    {ld::s00018, z.T * z.P * z.R + 3 * z.T * z.R},
    {ld::s00019, z.E * z.P * z.R + z.E * z.R},
    {ld::s00020, z.M * z.R * z.R + 3 * z.M * z.R},
    {ld::s00021, z.N * z.R * z.R + 2 * z.N * z.R},
    {ld::s00022, 2 * z.K * z.R},
    // 23 to 44
    {ld::s00023, 2 * z.A * z.R + 2 * z.E * z.P * z.R + 8 * z.T * z.R + 4 * z.T * z.P * z.R + 4 * z.T * z.R * z.R + z.R},
    {ld::s00024, 2 * z.R},
    {ld::s00025, 2 * z.R},
    {ld::s00026, 2 * z.R},
    {ld::s00027, 3 * z.R},
    {ld::s00028, 2 * z.R},
    {ld::s00029, 2 * z.R},
    {ld::s00030, z.M * z.R * z.R + 2 * z.M * z.R},
    {ld::s00031, z.N * z.R * z.R + z.N * z.R},
    {ld::s00032, z.T * z.R * z.R + z.T * z.R},
    {ld::s00033, 2 * z.T * z.R * z.R},
    {ld::s00034, 3 * z.T * z.R * z.R},
    {ld::s00035, 2 * z.T * z.R * z.R},
    {ld::s00036, 3 * z.T * z.R * z.R},
    {ld::s00037, 2 * z.T * z.R * z.R},
    {ld::s00038, 3 * z.T * z.R * z.R},
    {ld::s00039, 3 * z.T * z.R},
    {ld::s00040, 2 * z.T * z.R},
    {ld::s00041, 2 * z.M * z.R},
    {ld::s00042, z.T * z.R * z.R + z.T * z.R},
    {ld::s00043, z.T * z.P * z.R + z.T * z.R},
    {ld::s00044, 2 * z.T * z.R},
    // 45 to 77
    {ld::s00045, 2 * z.T * z.R},
    {ld::s00046, z.T * z.P * z.R + z.T * z.R},
    {ld::s00047, 2 * z.T * z.R},
    {ld::s00048, 2 * z.T * z.R},
    {ld::s00049, 2 * z.T * z.R},
    {ld::s00050, 3 * z.T * z.R},
    {ld::s00051, z.T * z.R * z.R + 3 * z.T * z.R},
    {ld::s00052, 2 * z.E * z.P * z.R},
    {ld::s00053, z.E * z.P * z.R},
    {ld::s00054, 2 * z.T * z.P * z.R},
    {ld::s00055, 2 * z.T * z.P * z.R},
    {ld::s00056, 3 * z.E * z.P * z.R},
    {ld::s00057, z.E * z.P * z.R},
    {ld::s00058, 3 * z.T * z.P * z.R},
    {ld::s00059, 3 * z.T * z.P * z.R},
    {ld::s00060, 2 * z.T * z.R},
    {ld::s00061, 2 * z.T * z.R},
    {ld::s00062, 3 * z.T * z.R},
    {ld::s00063, 3 * z.T * z.R},
    {ld::s00064, 2 * z.T * z.R},
    {ld::s00065, 2 * z.T * z.R},
    {ld::s00066, 3 * z.T * z.R},
    {ld::s00067, 3 * z.T * z.R},
    {ld::s00068, 3 * z.A * z.R},
    {ld::s00069, 3 * z.E * z.P * z.R},
    {ld::s00070, 3 * z.T * z.R},
    {ld::s00071, 3 * z.T * z.R},
    {ld::s00072, 3 * z.T * z.R},
    {ld::s00073, 3 * z.T * z.R},
    {ld::s00074, 3 * z.T * z.P * z.R},
    {ld::s00075, 3 * z.T * z.P * z.R},
    {ld::s00076, 3 * z.T * z.R * z.R},
    {ld::s00077, 3 * z.T * z.R * z.R},
    // 78 to 112
    {ld::s00078, z.T * z.R * z.R + z.T * z.P * z.R + 3 * z.T * z.R},
    {ld::s00079, z.E * z.R + 2 * z.A * z.R + 2 * z.E * z.P * z.R + 10 * z.T * z.R + 4 * z.T * z.P * z.R +
                     4 * z.T * z.R * z.R + 3 * z.R},
    {ld::s00080, 3 * z.T * z.R * z.R},
    {ld::s00081, z.M * z.T * z.R * z.R + 2 * z.T * z.R * z.R},
    {ld::s00082, z.T * z.R},
    {ld::s00083, 2 * z.M * z.R},
    {ld::s00084, z.M * z.T * z.R * z.R + z.T * z.R + 1},
    {ld::s00085, 2},
    {ld::s00086, z.T * z.R * z.R + 1},
    {ld::s00087, z.R + 1},
    {ld::s00088, z.T * z.R + 1},
    {ld::s00089, 5},
    {ld::s00090, 2 * z.E * z.R},
    {ld::s00091, 2 * z.E * z.P * z.R},
    {ld::s00092, 2 * z.T * z.P * z.R},
    {ld::s00093, 2 * z.T * z.P * z.R},
    {ld::s00094, 2 * z.T * z.R},
    {ld::s00095, 2 * z.T * z.R},
    {ld::s00096, 2 * z.T * z.R},
    {ld::s00097, 2 * z.T * z.R},
    {ld::s00098, 2 * z.R},
    {ld::s00099, 2 * z.R},
    {ld::s00100, 2 * z.T * z.R * z.R},
    {ld::s00101, 2 * z.M * z.R},
    {ld::s00102, 2 * z.M * z.T * z.R * z.R},
    {ld::s00103, 2 * z.E * z.P * z.R},
    {ld::s00104, 2 * z.T * z.P * z.R},
    {ld::s00105, 2 * z.T * z.P * z.R},
    {ld::s00106, 2 * z.T * z.R},
    {ld::s00107, 2 * z.T * z.R},
    {ld::s00108, 2 * z.T * z.R},
    {ld::s00109, 2 * z.T * z.R},
    {ld::s00110, 2 * z.T * z.R * z.R},
    {ld::s00111, 2 * z.T * z.R * z.R},
    {ld::s00112, 2 * z.T * z.R * z.R},
};
constexpr int kCount = int(std::size(kFormulas));
static_assert(kCount == 112);

// Runs formulas first to last (1-based, both included) once per iteration.
void run_formulas(benchmark::State& state, int first, int last) {
  if (!storage_ready(state)) return;
  double elements = 0;
  for (int n = first; n <= last; ++n) elements += kFormulas[n - 1].elements;
  const engine::FormulaArgs args{'y', 0};
  std::string err;
  for (auto _ : state) {
    for (int n = first; n <= last; ++n) kFormulas[n - 1].s(args, err);
    if (!err.empty()) {
      state.SkipWithError(err.c_str());
      break;
    }
    benchmark::ClobberMemory();
  }
  const double bytes = 4 * elements;
  state.counters["MB"] = bytes / 1e6;
  state.SetBytesProcessed(std::int64_t(bytes * double(state.iterations())));
}

double minimum(const std::vector<double>& v) { return v.empty() ? 0.0 : *std::min_element(v.begin(), v.end()); }

benchmark::internal::Benchmark* with_min(benchmark::internal::Benchmark* b) {
  return b->ComputeStatistics("min", minimum)->Unit(benchmark::kMicrosecond);
}

const bool registered = [] {
  with_min(benchmark::RegisterBenchmark("ledora/formulas_01_44", run_formulas, 1, 44));
  with_min(benchmark::RegisterBenchmark("ledora/formulas_45_112", run_formulas, 45, 112));
  for (int n = 1; n <= kCount; ++n) {
    char name[32];
    std::snprintf(name, sizeof name, "ledora/s%05d", n);
    with_min(benchmark::RegisterBenchmark(name, run_formulas, n, n));
  }
  return true;
}();

}  // namespace
