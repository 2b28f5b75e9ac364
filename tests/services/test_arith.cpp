/*
 * Turns raised floating-point flags into text and reports, and checks both. The tests raise flags
 * by real operations or by feraiseexcept, then let kraprb list them as text, or kraprw and krapw2
 * report them as an error or a warning. The flags and the krapr counter are shared state, so a
 * flag left by earlier work is seen by the next check, whichever formula that check belongs to.
 */
#include <cfenv>
#include <cstdio>
#include <functional>
#include <string>

#include "kr_test.h"
#include "services/arith.h"
#include "services/conversions.h"
#include "services/message.h"
#include "services/settings.h"
#include "services/sorting.h"

using namespace services;
using krtest::RunTest;

namespace {

// Volatile operands make the arithmetic happen at run time; a result worked out at compile time
// would raise no flag.
volatile float zero = 0.0f;
volatile float big = 3.0e38f;

void divide_by_zero() {
  volatile float r = 1.0f / zero;
  (void)r;
}
void overflow_and_invalid() {
  // 3.0e38 squared is 9.0e38, above the largest float of about 3.4e38, so this raises overflow;
  // zero over zero below raises invalid, not division by zero.
  volatile float r = big * big;
  volatile float q = zero / zero;
  (void)r;
  (void)q;
}

const char* kBefore = " before calculating formula for coefficient \"VOA\"";
const char* kWhile = " while calculating formula for coefficient \"VOA\"";

using krtest::count_of;

}  // namespace

TEST_F(RunTest, ProblemTextNamesTheRaisedFlags) {
  struct Case {
    std::function<void()> raise;
    const char* text;
  };
  const Case cases[] = {
      {[] {}, ""},
      {divide_by_zero, " division by zero"},
      {overflow_and_invalid, " arithmetic overflow, invalid operation"},
      {[] { std::feraiseexcept(FE_UNDERFLOW | FE_INEXACT); }, ""},
      {[] { std::feraiseexcept(FE_OVERFLOW | FE_DIVBYZERO | FE_INVALID); },
       " arithmetic overflow, division by zero, invalid operation"},
  };
  for (const auto& c : cases) {
    std::feclearexcept(FE_ALL_EXCEPT);
    c.raise();
    // With '#' in text and -1 in found, the checks show that kraprb sets both and blanks the rest,
    // even when there is no flag to report.
    std::string text(78, '#'), err;
    int found = -1;
    kraprb(1, found, text, err);
    EXPECT_EQ(found, std::string(c.text).empty() ? 0 : 1) << c.text;
    EXPECT_EQ(std::string(kr::rtrim(text)), c.text);
    EXPECT_EQ(text.size(), 78u);
    EXPECT_EQ(std::fetestexcept(FE_ALL_EXCEPT), 0) << "flags cleared";
  }
  // Without clearing, the flags stay; a short text is cut.
  divide_by_zero();
  std::string text(8, ' '), err;
  int found = 0;
  kraprb(0, found, text, err);
  EXPECT_EQ(text, " divisio");
  EXPECT_NE(std::fetestexcept(FE_DIVBYZERO), 0);
}

TEST_F(RunTest, FatalProblemBetweenTwoChecks) {
  std::string err;
  // With no flag raised the first check leaves err empty, so the later error comes from the
  // division between the two calls.
  kraprw(kBefore, " ", err);
  EXPECT_EQ(err, "");
  std::string out = krtest::capture([&] {
    divide_by_zero();
    kraprw(kWhile, " ", err);
  });
  EXPECT_EQ(err, "E-Arithmetic problem -  division by zero");
  EXPECT_EQ(krapr.count, 1);
  EXPECT_NE(out.find("%% Have encountered the following arithmetic problem(s)"), std::string::npos) << out;
  EXPECT_EQ(out.find("WARNING"), std::string::npos);
  EXPECT_NE(out.find("  division by zero"), std::string::npos);
  EXPECT_NE(out.find("while calculating formula for coefficient \"VOA\""), std::string::npos) << out;
  EXPECT_NE(out.find("[See section 15.3 of KRD-3 about arithmetic problems.]"), std::string::npos);
  EXPECT_NE(out.find("(ERROR RETURN FROM ROUTINE: KRAPW2)"), std::string::npos);
  EXPECT_NE(out.find("(ERROR RETURN FROM ROUTINE: KRAPRW)"), std::string::npos);
  int warnings = -1;
  krwrn("hm", warnings);
  EXPECT_EQ(warnings, 0);
}

TEST_F(RunTest, LeftoverProblemIsReportedBeforeTheFormula) {
  overflow_and_invalid();  // earlier numeric work
  // After krsapf(0) a problem gives "W-" where the test above got "E-".
  krsapf(0);
  std::string err;
  std::string out = krtest::capture([&] { kraprw(kBefore, " in pass 2", err); });
  EXPECT_EQ(err, "W-Arithmetic problem -  arithmetic overflow, invalid operation");
  EXPECT_NE(out.find("%%WARNING. Have encountered the following arithmetic problem(s)"), std::string::npos);
  EXPECT_NE(out.find("before calculating formula for coefficient \"VOA\""), std::string::npos) << out;
  EXPECT_NE(out.find(" in pass 2"), std::string::npos) << out;
}

TEST_F(RunTest, WarningsReportTwentyBlocksAndCountAll) {
  krsapf(0);
  std::string out = krtest::capture([&] {
    // 25 rounds go five past the limit of 20 printed blocks, while krapr.count and krwrn still
    // give 25.
    for (int k = 0; k < 25; ++k) {
      std::string err;
      divide_by_zero();
      int result = -1;
      krapw2(kWhile, " ", krapr, result, err);
      EXPECT_EQ(result, 0);
      EXPECT_EQ(err, "W-Arithmetic problem -  division by zero");
    }
  });
  EXPECT_EQ(krapr.count, 25);
  EXPECT_EQ(count_of(out, "Have encountered the following arithmetic problem(s)"), 20);
  EXPECT_EQ(count_of(out, "[See section 15.3"), 20);
  int warnings = -1;
  krwrn("hm", warnings);
  EXPECT_EQ(warnings, 25);
}
