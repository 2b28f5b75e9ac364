// The formulas of decomp's first two sequencers against values computed here
// independently, in the same order and with the same rounding points: BVOA
// and BVOM with their overlapping positions, the columns of WELFARE and
// CNTalleffkr, the transpose CNTalldemd, the sums of BVDM.
#include <gtest/gtest.h>

#include <cmath>

#include "decomp_fixture.h"
#include "models/decomp/formulas.h"

namespace {

using decomptest::DecompRun;
using decomptest::set_size;
namespace dc = models::decomp;

class DecompFormulas : public DecompRun {
 protected:
  static void run(engine::FormulaRoutine s, char flag = 'y') {
    std::string err;
    const std::string out = krtest::capture([&] { s(engine::FormulaArgs{flag, 0}, err); });
    EXPECT_EQ(err, "") << out;
  }
  static double d(float x) { return static_cast<double>(x); }
  // SUM(i: term(i)) with the single-precision partial sum.
  template <class T>
  static float sum(int n, T term) {
    float s = 0.0f;
    for (int i = 1; i <= n; ++i) s = static_cast<float>(d(s) + d(term(i)));
    return s;
  }
};

// BVOA by s00001 then s00002, the later overwriting where both reach.
std::vector<float> expected_bvoa(std::vector<float> bvoa) {
  using decomptest::DecompRun;
  const int n10 = set_size(10);
  auto at = [&](int e, int i1) -> float& { return bvoa[std::size_t(e - 1 + (i1 - 1) * n10)]; };
  const engine::FArr c1 = dc::coef(dc::Coef(1)), c2 = dc::coef(dc::Coef(2)), c3 = dc::coef(dc::Coef(3)),
                     c4 = dc::coef(dc::Coef(4));
  for (int i1 = 1; i1 <= set_size(1); ++i1)
    for (int i6 = 1; i6 <= set_size(6); ++i6) at(engine::map(7, engine::map(5, i6)), i1) = c1.at(i6, i1);
  for (int i1 = 1; i1 <= set_size(1); ++i1) {
    for (int i8 = 1; i8 <= set_size(8); ++i8) {
      float first = 0.0f;
      for (int i6 = 1; i6 <= set_size(6); ++i6) first = static_cast<float>(double(first) + double(c2.at(i6, i8, i1)));
      float second = 0.0f;
      for (int i2 = 1; i2 <= set_size(2); ++i2)
        second = static_cast<float>(double(second) + double(c3.at(i2, i8, i1)) + double(c4.at(i2, i8, i1)));
      at(engine::map(9, i8), i1) = static_cast<float>(double(second) + double(first));
    }
  }
  return bvoa;
}

TEST_F(DecompFormulas, BvoaFromBothFormulasInTheirOrder) {
  // The default maps reach disjoint positions; the second set of maps sends
  // an endowment to a position that a produced commodity reaches too.
  std::vector<std::vector<int>> overlap = decomptest::default_maps();
  overlap[4] = {2, 5};  // endowment 1 -> demanded 2 -> non-saving 3, also produced 3's
  for (const auto& maps : {decomptest::default_maps(), overlap}) {
    dc::decomp_c1.reset();
    form_all(maps);
    const std::vector<float> want = expected_bvoa(values(5));
    run(dc::s00001);
    run(dc::s00002);
    EXPECT_EQ(values(5), want);
  }
  // The overlapping position holds s00002's value, not the copy.
  EXPECT_NE(coef(5).at(3, 1), coef(1).at(1, 1));
}

TEST_F(DecompFormulas, BvoaSecondSumRoundsOncePerElement) {
  form_all();
  // Element (i8 = 1, i1 = 1): set 6 sums to 0; over set 2 the operands are
  // (1, 0), (2^-24, 2^-24), (0, 0): one rounding per element keeps 2^-23.
  const float tiny = std::ldexp(1.0f, -24);
  for (int i6 = 1; i6 <= 2; ++i6) coef(2).at(i6, 1, 1) = 0.0f;
  const float c3[] = {1.0f, tiny, 0.0f}, c4[] = {0.0f, tiny, 0.0f};
  for (int i2 = 1; i2 <= 3; ++i2) {
    coef(3).at(i2, 1, 1) = c3[i2 - 1];
    coef(4).at(i2, 1, 1) = c4[i2 - 1];
  }
  run(dc::s00002);
  EXPECT_EQ(coef(5).at(map(9, 1), 1), 1.0f + 2 * tiny);
  // All negative zeros sum to +0.
  for (int i6 = 1; i6 <= 2; ++i6) coef(2).at(i6, 1, 1) = -0.0f;
  for (int i2 = 1; i2 <= 3; ++i2) coef(3).at(i2, 1, 1) = coef(4).at(i2, 1, 1) = -0.0f;
  run(dc::s00002);
  EXPECT_TRUE(same_bits(coef(5).at(map(9, 1), 1), 0.0f));
}

TEST_F(DecompFormulas, WelfareEightColumnsAndSkippedColumnsKept) {
  form_all();
  coef(8).at(2) = -0.0f;
  const engine::FormulaRoutine welfare[] = {dc::s00003, dc::s00004, dc::s00005, dc::s00006,
                                            dc::s00007, dc::s00008, dc::s00009, dc::s00010};
  for (engine::FormulaRoutine s : welfare) run(s);
  for (int e = 1; e <= 8; ++e)
    for (int i1 = 1; i1 <= 2; ++i1) EXPECT_TRUE(same_bits(coef(14).at(i1, e), coef(5 + e).at(i1))) << e;
  // A flag 'n' leaves its column as it was while another is recomputed.
  coef(7).at(1) = 100.0f;
  coef(8).at(1) = 200.0f;
  run(dc::s00004, 'n');
  run(dc::s00005);
  EXPECT_NE(coef(14).at(1, 2), 100.0f);
  EXPECT_EQ(coef(14).at(1, 3), 200.0f);
}

TEST_F(DecompFormulas, CntCoefficientsAndOtax) {
  form_all();
  coef(15).at(3, 2) = -0.0f;
  run(dc::s00011);
  for (int i1 = 1; i1 <= 2; ++i1)
    for (int i9 = 1; i9 <= 5; ++i9) EXPECT_TRUE(same_bits(coef(16).at(i1, i9), coef(15).at(i9, i1)));
  run(dc::s00012);
  run(dc::s00013);
  run(dc::s00014);
  for (int i1 = 1; i1 <= 2; ++i1) {
    EXPECT_EQ(coef(21).at(i1), static_cast<float>(d(coef(19).at(i1)) + d(coef(20).at(i1))));
    EXPECT_EQ(coef(24).at(i1), static_cast<float>(d(coef(22).at(i1)) + d(coef(23).at(i1))));
    EXPECT_EQ(coef(27).at(i1), static_cast<float>(d(coef(25).at(i1)) + d(coef(26).at(i1))));
  }
  const engine::FormulaRoutine eff[] = {dc::s00015, dc::s00016, dc::s00017, dc::s00018,
                                        dc::s00019, dc::s00020, dc::s00021};
  for (engine::FormulaRoutine s : eff) run(s);
  const int from[] = {18, 17, 21, 24, 27, 28, 29};
  for (int e = 1; e <= 7; ++e)
    for (int i1 = 1; i1 <= 2; ++i1) EXPECT_TRUE(same_bits(coef(30).at(i1, e), coef(from[e - 1]).at(i1))) << e;
  run(dc::s00022);
  EXPECT_EQ(values(42), values(41));
}

TEST_F(DecompFormulas, BvdmRoundsEachPartialSum) {
  form_all();
  run(dc::s00023);
  for (int i1 = 1; i1 <= 2; ++i1) {
    for (int i2 = 1; i2 <= 3; ++i2) {
      const float s = sum(4, [&](int i8) { return coef(33).at(i2, i8, i1); });
      EXPECT_EQ(coef(44).at(i2, i1), static_cast<float>(d(coef(31).at(i2, i1)) + d(coef(32).at(i2, i1)) + d(s)));
    }
  }
  const float tiny = std::ldexp(1.0f, -24);
  coef(31).at(1, 1) = coef(32).at(1, 1) = 0.0f;
  const float terms[] = {1.0f, tiny, tiny, 0.0f};
  for (int i8 = 1; i8 <= 4; ++i8) coef(33).at(1, i8, 1) = terms[i8 - 1];
  run(dc::s00023);
  EXPECT_EQ(coef(44).at(1, 1), 1.0f);
}

TEST_F(DecompFormulas, BvomFromFourFormulasInTheirOrder) {
  // Default maps: the four chains reach disjoint positions; with capital
  // goods mapped onto traded commodity 1's place in set 8, statement 150
  // overwrites what statement 149 wrote there.
  std::vector<std::vector<int>> overlap = decomptest::default_maps();
  overlap[3] = {2};
  for (const auto& maps : {decomptest::default_maps(), overlap}) {
    dc::decomp_c1.reset();
    form_all(maps);
    run(dc::s00023);
    std::vector<float> want = values(46);
    const int n10 = set_size(10);
    auto at = [&](int e, int i1) -> float& { return want[std::size_t(e - 1 + (i1 - 1) * n10)]; };
    for (int i1 = 1; i1 <= 2; ++i1)
      for (int i6 = 1; i6 <= 2; ++i6)
        at(map(7, map(5, i6)), i1) = sum(4, [&](int i8) { return coef(43).at(i6, i8, i1); });
    for (int sub : {1, 2}) {
      const int own = sub == 1 ? 3 : 4;
      for (int i1 = 1; i1 <= 2; ++i1) {
        for (int i = 1; i <= set_size(own); ++i) {
          const int p = map(sub, i);
          const float t = sum(2, [&](int j1) { return coef(39).at(p, i1, j1); });
          double v = d(coef(44).at(p, i1)) + d(t);
          if (sub == 1) v += d(coef(45).at(i, i1));
          at(map(9, map(3, p)), i1) = static_cast<float>(v);
        }
      }
    }
    for (int i1 = 1; i1 <= 2; ++i1) at(map(9, map(4, 1)), i1) = coef(5).at(map(9, map(4, 1)), i1);
    for (engine::FormulaRoutine s : {dc::s00024, dc::s00025, dc::s00026, dc::s00027}) run(s);
    EXPECT_EQ(values(46), want);
  }
  // After statement 150 the capital good's position holds BVOA's value.
  EXPECT_EQ(coef(46).at(2, 1), coef(5).at(2, 1));
}

TEST_F(DecompFormulas, EmptySetsWriteNothing) {
  form_all();
  tables::pvinc5.ssz(1) = 0;
  const std::vector<float> before5 = values(5), before46 = values(46);
  for (engine::FormulaRoutine s : {dc::s00001, dc::s00002, dc::s00024, dc::s00027}) run(s);
  EXPECT_EQ(values(5), before5);
  EXPECT_EQ(values(46), before46);
  // An empty set 8: BVOM at statement 147's positions is 0.
  tables::pvinc5.ssz(1) = 2;
  tables::pvinc5.ssz(8) = 0;
  run(dc::s00024);
  EXPECT_EQ(coef(46).at(map(7, map(5, 1)), 1), 0.0f);
}

}  // namespace
