// In the fault-injection build: both programs on their example (the log
// named on the Command file), one operation failed at one count after
// another over the whole run, of each kind the file layer counts: an
// opening, a read, a write, a flush, a close, a deletion, an allocation.
// Every run that fails ends with exit code 1 and its "E-" text, and no line
// of the failure is said twice: no "E-" text, no I/O status and no
// traceback line of one routine. (The subset statements' read of their
// records once ended with the read's report and the traceback but no "E-"
// text; an Auxiliary Statement file whose record could not be found, and
// a Header Array write whose labels failed, once gave their "E-" text
// twice; a failed close of a data file once had it closed again at the
// end, as an internal error.)
#include <gtest/gtest.h>

#include <sys/wait.h>

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <ostream>
#include <string>
#include <thread>
#include <vector>

#include "example_dir.h"
#include "kr_test.h"
#include "run_checks.h"
#include "run_process.h"

namespace modeltest {
namespace {

#ifdef KR_FAULTS

bool has_error_text(const std::vector<std::string>& lines) {
  return std::any_of(lines.begin(), lines.end(), [](const std::string& l) {
    const std::size_t from = l.find_first_not_of(' ');
    return from != std::string::npos && l.compare(from, 3, "(E-") == 0;
  });
}

// One run of the program on a copy of the example in folder `at`, with the
// fault; its exit code and terminal lines (runs of several folders go on at
// once, each in its own).
struct FaultyRun {
  int code = -1;
  std::string out;
};
FaultyRun run_in(const std::string& at, const std::string& program, const std::string& fault) {
  const std::string cmd = "cd '" + at + "' && TEMP='" + at + "/tmp' KR_FAULT='" + fault + "' KR_FAULT_OUT='" + at +
                          "/tmp/counts' '" + KR_MODELS_DIR + "/" + program + "/" + program +
                          "' -cmf run.cmf </dev/null >out.txt 2>&1";
  const int status = std::system(cmd.c_str());
  FaultyRun r;
  r.code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  r.out = krtest::read_file(at + "/out.txt");
  return r;
}

class FailureLines : public ExampleDir {
 protected:
  // A fresh copy of the example in folder `name`, the log named on its
  // Command file.
  std::string fresh(const std::string& program, const std::string& name) {
    namespace fs = std::filesystem;
    const std::string at = dir.file(name);
    fs::remove_all(at);
    fs::create_directories(at + "/tmp");
    for (const auto& e : fs::directory_iterator(std::string(KR_EXAMPLES_DIR) + "/" + program))
      fs::copy_file(e.path(), at + "/" + e.path().filename().string());
    std::string cmf = krtest::read_file(at + "/run.cmf");
    const std::string from = "log file = yes;";
    EXPECT_NE(cmf.find(from), std::string::npos);
    if (cmf.find(from) != std::string::npos) cmf.replace(cmf.find(from), from.size(), "log file = x.log ;");
    krtest::write_file(at + "/run.cmf", cmf);
    return at;
  }
  // The operations of each kind of a clean run.
  std::map<std::string, int> counted(const std::string& program) {
    const std::string at = fresh(program, "count");
    EXPECT_EQ(run_in(at, program, "count").code, 0);
    std::map<std::string, int> counts;
    for (const std::string& l : krtest::lines(krtest::read_file(at + "/tmp/counts")))
      counts[l.substr(0, l.find(' '))] = std::stoi(l.substr(l.find(' ') + 1));
    return counts;
  }
};

struct Faults {
  const char* program;
  const char* kind;
  int every;  // every such operation, or every second, third...
};

void PrintTo(const Faults& f, std::ostream* os) { *os << f.program << ", " << f.kind << " every " << f.every; }

class FailureLinesOf : public FailureLines, public ::testing::WithParamInterface<Faults> {};

TEST_P(FailureLinesOf, EachFailureEndsWithItsErrorTextSaidOnce) {
  const Faults f = GetParam();
  const std::string program = f.program;
  const int n = counted(program)[f.kind];
  ASSERT_GT(n, 0);
  // Six runs at a time, each in its own folder.
  constexpr int kAtOnce = 6;
  std::vector<int> counts;
  for (int at = 1; at <= n; at += f.every) counts.push_back(at);
  std::vector<FaultyRun> runs(counts.size());
  std::atomic<std::size_t> next{0};
  std::vector<std::thread> workers;
  for (int w = 0; w < kAtOnce; ++w)
    workers.emplace_back([&, w] {
      for (std::size_t k; (k = next++) < counts.size();)
        runs[k] = run_in(fresh(program, "run" + std::to_string(w)), program,
                         std::string(f.kind) + ":" + std::to_string(counts[k]));
    });
  for (std::thread& t : workers) t.join();
  for (std::size_t k = 0; k < counts.size(); ++k) {
    SCOPED_TRACE(program + ", " + f.kind + " " + std::to_string(counts[k]) + " of " + std::to_string(n) + " failed");
    const FaultyRun& o = runs[k];
    const std::vector<std::string> lines = krtest::lines(o.out);
    ASSERT_TRUE(o.code == 0 || o.code == 1) << o.out;
    if (o.code == 0) continue;
    EXPECT_TRUE(has_error_text(lines)) << o.out;
    EXPECT_EQ(said_twice(lines), std::vector<std::string>{}) << o.out;
  }
}

// Every opening, close, deletion and flush; every third read, write and
// allocation (the sequencers read some eighty records of the Auxiliary
// Statement file one after another, and write many more).
std::vector<Faults> all_faults() {
  std::vector<Faults> f;
  for (const char* program : {"ledora", "decomp"}) {
    for (const char* kind : {"open", "close", "delete", "flush"}) f.push_back({program, kind, 1});
    for (const char* kind : {"read", "write", "alloc"}) f.push_back({program, kind, 3});
  }
  return f;
}

INSTANTIATE_TEST_SUITE_P(Kinds, FailureLinesOf, ::testing::ValuesIn(all_faults()),
                         [](const ::testing::TestParamInfo<Faults>& i) {
                           return std::string(i.param.program) + "_" + i.param.kind;
                         });

#endif

}  // namespace
}  // namespace modeltest
