// Writing and reading a real array of 5 million values on a text data file,
// beside the I/O floor: copying the same file's bytes in and out with plain
// streams, measured in the same run.
#include <benchmark/benchmark.h>

#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "services/fio.h"
#include "services/settings.h"
#include "services/units.h"
#include "text_output/tx_real_arrays.h"

namespace {

constexpr int kUnit = 62;
const header_array::Dims7 kOne = {1, 1, 1, 1, 1, 1, 1};
// 2000 by 2500 gives the 5 million values; the other dimensions are 1.
const header_array::Dims7 kSizes = {2000, 2500, 1, 1, 1, 1, 1};
const std::string kName = "bench_text_arrays.txt";

std::vector<float> values() {
  std::vector<float> v(std::size_t(kSizes[0]) * std::size_t(kSizes[1]));
  // Values run from 0.25 to 1518.25 in steps of 1.5 and then repeat. Each is a multiple of a
  // quarter that a float holds exactly, which lets the read benchmark compare with plain equality.
  for (std::size_t i = 0; i < v.size(); ++i) v[i] = 0.25f + float(i % 1013) * 1.5f;
  return v;
}

// True when fio::open returns 0. The status is "replace" for writing and "old" for reading back.
bool open_text(const char* status) {
  services::fio::OpenSpec s;
  s.name = kName;
  s.form = services::fio::Form::formatted;
  s.status = status;
  return services::fio::open(kUnit, s) == 0;
}

void write_array(std::vector<float>& v, std::string& err) {
  services::reset_settings();
  services::krunits.reset();
  // A copy, since kSizes is constant and the call takes the sizes as a variable.
  header_array::Dims7 n = kSizes;
  int done = 0;
  if (!open_text("replace")) return;
  text_output::rwr7tx("w", kUnit, "v", 1, 2, kOne, {}, kOne, int(v.size()), "MMVEC", v, 1, n, "row", ',', 80, nullptr,
                      0, done, err);
  services::fio::close(kUnit);
}

// The values are made before the loop; resetting the services, opening and closing the file count
// in the time.
void BM_TextWrite(benchmark::State& state) {
  std::vector<float> v = values();
  for (auto _ : state) {
    std::string err;
    write_array(v, err);
    if (!err.empty()) state.SkipWithError("array not written");
  }
}

void BM_TextRead(benchmark::State& state) {
  std::vector<float> v = values(), back(v.size());
  std::string err;
  // One write ahead of the loop supplies the file that each iteration reads.
  write_array(v, err);
  for (auto _ : state) {
    header_array::Dims7 n = kSizes;
    int done = 0;
    if (!open_text("old")) state.SkipWithError("file not opened");
    text_output::rwr7tx("r", kUnit, "v", 1, 2, kOne, {}, kOne, int(back.size()), "MMVEC", back, 1, n, "row", ',', 80,
                        nullptr, 0, done, err);
    services::fio::close(kUnit);
    // The comparison of all values is inside the measured time too. An array reported as not done
    // fails even without an error text.
    if (!err.empty() || done != 1 || back != v) state.SkipWithError("array not read back");
  }
}

// The floor: the same file's bytes read whole and written whole.
void BM_TextFileCopyFloor(benchmark::State& state) {
  // Writes the file itself, so this benchmark does not depend on the others having run first.
  std::vector<float> v = values();
  std::string err;
  write_array(v, err);
  for (auto _ : state) {
    std::ifstream in(kName, std::ios::binary);
    // The extra parentheses around the first iterator keep this from being parsed as a function
    // declaration.
    std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // The stream is closed at the end of each iteration, so flushing it is measured as well.
    std::ofstream out(kName + ".copy", std::ios::binary);
    out.write(bytes.data(), std::streamsize(bytes.size()));
    benchmark::DoNotOptimize(bytes.data());
  }
}

}  // namespace

// Two fixed iterations instead of a count chosen by the library, as each one handles the whole
// array.
BENCHMARK(BM_TextWrite)->Unit(benchmark::kMillisecond)->Iterations(2);
BENCHMARK(BM_TextRead)->Unit(benchmark::kMillisecond)->Iterations(2);
BENCHMARK(BM_TextFileCopyFloor)->Unit(benchmark::kMillisecond)->Iterations(2);
