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
#include <utility>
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

// Extra statements added to the example's Command file, and the data files
// of the tests they read, copied beside it under the names they are given.
struct Added {
  std::string statements;
  std::vector<std::pair<std::string, std::string>> files;  // (test data file, name in the folder)
};

class FailureLines : public ExampleDir {
 protected:
  // A fresh copy of the example in folder `name`, the log named on its
  // Command file, with what `added` adds.
  std::string fresh(const std::string& program, const std::string& name, const Added& added = {}) {
    namespace fs = std::filesystem;
    const std::string at = dir.file(name);
    fs::remove_all(at);
    fs::create_directories(at + "/tmp");
    for (const auto& e : fs::directory_iterator(std::string(KR_EXAMPLES_DIR) + "/" + program))
      fs::copy_file(e.path(), at + "/" + e.path().filename().string());
    for (const auto& [from, to] : added.files) fs::copy_file(std::string(KR_TEST_DATA) + "/" + from, at + "/" + to);
    std::string cmf = krtest::read_file(at + "/run.cmf");
    const std::string from = "log file = yes;";
    EXPECT_NE(cmf.find(from), std::string::npos);
    if (cmf.find(from) != std::string::npos) cmf.replace(cmf.find(from), from.size(), "log file = x.log ;");
    krtest::write_file(at + "/run.cmf", cmf + added.statements);
    return at;
  }
  // The operations of each kind of a clean run.
  std::map<std::string, int> counted(const std::string& program, const Added& added) {
    const std::string at = fresh(program, "count", added);
    EXPECT_EQ(run_in(at, program, "count").code, 0);
    std::map<std::string, int> counts;
    for (const std::string& l : krtest::lines(krtest::read_file(at + "/tmp/counts")))
      counts[l.substr(0, l.find(' '))] = std::stoi(l.substr(l.find(' ') + 1));
    return counts;
  }
  // The program run with one operation of the kind failed, at every count
  // (or every second, third...) of a clean run: every run that fails ends
  // with exit code 1 and its error text, no line of its failure said twice.
  void each_failure(const std::string& program, const std::string& kind, int every, const Added& added = {}) {
    const int n = counted(program, added)[kind];
    ASSERT_GT(n, 0);
    // Six runs at a time, each in its own folder.
    constexpr int kAtOnce = 6;
    std::vector<int> counts;
    for (int at = 1; at <= n; at += every) counts.push_back(at);
    std::vector<FaultyRun> runs(counts.size());
    std::atomic<std::size_t> next{0};
    std::vector<std::thread> workers;
    for (int w = 0; w < kAtOnce; ++w)
      workers.emplace_back([&, w] {
        for (std::size_t k; (k = next++) < counts.size();)
          runs[k] = run_in(fresh(program, "run" + std::to_string(w), added), program,
                           kind + ":" + std::to_string(counts[k]));
      });
    for (std::thread& t : workers) t.join();
    for (std::size_t k = 0; k < counts.size(); ++k) {
      SCOPED_TRACE(program + ", " + kind + " " + std::to_string(counts[k]) + " of " + std::to_string(n) + " failed");
      const FaultyRun& o = runs[k];
      const std::vector<std::string> lines = krtest::lines(o.out);
      ASSERT_TRUE(o.code == 0 || o.code == 1) << o.out;
      if (o.code == 0) continue;
      EXPECT_TRUE(has_error_text(lines)) << o.out;
      EXPECT_EQ(said_twice(lines), std::vector<std::string>{}) << o.out;
    }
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
  each_failure(f.program, f.kind, f.every);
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

// The extra statements that copy arrays of every type (reals from the data
// base, strings of a set, and from files of the tests a matrix of integers,
// one of reals, strings, a sparse labelled array) and a subset of sets
// whose elements are listed, checked against the element file and carried
// out with its map: every read failed in turn. (A failed read of an array
// once had the transfer's traceback line twice, a failed read of the
// element file the subset checker's, a failure in the subset's run that of
// the program.)
TEST_F(FailureLines, EachFailureOfTheExtraTransfersAndSubsetsEndsWithItsErrorTextSaidOnce) {
  const Added added{"xfile (old) XIN \"in.har\" ;\n"
                    "xfile (old) XM \"m.har\" ;\n"
                    "xfile (new) XTRA \"x.har\" ;\n"
                    "xtransfer \"VST\" from file BASEDATA to file XTRA ;\n"
                    "xtransfer \"H1\" from file SETS to file XTRA ;\n"
                    "xtransfer \"ints\" from file XIN to file XTRA ;\n"
                    "xtransfer \"NAME\" from file XIN to file XTRA ;\n"
                    "xtransfer \"LAB1\" from file XIN to file XTRA ;\n"
                    "xtransfer \"ABCD\" from file XM to file XTRA ;\n"
                    "xset FLOWS (exports, imports) ;\n"
                    "xsubset FLOWS is subset of GDPEXPITEM ;\n",
                    {{"header_array/several.har", "in.har"}, {"header_array/abcd_2r_2x3.har", "m.har"}}};
  each_failure("ledora", "read", 1, added);
}

#endif

}  // namespace
}  // namespace modeltest
