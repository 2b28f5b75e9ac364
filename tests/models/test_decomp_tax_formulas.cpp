// The formulas of decomp's third and fourth sequencers: the worked examples
// of each shape (rates, percentage changes, products divided by 100, copies)
// as a table; the zero-divide counts with the echo on and off and the strict
// guard's error; the slices of the tax coefficients, each written where it
// belongs and nowhere else; the output values placed through the subset
// maps; the order of the sums of UVOA.
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <algorithm>
#include <functional>
#include <map>

#include "decomp_fixture.h"
#include "models/decomp/formulas.h"
#include "shared_runs.h"

using krtest::has;

namespace {

using decomptest::DecompRun;
using decomptest::set_size;
namespace dc = models::decomp;

using Idx = std::array<int, 5>;

class DecompTaxFormulas : public DecompRun {
 protected:
  // Runs routine s with the echo as given; the terminal output.
  static std::string run(engine::FormulaRoutine s, std::string& err, int echo = 0, char flag = 'y') {
    return krtest::capture([&] { s(engine::FormulaArgs{flag, echo}, err); });
  }
  static float& el(int k, const Idx& i) { return coef(k).at(i[0], i[1], i[2], i[3], i[4]); }
  static double d(float x) { return static_cast<double>(x); }
};

// One worked example: operand values at one element, the target element and
// its value, and the zero-divide counts that the report gives (-1: none).
struct Example {
  const char* what;
  engine::FormulaRoutine routine;
  std::vector<std::pair<int, float>> operands;  // each at its first element
  int target;
  Idx at;
  float want;
  int zz = -1;
  int nz = -1;
};

TEST_F(DecompTaxFormulas, WorkedExamples) {
  const Example cases[] = {
      {"BOUTAX 25", dc::s00028, {{46, 200.0f}, {5, 150.0f}}, 48, {1, 1, 1, 1, 1}, 25.0f},
      {"BOUTAX 0/0", dc::s00028, {{46, 0.0f}, {5, 0.0f}}, 48, {1, 1, 1, 1, 1}, 25.0f, 1, -1},
      {"BOUTAX 3/0", dc::s00028, {{46, 0.0f}, {5, -3.0f}}, 48, {1, 1, 1, 1, 1}, 50.0f, -1, 1},
      {"UOUTAX", dc::s00036, {{55, 80.0f}, {54, 60.0f}}, 56, {1, 1, 1, 1, 1}, 25.0f},
      {"OUTPUT product", dc::s00038, {{46, 250.0f}, {47, 4.0f}}, 57, {1, 1, 2, 1, 1}, 10.0f},
      {"FIRM product", dc::s00050, {{68, 250.0f}, {69, 4.0f}}, 72, {1, 1, 1, 1, 2}, 10.0f},
      {"FIRM change", dc::s00052, {{3, 110.0f}, {68, 100.0f}}, 72, {1, 1, 1, 1, 3}, 10.0f},
      {"FIRM change 0/0", dc::s00052, {{3, 0.0f}, {68, 0.0f}}, 72, {1, 1, 1, 1, 3}, 0.25f, 1, -1},
      {"FIRM change 5/0", dc::s00052, {{3, 5.0f}, {68, 0.0f}}, 72, {1, 1, 1, 1, 3}, 0.5f, -1, 1},
      {"FIRM lower base", dc::s00055, {{36, 50.0f}, {38, 60.0f}}, 72, {1, 1, 1, 2, 4}, 20.0f},
      {"PRIVATE product", dc::s00057, {{73, 250.0f}, {74, 4.0f}}, 81, {1, 1, 1, 2, 1}, 10.0f},
      {"PRIVATE change", dc::s00059, {{76, 110.0f}, {73, 100.0f}}, 81, {1, 1, 1, 3, 1}, 10.0f},
      {"PRIVATE change 0/0", dc::s00059, {{76, 0.0f}, {73, 0.0f}}, 81, {1, 1, 1, 3, 1}, 0.25f, 1, -1},
      {"PRIVATE change 5/0", dc::s00059, {{76, 5.0f}, {73, 0.0f}}, 81, {1, 1, 1, 3, 1}, 0.5f, -1, 1},
      {"PRIVATE higher base", dc::s00060, {{77, 60.0f}, {78, 50.0f}}, 81, {1, 1, 1, 4, 1}, 20.0f},
      {"GOVT higher base", dc::s00067, {{86, 45.0f}, {87, 50.0f}}, 90, {1, 1, 1, 4, 1}, -10.0f},
      {"GOVT change", dc::s00068, {{32, 50.0f}, {88, 60.0f}}, 90, {1, 1, 2, 3, 1}, 20.0f},
      {"GOVT change 0/0", dc::s00068, {{32, 0.0f}, {88, 0.0f}}, 90, {1, 1, 2, 3, 1}, 0.25f, 1, -1},
      {"GOVT change 5/0", dc::s00068, {{32, 0.0f}, {88, 5.0f}}, 90, {1, 1, 2, 3, 1}, 0.5f, -1, 1},
      {"BIMTAX", dc::s00072, {{94, 5.0f}, {95, 4.0f}}, 96, {1, 1, 1, 1, 1}, 25.0f},
      {"BIMTAX 0/0", dc::s00072, {{94, 0.0f}, {95, 0.0f}}, 96, {1, 1, 1, 1, 1}, 25.0f, 1, -1},
      {"BEXTAX base first", dc::s00073, {{97, 50.0f}, {39, 40.0f}}, 98, {1, 1, 1, 1, 1}, 20.0f},
      {"UIMTAX", dc::s00074, {{99, 6.0f}, {100, 4.0f}}, 101, {1, 1, 1, 1, 1}, 50.0f},
      {"UEXTAX base first", dc::s00075, {{102, 40.0f}, {40, 50.0f}}, 103, {1, 1, 1, 1, 1}, -25.0f},
      {"TRADE product 1", dc::s00078, {{39, 10.0f}, {104, 30.0f}}, 105, {1, 1, 1, 2, 1}, 3.0f},
      {"TRADE product 2", dc::s00079, {{39, 10.0f}, {104, 30.0f}}, 105, {1, 1, 1, 2, 2}, 3.0f},
      {"BENDTAX", dc::s00084, {{2, 6.0f}, {43, 4.0f}}, 108, {1, 1, 1, 1, 1}, 50.0f},
      {"BENDTAX 0/0", dc::s00084, {{2, 0.0f}, {43, 0.0f}}, 108, {1, 1, 1, 1, 1}, 25.0f, 1, -1},
      {"UENDTAX higher first", dc::s00085, {{53, 3.0f}, {49, 2.0f}}, 109, {1, 1, 1, 1, 1}, 50.0f},
      {"PFACTOR product", dc::s00087, {{43, 250.0f}, {110, 2.0f}}, 111, {1, 1, 1, 2, 1}, 5.0f},
      {"TOT sign", dc::s00097, {{126, 2.5f}}, 127, {1, 1, 3, 1, 1}, -2.5f},
      {"NETINV set 5", dc::s00101, {{5, 7.0f}, {129, 2.0f}}, 130, {1, 1, 1, 1, 1}, 5.0f},
  };
  for (const Example& c : cases) {
    SCOPED_TRACE(c.what);
    dc::decomp_c1.reset();
    form_all();
    engine::pvzdi.dzz = 0.25f;
    engine::pvzdi.dnz = 0.5f;
    for (const auto& [k, v] : c.operands) dc::decomp_c1.c[std::size_t(k)][0] = v;
    std::string err;
    const std::string out = run(c.routine, err, 1);
    EXPECT_EQ(err, "") << out;
    EXPECT_EQ(el(c.target, c.at), c.want);
    EXPECT_EQ(has(out, "(Number of ZERO DIVIDED BY ZERO operations was 1.)"), c.zz == 1) << out;
    EXPECT_EQ(has(out, "< Number of NONZERO DIVIDED BY ZERO operations was 1. >"), c.nz == 1) << out;
    EXPECT_EQ(krtest::count_of(out, "DIVIDED BY ZERO"), (c.zz > 0) + (c.nz > 0)) << out;
  }
}

TEST_F(DecompTaxFormulas, GuardCountsReportedOnlyWithTheEcho) {
  form_all();
  engine::pvzdi.dzz = 0.25f;
  engine::pvzdi.dnz = 0.5f;
  // Three zero/zero and two nonzero/zero divisions in FIRM's change at (1,3).
  const Idx zz[] = {{1, 1, 1}, {2, 1, 1}, {3, 4, 2}}, nz[] = {{1, 2, 1}, {2, 3, 2}};
  for (const Idx& i : zz) coef(3).at(i[0], i[1], i[2]) = coef(68).at(i[0], i[1], i[2]) = 0.0f;
  for (const Idx& i : nz) coef(68).at(i[0], i[1], i[2]) = -0.0f;
  std::vector<float> values_on;
  for (int echo : {1, 0}) {
    std::string err;
    const std::string out = run(dc::s00052, err, echo);
    EXPECT_EQ(err, "");
    if (echo) {
      EXPECT_TRUE(has(out, "(Number of ZERO DIVIDED BY ZERO operations was 3.)")) << out;
      EXPECT_TRUE(has(out, "< Number of NONZERO DIVIDED BY ZERO operations was 2. >")) << out;
      EXPECT_TRUE(has(out, "Default value used was")) << out;
      values_on = values(72);
    } else {
      EXPECT_EQ(out, "");
      EXPECT_EQ(values(72), values_on);
    }
  }
  for (const Idx& i : zz) EXPECT_EQ(coef(72).at(i[0], i[1], i[2], 1, 3), 0.25f);
  for (const Idx& i : nz) EXPECT_EQ(coef(72).at(i[0], i[1], i[2], 1, 3), 0.5f);
  // A NaN base is divided by; a zero base under a NaN difference takes the
  // nonzero default.
  coef(68).at(1, 1, 1) = std::nanf("");
  coef(3).at(2, 1, 1) = std::nanf("");
  std::string err;
  run(dc::s00052, err);
  EXPECT_TRUE(std::isnan(coef(72).at(1, 1, 1, 1, 3)));
  EXPECT_EQ(coef(72).at(2, 1, 1, 1, 3), 0.5f);
}

TEST_F(DecompTaxFormulas, StrictGuardEndsTheRunAfterEveryElement) {
  form_all();
  engine::pvzdi.dzz = 0.25f;
  // BIMTAX: 3/0 at (1,1,1), 0/0 at (2,1,1); the rest computed as usual.
  coef(94).at(1, 1, 1) = 3.0f;
  coef(95).at(1, 1, 1) = 0.0f;
  coef(94).at(2, 1, 1) = coef(95).at(2, 1, 1) = 0.0f;
  coef(94).at(3, 2, 2) = 7.0f;
  coef(95).at(3, 2, 2) = 0.0f;
  std::string err;
  const std::string out = run(dc::s00072, err, 1);
  EXPECT_EQ(err, "E-Unexpected division of nonzero by zero");
  EXPECT_EQ(krtest::count_of(out, "Division of a nonzero by zero when this is not allowed."), 1) << out;
  EXPECT_TRUE(has(out, "(This occurred while doing a formula.)")) << out;
  EXPECT_TRUE(has(out, "(ERROR RETURN FROM ROUTINE: S00072)")) << out;
  EXPECT_FALSE(has(out, "DIVIDED BY ZERO")) << out;
  EXPECT_EQ(coef(96).at(1, 1, 1), 100.0f);
  EXPECT_EQ(coef(96).at(3, 2, 2), 100.0f);
  EXPECT_EQ(coef(96).at(2, 1, 1), 25.0f);
  const float x = coef(94).at(1, 2, 2), y = coef(95).at(1, 2, 2);
  EXPECT_EQ(coef(96).at(1, 2, 2), static_cast<float>(100.0 * double(static_cast<float>(d(x) - d(y)) / y)));
}

// Each routine that writes a slice: its target and the fixed positions of
// the slice, by dimension (1-based; 0 where the dimension is looped).
struct SliceRow {
  engine::FormulaRoutine routine;
  int target;
  Idx fixed;
};

TEST_F(DecompTaxFormulas, SlicesLandWhereTheyBelongAndNowhereElse) {
  const SliceRow rows[] = {
      {dc::s00037, 57, {0, 0, 1}}, {dc::s00038, 57, {0, 0, 2}}, {dc::s00039, 57, {0, 0, 3}},
      {dc::s00040, 57, {0, 0, 4}},
      {dc::s00041, 64, {0, 1, 0, 1}}, {dc::s00042, 64, {0, 2, 0, 1}}, {dc::s00043, 64, {0, 3, 0, 1}},
      {dc::s00044, 64, {0, 1, 0, 2}}, {dc::s00045, 64, {0, 2, 0, 2}}, {dc::s00046, 64, {0, 3, 0, 2}},
      {dc::s00047, 67, {0, 0, 0, 1}}, {dc::s00048, 67, {0, 0, 0, 2}},
      {dc::s00049, 72, {0, 0, 0, 0, 1}}, {dc::s00050, 72, {0, 0, 0, 1, 2}}, {dc::s00051, 72, {0, 0, 0, 2, 2}},
      {dc::s00052, 72, {0, 0, 0, 1, 3}}, {dc::s00053, 72, {0, 0, 0, 1, 4}}, {dc::s00054, 72, {0, 0, 0, 2, 3}},
      {dc::s00055, 72, {0, 0, 0, 2, 4}},
      {dc::s00056, 81, {0, 0, 0, 1}}, {dc::s00057, 81, {0, 0, 1, 2}}, {dc::s00058, 81, {0, 0, 2, 2}},
      {dc::s00059, 81, {0, 0, 1, 3}}, {dc::s00060, 81, {0, 0, 1, 4}}, {dc::s00061, 81, {0, 0, 2, 3}},
      {dc::s00062, 81, {0, 0, 2, 4}},
      {dc::s00063, 90, {0, 0, 0, 1}}, {dc::s00064, 90, {0, 0, 1, 2}}, {dc::s00065, 90, {0, 0, 2, 2}},
      {dc::s00066, 90, {0, 0, 1, 3}}, {dc::s00067, 90, {0, 0, 1, 4}}, {dc::s00068, 90, {0, 0, 2, 3}},
      {dc::s00069, 90, {0, 0, 2, 4}},
      {dc::s00070, 93, {0, 0, 0, 1}}, {dc::s00071, 93, {0, 0, 0, 2}},
      {dc::s00076, 105, {0, 0, 0, 1, 1}}, {dc::s00077, 105, {0, 0, 0, 1, 2}}, {dc::s00078, 105, {0, 0, 0, 2, 1}},
      {dc::s00079, 105, {0, 0, 0, 2, 2}}, {dc::s00080, 105, {0, 0, 0, 3, 1}}, {dc::s00081, 105, {0, 0, 0, 4, 1}},
      {dc::s00082, 105, {0, 0, 0, 3, 2}}, {dc::s00083, 105, {0, 0, 0, 4, 2}},
      {dc::s00084, 108, {0, 0, 0}}, {dc::s00085, 109, {0, 0, 0}},
      {dc::s00086, 111, {0, 0, 0, 1}}, {dc::s00087, 111, {0, 0, 0, 2}}, {dc::s00088, 111, {0, 0, 0, 3}},
      {dc::s00089, 111, {0, 0, 0, 4}},
      {dc::s00090, 113, {0, 0}},
      {dc::s00091, 119, {0, 1}}, {dc::s00092, 119, {0, 2}}, {dc::s00093, 119, {0, 3}}, {dc::s00094, 119, {0, 4}},
      {dc::s00095, 127, {0, 0, 1, 1}}, {dc::s00096, 127, {0, 0, 2, 1}}, {dc::s00097, 127, {0, 0, 3, 1}},
      {dc::s00098, 127, {0, 0, 1, 2}}, {dc::s00099, 127, {0, 0, 2, 2}}, {dc::s00100, 127, {0, 0, 3, 2}},
      {dc::s00101, 130, {0}}, {dc::s00102, 131, {0}},
      {dc::s00103, 134, {0, 1}}, {dc::s00104, 134, {0, 2}}, {dc::s00105, 134, {0, 3}},
  };
  form_all();
  std::map<int, std::vector<int>> written;  // per target, the times each element was written
  for (const SliceRow& r : rows) {
    const std::vector<float> before = values(r.target);
    const std::array<int, 7> ext = dc::storage_extents(r.target, tables::pvinc5.ssz);
    std::vector<int>& w = written[r.target];
    w.resize(before.size());
    std::string err;
    const std::string out = run(r.routine, err);
    ASSERT_EQ(err, "") << out;
    const std::vector<float> after = values(r.target);
    for (std::size_t n = 0; n < before.size(); ++n) {
      bool in = true;
      std::size_t rest = n;
      for (int dim = 0; dim < 5; ++dim) {
        const int i = int(rest % std::size_t(ext[dim])) + 1;
        rest /= std::size_t(ext[dim]);
        if (r.fixed[dim] != 0 && r.fixed[dim] != i) in = false;
      }
      if (in) {
        ++w[n];
        EXPECT_NE(after[n], before[n]) << r.target << " element " << n;
      } else {
        EXPECT_TRUE(same_bits(after[n], before[n])) << r.target << " element " << n;
      }
    }
  }
  // Together the routines of each target write every element once.
  for (const auto& [k, w] : written) EXPECT_EQ(std::count(w.begin(), w.end(), 1), long(w.size())) << k;
}

TEST_F(DecompTaxFormulas, CopiesTakeTheRightSourcesBitForBit) {
  form_all();
  coef(61).at(2, 1) = -0.0f;
  coef(64).at(3, 3, 2, 2) = std::nanf("");
  std::string err;
  for (engine::FormulaRoutine s : {dc::s00044, dc::s00047, dc::s00048}) run(s, err);
  for (int i3 = 1; i3 <= 2; ++i3)
    for (int i1 = 1; i1 <= 3; ++i1) EXPECT_TRUE(same_bits(coef(64).at(i1, 1, i3, 2), coef(61).at(i1, i3)));
  run(dc::s00049, err);
  for (int i4 = 1; i4 <= 2; ++i4)
    for (int i3 = 1; i3 <= 2; ++i3)
      for (int i2 = 1; i2 <= 4; ++i2)
        for (int i1 = 1; i1 <= 3; ++i1)
          EXPECT_TRUE(same_bits(coef(72).at(i1, i2, i3, i4, 1), coef(i4 == 1 ? 65 : 66).at(i1, i2, i3)));
  // PRIVATE reads position 2 of set 17 of ATAX, GOVT position 3.
  run(dc::s00056, err);
  run(dc::s00063, err);
  for (int i3 = 1; i3 <= 2; ++i3)
    for (int i2 = 1; i2 <= 2; ++i2)
      for (int i1 = 1; i1 <= 3; ++i1) {
        EXPECT_TRUE(same_bits(coef(81).at(i1, i2, i3, 1), coef(64).at(i1, 2, i2, i3)));
        EXPECT_TRUE(same_bits(coef(90).at(i1, i2, i3, 1), coef(64).at(i1, 3, i2, i3)));
      }
  // TRADE crosses the two positions of TTAX over.
  for (engine::FormulaRoutine s : {dc::s00070, dc::s00071, dc::s00076, dc::s00077}) run(s, err);
  EXPECT_EQ(err, "");
  for (int i3 = 1; i3 <= 2; ++i3)
    for (int i2 = 1; i2 <= 2; ++i2)
      for (int i1 = 1; i1 <= 3; ++i1) {
        EXPECT_TRUE(same_bits(coef(93).at(i1, i2, i3, 1), coef(91).at(i1, i2, i3)));
        EXPECT_TRUE(same_bits(coef(93).at(i1, i2, i3, 2), coef(92).at(i1, i2, i3)));
        EXPECT_TRUE(same_bits(coef(105).at(i1, i2, i3, 1, 1), coef(92).at(i1, i2, i3)));
        EXPECT_TRUE(same_bits(coef(105).at(i1, i2, i3, 1, 2), coef(91).at(i1, i2, i3)));
      }
  // A flag 'n' leaves the slice as it was.
  coef(59).at(1, 1) = 1234.0f;
  run(dc::s00042, err, 0, 'n');
  EXPECT_NE(coef(64).at(1, 2, 1, 1), 1234.0f);
}

// UVOA, UVOM, UOUTAX and OUTPUT's layers computed here in the order and with
// the rounding points of the formulas, on two sets of maps: the default ones
// and one where set 8 reaches the first endowment's place in set 10 (so the
// later formula's values stand there) and leaves position 4 unreached.
TEST_F(DecompTaxFormulas, OutputValuesThroughTheSubsetMaps) {
  std::vector<std::vector<int>> shifted = decomptest::default_maps();
  shifted[8] = {1, 2, 3, 5};
  for (const auto& maps : {decomptest::default_maps(), shifted}) {
    dc::decomp_c1.reset();
    form_all(maps);
    std::vector<float> uvoa = values(54), uvom = values(55), uvdm = values(50);
    const int n10 = set_size(10);
    auto at = [&](std::vector<float>& v, int e, int r) -> float& { return v[std::size_t(e - 1 + (r - 1) * n10)]; };
    auto sum = [](int n, const std::function<double(int)>& term) {
      float s = 0.0f;
      for (int k = 1; k <= n; ++k) s = static_cast<float>(double(s) + term(k));
      return s;
    };
    for (int r = 1; r <= 2; ++r) {
      for (int c = 1; c <= 3; ++c) {
        const float s = sum(4, [&](int j) { return d(coef(36).at(c, j, r)); });
        uvdm[std::size_t(c - 1 + (r - 1) * 3)] = static_cast<float>(d(coef(34).at(c, r)) + d(coef(35).at(c, r)) + d(s));
      }
    }
    for (int r = 1; r <= 2; ++r)
      for (int e = 1; e <= 2; ++e) at(uvoa, map(7, map(5, e)), r) = coef(52).at(e, r);
    for (int r = 1; r <= 2; ++r) {
      for (int j = 1; j <= 4; ++j) {
        const float endw = sum(2, [&](int k) { return d(coef(53).at(k, j, r)); });
        const float trad = sum(3, [&](int k) { return d(coef(37).at(k, j, r)) + d(coef(38).at(k, j, r)); });
        at(uvoa, map(9, j), r) = static_cast<float>(d(trad) + d(endw));
      }
    }
    for (int r = 1; r <= 2; ++r)
      for (int e = 1; e <= 2; ++e)
        at(uvom, map(7, map(5, e)), r) = sum(4, [&](int j) { return d(coef(49).at(e, j, r)); });
    for (int sub : {1, 2}) {
      for (int r = 1; r <= 2; ++r) {
        for (int i = 1; i <= set_size(sub == 1 ? 3 : 4); ++i) {
          const int p = map(sub, i);
          const float t = sum(2, [&](int j) { return d(coef(40).at(p, r, j)); });
          double v = d(uvdm[std::size_t(p - 1 + (r - 1) * 3)]) + d(t);
          if (sub == 1) v += d(coef(51).at(i, r));
          at(uvom, map(9, map(3, p)), r) = static_cast<float>(v);
        }
      }
    }
    for (int r = 1; r <= 2; ++r) at(uvom, map(9, map(4, 1)), r) = at(uvoa, map(9, map(4, 1)), r);
    std::string err;
    for (engine::FormulaRoutine s : {dc::s00029, dc::s00030, dc::s00031, dc::s00032, dc::s00033, dc::s00034,
                                     dc::s00035, dc::s00036, dc::s00039, dc::s00040}) {
      run(s, err);
      ASSERT_EQ(err, "");
    }
    EXPECT_EQ(values(50), uvdm);
    EXPECT_EQ(values(54), uvoa);
    EXPECT_EQ(values(55), uvom);
    for (int r = 1; r <= 2; ++r) {
      for (int e = 1; e <= n10; ++e) {
        // The fill makes UVOM 0 at one place: the guard gives the default 0.
        const float num = static_cast<float>(d(at(uvom, e, r)) - d(at(uvoa, e, r)));
        const float q = at(uvom, e, r) != 0.0f ? num / at(uvom, e, r) : 0.0f;
        EXPECT_EQ(coef(56).at(e, r), static_cast<float>(100.0 * d(q)));
        EXPECT_TRUE(same_bits(coef(57).at(e, r, 4), coef(56).at(e, r)));
        EXPECT_TRUE(same_bits(coef(57).at(e, r, 3), coef(48).at(e, r)));
      }
    }
  }
  // With the shifted maps position 4 of set 10 keeps its fill in both.
  EXPECT_EQ(coef(54).at(4, 1), static_cast<float>(54 + 3.0 / 7.0));
  EXPECT_EQ(coef(55).at(4, 2), static_cast<float>(55 + 9.0 / 7.0));
}

TEST_F(DecompTaxFormulas, UvoaSumOrder) {
  form_all();
  // Three elements of set 8 in region 1, each where another order of the
  // sums rounds differently:
  // A: the pair (-1, 2^-60) added as one term to the partial sum 1 gives 0;
  //    added one operand at a time it would leave 2^-60.
  // B: set 6 sums to 1, set 2 to 2^-23: 1 + 2^-23; one running partial sum
  //    starting with set 6 would lose each 2^-24 and give 1.
  // C: set 2 sums to 2^-24, set 6 to 1 - 1 = 0: 2^-24; one running partial
  //    sum starting with set 2 would give (2^-24 + 1) - 1 = 0.
  const float tiny = std::ldexp(1.0f, -24), tinier = std::ldexp(1.0f, -60);
  struct Terms {
    float c53[2];
    float c37[3];
    float c38[3];
    float want;
  };
  const Terms t[] = {
      {{0.0f, 0.0f}, {1.0f, -1.0f, 0.0f}, {0.0f, tinier, 0.0f}, 0.0f},
      {{1.0f, 0.0f}, {tiny, tiny, 0.0f}, {0.0f, 0.0f, 0.0f}, 1.0f + 2 * tiny},
      {{1.0f, -1.0f}, {tiny, 0.0f, 0.0f}, {0.0f, 0.0f, 0.0f}, tiny},
  };
  for (int j = 1; j <= 3; ++j) {
    for (int k = 1; k <= 2; ++k) coef(53).at(k, j, 1) = t[j - 1].c53[k - 1];
    for (int k = 1; k <= 3; ++k) {
      coef(37).at(k, j, 1) = t[j - 1].c37[k - 1];
      coef(38).at(k, j, 1) = t[j - 1].c38[k - 1];
    }
  }
  std::string err;
  run(dc::s00031, err);
  EXPECT_EQ(err, "");
  for (int j = 1; j <= 3; ++j) EXPECT_EQ(coef(54).at(map(9, j), 1), t[j - 1].want) << j;
}

TEST_F(DecompTaxFormulas, EmptySetsLeaveTargetsAlone) {
  form_all();
  // An empty set 8: UVDM is C00034 + C00035; UVOA's positions that set 8
  // reaches keep their values.
  tables::pvinc5.ssz(8) = 0;
  const std::vector<float> uvoa = values(54);
  std::string err;
  run(dc::s00029, err);
  run(dc::s00031, err);
  EXPECT_EQ(coef(50).at(2, 1), static_cast<float>(d(coef(34).at(2, 1)) + d(coef(35).at(2, 1))));
  EXPECT_EQ(values(54), uvoa);
  // An empty set 1: nothing changes, the guard counts nothing.
  tables::pvinc5.ssz(8) = 4;
  tables::pvinc5.ssz(1) = 0;
  coef(46).at(1, 1) = coef(5).at(1, 1) = 0.0f;
  const std::vector<float> boutax = values(48), firm = values(72);
  const std::string out = run(dc::s00028, err, 1) + run(dc::s00052, err, 1);
  EXPECT_EQ(err, "");
  EXPECT_EQ(out, "");
  EXPECT_EQ(values(48), boutax);
  EXPECT_EQ(values(72), firm);
}

// The strict guard in the other routines that use it: the element where a
// nonzero meets a zero base holds 100 (a rate) or 1 (a share of TOT).
TEST_F(DecompTaxFormulas, StrictGuardInEveryRoutineThatHasIt) {
  struct Case {
    engine::FormulaRoutine routine;
    const char* name;
    int num, base, target;
    float want;
  };
  const Case cases[] = {
      {dc::s00073, "S00073", 97, 97, 98, 100.0f},   // nonzero difference: C00039's fill over C00097 = 0
      {dc::s00074, "S00074", 99, 100, 101, 100.0f},
      {dc::s00075, "S00075", 102, 102, 103, 100.0f},
      {dc::s00084, "S00084", 2, 43, 108, 100.0f},
      {dc::s00085, "S00085", 53, 49, 109, 100.0f},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    dc::decomp_c1.reset();
    form_all();
    dc::decomp_c1.c[std::size_t(c.base)][0] = 0.0f;
    if (c.num != c.base) dc::decomp_c1.c[std::size_t(c.num)][0] = 2.0f;
    std::string err;
    const std::string out = run(c.routine, err, 1);
    EXPECT_EQ(err, "E-Unexpected division of nonzero by zero");
    EXPECT_TRUE(has(out, std::string("(ERROR RETURN FROM ROUTINE: ") + c.name + ")")) << out;
    EXPECT_EQ(dc::decomp_c1.c[std::size_t(c.target)][0], c.want);
    EXPECT_NE(dc::decomp_c1.c[std::size_t(c.target)][1], 100.0f);  // the next element computed as usual
  }
}

// The shares of TOT: the double sum over the slices at position 1 of set 20,
// with the worked examples on one region and two traded commodities.
TEST_F(DecompTaxFormulas, TermsOfTradeShares) {
  form_all();
  tables::pvinc5_t& t = tables::pvinc5;
  t.ssz(1) = 1;
  t.ssz(2) = 2;
  const engine::FArr tot = coef(127);
  const float parts[3][2] = {{1.0f, 2.0f}, {3.0f, 0.0f}, {0.0f, 0.0f}};
  for (int k1 = 1; k1 <= 3; ++k1)
    for (int k2 = 1; k2 <= 2; ++k2) tot.at(k2, 1, k1, 1) = parts[k1 - 1][k2 - 1];
  coef(11).at(1) = 6.0f;
  coef(126).at(1, 1) = 2.0f;
  coef(126).at(2, 1) = 3.0f;
  coef(124).at(1, 1) = 1.0f;  // 6 * 1 / 6
  coef(125).at(2, 1) = 0.5f;  // 6 * 0.5 / 6
  std::string err;
  run(dc::s00100, err);
  EXPECT_EQ(tot.at(1, 1, 3, 2), -2.0f);
  EXPECT_EQ(tot.at(2, 1, 3, 2), -3.0f);
  run(dc::s00098, err);
  run(dc::s00099, err);
  EXPECT_EQ(err, "");
  EXPECT_EQ(tot.at(1, 1, 1, 2), 1.0f);
  EXPECT_EQ(tot.at(2, 1, 2, 2), 0.5f);
  EXPECT_EQ(tot.at(1, 1, 3, 2), -2.0f);  // s00098 and s00099 leave (3, 2) alone
  // The worked example of the world-price share: 2 * 3 / 12.
  coef(11).at(1) = 2.0f;
  coef(124).at(1, 1) = 3.0f;
  tot.at(1, 1, 3, 1) = 6.0f;
  run(dc::s00098, err);
  EXPECT_EQ(tot.at(1, 1, 1, 2), 0.5f);
  // A zero sum: zero numerators take the zero/zero default, counted; one
  // nonzero numerator gives 1 and the error, after every element.
  for (int k1 = 1; k1 <= 3; ++k1)
    for (int k2 = 1; k2 <= 2; ++k2) tot.at(k2, 1, k1, 1) = 0.0f;
  tot.at(1, 1, 2, 1) = 5.0f;
  tot.at(1, 1, 3, 1) = -5.0f;
  coef(126).at(1, 1) = coef(126).at(2, 1) = 0.0f;
  engine::pvzdi.dzz = 0.25f;
  std::string out = run(dc::s00100, err, 1);
  EXPECT_EQ(err, "");
  EXPECT_TRUE(has(out, "(Number of ZERO DIVIDED BY ZERO operations was 2.)")) << out;
  EXPECT_EQ(tot.at(1, 1, 3, 2), 0.25f);
  EXPECT_EQ(tot.at(2, 1, 3, 2), 0.25f);
  coef(126).at(2, 1) = 1.0f;
  out = run(dc::s00100, err, 1);
  EXPECT_EQ(err, "E-Unexpected division of nonzero by zero");
  EXPECT_FALSE(has(out, "DIVIDED BY ZERO")) << out;
  EXPECT_EQ(tot.at(1, 1, 3, 2), 0.25f);
  EXPECT_EQ(tot.at(2, 1, 3, 2), 1.0f);
}

TEST_F(DecompTaxFormulas, NetInvestmentThroughTheCapitalGoodsMaps) {
  // Subset 4 sends the capital good to position 3 of set 8, subset 9
  // position 3 to position 6 of set 10.
  std::vector<std::vector<int>> maps = decomptest::default_maps();
  maps[3] = {3};
  maps[8] = {1, 2, 6, 4};
  form_all(maps);
  coef(97).at(1, 1, 1) = 0.0f;  // keeps BEXTAX out of it
  std::string err;
  for (engine::FormulaRoutine s : {dc::s00101, dc::s00102, dc::s00103}) run(s, err);
  EXPECT_EQ(err, "");
  for (int r = 1; r <= 2; ++r) {
    const float netinv = static_cast<float>(d(static_cast<float>(0.0 + d(coef(5).at(6, r)))) - d(coef(129).at(r)));
    EXPECT_EQ(coef(130).at(r), netinv);
    EXPECT_EQ(coef(131).at(r), static_cast<float>(d(netinv) - d(coef(128).at(r))));
    EXPECT_TRUE(same_bits(coef(134).at(r, 1), coef(131).at(r)));
  }
  // No capital goods: NETINV is -C00129.
  tables::pvinc5.ssz(5) = 0;
  run(dc::s00101, err);
  EXPECT_EQ(coef(130).at(2), -coef(129).at(2));
  // CNTendw is the transpose of C00112; -0 and NaN pass unchanged.
  coef(112).at(2, 1) = -0.0f;
  run(dc::s00090, err);
  for (int i1 = 1; i1 <= 2; ++i1)
    for (int i2 = 1; i2 <= 2; ++i2) EXPECT_TRUE(same_bits(coef(113).at(i1, i2), coef(112).at(i2, i1)));
  // TOT's sign change of 0 gives -0.
  coef(126).at(1, 1) = 0.0f;
  run(dc::s00097, err);
  EXPECT_TRUE(same_bits(coef(127).at(1, 1, 3, 1), -0.0f));
}

// With every formula's work shared among three helpers however small it is
// (a region or a few elements a piece), every routine gives the same bits,
// zero-divide reports and error as alone: zeros over zeros at the same
// positions of every coefficient, then also a nonzero over zero in the
// second region of a strict rate, a helper's piece.
TEST_F(DecompTaxFormulas, SharedAmongHelpersEveryRoutineGivesTheSameBitsReportsAndErrors) {
  form_all();
  for (bool nonzero_over_zero : {false, true}) {
    SCOPED_TRACE(nonzero_over_zero ? "a nonzero over zero" : "zeros over zeros");
    modeltest::expect_same_when_shared(
        [&] {
          fill_values();
          for (int k = 1; k <= dc::kNumCoefficients; ++k) {
            engine::CoefVec& c = dc::decomp_c1.c[std::size_t(k)];
            for (std::size_t n = 0; n < c.size(); ++n)
              if (n % 5 == 2) c[n] = 0.0f;
          }
          if (nonzero_over_zero) {
            coef(94).at(3, 2, 2) = 7.0f;  // BIMTAX of S00072 over a zero
            coef(95).at(3, 2, 2) = 0.0f;
          }
          modeltest::FormulaOutcome o;
          for (engine::FormulaRoutine s : decomptest::kAllRoutines)
            if (o.err.empty()) o.out += run(s, o.err, 1);
          for (int k = 1; k <= dc::kNumCoefficients; ++k) o.c.push_back(values(k));
          return o;
        },
        nonzero_over_zero ? "ERROR RETURN FROM ROUTINE: S00072" : "ZERO DIVIDED BY ZERO");
  }
}

}  // namespace
