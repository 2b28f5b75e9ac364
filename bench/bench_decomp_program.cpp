// decomp end to end: the program run as a process on a generated data base,
// beside the floor of its input and output (reading its four input files
// and writing a file of its output's size), with the peak memory of the
// runs beside the bytes of its coefficients. The data generator makes its
// exact, balanced data bases up to 60 regions and 60 traded commodities;
// the run takes the largest of them (5 endowments, 3 margin commodities,
// one capital good).
#include <benchmark/benchmark.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "models/datagen/write_files.h"
#include "models/decomp/decomp_desc.h"
#include "models/decomp/storage.h"
#include "services/kr_types.h"
#include "services/reset.h"

namespace {

namespace fs = std::filesystem;
namespace dc = models::decomp;

const models::datagen::Sizes kSizes{60, 60, 3, 1, 5};
const char* const kInputs[] = {"sets.har", "basedata.har", "updated.har", "decomposition.har"};
const char* const kOutput = "run-welfare.har";

// The data base and Command file, made once per process.
const fs::path& run_dir() {
  static const fs::path dir = [] {
    const fs::path d = fs::temp_directory_path() / ("bench_decomp_" + std::to_string(getpid()));
    fs::create_directories(d);
    services::reset_run_services();
    std::string err;
    models::datagen::write_data_files(models::decomp_desc(), d.string(), kSizes, 1, err);
    if (!err.empty()) std::fprintf(stderr, "%s\n", err.c_str());
    std::ofstream(d / "run.cmf") << "file SETS = sets.har;\nfile BASEDATA = basedata.har;\n"
                                    "file UPDDATA = updated.har;\nfile DECOMP = decomposition.har;\n"
                                    "file WELFOUT = <cmf>-welfare.har;\nlog file = yes;\n";
    return d;
  }();
  return dir;
}

// Runs decomp in dir; false when it did not exit with 0.
bool run_program(const fs::path& dir) {
  const pid_t pid = fork();
  if (pid == 0) {
    if (chdir(dir.c_str()) != 0) _exit(127);
    if (!std::freopen("terminal.txt", "w", stdout)) _exit(127);
    const std::string program = std::string(KR_MODELS_DIR) + "/decomp/decomp";
    execl(program.c_str(), program.c_str(), "-cmf", "run.cmf", static_cast<char*>(nullptr));
    _exit(127);
  }
  int status = 0;
  waitpid(pid, &status, 0);
  return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

// The bytes of all of decomp's coefficients at the generated sizes.
double coefficient_bytes() {
  const models::datagen::Sizes& z = kSizes;
  const int demd = z.endowments + z.traded;
  kr::Vec1<int> ssz(23, 0);
  const int sizes[] = {z.regions, z.traded, z.margins, z.traded - z.margins, z.cgds, z.endowments, 1,
                       z.traded + z.cgds, demd, demd + z.cgds};
  for (int s = 1; s <= 10; ++s) ssz(s) = sizes[s - 1];
  for (const engine::FixedSet& f : dc::fixed_sets()) ssz(f.set) = f.size;
  ssz(22) = 2;
  ssz(23) = demd + 2;
  double bytes = 0.0;
  for (int k = 1; k <= dc::kNumCoefficients; ++k) {
    double n = 1.0;
    for (int e : dc::storage_extents(k, ssz)) n *= e;
    bytes += n * sizeof(float);
  }
  return bytes;
}

void BM_DecompProgram(benchmark::State& state) {
  const fs::path& dir = run_dir();
  for (auto _ : state) {
    if (!run_program(dir)) {
      state.SkipWithError("decomp ended with an error; see terminal.txt in the run directory");
      break;
    }
  }
  rusage u{};
  getrusage(RUSAGE_CHILDREN, &u);
  state.counters["peak_MB"] = double(u.ru_maxrss) / 1024.0;
  state.counters["coefficients_MB"] = coefficient_bytes() / (1024.0 * 1024.0);
  state.counters["output_MB"] =
      fs::exists(dir / kOutput) ? double(fs::file_size(dir / kOutput)) / (1024.0 * 1024.0) : 0.0;
}
BENCHMARK(BM_DecompProgram)->Unit(benchmark::kMillisecond)->UseRealTime();

// The floor: every byte of the four inputs read, and as many bytes as the
// program's output written to a new file.
void BM_DecompInputOutputFloor(benchmark::State& state) {
  const fs::path& dir = run_dir();
  if (!fs::exists(dir / kOutput) && !run_program(dir)) {
    state.SkipWithError("decomp ended with an error");
    return;
  }
  const std::vector<char> out(std::size_t(fs::file_size(dir / kOutput)), 'x');
  std::vector<char> buf;
  for (auto _ : state) {
    std::size_t total = 0;
    for (const char* f : kInputs) {
      std::ifstream in(dir / f, std::ios::binary);
      buf.assign(std::size_t(fs::file_size(dir / f)), 0);
      in.read(buf.data(), std::streamsize(buf.size()));
      total += std::size_t(in.gcount());
    }
    std::ofstream o(dir / "floor.har", std::ios::binary | std::ios::trunc);
    o.write(out.data(), std::streamsize(out.size()));
    o.close();
    benchmark::DoNotOptimize(total);
  }
}
BENCHMARK(BM_DecompInputOutputFloor)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
