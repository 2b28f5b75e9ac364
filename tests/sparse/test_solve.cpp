// One right-hand side with refinement, all right-hand sides of a set, the
// cumulative solutions, and the package under them.
#include <cmath>
#include <string>
#include <vector>

#include "sparse/dxiflg.h"
#include "sparse/fxs1c.h"
#include "sparse/m4828i.h"
#include "sparse_test.h"

namespace {

using krtest::capture;
using krtest::has;
using sparse::Factors;
using sparse::MatrixFile;
using sparse::SolveWork;
using sparsetest::Triples;

// A 4 x 4 unsymmetric system with a known solution 1, -2, 3, 0.5.
Triples four() {
  // The nine entries give whole numbers for the known solution: the right-hand side is 1, -8, 13
  // and 4. For equation 2 that is 1 + 5 * (-2) + 2 * 0.5 = -8. The conversion of b to float
  // therefore loses nothing.
  Triples t;
  t.n = 4;
  t.add(1, 1, 4.0f);
  t.add(1, 3, -1.0f);
  t.add(2, 1, 1.0f);
  t.add(2, 2, 5.0f);
  t.add(2, 4, 2.0f);
  t.add(3, 2, -2.0f);
  t.add(3, 3, 3.0f);
  t.add(4, 1, 0.5f);
  t.add(4, 4, 7.0f);
  return t;
}
const std::vector<double> kFourX = {1.0, -2.0, 3.0, 0.5};

class OneRhsTest : public sparsetest::SolveTest {
 protected:
  // All options start at zero, which keeps the routines quiet; a test turns on the elements it
  // needs. Element 10 brings out the iteration lines and the statistics.
  kr::Vec1<int> opt = kr::Vec1<int>(100, 0);
  std::string name = kr::pad("Cumulative solution", 64);
};

TEST_F(OneRhsTest, FourByFourSolvedInEitherFormWithAndWithoutRefinement) {
  const Triples t = four();
  const std::vector<double> b = t.times(kFourX);
  for (int ma48 : {1, 0}) {
    for (int refine : {0, 1}) {
      SCOPED_TRACE("form " + std::to_string(ma48) + " refine " + std::to_string(refine));
      clear();
      Factors f;
      MatrixFile mf;
      // The 28 form also fills mf, which supplies the matrix for the residuals that refinement
      // needs. With the 48 form mf stays empty.
      ASSERT_TRUE(ma48 ? sparsetest::factor48(t, f) : sparsetest::factor28(t, 30, f, mf));
      // This limit matters to the 28 form; with the 48 form the routine replaces it by the
      // package's own setting, as ExactFirstSolveNeedsNoCorrection checks.
      sparse::ma28h.itmax = 3;
      SolveWork wk(4);
      for (int i = 1; i <= 4; ++i) wk.b(i) = float(b[std::size_t(i - 1)]);
      kr::Vec1<float> x(4);
      std::string err;
      const std::string out = capture([&] { sparse::m4828i(4, f, wk, x, mf, name, 1, refine, ma48, opt, err); });
      EXPECT_EQ(err, "");
      EXPECT_EQ(out, "");
      for (int i = 1; i <= 4; ++i)
        EXPECT_NEAR(x(i), kFourX[std::size_t(i - 1)], 1e-5 * std::fabs(kFourX[std::size_t(i - 1)]));
      // Refinement forms its residuals from the original right-hand side, so the solve must not
      // overwrite wk.b.
      for (int i = 1; i <= 4; ++i) EXPECT_EQ(wk.b(i), float(b[std::size_t(i - 1)])) << "b is kept";
    }
  }
}

TEST_F(OneRhsTest, RefinementLimitZeroMeansOneSolve) {
  const Triples t = four();
  Factors f;
  MatrixFile mf;
  ASSERT_TRUE(sparsetest::factor28(t, 9, f, mf));
  SolveWork wk(4);
  wk.b(1) = 1.0f;
  kr::Vec1<float> x(4);
  std::string err;
  // Refinement is requested, but itmax is not set in this test. With the output option on, an
  // iteration would show itself, so empty output and itacc of 0 together show that there was none.
  opt(10) = 1;
  const std::string out = capture([&] { sparse::m4828i(4, f, wk, x, mf, name, 1, 1, 0, opt, err); });
  EXPECT_EQ(out, "");
  EXPECT_EQ(sparse::ma28h.itacc, 0);
}

TEST_F(OneRhsTest, ExactFirstSolveNeedsNoCorrection) {
  Factors f;
  ASSERT_TRUE(sparsetest::factor48(sparsetest::diagonal(3, 2.0f), f));
  SolveWork wk(3);
  // The matrix is 2 on the diagonal, so the solution 2i is exact in float and the first residual
  // is zero. That is what lets the loop stop before it applies a correction.
  for (int i = 1; i <= 3; ++i) wk.b(i) = 4.0f * float(i);
  kr::Vec1<float> x(3);
  MatrixFile mf;
  std::string err;
  opt(10) = 1;
  const std::string out = capture([&] { sparse::m4828i(3, f, wk, x, mf, name, 1, 1, 1, opt, err); });
  EXPECT_EQ(out, "") << "the loop ends at its first step";
  EXPECT_EQ(sparse::ma28h.itacc, 0);
  EXPECT_EQ(sparse::ma28h.itmax, 10) << "taken from ICNTL(9)";
  for (int i = 1; i <= 3; ++i) EXPECT_EQ(x(i), 2.0f * float(i));
}

TEST_F(OneRhsTest, PackageRefinementEndsTheRoutine) {
  const Triples t = four();
  Factors f;
  ASSERT_TRUE(sparsetest::factor48(t, f));
  SolveWork wk(4);
  const std::vector<double> b = t.times(kFourX);
  for (int i = 1; i <= 4; ++i) wk.b(i) = float(b[std::size_t(i - 1)]);
  kr::Vec1<float> x(4);
  MatrixFile mf;
  std::string err;
  // Element 77 hands refinement to the package. Its iteration count is then reported in place of
  // the routine's own ITERATION lines, although refine is also set.
  opt(77) = 1;
  opt(10) = 1;
  const std::string out = capture([&] { sparse::m4828i(4, f, wk, x, mf, name, 1, 1, 1, opt, err); });
  EXPECT_TRUE(has(out, " [Number of iterations in MA48C was ")) << out;
  EXPECT_FALSE(has(out, "ITERATION"));
  EXPECT_EQ(err, "");
  EXPECT_NEAR(x(3), 3.0f, 3e-5);
}

TEST_F(OneRhsTest, SuspectCorrectionsWarnedOnlyWithTheirOption) {
  // Start values twice the solution: every correction halves its variable.
  for (int warn : {1, 0}) {
    SCOPED_TRACE(warn);
    clear();
    krtest::reset_run_state();
    Factors f;
    MatrixFile mf;
    ASSERT_TRUE(sparsetest::factor28(sparsetest::diagonal(12, 2.0f), 12, f, mf));
    SolveWork wk(12);
    kr::Vec1<float> x(12);
    // The right-hand side and the start values are both 2, and the matrix is 2 on the diagonal, so
    // the solution is 1. The first residual is 2 - 2 * 2 = -2 and the correction is -2 / 2 = -1.
    for (int i = 1; i <= 12; ++i) wk.b(i) = x(i) = 2.0f;
    // The start flag makes the routine begin from the values in x. Without it the first solve
    // would already be exact and there would be no correction to suspect.
    sparse::ma28h.start = 1;
    sparse::ma28h.itmax = 1;
    opt(42) = warn;
    opt(10) = 1;
    std::string err;
    const std::string out = capture([&] { sparse::m4828i(12, f, wk, x, mf, name, 1, 1, 0, opt, err); });
    // All 12 corrections are suspect, but ten are printed and the other two are only mentioned in
    // the closing line.
    EXPECT_EQ(krtest::count_of(out, "%%WARNING. Possible ill-conditioned LHS matrix."), warn ? 10 : 0) << out;
    EXPECT_EQ(has(out, " Endogenous variable 1 result is 2.0000000 and correction is -1.0000000."), warn == 1);
    EXPECT_EQ(has(out, " (%% Another 2 possible ill-condition warnings"), warn == 1) << out;
    EXPECT_EQ(has(out, "  for this RHS have been suppressed.)"), warn == 1);
    // The iteration line depends on element 10 and not on the warning option, so it is expected in
    // both passes.
    EXPECT_TRUE(has(out, "ITERATION number 2. NBAD = 0.")) << out;
    EXPECT_EQ(warnings(), warn ? 10 : 0);
    EXPECT_EQ(err, warn ? "W-Possible ill-conditioned matrix" : "");
    for (int i = 1; i <= 12; ++i) EXPECT_EQ(x(i), 1.0f) << "the corrected solution is accepted";
    EXPECT_EQ(sparse::ma28h.itacc, 1);
  }
}

TEST(RefinementRules, BadStepsCounted) {
  struct Case { double s, s0, m, m0; int added; };
  // The count rises by 2 when neither the sum nor the maximum falls, and by 1 when the sum falls
  // but the maximum rises. A fall in one with the other unchanged costs nothing.
  const std::vector<Case> cases = {
      {1, 2, 1, 2, 0},  // both fell
      {1, 2, 3, 3, 0},  // sum fell, max equal
      {2, 2, 1, 3, 0},  // max fell, sum equal
      {2, 2, 3, 3, 2},  // both equal
      {3, 2, 4, 3, 2},  // both rose
      {1, 2, 4, 3, 1},  // sum fell, max rose
  };
  // Starting from a count of zero makes the returned value equal to the amount added.
  for (const Case& c : cases) EXPECT_EQ(sparse::refine_nbad(0, c.s, c.s0, c.m, c.m0), c.added);
}

TEST(RefinementRules, SuspectCorrections) {
  struct Case { float v, d; bool suspect; };
  // The second value is judged by its size relative to the first, whatever its sign, and the
  // tolerated share grows as the first value shrinks. At 0.5 a share of 22% is suspect and 10% is
  // not; at 0.005 a share of 220% is suspect and 180% is not. At 0.000005 even a value of 1
  // passes.
  const std::vector<Case> cases = {
      {0.5f, -0.45f, true},   {0.5f, -0.5f, true},  {0.5f, -1.0f, true},     {0.5f, 0.11f, true},
      {0.5f, 0.05f, false},   {-0.5f, -0.05f, false}, {0.005f, 0.011f, true}, {0.005f, 0.009f, false},
      {0.000005f, 1.0f, false},
  };
  for (const Case& c : cases) EXPECT_EQ(sparse::correction_suspect(c.v, c.d), c.suspect) << c.v << " " << c.d;
}

// The test framework builds a new fixture for each test, so factors, flags and options changed in
// one test do not reach the next. Some tests declare their own f, wk, mf or fl, which then hide
// these members.
class SetTest : public sparsetest::SolveTest {
 protected:
  kr::Vec1<int> opt = kr::Vec1<int>(100, 0);
  const Triples t = four();
  Factors f;
  SolveWork wk = SolveWork(4);
  MatrixFile mf;
  sparse::SolveFlags fl;
  kr::Vec1<float> rs = kr::Vec1<float>(4, 1.0f), cs = kr::Vec1<float>(4, 1.0f);  // no scaling
  std::string err;
};

// Solutions of A x = -c for each column c (the solve negates the columns).
TEST_F(SetTest, SubtotalColumnsAndCumulativeColumnSolved) {
  ASSERT_TRUE(sparsetest::factor48(t, f));
  fl.refine = 1;
  fl.resid = 1;
  fl.cpu = 1;
  // The leading dimension is larger than the order, which leaves two spare rows in each column.
  // They keep the fill value 99 and would expose a solve that ran past row 4 or stepped by the
  // wrong length.
  const int ld = 6, nsubt = 2;
  std::vector<float> cols(std::size_t(ld) * 3, 99.0f);
  const std::vector<double> b = t.times(kFourX);
  for (int j = 0; j < 3; ++j)
    for (int i = 0; i < 4; ++i) cols[std::size_t(j * ld + i)] = -float(b[std::size_t(i)]) * float(j + 1);
  const std::string out = capture([&] { sparse::fxs1c(4, ld, nsubt, cols.data(), fl, opt, rs, cs, f, wk, mf, err); });
  EXPECT_EQ(err, "");
  for (int j = 0; j < 3; ++j)
    for (int i = 0; i < 4; ++i)
      EXPECT_NEAR(cols[std::size_t(j * ld + i)], kFourX[std::size_t(i)] * (j + 1), 1e-4) << j << " " << i;
  EXPECT_EQ(cols[4], 99.0f) << "rows beyond N untouched";
  // With several columns there is one time for the whole set; the separate solve and check times
  // belong to the single-column case tested next.
  EXPECT_EQ(krtest::count_of(out, "[CPU time for solving all RH sides is"), 1);
  EXPECT_FALSE(has(out, "MA48C/MA28I"));
  EXPECT_FALSE(has(out, "WARNING"));
}

TEST_F(SetTest, SingleColumnReportsSolveAndCheckTimes) {
  ASSERT_TRUE(sparsetest::factor28(t, 20, f, mf));
  fl.ma48 = 0;
  fl.resid = 1;
  fl.cpu = 1;
  std::vector<float> cols(4, 0.0f);
  // Negated by the solve, this gives a right-hand side of 1 in equation 1 and zero elsewhere.
  cols[0] = -1.0f;
  opt(10) = 1;
  const std::string out = capture([&] { sparse::fxs1c(4, 4, 0, cols.data(), fl, opt, rs, cs, f, wk, mf, err); });
  EXPECT_TRUE(has(out, " [CPU time for MA48C/MA28I is ")) << out;
  EXPECT_TRUE(has(out, " [CPU time for solution accuracy check is ")) << out;
  EXPECT_FALSE(has(out, "all RH sides"));
  EXPECT_TRUE(has(out, " Number of residual ratios is")) << "statistics from options element 10";
  // The residual check has filled in the number of entries, nine for this matrix.
  EXPECT_EQ(mf.nz, 9);
}

TEST_F(SetTest, ZeroColumnSolvesToZerosWithoutCorrection) {
  ASSERT_TRUE(sparsetest::factor48(t, f));
  fl.refine = 1;
  opt(10) = 1;
  std::vector<float> cols(4, 0.0f);
  const std::string out = capture([&] { sparse::fxs1c(4, 4, 0, cols.data(), fl, opt, rs, cs, f, wk, mf, err); });
  EXPECT_EQ(out, "");
  // Negating a zero column may leave negative zeros, which still compare equal to zero.
  for (float v : cols) EXPECT_EQ(v, 0.0f);
  EXPECT_EQ(sparse::ma28h.itacc, 0);
}

// A scaled system: the factors are those of diag(RS) A diag(CS); the
// solutions come back for A, and the matrix is left as it was.
struct Scaled {
  Triples a = four(), s;
  kr::Vec1<float> rs = kr::Vec1<float>(4), cs = kr::Vec1<float>(4);
  // Each entry is multiplied by its row and column factors; entry (1,3), for instance, becomes 3 *
  // (-1) * 7 = -21. Solving with s gives each variable divided by its column factor, so the third
  // one, 3, appears as 3 / 7 until it is multiplied by cs(3) again.
  Scaled() {
    const float r[] = {3.0f, 0.7f, 1.3f, 5.0f}, c[] = {0.3f, 1.1f, 7.0f, 0.9f};
    for (int i = 1; i <= 4; ++i) {
      rs(i) = r[i - 1];
      cs(i) = c[i - 1];
    }
    s.n = 4;
    for (int k = 0; k < a.ne(); ++k)
      s.add(a.i[std::size_t(k)], a.j[std::size_t(k)],
            rs(a.i[std::size_t(k)]) * a.v[std::size_t(k)] * cs(a.j[std::size_t(k)]));
  }
};

TEST_F(SetTest, CumulativeSolutionsOfAScaledSystem) {
  struct Case {
    int nsets, ctl1, ctl2;
    std::vector<const char*> said;
    int solved;
  };
  // The number of sets solved is nsets, but no more than three, as the case with five shows. A
  // ctl2 of 2 where ctl1 is 1 leaves just the first set solved.
  const std::vector<Case> cases = {
      {3, 1, 1, {"Cumulative", "Second cumulative", "Third cumulative"}, 3},
      {2, 1, 1, {"Cumulative", "Second cumulative"}, 2},
      {3, 1, 2, {"Cumulative"}, 1},
      {5, 1, 1, {"Cumulative", "Second cumulative", "Third cumulative"}, 3},
  };
  const Scaled sc;
  const std::vector<double> b = sc.a.times(kFourX);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.nsets * 100 + c.ctl1 * 10 + c.ctl2);
    clear();
    krtest::reset_run_state();
    start_clock();
    Factors f;
    ASSERT_TRUE(sparsetest::factor48(sc.s, f));
    // The copy is taken before the solve. The check against the original system has to work with
    // unscaled values, and the comparison at the end demands that every stored entry comes back
    // exactly, not just closely.
    const kr::Vec1<float> before = f.a;
    SolveWork wk(4);
    MatrixFile mf;
    sparse::SolveFlags fl;
    fl.scale = 1;
    fl.resid = 1;
    fl.refine = 1;
    opt(10) = 1;
    const int nsubtmax = 2, nsubt = 1;
    // The arrays have more room than is used: five rows for four equations and three columns for
    // the two in use. A routine that confused nsubt with nsubtmax, or the order with the row
    // extent, would pick up the wrong elements.
    kr::Arr<float> set1(5, nsubtmax + 1), set23({5, nsubtmax + 1, 3, 1, 1, 1, 1});
    for (int j = 1; j <= nsubt + 1; ++j)
      for (int i = 1; i <= 4; ++i) {
        set1(i, j) = -float(b[std::size_t(i - 1)]);
        // Plane p holds -p times b, so its solution is p times the known one. The first set is
        // solved in set1; plane 1 is filled here but not examined afterwards.
        for (int p = 1; p <= 3; ++p) set23(i, j, p) = -float(b[std::size_t(i - 1)]) * float(p);
      }
    std::string err;
    const std::string out = capture([&] {
      sparse::fxs3c(4, nsubt, nsubtmax, set1, set23, c.nsets, c.ctl1, c.ctl2, fl, opt, sc.rs, sc.cs, f, wk, mf, err);
    });
    EXPECT_EQ(err, "") << out;
    for (const char* s : c.said) EXPECT_TRUE(has(out, std::string(" (") + s + " solution obtained.)")) << s;
    EXPECT_EQ(krtest::count_of(out, " solution obtained.)"), c.solved);
    // The message comes once for each column checked, and each solved set has nsubt + 1 = 2
    // columns.
    EXPECT_EQ(krtest::count_of(out, "[Above relates to scaled problem, below to original.]"), 2 * c.solved);
    EXPECT_FALSE(has(out, "WARNING")) << out;
    for (int j = 1; j <= nsubt + 1; ++j)
      for (int i = 1; i <= 4; ++i) {
        EXPECT_NEAR(set1(i, j), kFourX[std::size_t(i - 1)], 1e-4);
        for (int p = 2; p <= 3; ++p) {
          // A set that was not solved must keep its right-hand side, still with the negative sign
          // it was given.
          const double want = p <= c.solved ? kFourX[std::size_t(i - 1)] * p : -b[std::size_t(i - 1)] * p;
          EXPECT_NEAR(set23(i, j, p), want, 1e-4 * std::max(1.0, std::fabs(want))) << i << " " << j << " " << p;
        }
      }
    for (int k = 1; k <= f.a.size(); ++k) EXPECT_EQ(f.a(k), before(k)) << "entry " << k;
  }
}

TEST_F(SetTest, ResidualCheckOffStillUnscales) {
  const Scaled sc;
  Factors f;
  ASSERT_TRUE(sparsetest::factor48(sc.s, f));
  SolveWork wk(4);
  MatrixFile mf;
  sparse::SolveFlags fl;
  // Only scaling is switched on. The return to original variables must not depend on the residual
  // check, whose messages are expected to be absent.
  fl.scale = 1;
  opt(10) = 1;
  const std::vector<double> b = sc.a.times(kFourX);
  kr::Arr<float> set1(4, 1), set23({4, 1, 3, 1, 1, 1, 1});
  for (int i = 1; i <= 4; ++i) set1(i, 1) = -float(b[std::size_t(i - 1)]);
  std::string err;
  const std::string out = capture([&] {
    sparse::fxs3c(4, 0, 0, set1, set23, 1, 1, 1, fl, opt, sc.rs, sc.cs, f, wk, mf, err);
  });
  EXPECT_FALSE(has(out, "Above relates"));
  EXPECT_FALSE(has(out, "residual"));
  for (int i = 1; i <= 4; ++i) EXPECT_NEAR(set1(i, 1), kFourX[std::size_t(i - 1)], 1e-4);
}

TEST_F(SetTest, PackageFailureIsReportedOnceAndEndsTheSet) {
  ASSERT_TRUE(sparsetest::factor48(t, f));
  // The element of keep at 6 * n + 3, here 27, leads to the stored factors. Once they are released
  // the package call fails with INFO(1) = -10, which gives a failure in the solve after a
  // successful factorisation.
  sparse::lu_release(f.keep(6 * 4 + 3));  // the factors are gone
  std::vector<float> cols(8, 1.0f);
  const std::string out = capture([&] { sparse::fxs1c(4, 4, 1, cols.data(), fl, opt, rs, cs, f, wk, mf, err); });
  EXPECT_EQ(err, "E--Problem detected in MA48C");
  EXPECT_EQ(krtest::count_of(out, "After call to MA48C, INFO(1) = -10."), 1) << out;
  EXPECT_TRUE(has(out, "(ERROR RETURN FROM ROUTINE: M4828I)"));
  EXPECT_TRUE(has(out, "(ERROR RETURN FROM ROUTINE: FXS1C)"));
  // The second column starts at index 4. Its value is still 1 and not -1, so columns are negated
  // one at a time as they are reached, and the error ends the loop before this one.
  EXPECT_EQ(cols[4], 1.0f) << "the column not reached keeps its right-hand side";
}

TEST_F(SetTest, SingularMatricesReportedAsTheirStep) {
  struct Case {
    const char* label;
    Triples t;
    const char* err;
  };
  Triples structural;  // column 2 empty
  structural.n = 2;
  structural.add(1, 1, 1.0f);
  structural.add(2, 1, 1.0f);
  Triples numerical;  // two equal rows
  numerical.n = 2;
  numerical.add(1, 1, 1.0f);
  numerical.add(1, 2, 2.0f);
  numerical.add(2, 1, 1.0f);
  numerical.add(2, 2, 2.0f);
  const std::vector<Case> cases = {{"structural", structural, "E-LHS structurally singular"},
                                   {"numerical", numerical, "E-LHS numerically singular"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    clear();
    Factors f;
    std::string which;
    // No success is asserted, because failure is the purpose. The step name in which and the codes
    // in f.info go on to dxiflg, which turns them into the message and sets the singular flag.
    sparse::lu48_factorise(2, c.t.ne(), c.t.vals(), c.t.rows(), c.t.cols(), f.a, f.irn, f.la, f.keep, f.info, which);
    std::string err;
    const std::string out =
        capture([&] { sparse::dxiflg("fx", which, 0, f.info, "1", 0, "LICN", 0, "LIRN", 0, 0, err); });
    EXPECT_EQ(err, c.err);
    EXPECT_EQ(sparse::fxsin1.singular, 1);
    EXPECT_TRUE(has(out, "rank")) << out;
    int iflag = 0;
    MatrixFile mf;
    sparse::lu28_factorise(2, c.t.ne(), c.t.vals(), c.t.rows(), c.t.cols(), f.a, 10, f.icn, f.irn, f.keep, iflag);
    // The 28 form tells the two kinds apart by its own code: -1 for the empty column and -2 for
    // the equal rows, where a pivot vanishes only during elimination.
    EXPECT_EQ(iflag, std::string(c.label) == "structural" ? -1 : -2);
  }
}

}  // namespace
