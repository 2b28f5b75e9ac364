// Writing and reading a real array of a Header Array file, full and sparse:
// the path of every READ and WRITE statement of the programs.
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "header_array/ha_get.h"
#include "header_array/ha_put7.h"
#include "services/fio.h"
#include "services/settings.h"
#include "services/units.h"

namespace {

constexpr int kUnit = 61;
const header_array::Dims7 kOne = {1, 1, 1, 1, 1, 1, 1};

// A 300 x 200 x 4 array; every `stride`-th value is non-zero.
std::vector<float> values(int stride) {
  std::vector<float> a(300 * 200 * 4, 0.0f);
  for (std::size_t i = 0; i < a.size(); i += std::size_t(stride)) a[i] = 0.5f + float(i % 97);
  return a;
}

void write_then_read(benchmark::State& state, int stride) {
  services::reset_settings();
  services::krunits.reset();
  const header_array::Dims7 d = {300, 200, 4, 1, 1, 1, 1};
  std::vector<float> a = values(stride), back(a.size()), work(1);
  const std::string name = "bench_header_array.har";
  for (auto _ : state) {
    std::string err, long_name;
    services::fio::open(kUnit, {name, services::fio::Form::unformatted, "replace"});
    header_array::put7r(kUnit, "ABCD", a, d, kOne, d, "benchmark array", 8000, 0, err);
    services::fio::rewind(kUnit);
    header_array::LabelsIn labels;
    header_array::fgr7ce(kUnit, "ABCD", back, d, kOne, d, 0, long_name, 0, labels, work, 1, err);
    services::fio::close(kUnit, true);
    if (!err.empty() || back != a) state.SkipWithError("array not read back");
  }
  state.SetBytesProcessed(std::int64_t(state.iterations()) * std::int64_t(a.size()) * 4 * 2);
}

void BM_FullArray(benchmark::State& state) { write_then_read(state, 1); }
void BM_SparseArray(benchmark::State& state) { write_then_read(state, 10); }

}  // namespace

BENCHMARK(BM_FullArray)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SparseArray)->Unit(benchmark::kMillisecond);
