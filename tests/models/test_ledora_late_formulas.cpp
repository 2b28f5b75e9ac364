// ledora's last three sequencers and their formulas on a small fixture: the
// step tables against the model's statements, the rates with their
// zero-divide defaults, SUFFICIENCY, the spread of NVFA over two subsets,
// the balance checks and their sums, VSTT, the sign marks, and the closing
// range check.
#include <gtest/gtest.h>

#include <bit>
#include <cfenv>
#include <cmath>
#include <limits>
#include <map>

#include "engine/frame.h"
#include "kr_test.h"
#include "ledora_fixture.h"
#include "model_tables.h"
#include "models/ledora/entry.h"
#include "models/ledora/formulas_45_112.h"
#include "models/ledora/m00003_5.h"
#include "models/ledora/sequencers.h"
#include "models/ledora/storage.h"
#include "services/arith.h"
#include "shared_runs.h"
#include "tables/pvinc5.h"
#include "tables/stores.h"

using krtest::has;
namespace ld = models::ledora;

namespace {

// Sizes of sets 1 to 10, and the maps of the subsets the formulas read.
constexpr int kSizes[] = {2, 3, 2, 1, 1, 2, 1, 4, 5, 6};
const std::map<int, std::vector<int>> kMaps = {
    {1, {1, 3}},        // set 3 in set 2: position 2 of set 2 is not named
    {3, {2, 3, 4}},     // set 2 in set 8
    {5, {1, 2}},        // set 6 in set 9
    {6, {2, 4, 5}},     // set 2 in set 9: position 2 is named by subset 5 too
    {7, {2, 3, 4, 5, 6}},  // set 9 in set 10
    {9, {1, 3, 5, 6}},  // set 8 in set 10
};
constexpr float kUnset = 99.0f;

std::uint32_t bits(float x) { return std::bit_cast<std::uint32_t>(x); }

class LedoraLate : public krtest::RunTest {
 protected:
  void SetUp() override {
    krtest::RunTest::SetUp();
    ld::reset_program_state();
    services::krsapf(1);
    ASSERT_NO_FATAL_FAILURE(ledoratest::place_sets(kSizes, kMaps));
    tables::pvinc5_t& t = tables::pvinc5;
    t.doig.assign(400, 'y');
    // Data coefficients 1 to 46 hold 1, the targets of these formulas kUnset.
    for (int k = 1; k <= ld::kNumCoefficients; ++k) {
      const std::array<int, 7> e = ld::storage_extents(k, t.ssz);
      std::size_t n = 1;
      for (int x : e) n *= std::size_t(x);
      ld::ledora_c1.c[std::size_t(k)].assign(n, k <= 46 ? 1.0f : kUnset);
      ld::ledora_c1.allocated[std::size_t(k)] = true;
    }
  }
  void TearDown() override {
    ld::reset_program_state();
    krtest::RunTest::TearDown();
  }

  // Stand-ins for the executors: each records its call.
  engine::Executors recording() {
    engine::Executors ex;
    ex.rwd = [this](int&, int&, std::string&) { calls.push_back("rwd"); };
    ex.range = [this](int csno, std::string&) { calls.push_back("range " + std::to_string(csno)); };
    return ex;
  }
  std::string run(void (*m)(const engine::Executors&, std::string&), std::string& err) {
    return krtest::capture([&] { m(recording(), err); });
  }
  static std::string call(void (*s)(const engine::FormulaArgs&, std::string&), std::string& err, int echo = 1) {
    return krtest::capture([&] { s(engine::FormulaArgs{'y', echo}, err); });
  }
  static float& c(int k, int i1, int i2 = 1, int i3 = 1, int i4 = 1, int i5 = 1) {
    return ld::coef(ld::Coef(k)).at(i1, i2, i3, i4, i5);
  }

  std::vector<std::string> calls;
};

TEST_F(LedoraLate, StepTablesFollowTheModelsStatements) {
  const modeltest::ModelTables t = modeltest::ledora_tables();
  const std::span<const engine::Step> seqs[] = {ld::m00003_steps(), ld::m00004_steps(), ld::m00005_steps()};
  std::size_t checked[3] = {0, 0, 0};
  for (const modeltest::StepRow& r : t.steps) {
    if (r.seq < 3) continue;
    SCOPED_TRACE(testing::Message() << "sequencer " << r.seq << " step " << r.step);
    const std::span<const engine::Step> steps = seqs[r.seq - 3];
    ASSERT_LE(std::size_t(r.step), steps.size());
    const engine::Step& s = steps[std::size_t(r.step - 1)];
    const std::string kind = t.kinds.substr(std::size_t(2 * (r.stmt - 1)), 2);
    if (kind == "fm") {
      ASSERT_EQ(s.kind, engine::StepKind::formula);
      EXPECT_EQ(s.a, r.stmt);
    } else if (kind == "zd") {
      EXPECT_EQ(s.kind, engine::StepKind::zerodiv);
    } else if (kind == "rd" || kind == "wr" || kind == "ds") {
      EXPECT_EQ(s.kind, engine::StepKind::rwd);
    } else {
      EXPECT_EQ(s.kind, engine::StepKind::range) << kind;
    }
    ++checked[r.seq - 3];
  }
  for (const modeltest::FormulaRow& f : t.formulas) {
    if (f.seq < 3) continue;
    const engine::Step& s = seqs[f.seq - 3][std::size_t(f.step - 1)];
    EXPECT_EQ(s.a, f.stmt) << f.routine;
    EXPECT_EQ(s.target, t.coefficients[std::size_t(f.target - 1)].name) << f.routine;
  }
  // Every step that reads a statement record or runs a formula is a
  // statement of the model; the range check closes the last sequencer.
  for (int q = 0; q < 3; ++q) {
    std::size_t n = 0;
    for (const engine::Step& s : seqs[q])
      n += s.kind == engine::StepKind::rwd || s.kind == engine::StepKind::formula;
    EXPECT_GE(checked[q], n) << q;
  }
  EXPECT_EQ(seqs[2].back().kind, engine::StepKind::range);
  EXPECT_EQ(seqs[2].back().a, 13);
}

TEST_F(LedoraLate, RatesTakeTheDefaultsTheSequencerSets) {
  // rTPD = 100 * (C00007 /z C00018 - 1) over sets 2 and 1.
  struct Case {
    float num, div, want;
  };
  const Case cases[] = {
      {5.0f, 5.0f, 0.0f},    // equal values
      {0.0f, 0.0f, 0.0f},    // 0/0: the default 1
      {0.0f, 4.0f, -100.0f}, // 0/x
      {3.0f, 4.0f, -25.0f},  // below the divisor
      {0.0f, -0.0f, 0.0f},   // -0.0 is zero
      {6.0f, 4.0f, 50.0f},
  };
  int k = 0;
  for (const Case& x : cases) {
    const int i2 = k % 3 + 1, i1 = k / 3 + 1;
    c(7, i2, i1) = x.num;
    c(18, i2, i1) = x.div;
    ++k;
  }
  // SUFFICIENCY: VOM at the mapped element over VDM plus the sum of C00021
  // over its second index; (2,1) gives 0/0 and (3,1) nonzero/0, both 0.
  for (int i2 : {2, 3}) {
    c(36, i2, 1) = 0.0f;
    c(21, i2, 1, 1) = 0.0f;
    c(21, i2, 2, 1) = -0.0f;
  }
  // VOM and VOA both 0 there: rTO then meets one 0/0 too.
  c(37, engine::map(9, engine::map(3, 2)), 1) = 0.0f;
  c(28, engine::map(9, engine::map(3, 2)), 1) = 0.0f;
  engine::fxecho.ECHO1 = 1;
  std::string err;
  const std::string out = run(ld::m00003, err);
  ASSERT_EQ(err, "") << out;
  k = 0;
  for (const Case& x : cases) {
    const int i2 = k % 3 + 1, i1 = k / 3 + 1;
    EXPECT_EQ(bits(c(56, i2, i1)), bits(x.want)) << x.num << "/" << x.div;
    ++k;
  }
  EXPECT_EQ(c(50, 1, 1), float(1.0 / 3.0));
  EXPECT_EQ(bits(c(50, 2, 1)), 0u);
  EXPECT_EQ(bits(c(50, 3, 1)), 0u);
  EXPECT_EQ(engine::pvzdi.dzz, 1.0f);
  EXPECT_EQ(engine::pvzdi.dnz, 0.0f);
  // SUFFICIENCY reports with the defaults 0, the rates with the default 1.
  EXPECT_TRUE(has(out, "  Formula for 'SUFFICIENCY'\n  (Number of ZERO DIVIDED BY ZERO operations was 1.)\n"
                       "    ( Default value used was 0.0000000. )\n"
                       "   < Number of NONZERO DIVIDED BY ZERO operations was 1. >\n"
                       "    < Default value used was 0.0000000. >\n"))
      << out;
  EXPECT_TRUE(has(out, "  Formula for 'rTPD'\n  (Number of ZERO DIVIDED BY ZERO operations was 2.)\n"
                       "    ( Default value used was 1.0000000. )\n  Formula for 'rTPI'\n"))
      << out;
  EXPECT_EQ(std::count(calls.begin(), calls.end(), "rwd"), 17);
}

TEST_F(LedoraLate, DisplayCoefficientsAndRatesReadThroughTheirMaps) {
  // VOA and VOM differ by position of set 10, so a wrong map shows.
  for (int p = 1; p <= 6; ++p)
    for (int i1 = 1; i1 <= 2; ++i1) {
      c(28, p, i1) = float(p);
      c(37, p, i1) = float(3 * p);
    }
  // VFA by position of set 9: rTF reads it at subset 5's positions 1 and 2.
  for (int p = 1; p <= 5; ++p) c(27, p, 2, 1) = float(p + 1);
  c(20, 2, 1) = -0.0f;
  c(9, 2, 1) = 0.0f;  // rTGD: 0/0, not an error
  std::string err;
  run(ld::m00003, err);
  ASSERT_EQ(err, "");
  for (int i2 = 1; i2 <= 3; ++i2) {
    const int p = engine::map(9, engine::map(3, i2));  // 3, 5, 6
    EXPECT_EQ(c(49, i2, 2, 1), float(p)) << i2;
    EXPECT_EQ(c(49, i2, 2, 2), float(2 * p)) << i2;
    EXPECT_EQ(c(48, i2, 1, 2), 4.0f);  // the sum over set 8
    EXPECT_EQ(c(48, i2, 2, 2), 1.0f);
    EXPECT_EQ(c(47, i2, 1, 2), kUnset);  // positions 1 and 2: other statements
    EXPECT_EQ(c(54, p, 1), float(100 * (1.0 / 3.0 - 1)));
  }
  EXPECT_EQ(bits(c(47, 2, 3, 1)), bits(-0.0f));  // copied bit for bit
  EXPECT_EQ(c(55, 1, 2, 1), 100.0f);             // VFA(1) = 2 over 1
  EXPECT_EQ(c(55, 2, 2, 1), 200.0f);             // VFA(2) = 3 over 1
  // NVPA and NVGA: the partners, then each term less its partner.
  EXPECT_EQ(c(52, 3, 2, 1, 1), 1.0f);
  EXPECT_EQ(bits(c(53, 3, 2, 2, 2)), 0u);

  // An empty set 8: IMPSALESDISP's first piece is 0.
  tables::pvinc5.ssz(8) = 0;
  run(ld::m00003, err);
  ASSERT_EQ(err, "");
  EXPECT_EQ(bits(c(48, 3, 1, 2)), 0u);
}

TEST_F(LedoraLate, NonzeroOverZeroInARateStoresEveryElementThenStops) {
  c(16, 2, 3, 1) = 0.0f;  // rTFD: C00005 over C00016
  c(5, 1, 1, 1) = 3.0f;
  std::string err;
  const std::string out = run(ld::m00003, err);
  EXPECT_EQ(err, "E-Unexpected division of nonzero by zero");
  EXPECT_TRUE(has(out, "%% Division of a nonzero by zero when this is not allowed.")) << out;
  EXPECT_TRUE(has(out, "(ERROR RETURN FROM ROUTINE: S00074)")) << out;
  EXPECT_TRUE(has(out, "(ERROR RETURN FROM ROUTINE: M00003)")) << out;
  EXPECT_EQ(c(60, 2, 3, 1), 0.0f);      // from the quotient 1
  EXPECT_EQ(c(60, 1, 1, 1), 200.0f);    // computed before
  EXPECT_EQ(c(60, 3, 4, 2), 0.0f);      // and after
  EXPECT_EQ(c(61, 1, 1, 1), kUnset);    // rTFI never ran
}

TEST_F(LedoraLate, NvfaTakesTheSubset6StatementsWhereBothSubsetsNamePosition) {
  for (int i8 = 1; i8 <= 4; ++i8)
    for (int i1 = 1; i1 <= 2; ++i1) {
      for (int i6 = 1; i6 <= 2; ++i6) {
        c(14, i6, i8, i1) = 10.0f * i6;
        c(2, i6, i8, i1) = 15.0f * i6;
      }
      for (int i2 = 1; i2 <= 3; ++i2) {
        c(16, i2, i8, i1) = 100.0f * i2;
        c(15, i2, i8, i1) = 200.0f * i2;
        c(5, i2, i8, i1) = 150.0f * i2;
        c(4, i2, i8, i1) = 260.0f * i2;
      }
    }
  std::string err;
  run(ld::m00003, err);
  ASSERT_EQ(err, "");
  // Position 1 of set 9: subset 5 alone (element 1 of set 6).
  EXPECT_EQ(c(51, 1, 2, 2, 1, 1), 10.0f);
  EXPECT_EQ(bits(c(51, 1, 2, 2, 2, 1)), 0u);
  EXPECT_EQ(c(51, 1, 2, 2, 1, 2), 5.0f);
  EXPECT_EQ(bits(c(51, 1, 2, 2, 2, 2)), 0u);
  // Position 2: element 2 of set 6 and element 1 of set 2; subset 6 stands.
  EXPECT_EQ(c(51, 2, 3, 1, 1, 1), 100.0f);
  EXPECT_EQ(c(51, 2, 3, 1, 2, 1), 200.0f);
  EXPECT_EQ(c(51, 2, 3, 1, 1, 2), 50.0f);
  EXPECT_EQ(c(51, 2, 3, 1, 2, 2), 60.0f);
  // Position 3 is named by neither.
  for (int a = 1; a <= 2; ++a)
    for (int b = 1; b <= 2; ++b) EXPECT_EQ(c(51, 3, 1, 1, a, b), kUnset);
}

TEST_F(LedoraLate, BalanceChecksAndTheirSums) {
  // Sum 12 of SURPLUS for region 1: each step is (VPA + partial) + VGA with
  // one rounding, so 1.0E8 then (4 + 1.0E8) + 4 gives 1.0E8 + 8; rounding
  // after each operand would leave 1.0E8.
  for (int i2 = 1; i2 <= 3; ++i2) c(25, i2, 1) = c(30, i2, 1) = 0.0f;
  c(25, 1, 1) = 1.0e8f;
  c(25, 2, 1) = 4.0f;
  c(30, 2, 1) = 4.0f;
  c(13, 2, 1) = -0.0f;
  std::string err;
  const std::string out = run(ld::m00004, err);
  ASSERT_EQ(err, "") << out;
  // With ones: sum 1 over set 6 is 2, sums 2 to 11 are 0, sum 12 over set 2
  // is 6; SURPLUS = 2 - 1 + 0 - sum 12 - 1.
  EXPECT_EQ(c(65, 1), -100000008.0f);
  EXPECT_EQ(c(65, 2), -6.0f);
  // CHKMKTCLIMP = 2 (set 1) - 4 (set 8) - 1 - 1; VTWR_M 0; CHKTRANS_D
  // 0 - 2 (set 3).
  EXPECT_EQ(c(64, 3, 2), -4.0f);
  EXPECT_EQ(bits(c(66, 1, 2, 1)), 0u);
  EXPECT_EQ(c(67, 2, 1, 2), -2.0f);
  // VSTT: zero, then C00013 at positions 1 and 3 of set 2, bit for bit.
  EXPECT_EQ(bits(c(68, 2, 1)), 0u);
  EXPECT_EQ(bits(c(68, 2, 2)), 0u);
  EXPECT_EQ(c(68, 1, 1), 1.0f);
  EXPECT_EQ(bits(c(68, 3, 1)), bits(-0.0f));
  EXPECT_EQ(c(68, 3, 2), 1.0f);
  // CHKTRANS_S: 24 elements of C00024 less VSTT's 3.
  EXPECT_EQ(c(69, 1), 21.0f);
  EXPECT_EQ(c(70, 1), 21.0f);
  EXPECT_EQ(c(71, 1), 24.0f);                // 12 elements of -2
  EXPECT_EQ(c(72, 1), float(100000008.0 + 6.0));
  EXPECT_EQ(c(73, 1), 24.0f);                // 6 elements of -4
  EXPECT_EQ(c(74, 1), float(21.0 + 24.0 + double(float(100000014.0)) + 24.0));
}

// CHKTRANS_D of every route from values of every magnitude, bit for bit as
// the formula rounds it (each step of the sum over MARG_COMM rounded to
// single precision, then the difference); a sum too large for single
// precision is reported as an overflow.
TEST_F(LedoraLate, RouteChecksRoundAsTheFormulaDoes) {
  engine::CoefVec& vtwr = ld::ledora_c1.c[24];
  engine::CoefVec& vtwr_m = ld::ledora_c1.c[66];
  const float values[] = {1.0e8f, 3.0f, -2.5e-5f, 7.0e-39f, -6.0e7f, 0.1f, -0.0f, 123456.789f, 1.0e-3f, -1.0e8f};
  for (std::size_t i = 0; i < vtwr.size(); ++i) vtwr[i] = values[(i * 7 + 3) % std::size(values)];
  for (std::size_t i = 0; i < vtwr_m.size(); ++i) vtwr_m[i] = values[(i * 3 + 1) % std::size(values)];
  std::string err;
  call(ld::s00081, err);
  ASSERT_EQ(err, "");
  const int m = kSizes[2], nt = kSizes[1], nr = kSizes[0];
  for (int j1 = 1; j1 <= nr; ++j1)
    for (int i1 = 1; i1 <= nr; ++i1)
      for (int i2 = 1; i2 <= nt; ++i2) {
        float sum = 0.0f;
        for (int i3 = 1; i3 <= m; ++i3) sum = float(double(sum) + double(c(24, i3, i2, i1, j1)));
        EXPECT_EQ(bits(c(67, i2, i1, j1)), bits(float(double(c(66, i2, i1, j1)) - double(sum))))
            << i2 << " " << i1 << " " << j1;
      }
  c(24, 1, 1, 1, 1) = 3.0e38f;
  c(24, 2, 1, 1, 1) = 3.0e38f;
  call(ld::s00081, err);
  EXPECT_TRUE(has(err, "arithmetic overflow")) << err;
  std::feclearexcept(FE_ALL_EXCEPT);
}

// With nine regions (two groups of four neighbouring regions and one left
// over) and values of every magnitude, so that another order of addition
// rounds differently: CHKTRANS_S is the nested sum over VTWR that its
// formula writes, each sum in its own order with every partial sum rounded,
// and CHKTRANS_D the same route by route.
TEST_F(LedoraLate, RouteSumsOfManyRegionsKeepTheirOrder) {
  tables::pvinc5.ssz(1) = 9;
  for (int k : {24, 66, 67, 68, 69}) {
    const std::array<int, 7> e = ld::storage_extents(k, tables::pvinc5.ssz);
    std::size_t n = 1;
    for (int x : e) n *= std::size_t(x);
    ld::ledora_c1.c[std::size_t(k)].assign(n, 1.0f);
  }
  const float values[] = {1.0e8f, 3.0f, -2.5e-5f, 7.0e-39f, -6.0e7f, 0.1f, 5.0e7f, 123456.789f, 1.0e-3f, -1.0e8f, 7.0f};
  engine::CoefVec& vtwr = ld::ledora_c1.c[24];
  for (std::size_t i = 0; i < vtwr.size(); ++i) vtwr[i] = values[(i * 7 + 3) % std::size(values)];
  std::string err;
  call(ld::s00081, err);
  call(ld::s00084, err);
  ASSERT_EQ(err, "");
  const int m = kSizes[2], nt = kSizes[1], nr = 9;
  auto step = [](float s, double x) { return float(double(s) + x); };
  float a = 0.0f;
  for (int j1 = 1; j1 <= nr; ++j1) {
    float b = 0.0f;
    for (int i1 = 1; i1 <= nr; ++i1) {
      float c2 = 0.0f;
      for (int i2 = 1; i2 <= nt; ++i2) {
        float d = 0.0f;
        for (int i3 = 1; i3 <= m; ++i3) d = step(d, c(24, i3, i2, i1, j1));
        c2 = step(c2, d);
        EXPECT_EQ(bits(c(67, i2, i1, j1)), bits(float(double(c(66, i2, i1, j1)) - double(d))));
      }
      b = step(b, c2);
    }
    a = step(a, b);
  }
  float vstt = 0.0f;
  for (int i1 = 1; i1 <= nr; ++i1) {
    float s2 = 0.0f;
    for (int i2 = 1; i2 <= nt; ++i2) s2 = step(s2, c(68, i2, i1));
    vstt = step(vstt, s2);
  }
  EXPECT_EQ(bits(c(69, 1)), bits(float(double(a) - double(vstt))));
  // The order matters here: the sum taken the other way round differs.
  float other = 0.0f;
  for (std::size_t i = vtwr.size(); i-- > 0;) other = step(other, vtwr[i]);
  EXPECT_NE(bits(other), bits(a));
}

TEST_F(LedoraLate, EmptySetLeavesArrayTargetsAndZeroesTheirSums) {
  tables::pvinc5.ssz(1) = 0;
  std::string err;
  run(ld::m00004, err);
  ASSERT_EQ(err, "");
  EXPECT_EQ(ld::ledora_c1.c[64][0], kUnset);
  EXPECT_EQ(ld::ledora_c1.c[68][0], kUnset);
  for (int k : {69, 70, 71, 72, 73, 74}) EXPECT_EQ(bits(c(k, 1)), 0u) << k;
}

TEST_F(LedoraLate, SignMarks) {
  // SIGNMTRR from C00024 (sets 3, 2, 1, 1): 24 elements.
  const float nan = std::numeric_limits<float>::quiet_NaN();
  const float inf = std::numeric_limits<float>::infinity();
  struct Case {
    float x, want;
  };
  const Case cases[] = {
      {0.0f, 0.0f},     {-0.0f, 0.0f}, {-1.0e-30f, 1.0f}, {-std::numeric_limits<float>::denorm_min(), 1.0f},
      {-inf, 1.0f},     {inf, 0.0f},   {nan, 0.0f},       {nan, 0.0f},
      {-2.5f, 1.0f},    {3.0f, 0.0f},
  };
  engine::CoefVec& x = ld::ledora_c1.c[24];
  for (std::size_t i = 0; i < std::size(cases); ++i) x[i] = cases[i].x;
  std::string err;
  const std::string out = call(ld::s00102, err);
  EXPECT_TRUE(err.starts_with("E-Arithmetic problem - ")) << err;
  EXPECT_TRUE(has(err, "invalid operation")) << err;
  const engine::CoefVec& t = ld::ledora_c1.c[78];
  for (std::size_t i = 0; i < std::size(cases); ++i) EXPECT_EQ(bits(t[i]), bits(cases[i].want)) << cases[i].x;
  EXPECT_EQ(t.back(), 0.0f);  // ones beyond the cases, all written
  // One report, after the loops, for the target's name.
  std::size_t n = 0;
  const std::string report = "Have encountered the following arithmetic problem(s)";
  for (std::size_t p = out.find(report); p != std::string::npos; p = out.find(report, p + 1)) ++n;
  EXPECT_EQ(n, 1u) << out;
  EXPECT_TRUE(has(out, "while calculating formula for coefficient \"SIGNMTRR\"")) << out;
  EXPECT_TRUE(has(out, "(ERROR RETURN FROM ROUTINE: S00102)")) << out;

  // Without a NaN, no report; an action flag 'n' leaves the target.
  x[6] = x[7] = 1.0f;
  err.clear();
  EXPECT_FALSE(has(call(ld::s00102, err), "arithmetic problem"));
  EXPECT_EQ(err, "");
  x[0] = -1.0f;
  krtest::capture([&] { ld::s00102(engine::FormulaArgs{'n', 1}, err); });
  EXPECT_EQ(t[0], 0.0f);
}

TEST_F(LedoraLate, RangeCheckIsTheLastStepEvenWhenEveryFlagIsN) {
  for (char flag : {'y', 'n'}) {
    SCOPED_TRACE(flag);
    calls.clear();
    tables::pvinc5.doig.assign(400, flag);
    ld::ledora_c1.c[82].assign(ld::ledora_c1.c[82].size(), kUnset);
    c(23, 1, 1, 1) = -1.0f;
    engine::fxecho.ECHO1 = 1;
    std::string err;
    const std::string out = run(ld::m00005, err);
    EXPECT_EQ(err, "");
    ASSERT_EQ(calls.size(), 15u);
    EXPECT_EQ(calls.back(), "range 13");
    EXPECT_EQ(std::count(calls.begin(), calls.end(), "rwd"), 14);
    EXPECT_EQ(has(out, " Formula for 'SIGNTRR'"), flag == 'y') << out;
    // SIGNTRR holds the marks of its last formula (from C00023), or is untouched.
    EXPECT_EQ(c(82, 1, 1, 1), flag == 'y' ? 1.0f : kUnset);
    EXPECT_EQ(c(82, 2, 1, 1), flag == 'y' ? 0.0f : kUnset);
  }
}

TEST_F(LedoraLate, AnErrorStopsTheSequencerAtItsStep) {
  // The fifth statement step of m00004 fails: no formula of the sequencer runs.
  engine::Executors ex = recording();
  int n = 0;
  ex.rwd = [&](int&, int&, std::string& err) {
    if (++n == 5) err = "E-stand-in failed";
  };
  std::string err;
  const std::string out = krtest::capture([&] { ld::m00004(ex, err); });
  EXPECT_EQ(err, "E-stand-in failed");
  EXPECT_EQ(n, 5);
  EXPECT_TRUE(has(out, "(ERROR RETURN FROM ROUTINE: M00004)")) << out;
  EXPECT_EQ(c(64, 1, 1), kUnset);
  EXPECT_EQ(c(79, 1), kUnset);
}

}  // namespace

namespace {

// With every formula's work shared among three helpers however small it is
// (pieces of a few regions or routes), the last three sequencers give the
// same bits, zero-divide reports and error as alone: nine regions, values
// of every size, zeros over zeros in every piece, and then a nonzero over
// zero in the last region, a helper's piece.
TEST_F(LedoraLate, SharedAmongHelpersTheFormulasGiveTheSameBitsReportsAndErrors) {
  tables::pvinc5.ssz(1) = 9;
  const float values[] = {3.0f, -2.5f, 0.1f, 7.0f, 123.456f, 1.0e-3f, -6.0e3f, 5.0e4f, 1.25f, 9.75e-2f, 4.0f};
  for (bool nonzero_over_zero : {false, true}) {
    SCOPED_TRACE(nonzero_over_zero ? "a nonzero over zero" : "zeros over zeros");
    modeltest::expect_same_when_shared(
        [&] {
          for (int k = 1; k <= ld::kNumCoefficients; ++k) {
            const std::array<int, 7> e = ld::storage_extents(k, tables::pvinc5.ssz);
            std::size_t n = 1;
            for (int x : e) n *= std::size_t(x);
            engine::CoefVec& v = ld::ledora_c1.c[std::size_t(k)];
            v.assign(n, kUnset);
            if (k > 46) continue;
            // Zero at the same positions of the data coefficients whose rates
            // divide elements of the same position: zero over zero there.
            const bool zeros = k != ld::VFA && k != ld::VFM;
            for (std::size_t i = 0; i < n; ++i)
              v[i] = zeros && i % 5 == 2 ? 0.0f : values[(i * 7 + std::size_t(k)) % std::size(values)];
          }
          if (nonzero_over_zero) {
            c(ld::VXMD, 1, 9, 9) = 2.0f;
            c(ld::VXWD, 1, 9, 9) = 0.0f;
          }
          modeltest::FormulaOutcome o;
          engine::fxecho.ECHO1 = 1;  // the zero-divide counts reported
          for (auto* m : {ld::m00003, ld::m00004, ld::m00005})
            if (o.err.empty()) o.out += run(m, o.err);
          for (int k = 1; k <= ld::kNumCoefficients; ++k) {
            const engine::CoefVec& v = ld::ledora_c1.c[std::size_t(k)];
            o.c.emplace_back(v.begin(), v.end());
          }
          return o;
        },
        nonzero_over_zero ? "ERROR RETURN FROM ROUTINE: S00076" : "ZERO DIVIDED BY ZERO");
  }
}

}  // namespace
