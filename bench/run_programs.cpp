// Times the two programs end to end on a generated data base, beside the
// I/O floor measured in the same run: the time to read the program's input
// files (from the page cache) and to write as many bytes as its outputs
// hold, and the first touch of as much fresh memory as the coefficients
// take. Also the peak memory of each run beside the bytes of the
// coefficients the program holds.
//
//   run_programs [ledora|decomp|both] [regions=160] [traded=65] [runs=5]
//   run_programs rerun [elements=200000] [runs=5]
//
// The programs and their Auxiliary files are taken from the build
// (build/models/<program>/), the Command file from examples/<program>/.
//
// "rerun" times ledora on examples/ledora with one long statement added to
// its Command file (an extra set of that many elements, written out ten to a
// line), in a directory without its outputs (a fresh run) and then with the
// outputs of the run before still there (a rerun, which looks at every
// statement for a file the outputs would overwrite), in turn.
#include <fcntl.h>
#include <sys/mman.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "models/datagen/database.h"
#include "models/datagen/write_files.h"
#include "models/decomp/decomp_desc.h"
#include "models/ledora/ledora_desc.h"
#include "services/reset.h"

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

namespace {

double seconds_since(Clock::time_point t0) { return std::chrono::duration<double>(Clock::now() - t0).count(); }

double median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return v.empty() ? 0.0 : v[v.size() / 2];
}

// The size of each set of the description for the data base of sizes z.
std::vector<long> set_sizes(const models::ModelDesc& d, const models::datagen::Sizes& z) {
  std::vector<long> n(d.sets.size() + 1, 0);
  std::vector<std::vector<std::string>> el(d.sets.size() + 1);
  for (std::size_t k = 1; k <= d.sets.size(); ++k) {
    const models::SetDesc& s = d.sets[k - 1];
    switch (s.how) {
      case models::SetHow::read: el[k] = models::datagen::set_elements(z, s.name); break;
      case models::SetHow::fixed: el[k] = s.elements; break;
      case models::SetHow::complement:
        for (const auto& e : el[std::size_t(s.set1)])
          if (std::find(el[std::size_t(s.set2)].begin(), el[std::size_t(s.set2)].end(), e) ==
              el[std::size_t(s.set2)].end())
            el[k].push_back(e);
        break;
      case models::SetHow::union_of:
        el[k] = el[std::size_t(s.set1)];
        for (const auto& e : el[std::size_t(s.set2)])
          if (std::find(el[k].begin(), el[k].end(), e) == el[k].end()) el[k].push_back(e);
        break;
    }
    n[k] = long(el[k].size());
  }
  return n;
}

// The bytes of all the coefficients and of the largest one.
struct CoefBytes {
  long total = 0;
  long largest = 0;
};

CoefBytes coefficient_bytes(const models::ModelDesc& d, const models::datagen::Sizes& z) {
  const std::vector<long> n = set_sizes(d, z);
  CoefBytes b;
  for (const models::CoefDesc& c : d.coefficients) {
    long size = 4;
    for (int s : c.sets) size *= n[std::size_t(s)];
    b.total += size;
    b.largest = std::max(b.largest, size);
  }
  return b;
}

struct Run {
  double seconds = 0.0;
  long peak_kb = 0;
  int code = -1;
};

Run run_program(const std::string& prog, const std::string& dir) {
  const Clock::time_point t0 = Clock::now();
  const pid_t pid = fork();
  if (pid == 0) {
    if (chdir(dir.c_str()) != 0) _exit(126);
    const int out = open("terminal.txt", O_WRONLY | O_CREAT | O_TRUNC, 0644);
    const int in = open("/dev/null", O_RDONLY);
    dup2(in, 0);
    dup2(out, 1);
    dup2(out, 2);
    execl(prog.c_str(), prog.c_str(), "-cmf", "run.cmf", static_cast<char*>(nullptr));
    _exit(127);
  }
  Run r;
  int status = 0;
  rusage ru{};
  wait4(pid, &status, 0, &ru);
  r.seconds = seconds_since(t0);
  r.peak_kb = ru.ru_maxrss;
  r.code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  return r;
}

// Reads the files and writes `bytes` bytes to a new file in dir, in pieces
// of 1 MB, as plain system calls.
double io_floor(const std::vector<std::string>& inputs, long bytes, const std::string& dir) {
  std::vector<char> buf(1 << 20, 'x');
  const Clock::time_point t0 = Clock::now();
  for (const auto& f : inputs) {
    const int fd = open(f.c_str(), O_RDONLY);
    while (fd >= 0 && read(fd, buf.data(), buf.size()) > 0) {
    }
    if (fd >= 0) close(fd);
  }
  const std::string out = dir + "/floor.out";
  const int fd = open(out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  for (long left = bytes; fd >= 0 && left > 0;) {
    const long n = std::min<long>(left, long(buf.size()));
    if (write(fd, buf.data(), std::size_t(n)) != n) break;
    left -= n;
  }
  if (fd >= 0) close(fd);
  const double t = seconds_since(t0);
  fs::remove(out);
  return t;
}

// The first touch of `bytes` bytes of fresh memory, as the coefficients get
// it: one anonymous mapping advised to sit in large pages, one write in each
// small page. What the kernel spends here (finding and clearing the pages) no
// program that holds that much can avoid.
double first_touch(long bytes) {
  const Clock::time_point t0 = Clock::now();
  void* m = mmap(nullptr, std::size_t(bytes), PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  if (m == MAP_FAILED) return 0.0;
  madvise(m, std::size_t(bytes), MADV_HUGEPAGE);
  char* p = static_cast<char*>(m);
  for (long k = 0; k < bytes; k += 4096) p[k] = 1;
  munmap(m, std::size_t(bytes));
  return seconds_since(t0);
}

int bench(const std::string& name, const models::ModelDesc& d, const models::datagen::Sizes& z, int runs) {
  const std::string prog = std::string(KR_MODELS_DIR) + "/" + name + "/" + name;
  if (!fs::exists(prog)) {
    std::printf("%s: not built (%s)\n", name.c_str(), prog.c_str());
    return 0;
  }
  const std::string dir = (fs::temp_directory_path() / ("kr_bench_" + name + "_" + std::to_string(getpid()))).string();
  fs::create_directories(dir);
  std::string err;
  models::datagen::write_data_files(d, dir, z, 1, err);
  if (!err.empty() && err[0] == 'E') {
    std::printf("%s: %s\n", name.c_str(), err.c_str());
    return 1;
  }
  fs::copy_file(std::string(KR_EXAMPLES_DIR) + "/" + name + "/run.cmf", dir + "/run.cmf");
  std::set<std::string> given;
  std::vector<std::string> inputs = {prog + ".axs", prog + ".axt"};
  long input_bytes = 0;
  for (const auto& e : fs::directory_iterator(dir)) {
    given.insert(e.path().filename().string());
    inputs.push_back(e.path().string());
  }
  for (const auto& f : inputs) input_bytes += long(fs::file_size(f));

  const CoefBytes cb = coefficient_bytes(d, z);
  std::vector<double> times, floors, touches;
  long peak = 0, output_bytes = 0;
  for (int k = 0; k < runs; ++k) {
    for (const auto& e : fs::directory_iterator(dir))
      if (!given.contains(e.path().filename().string())) fs::remove(e.path());
    const Run r = run_program(prog, dir);
    if (r.code != 0) {
      std::printf("%s: the run ended with exit code %d; see %s/terminal.txt\n", name.c_str(), r.code, dir.c_str());
      return 1;
    }
    times.push_back(r.seconds);
    peak = std::max(peak, r.peak_kb);
    output_bytes = 0;
    for (const auto& e : fs::directory_iterator(dir))
      if (!given.contains(e.path().filename().string()) && e.path().filename() != "terminal.txt")
        output_bytes += long(fs::file_size(e.path()));
    floors.push_back(io_floor(inputs, output_bytes, dir));
    touches.push_back(first_touch(cb.total));
  }
  const double t = median(times), f = median(floors);
  const double coef_mb = double(cb.total) / 1e6, peak_mb = double(peak) * 1024.0 / 1e6;
  std::printf("%s at %d regions, %d traded commodities (%d runs)\n", name.c_str(), z.regions, z.traded, runs);
  std::printf("  time     %8.3f s   median; I/O floor %.3f s (read %.1f MB, write %.1f MB): %.2f x the floor\n", t, f,
              double(input_bytes) / 1e6, double(output_bytes) / 1e6, f > 0 ? t / f : 0.0);
  const double touch = median(touches);
  std::printf("           first touch of the coefficients' memory %.3f s; floor and first touch %.3f s: %.2f x that\n",
              touch, f + touch, f + touch > 0 ? t / (f + touch) : 0.0);
  std::printf("  memory   %8.1f MB  peak; coefficients %.1f MB (largest %.1f MB): aim 1.5 x coefficients + 20 MB = %.1f MB\n",
              peak_mb, coef_mb, double(cb.largest) / 1e6, 1.5 * coef_mb + 20.0);
  fs::remove_all(dir);
  return 0;
}

// The example's Command file and a statement "xset BIG (e1, ..., eN) ;"
// with the elements written out, ten to a line.
std::string long_statement_cmf(int elements) {
  std::ifstream in(std::string(KR_EXAMPLES_DIR) + "/ledora/run.cmf");
  std::ostringstream cmf;
  cmf << in.rdbuf() << "xset BIG (\n";
  for (int e = 1; e <= elements; ++e) cmf << 'e' << e << (e == elements ? "\n" : e % 10 == 0 ? ",\n" : ", ");
  cmf << ") ;\n";
  return cmf.str();
}

int bench_rerun(int elements, int runs) {
  const std::string prog = std::string(KR_MODELS_DIR) + "/ledora/ledora";
  if (!fs::exists(prog)) {
    std::printf("ledora: not built (%s)\n", prog.c_str());
    return 0;
  }
  const std::string dir = (fs::temp_directory_path() / ("kr_bench_rerun_" + std::to_string(getpid()))).string();
  fs::create_directories(dir);
  std::set<std::string> given;
  for (const auto& e : fs::directory_iterator(std::string(KR_EXAMPLES_DIR) + "/ledora")) {
    const std::string name = e.path().filename().string();
    given.insert(name);
    if (name != "run.cmf") fs::copy_file(e.path(), dir + "/" + name);
  }
  std::ofstream(dir + "/run.cmf") << long_statement_cmf(elements);
  std::vector<double> fresh, rerun;
  for (int k = 0; k < runs; ++k) {
    for (const auto& e : fs::directory_iterator(dir))
      if (!given.contains(e.path().filename().string())) fs::remove(e.path());
    for (std::vector<double>* times : {&fresh, &rerun}) {
      const Run r = run_program(prog, dir);
      if (r.code != 0) {
        std::printf("ledora: the run ended with exit code %d; see %s/terminal.txt\n", r.code, dir.c_str());
        return 1;
      }
      times->push_back(r.seconds);
    }
  }
  const double f = median(fresh), r = median(rerun);
  std::printf("ledora with a statement of %d elements (%d runs of each)\n", elements, runs);
  std::printf("  fresh run %8.3f s   median, without the outputs of a run before\n", f);
  std::printf("  rerun     %8.3f s   median, with them: %.2f x the fresh run\n", r, f > 0 ? r / f : 0.0);
  fs::remove_all(dir);
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  std::string which = "both";
  models::datagen::Sizes z;
  z.regions = 160;
  z.traded = 65;
  z.margins = 3;
  z.cgds = 1;
  z.endowments = 5;
  int runs = 5;
  int elements = 200000;
  for (int i = 1; i < argc; ++i) {
    const std::string a = argv[i];
    const auto value = [&](const char* key) { return std::atoi(a.c_str() + std::string(key).size()); };
    if (a.rfind("regions=", 0) == 0) z.regions = value("regions=");
    else if (a.rfind("traded=", 0) == 0) z.traded = value("traded=");
    else if (a.rfind("runs=", 0) == 0) runs = std::max(1, value("runs="));
    else if (a.rfind("elements=", 0) == 0) elements = std::max(1, value("elements="));
    else which = a;
  }
  if (which == "rerun") return bench_rerun(elements, runs);
  services::reset_run_services();  // the settings the Header Array writer needs
  int rc = 0;
  if (which == "ledora" || which == "both") rc |= bench("ledora", models::ledora_desc(), z, runs);
  if (which == "decomp" || which == "both") rc |= bench("decomp", models::decomp_desc(), z, runs);
  return rc;
}
