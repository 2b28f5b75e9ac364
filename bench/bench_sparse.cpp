// Solving and checking a large sparse system with the solve layer: 100,000
// equations with about ten entries in each, factorised once, then one
// right-hand side solved, refined and checked per iteration.
#include <benchmark/benchmark.h>

#include <cmath>
#include <ctime>
#include <random>
#include <string>
#include <vector>

#include "services/clock.h"
#include "services/errors.h"
#include "services/settings.h"
#include "sparse/fxs1c.h"
#include "sparse/package.h"

namespace {

constexpr int kN = 100000;

// Ten entries per row within a band of 60 columns, the diagonal dominant.
void make_system(std::vector<float>& v, std::vector<int>& r, std::vector<int>& c) {
  // The fixed seed gives the same matrix on every run, so timings can be compared.
  std::mt19937 gen(12345);
  std::uniform_int_distribution<int> off(-30, 30);
  std::uniform_real_distribution<float> val(-1.0f, 1.0f);
  for (int i = 1; i <= kN; ++i) {
    r.push_back(i);
    c.push_back(i);
    // At most nine other entries follow, each of size 1 or less, so their sum stays below the 20
    // on the diagonal.
    v.push_back(20.0f);
    for (int k = 0; k < 9; ++k) {
      const int j = i + off(gen);
      // Draws outside the matrix or on the diagonal are dropped, not redrawn, so rows near the
      // edges are shorter. A column may be drawn twice, giving two entries for one place.
      if (j < 1 || j > kN || j == i) continue;
      r.push_back(i);
      c.push_back(j);
      v.push_back(val(gen));
    }
  }
}

// Copies into the one-based vectors the solve layer takes: s[0] becomes out(1).
kr::Vec1<float> vec(const std::vector<float>& s) {
  kr::Vec1<float> out(s.size());
  for (std::size_t k = 0; k < s.size(); ++k) out(long(k) + 1) = s[k];
  return out;
}
kr::Vec1<int> vec(const std::vector<int>& s) {
  kr::Vec1<int> out(s.size());
  for (std::size_t k = 0; k < s.size(); ++k) out(long(k) + 1) = s[k];
  return out;
}

void BM_SolveAndCheckLargeSystem(benchmark::State& state) {
  services::reset_settings();
  const std::time_t now = std::time(nullptr);
  std::tm tm{};
  localtime_r(&now, &tm);
  // tm_mon counts from 0 and tm_year from 1900, hence the additions.
  services::krruni.word(services::kRuniStartDay) = services::krdno(tm.tm_mon + 1, tm.tm_mday, tm.tm_year + 1900);
  services::krruni.word(services::kRuniStartYear) = tm.tm_year + 1900;
  std::vector<float> v;
  std::vector<int> r, c;
  make_system(v, r, c);
  sparse::Factors f;
  std::string which;
  // Factorised before the loop, so the timings cover the solves alone.
  sparse::lu48_factorise(kN, int(v.size()), vec(v), vec(r), vec(c), f.a, f.irn, f.la, f.keep, f.info, which);
  if (f.info(1) != 0) {
    state.SkipWithError("factorisation failed");
    return;
  }
  f.icntl(9) = 2;
  sparse::SolveWork wk(kN);
  sparse::MatrixFile mf;
  sparse::SolveFlags fl;
  // Asks for refinement and for the residuals, which are read from wk.r after each solve.
  fl.refine = 1;
  fl.resid = 1;
  kr::Vec1<int> opt(100, 0);
  kr::Vec1<float> rs(kN, 1.0f), cs(kN, 1.0f);
  std::vector<float> col(kN);
  double worst = 0.0;
  for (auto _ : state) {
    // Refilled each time because fxs1c gets col through a writable pointer. The values repeat from
    // -1 to -7, and the refill is part of the measured time.
    for (int i = 0; i < kN; ++i) col[std::size_t(i)] = -float(1 + i % 7);
    std::string err;
    sparse::fxs1c(kN, kN, 0, col.data(), fl, opt, rs, cs, f, wk, mf, err);
    if (services::iserr(err) || services::iswarn(err)) state.SkipWithError(err.c_str());
    // Reset per iteration, so the counter reports the largest residual of the last solve, not of
    // the whole run.
    worst = 0.0;
    for (int i = 1; i <= kN; ++i) worst = std::max(worst, double(std::fabs(wk.r(i))));
    benchmark::DoNotOptimize(col.data());
  }
  state.counters["entries"] = double(v.size());
  state.counters["max_residual"] = worst;
  // Releases what the factorisation holds once the last solve is done.
  sparse::lu_release_all();
}
BENCHMARK(BM_SolveAndCheckLargeSystem)->Unit(benchmark::kMillisecond);

}  // namespace
