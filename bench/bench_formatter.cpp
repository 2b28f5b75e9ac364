// Cost of formatting and writing message lines to a text unit: every line of
// a Display or text file goes through the formatter.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <string>

#include "services/fio.h"
#include "services/message.h"
#include "services/settings.h"
#include "services/units.h"

static void BM_FormatLinesToUnit(benchmark::State& state) {
  services::reset_settings();
  services::krunits.reset();
  std::string err;
  int unit = 0;
  services::krunit("new", unit, err);
  const std::string name = "bench_formatter.tmp";
  services::fio::open(unit, {name, services::fio::Form::formatted, "replace"});
  for (auto _ : state) {
    services::krtog('f', unit, "Row %i of '%t' has the value %r and", " the total %r.", "\\x", "COMMODITY", "", "",
                    int(state.iterations()), 0, 1234.5f, 0.0625f, err);
  }
  services::fio::close(unit, true);
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_FormatLinesToUnit);
