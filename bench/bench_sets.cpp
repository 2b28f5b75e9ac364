// Union, intersection and complement sets of 10,000 elements each through
// the SET statement executor, as the preliminary pass builds them.
#include <benchmark/benchmark.h>

#include <string>

#include "engine/setexec.h"
#include "run_files/stmt_records.h"
#include "services/fio.h"
#include "services/settings.h"
#include "services/units.h"
#include "tables/fxincp.h"
#include "tables/pvinc5.h"
#include "tables/reset.h"
#include "tables/sizing.h"
#include "tables/stores.h"

namespace {

// The unit number handed to both fio and fxst, so the executor reads the records that run has just
// written.
constexpr int kUnit = 62;
constexpr int kSize = 10000;

// Set 1 of kSize elements and set 2 of n2 elements from number `offset` of
// set 1 on, spelt in another case; set 3 is the one the statement builds.
void make_tables(int n2, int offset) {
  // Starts from empty tables on each call, because the timed statement builds set 3 and would
  // otherwise meet its own earlier result.
  tables::reset_tables();
  std::string err;
  tables::allst('p', 3, err);
  tables::allel('p', 3 * kSize, err);
  tables::pvinc5_t& t = tables::pvinc5;
  t.NUMST = 3;
  tables::fxprei.prelim = true;
  tables::fxtpei.runtel = tables::fxtpei.pgd = true;
  for (int s = 1; s <= 3; ++s) {
    t.stelst(s) = 'k';
    // The bound given to set 3 here is provisional: run replaces it with the bound of its own
    // case.
    t.szub(s) = s == 3 ? 2 * kSize : kSize;
  }
  for (int s = 1; s <= 2; ++s) {
    t.ssz(s) = s == 1 ? kSize : n2;
    // Sets lie end to end in the element store: set 1 from slot 1, set 2 from slot 10001.
    t.elad(s) = (s - 1) * kSize + 1;
    for (int k = 0; k < t.ssz(s); ++k) {
      const int id = s == 1 ? k : k + offset;
      // With offset 5000, slot 10001 holds "E5000", which matches "e5000" of set 1 only when case
      // is disregarded.
      tables::pvinc3.stel(t.elad(s) + k) = kr::pad((s == 1 ? "e" : "E") + std::to_string(id), 12);
    }
  }
  // Set 2 starts right after the kSize elements of set 1, so this is the last slot filled.
  tables::pvinc3.TPSTEL = kSize + n2;
}

void run(benchmark::State& state, char setcnd, char elst, int szub, int n2, int offset) {
  services::reset_settings();
  services::krunits.reset();
  run_files::SetRecord r;
  r.setno = 3;
  r.setnm = "built";
  r.szub0 = szub;
  r.setcnd = setcnd;
  r.elst = elst;
  r.set1 = 1;
  r.set2 = 2;
  const std::string name = "bench_sets.axs";
  for (auto _ : state) {
    state.PauseTiming();
    make_tables(n2, offset);
    tables::pvinc5.szub(3) = szub;
    services::fio::open(kUnit, {name, services::fio::Form::unformatted, "replace"});
    // The kind record goes ahead of the set record, and the rewind lets fxst start reading at the
    // first of them.
    services::fio::write_record(kUnit, run_files::kind_record_bytes("st"));
    services::fio::write_record(kUnit, run_files::set_record_bytes(r));
    services::fio::rewind(kUnit);
    state.ResumeTiming();
    std::string err;
    int setno = 3;
    engine::ReadUnit rf;
    // The timed part: fxst, with the few local objects it needs.
    engine::fxst("fx", kUnit, setno, true, true, rf, err);
    state.PauseTiming();
    services::fio::close(kUnit, true);
    if (!err.empty()) state.SkipWithError(err.c_str());
    state.ResumeTiming();
  }
}

// Set 2 runs from E5000 to E14999 and shares 5000 elements with set 1, so the union has 15000.
void BM_Union(benchmark::State& state) { run(state, 'u', 'U', kSize + kSize / 2, kSize, kSize / 2); }
void BM_Intersection(benchmark::State& state) { run(state, 'i', 'I', kSize / 2, kSize, kSize / 2); }
// Set 2 is E0 to E4999, which leaves e5000 to e9999, 5000 elements.
void BM_Complement(benchmark::State& state) { run(state, 'c', 'C', kSize / 2, kSize / 2, 0); }

}  // namespace

BENCHMARK(BM_Union)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Intersection)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Complement)->Unit(benchmark::kMillisecond);
