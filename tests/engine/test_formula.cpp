// Arithmetic-error reports, reports of divisions by zero covered by
// defaults, and the model functions of formulas.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "engine/formula.h"
#include "engine_fixture.h"

using enginetest::EngineTest;

// Checks the texts the engine reports for arithmetic trouble and the values of its small model
// functions. The report tests run the engine calls under a capture, so the printed lines and the
// error string set through the reference argument can be compared separately. An error number
// fixes both the message and the error string, while the two-letter context only adds a line
// saying what was being done. Zero-divide counts covered by defaults are printed without setting
// an error. The model functions are called directly, without the fixture.
TEST_F(EngineTest, EveryArithmeticErrorNumberHasItsMessageAndText) {
  struct Case {
    int ier;
    const char* says;
    const char* err;
  };
  const std::vector<Case> cases = {
      {1, "%% Error writing to disk.  Is the disk full?", "E=Write error"},
      {2, "%% Division by zero (when this is not allowed).", "E-Division by zero"},
      {3, "%% Division of zero by zero when this is not allowed.", "E-Unexpected division of zero by zero"},
      {4, "%% Division of a nonzero by zero when this is not allowed.", "E-Unexpected division of nonzero by zero"},
      {11, "%% Zero raised to the power zero.", "E-Zero raised to power zero"},
      {21, "%% Zero raised to the power zero.", "E-Zero raised to power zero"},
      {12, "%% Zero raised to a negative power.", "E-Zero raised to negative power"},
      {22, "%% Zero raised to a negative power.", "E-Zero raised to negative power"},
      {13, "%% Negative number raised to the power zero.", "E-Negative number raised to power zero"},
      {23, "%% Negative number raised to the power zero.", "E-Negative number raised to power zero"},
      {14, "%% Negative number raised to non-integer power.", "E-Negative raised to non-integer power"},
      {24, "%% Integer raised to negative power in an integer expression.",
       "E-integer raised to negative power in int expression"},
      {31, "%% Attempt to take square root of a negative number.", "E-square root of a negative number"},
      {32, "%% Attempt to take log of zero or of a negative number.", "E-log of zero or of a negative number"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.ier);
    // A blank context is accepted too: it gives the same message and error string, just without
    // the line about the formula.
    for (const char* ctx : {"fm", "  "}) {
      std::string err;
      const std::string out = krtest::capture([&] { engine::fxier(ctx, c.ier, err); });
      EXPECT_EQ(err, c.err);
      EXPECT_TRUE(has(out, c.says)) << out;
      // Number 1 gets no context line even under "fm". So 2 with "fm" expects the line, while 1
      // with "fm" and 2 with blanks do not.
      const bool context_line = c.ier != 1 && std::string(ctx) == "fm";
      EXPECT_EQ(has(out, "(This occurred while doing a formula.)"), context_line) << out;
    }
  }
  std::string err;
  krtest::capture([&] { engine::fxier("bs", 2, err); });
  EXPECT_EQ(err, "E-Division by zero");
  const std::string out = krtest::capture([&] {
    std::string e;
    engine::fxier("ud", 3, e);
  });
  EXPECT_TRUE(has(out, "(This occurred while doing an update.)")) << out;
}

TEST_F(EngineTest, UnknownErrorNumberOrContextIsAnInternalError) {
  struct Case {
    const char* ctx;
    int ier;
    const char* err;
  };
  // The first two cases pair a valid context with a bad number; the third pairs a valid number
  // with a bad context, so each error text has a single cause.
  for (const Case& c : {Case{"fm", 99, "E-Unexpected IER"}, Case{"fm", 0, "E-Unexpected IER"},
                        Case{"zz", 2, "E-Unexpected IGTYPE"}}) {
    std::string err;
    const std::string out = krtest::capture([&] { engine::fxier(c.ctx, c.ier, err); });
    EXPECT_EQ(err, c.err);
    EXPECT_TRUE(has(out, "internal program error")) << out;
  }
}

TEST_F(EngineTest, DivisionsByZeroCoveredByDefaults) {
  std::string err;
  // With both counts zero nothing may be printed, although defaults are passed.
  std::string out = krtest::capture([&] { engine::fbedz(0, 1.0f, 0, 2.0f, "fm", err); });
  EXPECT_EQ(out, "");
  out = krtest::capture([&] { engine::fbedz(3, 1.0f, 2, 2.0f, "fm", err); });
  EXPECT_TRUE(has(out, " (Number of ZERO DIVIDED BY ZERO operations was 3.)")) << out;
  EXPECT_TRUE(has(out, "   ( Default value used was 1.00000000E+00. )") || has(out, "Default value used was")) << out;
  EXPECT_TRUE(has(out, "  < Number of NONZERO DIVIDED BY ZERO operations was 2. >")) << out;
  // Context "eq" selects the warning form, whose text names 0.00001 as the replacement even though
  // 2.0 is passed as the default.
  out = krtest::capture([&] { engine::fbedz(0, 1.0f, 4, 2.0f, "eq", err); });
  EXPECT_TRUE(has(out, "%%WARNING.")) << out;
  EXPECT_TRUE(has(out, "Number of NONZERO DIVIDED BY ZERO operations was 4.")) << out;
  EXPECT_TRUE(has(out, "< Zero value replaced by 0.00001 >")) << out;
  // The same string went through all three calls, so this one check covers them all.
  EXPECT_EQ(err, "");
}

TEST(ModelFunctions, ZeroReplacementsAndTheNormalDistribution) {
  const float nan = std::numeric_limits<float>::quiet_NaN();
  EXPECT_EQ(engine::id01(0.0f), 1.0f);
  EXPECT_EQ(engine::id01(-0.0f), 1.0f);
  // NaN is replaced like a zero, whereas -2.5 below passes through unchanged.
  EXPECT_EQ(engine::id01(nan), 1.0f);
  EXPECT_EQ(engine::id01(-2.5f), -2.5f);
  EXPECT_EQ(engine::id0v(-0.0f, 7.0f), 7.0f);
  EXPECT_EQ(engine::id0v(3.0f, 7.0f), 3.0f);
  EXPECT_EQ(engine::fxfcmn(0.0f), 0.5f);
  for (float x : {0.1f, 0.5f, 1.0f, 1.96f, 3.0f, 6.0f}) {
    SCOPED_TRACE(x);
    EXPECT_NEAR(engine::fxfcmn(x) + engine::fxfcmn(-x), 1.0f, 2e-7f);
    // The reference is the identity 0.5 * erfc(-x / sqrt(2)), evaluated in double; the tolerance
    // is a few float steps just below 1.
    EXPECT_NEAR(engine::fxfcmn(x), 0.5 * std::erfc(-x / std::sqrt(2.0)), 2e-7);
  }
  EXPECT_EQ(engine::fxfnor(0.0f), 0.39894229f);
  EXPECT_EQ(engine::fxfnor(1.5f), engine::fxfnor(-1.5f));
  // The peak 0.39894229 times exp(-0.5), about 0.60653, gives 0.24197.
  EXPECT_NEAR(engine::fxfnor(1.0f), 0.24197072f, 1e-7f);
}
