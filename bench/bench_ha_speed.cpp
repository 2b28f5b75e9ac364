// Reading and writing one large real array (5,000,000 values, a 20 MB
// Header Array file) beside plain copies of the same file's bytes, the cost
// of `cat`. Each array benchmark shows its own time and the copies' times
// side by side, from the fastest iteration ("best_ms"), the figure to
// compare on a machine shared with other work ("mean_ms" is the mean); the
// copies are made between the iterations and their fastest is shown:
//   cat_ms      the file copied to /dev/null (`cat file > /dev/null`), the
//               floor of reading: "times_cat" = best_ms / cat_ms;
//   cat_new_ms  the file copied to a new file in the same directory (`cat
//               file > copy`, the copy emptied first as the writer empties
//               its file), the floor of writing: "times_cat_new" =
//               best_ms / cat_new_ms. The write shows both ratios.
//
// The read is what a run does with a data file: open it old, look for its
// creation information (which this file, like most data files, does not
// have), then read the array.
#include <benchmark/benchmark.h>

#include <fcntl.h>
#include <unistd.h>

#include <chrono>
#include <string>
#include <vector>

#include "header_array/ha_get.h"
#include "header_array/ha_put7.h"
#include "lifecycle/creation.h"
#include "services/fio.h"
#include "services/settings.h"
#include "services/units.h"

namespace {

constexpr int kUnit = 61;
const header_array::Dims7 kOne = {1, 1, 1, 1, 1, 1, 1};
const header_array::Dims7 kDims = {5000, 1000, 1, 1, 1, 1, 1};
const char* const kFile = "bench_ha_speed.har";
const char* const kCopy = "bench_ha_speed.copy";

std::vector<float> values() {
  std::vector<float> a(5000u * 1000u);
  for (std::size_t i = 0; i < a.size(); ++i) a[i] = 0.5f + float(i % 977);
  return a;
}

void start() {
  services::reset_settings();
  services::krunits.reset();
}

bool write_file(const std::vector<float>& a) {
  std::string err;
  services::fio::OpenSpec spec{kFile, services::fio::Form::unformatted, "replace"};
  if (services::fio::open(kUnit, spec) != 0) return false;
  header_array::put7r(kUnit, "ABCD", a, kDims, kOne, kDims, "benchmark array", 8000, 0, err);
  services::fio::close(kUnit);
  return err.empty();
}

// The bytes of the file copied once through a 128 KiB buffer to a file
// opened with these flags; the time it took.
double copy_seconds(const char* to, int flags) {
  std::vector<char> buf(128 * 1024);
  auto t0 = std::chrono::steady_clock::now();
  int in = ::open(kFile, O_RDONLY), out = ::open(to, flags, 0666);
  for (ssize_t n; (n = ::read(in, buf.data(), buf.size())) > 0;)
    if (::write(out, buf.data(), std::size_t(n)) != n) break;
  ::close(in);
  ::close(out);
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
}

// The floors, measured between the iterations (timing paused) so that they
// meet the same state of the machine as the array operations (a run of
// large writes makes the kernel write back and hold up writers): the
// fastest copy to /dev/null and, when writing, to a new file.
struct Floors {
  double cat = 0, cat_new = 0;
  static void least(double& best, double s) {
    if (best == 0 || s < best) best = s;
  }
  void measure(benchmark::State& state, bool writing) {
    state.PauseTiming();
    least(cat, copy_seconds("/dev/null", O_WRONLY));
    if (writing) least(cat_new, copy_seconds(kCopy, O_WRONLY | O_CREAT | O_TRUNC));
    state.ResumeTiming();
  }
};

void side_by_side(benchmark::State& state, double total, double best, const Floors& f) {
  state.counters["mean_ms"] = total / double(state.iterations()) * 1e3;
  state.counters["best_ms"] = best * 1e3;
  state.counters["cat_ms"] = f.cat * 1e3;
  state.counters["times_cat"] = best / f.cat;
  if (f.cat_new == 0) return;
  ::unlink(kCopy);
  state.counters["cat_new_ms"] = f.cat_new * 1e3;
  state.counters["times_cat_new"] = best / f.cat_new;
}

// Adds one iteration's time to the total and the best.
void account(std::chrono::steady_clock::time_point t0, double& total, double& best) {
  const double s = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
  total += s;
  if (best == 0 || s < best) best = s;
}

void BM_ReadLargeArray(benchmark::State& state) {
  start();
  const std::vector<float> a = values();
  if (!write_file(a)) return state.SkipWithError("file not written");
  std::vector<float> back(a.size()), work(1);
  double total = 0, best = 0;
  Floors floors;
  for (auto _ : state) {
    auto t0 = std::chrono::steady_clock::now();
    std::string err, long_name;
    services::fio::OpenSpec spec{kFile, services::fio::Form::unformatted, "old"};
    services::fio::open(kUnit, spec);
    lifecycle::rcrepw(kUnit, "header", 1, 0, err);
    header_array::LabelsIn labels;
    header_array::fgr7ce(kUnit, "ABCD", back, kDims, kOne, kDims, 0, long_name, 0, labels, work, 1, err);
    services::fio::close(kUnit);
    account(t0, total, best);
    if (!err.empty() || back != a) state.SkipWithError("array not read back");
    floors.measure(state, false);
  }
  side_by_side(state, total, best, floors);
}

void BM_WriteLargeArray(benchmark::State& state) {
  start();
  const std::vector<float> a = values();
  if (!write_file(a)) return state.SkipWithError("file not written");
  double total = 0, best = 0;
  Floors floors;
  for (auto _ : state) {
    auto t0 = std::chrono::steady_clock::now();
    if (!write_file(a)) state.SkipWithError("file not written");
    account(t0, total, best);
    floors.measure(state, true);
  }
  side_by_side(state, total, best, floors);
}

}  // namespace

BENCHMARK(BM_ReadLargeArray)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_WriteLargeArray)->Unit(benchmark::kMillisecond);
