// Many WRITEs that alternate between two Header Array outputs: each switches
// its file onto the write unit, appends one array and leaves it again. The
// time per WRITE should not grow with the number of WRITEs already made.
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "header_array/duphead.h"
#include "header_array/ha_write2d.h"
#include "run_files/closefiles.h"
#include "run_files/datafiles.h"
#include "run_files/filenames.h"
#include "services/fio.h"
#include "services/settings.h"
#include "services/units.h"
#include "tables/pvinc5.h"
#include "tables/reset.h"

namespace {

// Times a run of WRITEs through the global unit and file tables, which are rebuilt untimed for
// each iteration. The set-up describes two new output files and hands a plan to fxoadf. In the
// timed part fxcofl must bring the wanted file onto u.wrun before putiv writes one integer array
// there, and fxcdf ends the iteration. One err string runs through all these steps.
void alternating_writes(benchmark::State& state) {
  const int writes = int(state.range(0));
  const std::vector<int> v{1, 2, 3, 4};
  for (auto _ : state) {
    state.PauseTiming();
    services::fio::close_all();
    services::reset_settings();
    services::krunits.reset();
    tables::reset_tables();
    run_files::dfunits.reset();
    run_files::forget_outputs();
    std::string err;
    services::krscmp(err);
    services::krseha("off", err);
    services::krsefo(0);
    services::krseci(0);
    char policy = 'w', occurred = 'n';
    services::krdphs('s', policy, occurred, 0, err);
    tables::allfl(5, err);
    auto& t = tables::pvinc5;
    t.NUMFL = 2;
    const char* names[] = {"bench_out_a.har", "bench_out_b.har"};
    for (int i = 1; i <= 2; ++i) {
      // Files left by an earlier iteration are removed here, since both are declared as new below.
      services::fio::remove_file(names[i - 1]);
      t.fllnam(i) = kr::pad(i == 1 ? "A" : "B", 20);
      t.fltyp(i) = "new";
      t.flfm(i) = 'h';
      t.flsm(i) = 1;
      t.flstat(i) = 'a';
      t.flanam(i) = kr::pad(names[i - 1], 40);
    }
    run_files::DataFilePlan plan;
    plan.writes_done = 1;
    run_files::fxoadf(plan, err);
    auto& u = run_files::dfunits;
    state.ResumeTiming();
    // An error ends the writes early, but it is reported only after the closing call, which is
    // itself still timed.
    for (int w = 0; w < writes && err.empty(); ++w) {
      const int f = w % 2 + 1;
      run_files::fxcofl(t.afn(f, 1), u.wrun, u.lfnowr, u.lffowr, 'w', 'h', f, 1, t.afs, 0, err);
      u.lffowr = 'h';
      // Headers A000, A001, ... counted in base 36: all different.
      static const char digits[] = "0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ";
      // Both files share k, so writes 0 and 1 give A000 and B000. The largest argument, 4000,
      // reaches k = 1999 = 1*1296 + 19*36 + 19, header A1JJ.
      const int k = w / 2;
      const char header[5] = {f == 1 ? 'A' : 'B', digits[k / 1296 % 36], digits[k / 36 % 36], digits[k % 36], 0};
      header_array::putiv(u.wrun, header, v, 1, 2, 2, "benchmark array", err);
    }
    run_files::fxcdf('c', {}, err);
    if (!err.empty()) state.SkipWithError(err.c_str());
  }
  state.SetItemsProcessed(state.iterations() * writes);
  for (const char* n : {"bench_out_a.har", "bench_out_b.har"}) services::fio::remove_file(n);
}
BENCHMARK(alternating_writes)->Arg(250)->Arg(1000)->Arg(4000)->Unit(benchmark::kMillisecond);

}  // namespace
