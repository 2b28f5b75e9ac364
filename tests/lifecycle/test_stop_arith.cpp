/*
 * Checks how a run ends when arithmetic problems have occurred: the exit code and the closing
 * text. Since krstop ends the process, run_stop plays each scenario in a forked child with
 * standard output sent to a file, and the parent judges only the code and that file. The scenarios
 * cover a count of problems, a floating-point flag still raised at the end, and ordinary numeric
 * work that must end clean.
 */
#include <sys/wait.h>
#include <unistd.h>

#include <cfenv>
#include <cstdio>
#include <functional>
#include <string>

#include "kr_test.h"
#include "lifecycle_test.h"
#include "lifecycle/stop.h"
#include "services/arith.h"
#include "services/conversions.h"
#include "services/message.h"
#include "services/settings.h"
#include "services/sorting.h"

using namespace lifecycle;
using namespace services;
using lifecycle::krstop;
using RunTest = lctest::LifecycleTest;

namespace {

// Volatile on both operand and result keeps the compiler from folding or dropping the division,
// which must happen at run time to raise its flag.
volatile float zero = 0.0f;

void divide_by_zero() {
  volatile float r = 1.0f / zero;
  (void)r;
}

// Runs the end of run in a child process; returns its exit code and what it
// wrote to standard output.
struct StopResult {
  int code = -1;
  std::string out;
};
StopResult run_stop(const std::function<void()>& f) {
  krtest::TempDir dir;
  const std::string path = dir.file("stdout.txt");
  // Text still buffered here would be duplicated by fork and written a second time by the child.
  std::fflush(stdout);
  const pid_t pid = fork();
  if (pid == 0) {
    // 99 and 98 differ from the 0 and 1 the tests expect, so a failed redirect or a return from f
    // can be told apart from an end through krstop.
    if (!std::freopen(path.c_str(), "w", stdout)) _exit(99);
    krssil(0);
    f();
    _exit(98);  // krstop never returns
  }
  int status = 0;
  // The file is complete only once the child has ended, so the wait comes before the read.
  waitpid(pid, &status, 0);
  StopResult r;
  r.code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  r.out = krtest::read_file(path);
  return r;
}

}  // namespace

TEST_F(RunTest, EndOfRunSumsUpWarnedProblems) {
  struct Case {
    int problems;
    const char* count_line;
    const char* hint;
  };
  // From "been" on, 25 and 3 fill five columns but 12345 fills ten, so a large count needs a wider
  // field. The hint changes too: 25 and 12345 exceed the 20 it names, 3 does not.
  const Case cases[] = {
      {25, " %%WARNING. There have been   25 arithmetic problems.", "to see the first    20 of these."},
      {3, " %%WARNING. There have been    3 arithmetic problems.",
       "Search for \"arithmetic problem\" in your LOG file to see them."},
      {12345, " %%WARNING. There have been     12345 arithmetic problems.", "to see the first    20 of these."},
  };
  for (const auto& c : cases) {
    StopResult r = run_stop([&] {
      krsapf(0);
      krapr.count = c.problems;
      krstop(" ");
    });
    EXPECT_EQ(r.code, 0) << r.out;
    EXPECT_NE(r.out.find(c.count_line), std::string::npos) << r.out;
    EXPECT_NE(r.out.find(c.hint), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("(The program has completed without error.)"), std::string::npos);
    EXPECT_NE(r.out.find("Have been arithmetic problems"), std::string::npos) << r.out;
  }
}

TEST_F(RunTest, EndOfRunReportsFlagsStillRaised) {
  StopResult fatal = run_stop([] {
    divide_by_zero();
    krstop(" ");
  });
  EXPECT_EQ(fatal.code, 1);
  EXPECT_NE(fatal.out.find("%% Have encountered the arithmetic problem:"), std::string::npos) << fatal.out;
  EXPECT_NE(fatal.out.find(" division by zero"), std::string::npos);
  EXPECT_NE(fatal.out.find("(The program terminated with an error.)"), std::string::npos);

  // The same division as above; krsapf(0) before it is the only difference and turns code 1 into a
  // warning with code 0.
  StopResult warned = run_stop([] {
    krsapf(0);
    divide_by_zero();
    krstop(" ");
  });
  EXPECT_EQ(warned.code, 0);
  EXPECT_NE(warned.out.find("%%WARNING. Have encountered the arithmetic problem:"), std::string::npos);
  EXPECT_NE(warned.out.find("(The program has completed without error.)"), std::string::npos);

  // An error already set keeps its text.
  StopResult failed = run_stop([] {
    divide_by_zero();
    krstop("E-Earlier failure");
  });
  EXPECT_EQ(failed.code, 1);
}

TEST_F(RunTest, NumericWorkOutsideFormulasLeavesCleanRunClean) {
  StopResult r = run_stop([] {
    std::string err;
    int valid = 0;
    float value = 0;
    // 1E99 is beyond the float maximum of about 3.4e38; the 3.0e38 below is just within it, but
    // its 39 digits cannot fit six characters.
    krtest::capture([&] { krchtr("1E99", valid, value, err); });
    std::string field(6, ' '), e2;
    rtoch(3.0e38f, 2, field, e2);
    rtoch(-3.0e38f, 0, field, e2);
    kr::Vec1<float> x(8);
    kr::Vec1<int> perm;
    for (int k = 1; k <= 8; ++k) x(k) = float(k % 3);
    x(4) = zero / zero;  // a NaN made by the test itself, then cleared
    // 0/0 raises the invalid flag, so the clearing must follow it. Ordering comparisons with a NaN
    // raise the same flag, which the sort must not leave behind.
    std::feclearexcept(FE_ALL_EXCEPT);
    krqsort(8, 0, x, perm);
    krstop(" ");
  });
  EXPECT_EQ(r.code, 0) << r.out;
  EXPECT_EQ(r.out.find("arithmetic problem"), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("(The program has completed without error.)"), std::string::npos);
}
