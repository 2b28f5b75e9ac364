// The frame of the formula routines: sums and their rounding, the guarded
// division in its two forms with the zero-divide report, the action flag, the
// checks for arithmetic problems before and after the loops, and the checks
// of fixed set sizes and subset maps made once per run.
#include <gtest/gtest.h>

#include <bit>
#include <cfenv>
#include <cmath>
#include <limits>
#include <vector>

#include "engine/frame.h"
#include "engine_fixture.h"
#include "services/arith.h"

using enginetest::EngineTest;

namespace {

constexpr int kProblemFlags = FE_OVERFLOW | FE_DIVBYZERO | FE_INVALID;

class FrameTest : public EngineTest {
 protected:

  // t(i) = a(i) /z b(i) for i = 1..n, in a routine of the given form.
  std::string divide(engine::Guard g, const std::vector<float>& a, const std::vector<float>& b, std::vector<float>& t,
                     std::string& err, char flag = 'y', int echo = 1) {
    const engine::FormulaId id{"S00071", "rTPD", g};
    engine::FormulaArgs args{flag, echo};
    return krtest::capture([&] {
      engine::formula(id, args, err, [&](engine::FormulaWork& w) {
        for (std::size_t i = 0; i < t.size(); ++i) t[i] = w.div(a[i], b[i]);
      });
    });
  }
};

TEST_F(FrameTest, SumsRoundTheirPartialSumAtEveryTerm) {
  struct Case {
    const char* what;
    std::vector<float> terms;
    float want;
  };
  const std::vector<Case> cases = {
      {"1.0E8 and ten 1.0", {1.0e8f, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1}, 1.0e8f},
      {"1, 2^-24, 2^-24", {1.0f, 0x1p-24f, 0x1p-24f}, 1.0f},
      {"2^-24, 2^-24, 1", {0x1p-24f, 0x1p-24f, 1.0f}, 1.0f + 0x1p-23f},
      {"empty", {}, 0.0f},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const float s = float(engine::fsum(int(c.terms.size()), [&](int i) { return double(c.terms[std::size_t(i - 1)]); }));
    EXPECT_EQ(std::bit_cast<std::uint32_t>(s), std::bit_cast<std::uint32_t>(c.want));
  }
  // A negative size is an empty set.
  EXPECT_EQ(engine::fsum(-1, [](int) { return 1.0; }), 0.0);
}

TEST_F(FrameTest, SumTermsOfSeveralOperandsTakeThePartialSumWhereTheFormulaPutsIt) {
  // (x + partial) + y with one rounding per term: in double, 1 + 2^-30 is
  // kept until the store, so the two small parts together pass half a unit.
  const float x = 0x1p-25f + 0x1p-30f, y = 0x1p-25f;
  const double s = engine::fsum(2, [&](int i, double partial) { return i == 1 ? 1.0 : (x + partial) + y; });
  EXPECT_EQ(s, 1.0 + 0x1p-23);
  // Nested sums: the inner one restarts for each outer term and enters the
  // outer partial sum with its single-precision value.
  const double nested = engine::fsum(3, [&](int i) { return engine::fsum(2, [&](int j) { return double(i * j); }); });
  EXPECT_EQ(nested, 18.0);
  // The value of a sum is a single-precision value.
  const double third = engine::fsum(1, [](int) { return 1.0 / 3.0; });
  EXPECT_EQ(third, double(float(1.0 / 3.0)));
}

TEST_F(FrameTest, TermsGivenAsFloatsSumAsTheWidenedTermsDo) {
  // A term given as a float is added in single precision; the sums, their
  // bits and the problem flags they raise must be those of the same term
  // widened to double, added and rounded. Terms of every magnitude from a
  // fixed generator, with signed zeros, subnormals, values near the top of
  // the range (whose sums overflow), infinities and NaN.
  std::uint32_t state = 12345u;
  auto next = [&] { return state = state * 1664525u + 1013904223u; };
  std::vector<std::vector<float>> cases;
  for (int c = 0; c < 200; ++c) {
    std::vector<float> t(std::size_t(1 + c % 37));
    for (float& v : t) {
      const std::uint32_t bits = next();
      v = std::bit_cast<float>(bits);
      if (std::isnan(v)) v = float(int(bits % 1000u) - 500);
    }
    cases.push_back(t);
  }
  const float big = std::numeric_limits<float>::max();
  cases.push_back({big, big * 0.5f});
  cases.push_back({0x1p-149f, 0x1p-149f, -0x1p-126f, 0x1p-127f});
  cases.push_back({-0.0f, -0.0f});
  cases.push_back({std::numeric_limits<float>::infinity(), -std::numeric_limits<float>::infinity()});
  cases.push_back({1.0f, std::numeric_limits<float>::quiet_NaN(), 2.0f});
  for (std::size_t c = 0; c < cases.size(); ++c) {
    SCOPED_TRACE(c);
    const std::vector<float>& t = cases[c];
    const int n = int(t.size());
    std::feclearexcept(FE_ALL_EXCEPT);
    const double wide = engine::fsum(n, [&](int i) { return double(t[std::size_t(i - 1)]); });
    const int wide_flags = std::fetestexcept(kProblemFlags);
    std::feclearexcept(FE_ALL_EXCEPT);
    const double single = engine::fsum(n, [&](int i) { return t[std::size_t(i - 1)]; });
    EXPECT_EQ(std::fetestexcept(kProblemFlags), wide_flags);
    EXPECT_EQ(std::bit_cast<std::uint64_t>(single), std::bit_cast<std::uint64_t>(wide));
    // The same terms as the second of two sums advanced together, one by
    // one and in a group.
    auto term_of = [&](int i, int k) { return i == 2 ? t[std::size_t(k - 1)] : 1.0f; };
    std::vector<float> loose, grouped;
    engine::fsums(loose, 2, n, term_of);
    engine::fsums<2>(grouped, 2, n, term_of);
    EXPECT_EQ(std::bit_cast<std::uint32_t>(loose[1]), std::bit_cast<std::uint32_t>(float(wide)));
    EXPECT_EQ(std::bit_cast<std::uint32_t>(grouped[1]), std::bit_cast<std::uint32_t>(float(wide)));
  }
  std::feclearexcept(FE_ALL_EXCEPT);
}

TEST_F(FrameTest, FullGuardTakesBothDefaultsAndReportsTheCounts) {
  engine::pvzdi.dzz = 7.0f;
  engine::pvzdi.dnz = -3.0f;
  const std::vector<float> a = {0.0f, 5.0f, 6.0f, 0.0f, -1.0f};
  const std::vector<float> b = {0.0f, 0.0f, 3.0f, -0.0f, -0.0f};
  std::vector<float> t(5, 99.0f);
  std::string err;
  const std::string out = divide(engine::Guard::full, a, b, t, err);
  EXPECT_EQ(err, "");
  EXPECT_EQ(t, (std::vector<float>{7.0f, -3.0f, 2.0f, 7.0f, -3.0f}));
  EXPECT_TRUE(has(out, " (Number of ZERO DIVIDED BY ZERO operations was 2.)")) << out;
  EXPECT_TRUE(has(out, "  < Number of NONZERO DIVIDED BY ZERO operations was 2. >")) << out;
  EXPECT_TRUE(has(out, "Default value used was")) << out;
  EXPECT_EQ(std::fetestexcept(kProblemFlags), 0);

  // Without the echo flag: the same values, no report.
  std::vector<float> quiet(5, 99.0f);
  const std::string none = divide(engine::Guard::full, a, b, quiet, err, 'y', 0);
  EXPECT_EQ(quiet, t);
  EXPECT_FALSE(has(none, "DIVIDED BY ZERO")) << none;
}

TEST_F(FrameTest, StrictGuardComputesEveryElementThenFailsWithTraceback) {
  const std::vector<float> a = {1.0f, 0.0f, 8.0f, 2.0f};
  const std::vector<float> b = {0.0f, 0.0f, 4.0f, 0.0f};
  std::vector<float> t(4, 99.0f);
  std::string err;
  const std::string out = divide(engine::Guard::strict, a, b, t, err);
  EXPECT_EQ(err, "E-Unexpected division of nonzero by zero");
  EXPECT_EQ(t, (std::vector<float>{1.0f, 0.0f, 2.0f, 1.0f}));
  EXPECT_TRUE(has(out, "%% Division of a nonzero by zero when this is not allowed.")) << out;
  EXPECT_TRUE(has(out, "(This occurred while doing a formula.)")) << out;
  EXPECT_TRUE(has(out, "(ERROR RETURN FROM ROUTINE: S00071)")) << out;
  // The 0/0 met on the way is not reported once the error is set.
  EXPECT_FALSE(has(out, "DIVIDED BY ZERO")) << out;
  EXPECT_EQ(std::fetestexcept(kProblemFlags), 0);
}

TEST_F(FrameTest, NotANumberAndNegativeZeroInGuardedDivisions) {
  const float nan = std::numeric_limits<float>::quiet_NaN();
  engine::pvzdi.dnz = 4.0f;
  const std::vector<float> a = {3.0f, nan, 0.0f};
  const std::vector<float> b = {nan, 0.0f, -0.0f};
  std::vector<float> t(3, 0.0f);
  std::string err;
  divide(engine::Guard::full, a, b, t, err, 'y', 0);
  EXPECT_EQ(err, "");
  EXPECT_TRUE(std::isnan(t[0]));  // a NaN divisor is divided by
  EXPECT_EQ(t[1], 4.0f);          // a NaN over zero is a nonzero over zero
  EXPECT_EQ(t[2], 0.0f);          // -0.0 is zero: the 0/0 default
}

TEST_F(FrameTest, ActionFlagNRunsNothingAfterTheOpeningCheck) {
  std::vector<float> t(2, 5.0f);
  std::string err = "W-kept";
  const std::string out = divide(engine::Guard::strict, {1.0f, 1.0f}, {0.0f, 0.0f}, t, err, 'n');
  EXPECT_EQ(err, "W-kept");
  EXPECT_EQ(t, (std::vector<float>{5.0f, 5.0f}));
  EXPECT_EQ(out, "");
  // Any other flag runs the loops.
  divide(engine::Guard::full, {1.0f, 1.0f}, {2.0f, 4.0f}, t, err, 'x');
  EXPECT_EQ(t, (std::vector<float>{0.5f, 0.25f}));
}

TEST_F(FrameTest, ProblemPendingBeforeTheFormulaIsReportedBeforeIt) {
  std::feraiseexcept(FE_OVERFLOW);
  std::vector<float> t(1, 5.0f);
  std::string err;
  const std::string out = divide(engine::Guard::none, {1.0f}, {2.0f}, t, err);
  EXPECT_EQ(err.substr(0, 23), "E-Arithmetic problem - ");
  EXPECT_TRUE(has(out, "before calculating formula for coefficient \"rTPD\"")) << out;
  EXPECT_TRUE(has(out, "(ERROR RETURN FROM ROUTINE: S00071)")) << out;
  EXPECT_EQ(t[0], 5.0f);  // returned before the loops
  EXPECT_EQ(std::fetestexcept(kProblemFlags), 0);
}

TEST_F(FrameTest, ProblemRaisedByTheLoopsIsReportedAfterThemAsErrorOrWarning) {
  const engine::FormulaId id{"S00012", "GDPEXP", engine::Guard::none};
  volatile float big = 3.0e38f;
  for (int fatal : {1, 0}) {
    SCOPED_TRACE(fatal);
    services::krapr.reset();
    services::krsapf(fatal);
    float t = 0.0f;
    std::string err;
    const std::string out = krtest::capture([&] {
      engine::formula(id, engine::FormulaArgs{'y', 1}, err, [&](engine::FormulaWork&) {
        t = static_cast<float>(double(big) * 10.0);  // overflows single precision at the store
      });
    });
    EXPECT_TRUE(std::isinf(t));
    EXPECT_TRUE(has(out, "while calculating formula for coefficient \"GDPEXP\"")) << out;
    EXPECT_EQ(err.substr(0, 23), fatal ? "E-Arithmetic problem - " : "W-Arithmetic problem - ");
    EXPECT_EQ(has(out, "(ERROR RETURN FROM ROUTINE: S00012)"), fatal == 1) << out;
  }
}

TEST_F(FrameTest, ArraysReadInDoubleAndCopyBitForBit) {
  std::vector<float> a = {1.0f, 2.0f, 3.0f, 4.0f, 5.0f, 6.0f};
  const engine::FArr v(a.data(), {3, 2, 1, 1, 1, 1, 1});
  EXPECT_EQ(v(2, 2), 5.0);
  EXPECT_EQ(&v.at(3, 1), &a[2]);
  const std::uint32_t payload = 0x7fc12345u;
  a[0] = std::bit_cast<float>(payload);
  a[1] = -0.0f;
  std::vector<float> b(6, 0.0f);
  const engine::FArr w(b.data(), {3, 2, 1, 1, 1, 1, 1});
  w.at(1, 2) = v.at(1, 1);
  w.at(2, 2) = v.at(2, 1);
  EXPECT_EQ(std::bit_cast<std::uint32_t>(b[3]), payload);
  EXPECT_TRUE(std::signbit(b[4]));
}

TEST_F(FrameTest, FixedSetsMustHaveTheirSizes) {
  make_sets({{"A", 5}, {"B", 3}});
  tables::pvinc5.ssz(1) = 5;
  tables::pvinc5.ssz(2) = 4;
  const engine::FixedSet ok[] = {{1, 5}};
  const engine::FixedSet bad[] = {{1, 5}, {2, 3}};
  std::string err;
  engine::check_fixed_sets(ok, "CHECK", err);
  EXPECT_EQ(err, "");
  const std::string out = krtest::capture([&] { engine::check_fixed_sets(bad, "CHECK", err); });
  EXPECT_EQ(err, "E-Unexpected set size");
  EXPECT_TRUE(has(out, "Set 'B' has 4 elements,")) << out;
  EXPECT_TRUE(has(out, "made for exactly 3.")) << out;
  EXPECT_TRUE(has(out, "(ERROR RETURN FROM ROUTINE: CHECK)")) << out;
}

TEST_F(FrameTest, SubsetMapsAreCheckedOnceBeforeFormulasUseThem) {
  make_sets({{"BIG", 4, 'n', {"a", "b", "c", "d"}, true}, {"SMALL", 2, 'n', {"b", "d"}, true}});
  std::string err;
  tables::allss('p', 2, err);
  tables::allssm('p', 10, err);
  ASSERT_EQ(err, "");
  tables::pvinc5_t& t = tables::pvinc5;
  t.NUMSS = 2;
  t.ssltsn(1) = 2;
  t.ssbgsn(1) = 1;
  t.ssmpst(1) = 3;
  tables::pvinc6.ssmp(3) = 2;
  tables::pvinc6.ssmp(4) = 4;
  const engine::MapUse use[] = {{1, 2, 1}};
  engine::check_maps(use, "CHECK", err);
  EXPECT_EQ(err, "");
  EXPECT_EQ(engine::map(1, 2), 4);

  struct Case {
    const char* what;
    std::function<void()> spoil;
    const char* says;
  };
  const std::vector<Case> cases = {
      {"not placed", [&] { t.ssmpst(1) = -9653; }, "has not been placed"},
      {"other sets", [&] { t.ssbgsn(1) = 2; }, "is not between the expected sets"},
      {"outside the store", [&] { t.ssmpst(1) = 10; }, "lies outside the subset-map store"},
      {"position past the big set", [&] { tables::pvinc6.ssmp(4) = 5; }, "holds a position outside its big set"},
      {"position zero", [&] { tables::pvinc6.ssmp(3) = 0; }, "holds a position outside its big set"},
      {"unknown subset", [&] { t.NUMSS = 0; }, "is not in the subset table"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const tables::pvinc5_t keep5 = t;
    const tables::pvinc6_t keep6 = tables::pvinc6;
    c.spoil();
    err.clear();
    const std::string out = krtest::capture([&] { engine::check_maps(use, "CHECK", err); });
    EXPECT_EQ(err, "E-Subset map not usable");
    EXPECT_TRUE(has(out, std::string("The map of subset number 1 ") + c.says)) << out;
    t = keep5;
    tables::pvinc6 = keep6;
  }
}

}  // namespace
