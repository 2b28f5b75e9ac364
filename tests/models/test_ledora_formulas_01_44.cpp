// The formulas of ledora's second sequencer on a small model (2 regions, 3
// traded commodities of which 1 margin and 2 non-margin, 1 capital good, 2
// endowments) with explicit subset maps that overlap and leave positions
// unreached. A reference written here from the formulas, with its own
// indexing and accumulators, gives every expected value bit for bit; each
// formula is checked on every array after it runs, so that positions it does
// not reach keep their earlier values.
#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <cctype>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <functional>
#include <map>
#include <random>
#include <span>

#include "engine/frame.h"
#include "kr_test.h"
#include "ledora_fixture.h"
#include "model_tables.h"
#include "models/ledora/formulas_01_44.h"
#include "models/ledora/formulas_45_112.h"
#include "models/ledora/storage.h"
#include "shared_runs.h"
#include "tables/pvinc5.h"
#include "tables/reset.h"
#include "tables/stores.h"

namespace ld = models::ledora;

namespace {

// Sizes of sets 1 to 10 and the maps of subsets 1 to 9 (subset 8 is not
// read by these formulas).
struct Config {
  const char* name;
  std::array<int, 10> sizes;
  std::map<int, std::vector<int>> maps;
};

// Subset: 1 margin -> traded, 2 non-margin -> traded, 3 traded -> produced,
// 4 capital -> produced, 5 endowments -> demanded, 6 traded -> demanded,
// 7 demanded -> all, 9 produced -> all. Subsets 5 and 6 share position 4 of
// the demanded set and leave position 3 unreached; position 4 of the set of
// all commodities is reached by no formula of VOA or VOM.
const Config kSmall{"small",
                    {2, 3, 1, 2, 1, 2, 1, 4, 5, 6},
                    {{1, {2}},
                     {2, {3, 1}},
                     {3, {2, 4, 1}},
                     {4, {3}},
                     {5, {4, 1}},
                     {6, {2, 4, 5}},
                     {7, {3, 4, 6, 2, 5}},
                     {8, {1}},
                     {9, {5, 6, 1, 2}}}};
// Empty endowments: nothing written through subset 5, its sums are 0.
const Config kNoEndowments{"no endowments",
                           {2, 3, 1, 2, 1, 0, 1, 4, 3, 6},
                           {{1, {2}},
                            {2, {3, 1}},
                            {3, {2, 4, 1}},
                            {4, {3}},
                            {5, {}},
                            {6, {1, 3, 2}},
                            {7, {3, 4, 6}},
                            {8, {1}},
                            {9, {5, 6, 1, 2}}}};
// No margin and no non-margin commodities: VEXPORTS is 0 everywhere.
const Config kNoSubsetsOfTraded{"no margin, no non-margin",
                                {2, 3, 0, 0, 1, 2, 1, 4, 5, 6},
                                {{1, {}},
                                 {2, {}},
                                 {3, {2, 4, 1}},
                                 {4, {3}},
                                 {5, {4, 1}},
                                 {6, {2, 4, 5}},
                                 {7, {3, 4, 6, 2, 5}},
                                 {8, {1}},
                                 {9, {5, 6, 1, 2}}}};
// Nine regions, seven traded commodities: sums over the partner regions of a
// route and over the sectors have enough terms that another order of
// addition rounds differently (checked below), so a formula whose sums are
// advanced together must keep each sum's own order to match. Sums advanced
// in groups of eight meet a whole group and one left over (regions) or a
// whole group (the eight produced commodities). The one margin commodity
// sums its own routes region by region, the six others take the route sums
// of every commodity.
const Config kManyRegions{"many regions",
                          {9, 7, 1, 6, 1, 3, 1, 8, 10, 11},
                          {{1, {6}},
                           {2, {1, 2, 3, 4, 5, 7}},
                           {3, {2, 1, 3, 4, 5, 6, 8}},
                           {4, {7}},
                           {5, {1, 2, 3}},
                           {6, {4, 5, 6, 7, 8, 9, 10}},
                           {7, {1, 2, 3, 4, 5, 6, 7, 8, 9, 10}},
                           {8, {11}},
                           {9, {4, 5, 6, 7, 8, 9, 11, 10}}}};
// One region: every sum over the regions has one term.
const Config kOneRegion{"one region",
                        {1, 3, 1, 2, 1, 2, 1, 4, 5, 6},
                        {{1, {3}},
                         {2, {1, 2}},
                         {3, {1, 2, 3}},
                         {4, {4}},
                         {5, {2, 3}},
                         {6, {1, 4, 5}},
                         {7, {1, 2, 3, 4, 5}},
                         {8, {1}},
                         {9, {6, 5, 4, 3}}}};

using Routine = void (*)(const engine::FormulaArgs&, std::string&);
constexpr Routine kRoutines[] = {
    ld::s00001, ld::s00002, ld::s00003, ld::s00004, ld::s00005, ld::s00006, ld::s00007, ld::s00008, ld::s00009,
    ld::s00010, ld::s00011, ld::s00012, ld::s00013, ld::s00014, ld::s00015, ld::s00016, ld::s00017, ld::s00018,
    ld::s00019, ld::s00020, ld::s00021, ld::s00022, ld::s00023, ld::s00024, ld::s00025, ld::s00026, ld::s00027,
    ld::s00028, ld::s00029, ld::s00030, ld::s00031, ld::s00032, ld::s00033, ld::s00034, ld::s00035, ld::s00036,
    ld::s00037, ld::s00038, ld::s00039, ld::s00040, ld::s00041, ld::s00042, ld::s00043, ld::s00044};

// The expected values: a copy of every coefficient, indexed with the
// coefficient's sets from the model tables and the sizes of the
// configuration.
struct Ref {
  std::array<std::vector<float>, 83> c;
  std::vector<std::vector<int>> sets{83};
  std::array<int, 23> size{};
  std::map<int, std::vector<int>> maps;

  float& v(int k, int i1 = 1, int i2 = 1, int i3 = 1, int i4 = 1) {
    const int idx[4] = {i1, i2, i3, i4};
    long off = 0, stride = 1;
    for (std::size_t d = 0; d < sets[std::size_t(k)].size(); ++d) {
      const int n = size[std::size_t(sets[std::size_t(k)][d])];
      EXPECT_TRUE(idx[d] >= 1 && idx[d] <= n) << "C" << k << " index " << d;
      off += (idx[d] - 1) * stride;
      stride *= n;
    }
    return c[std::size_t(k)].at(std::size_t(off));
  }
  int m(int s, int x) { return maps.at(s).at(std::size_t(x - 1)); }
  int n(int set) { return size[std::size_t(set)]; }
};

// acc + term, rounded to single precision.
float add(float acc, double term) { return static_cast<float>(static_cast<double>(acc) + term); }
double d(float x) { return static_cast<double>(x); }

// The formulas in statement order, as the reference computes them.
std::vector<std::function<void(Ref&)>> reference() {
  std::vector<std::function<void(Ref&)>> f;
  // VPA, PRIVEXP
  f.push_back([](Ref& R) {
    for (int r = 1; r <= R.n(1); ++r)
      for (int g = 1; g <= R.n(2); ++g) R.v(25, g, r) = float(d(R.v(6, g, r)) + d(R.v(7, g, r)));
  });
  f.push_back([](Ref& R) {
    for (int r = 1; r <= R.n(1); ++r) {
      float a = 0;
      for (int g = 1; g <= R.n(2); ++g) a = add(a, R.v(25, g, r));
      R.v(26, r) = a;
    }
  });
  // VFA
  f.push_back([](Ref& R) {
    for (int r = 1; r <= R.n(1); ++r)
      for (int j = 1; j <= R.n(8); ++j)
        for (int i = 1; i <= R.n(6); ++i) R.v(27, R.m(5, i), j, r) = R.v(2, i, j, r);
  });
  f.push_back([](Ref& R) {
    for (int r = 1; r <= R.n(1); ++r)
      for (int j = 1; j <= R.n(8); ++j)
        for (int g = 1; g <= R.n(2); ++g) R.v(27, R.m(6, g), j, r) = float(d(R.v(4, g, j, r)) + d(R.v(5, g, j, r)));
  });
  // VOA
  f.push_back([](Ref& R) {
    for (int r = 1; r <= R.n(1); ++r)
      for (int i = 1; i <= R.n(6); ++i) R.v(28, R.m(7, R.m(5, i)), r) = R.v(1, i, r);
  });
  f.push_back([](Ref& R) {
    for (int r = 1; r <= R.n(1); ++r)
      for (int j = 1; j <= R.n(8); ++j) {
        float a = 0;
        for (int i = 1; i <= R.n(9); ++i) a = add(a, R.v(27, i, j, r));
        R.v(28, R.m(9, j), r) = a;
      }
  });
  // REGINV
  f.push_back([](Ref& R) {
    for (int r = 1; r <= R.n(1); ++r) {
      float a = 0;
      for (int k = 1; k <= R.n(5); ++k) a = add(a, R.v(28, R.m(9, R.m(4, k)), r));
      R.v(29, r) = a;
    }
  });
  // VGA, GOVEXP
  f.push_back([](Ref& R) {
    for (int r = 1; r <= R.n(1); ++r)
      for (int g = 1; g <= R.n(2); ++g) R.v(30, g, r) = float(d(R.v(8, g, r)) + d(R.v(9, g, r)));
  });
  f.push_back([](Ref& R) {
    for (int r = 1; r <= R.n(1); ++r) {
      float a = 0;
      for (int g = 1; g <= R.n(2); ++g) a = add(a, R.v(30, g, r));
      R.v(31, r) = a;
    }
  });
  // VEXPORTS
  f.push_back([](Ref& R) {
    for (int r = 1; r <= R.n(1); ++r) {
      float first = 0;
      for (int s = 1; s <= R.n(1); ++s) {
        float in = 0;
        for (int m = 1; m <= R.n(4); ++m) in = add(in, R.v(22, R.m(2, m), r, s));
        first = add(first, in);
      }
      float second = 0;
      for (int i = 1; i <= R.n(3); ++i) {
        float in = 0;
        for (int s = 1; s <= R.n(1); ++s) in = add(in, R.v(22, R.m(1, i), r, s));
        second = float(d(second) + d(in) + d(R.v(13, i, r)));
      }
      R.v(32, r) = float(d(first) + d(second));
    }
  });
  // VIMPORTS
  f.push_back([](Ref& R) {
    for (int r = 1; r <= R.n(1); ++r) {
      float a = 0;
      for (int s = 1; s <= R.n(1); ++s) {
        float in = 0;
        for (int g = 1; g <= R.n(2); ++g) in = add(in, R.v(23, g, s, r));
        a = add(a, in);
      }
      R.v(33, r) = a;
    }
  });
  // GDPEXP
  for (int k : {26, 29, 31, 32})
    f.push_back([k, e = int(f.size()) - 10](Ref& R) {
      for (int r = 1; r <= R.n(1); ++r) R.v(34, r, e) = R.v(k, r);
    });
  f.push_back([](Ref& R) {
    for (int r = 1; r <= R.n(1); ++r) R.v(34, r, 5) = -R.v(33, r);
  });
  // NETFACTINC
  f.push_back([](Ref& R) {
    for (int r = 1; r <= R.n(1); ++r) {
      float a = 0;
      for (int i = 1; i <= R.n(6); ++i) a = add(a, R.v(28, R.m(7, R.m(5, i)), r));
      R.v(35, r) = float(d(a) - d(R.v(11, r)));
    }
  });
  // VDM
  f.push_back([](Ref& R) {
    for (int r = 1; r <= R.n(1); ++r)
      for (int g = 1; g <= R.n(2); ++g) {
        float a = 0;
        for (int j = 1; j <= R.n(8); ++j) a = add(a, R.v(16, g, j, r));
        R.v(36, g, r) = float(d(R.v(18, g, r)) + d(R.v(20, g, r)) + d(a));
      }
  });
  // VOM
  f.push_back([](Ref& R) {
    for (int r = 1; r <= R.n(1); ++r)
      for (int i = 1; i <= R.n(6); ++i) {
        float a = 0;
        for (int j = 1; j <= R.n(8); ++j) a = add(a, R.v(14, i, j, r));
        R.v(37, R.m(7, R.m(5, i)), r) = a;
      }
  });
  for (int sub : {1, 2})
    f.push_back([sub](Ref& R) {
      for (int r = 1; r <= R.n(1); ++r)
        for (int i = 1; i <= R.n(sub == 1 ? 3 : 4); ++i) {
          const int c = R.m(sub, i);
          float a = 0;
          for (int s = 1; s <= R.n(1); ++s) a = add(a, R.v(12, c, r, s));
          double x = d(R.v(36, c, r)) + d(a);
          if (sub == 1) x += d(R.v(13, i, r));
          R.v(37, R.m(9, R.m(3, c)), r) = float(x);
        }
    });
  f.push_back([](Ref& R) {
    for (int r = 1; r <= R.n(1); ++r)
      for (int k = 1; k <= R.n(5); ++k) R.v(37, R.m(9, R.m(4, k)), r) = R.v(28, R.m(9, R.m(4, k)), r);
  });
  // NETAXES
  f.push_back([](Ref& R) {
    for (int r = 1; r <= R.n(1); ++r) {
      float t[10] = {};
      for (int a = 1; a <= R.n(10); ++a) t[0] = float(d(t[0]) + d(R.v(37, a, r)) - d(R.v(28, a, r)));
      for (int j = 1; j <= R.n(8); ++j) {
        float in = 0;
        for (int a = 1; a <= R.n(6); ++a) in = float(d(in) + d(R.v(27, R.m(5, a), j, r)) - d(R.v(14, a, j, r)));
        t[1] = add(t[1], in);
      }
      const int pairs[4][2] = {{6, 17}, {7, 18}, {8, 19}, {9, 20}};
      for (int p = 0; p < 4; ++p)
        for (int c = 1; c <= R.n(2); ++c)
          t[2 + p] = float(d(t[2 + p]) + d(R.v(pairs[p][0], c, r)) - d(R.v(pairs[p][1], c, r)));
      for (int p = 0; p < 2; ++p)
        for (int j = 1; j <= R.n(8); ++j) {
          float in = 0;
          for (int c = 1; c <= R.n(2); ++c) in = float(d(in) + d(R.v(4 + p, c, j, r)) - d(R.v(15 + p, c, j, r)));
          t[6 + p] = add(t[6 + p], in);
        }
      for (int c = 1; c <= R.n(2); ++c) {
        float in = 0;
        for (int s = 1; s <= R.n(1); ++s) in = float(d(in) + d(R.v(22, c, r, s)) - d(R.v(12, c, r, s)));
        t[8] = add(t[8], in);
      }
      for (int c = 1; c <= R.n(2); ++c) {
        float in = 0;
        for (int s = 1; s <= R.n(1); ++s) in = float(d(in) + d(R.v(21, c, s, r)) - d(R.v(23, c, s, r)));
        t[9] = add(t[9], in);
      }
      double sum = d(t[0]);
      for (int k = 1; k < 10; ++k) sum += d(t[k]);
      R.v(38, r) = float(sum);
    }
  });
  // GDPSRC
  for (int k : {35, 38, 11})
    f.push_back([k, e = int(f.size()) - 22](Ref& R) {
      for (int r = 1; r <= R.n(1); ++r) R.v(39, r, e) = R.v(k, r);
    });
  // NETINV, CAPITALACCT
  f.push_back([](Ref& R) {
    for (int r = 1; r <= R.n(1); ++r) R.v(40, r) = float(d(R.v(29, r)) - d(R.v(11, r)));
  });
  f.push_back([](Ref& R) {
    for (int r = 1; r <= R.n(1); ++r) R.v(41, r, 1) = R.v(3, r);
  });
  f.push_back([](Ref& R) {
    for (int r = 1; r <= R.n(1); ++r) R.v(41, r, 2) = -R.v(40, r);
  });
  // CURRENTACCT
  for (int sub : {1, 2})
    f.push_back([sub](Ref& R) {
      for (int r = 1; r <= R.n(1); ++r)
        for (int j = 1; j <= R.n(sub == 1 ? 3 : 4); ++j) {
          float a = 0;
          for (int s = 1; s <= R.n(1); ++s) a = add(a, R.v(22, R.m(sub, j), r, s));
          R.v(42, r, 1, R.m(sub, j)) = sub == 1 ? float(d(R.v(13, j, r)) + d(a)) : a;
        }
    });
  f.push_back([](Ref& R) {
    for (int r = 1; r <= R.n(1); ++r)
      for (int c = 1; c <= R.n(2); ++c) {
        float a = 0;
        for (int s = 1; s <= R.n(1); ++s) a = add(a, R.v(23, c, s, r));
        R.v(42, r, 2, c) = float(-d(a));
      }
  });
  // VALEXPORTS, VALIMPORTS, CIFDECOMP: {target, element, first, second}
  const int bil[6][4] = {{43, 1, 12, 0},  {43, 2, 22, 12}, {44, 1, 23, 0},
                         {44, 2, 21, 23}, {45, 1, 22, 0},  {45, 2, 23, 22}};
  for (const auto& b : bil)
    f.push_back([t = b[0], e = b[1], x = b[2], y = b[3]](Ref& R) {
      for (int dd = 1; dd <= R.n(1); ++dd)
        for (int s = 1; s <= R.n(1); ++s)
          for (int c = 1; c <= R.n(2); ++c)
            R.v(t, c, s, dd, e) = y == 0 ? R.v(x, c, s, dd) : float(d(R.v(x, c, s, dd)) - d(R.v(y, c, s, dd)));
    });
  // OUTDISP
  f.push_back([](Ref& R) {
    for (int r = 1; r <= R.n(1); ++r)
      for (int k = 1; k <= R.n(16); ++k)
        for (int c = 1; c <= R.n(2); ++c) R.v(46, c, k, r) = 0.0f;
  });
  f.push_back([](Ref& R) {
    for (int r = 1; r <= R.n(1); ++r)
      for (int c = 1; c <= R.n(2); ++c) R.v(46, c, 1, r) = R.v(36, c, r);
  });
  f.push_back([](Ref& R) {
    for (int r = 1; r <= R.n(1); ++r)
      for (int j = 1; j <= R.n(3); ++j) R.v(46, R.m(1, j), 2, r) = R.v(13, j, r);
  });
  f.push_back([](Ref& R) {
    for (int r = 1; r <= R.n(1); ++r)
      for (int c = 1; c <= R.n(2); ++c) {
        float a = 0;
        for (int s = 1; s <= R.n(1); ++s) a = add(a, R.v(12, c, r, s));
        R.v(46, c, 3, r) = a;
      }
  });
  // DOMSALESDISP, elements 1 and 2 only
  f.push_back([](Ref& R) {
    for (int r = 1; r <= R.n(1); ++r)
      for (int c = 1; c <= R.n(2); ++c) {
        float a = 0;
        for (int j = 1; j <= R.n(8); ++j) a = add(a, R.v(16, c, j, r));
        R.v(47, c, 1, r) = a;
      }
  });
  f.push_back([](Ref& R) {
    for (int r = 1; r <= R.n(1); ++r)
      for (int c = 1; c <= R.n(2); ++c) R.v(47, c, 2, r) = R.v(18, c, r);
  });
  return f;
}

class FormulaFixture : public krtest::RunTest {
 protected:
  void SetUp() override {
    krtest::RunTest::SetUp();
    ld::ledora_c1.reset();
  }
  void TearDown() override {
    ld::ledora_c1.reset();
    krtest::RunTest::TearDown();
  }

  // Sizes, maps and coefficients of the configuration; every coefficient is
  // filled with values of mixed sign and magnitude, so that a change of
  // accumulation order changes the rounded results.
  void build(const Config& cfg) {
    tables::reset_tables();
    ld::ledora_c1.reset();
    ASSERT_NO_FATAL_FAILURE(ledoratest::place_sets(cfg.sizes, cfg.maps));
    ref.size.fill(0);
    for (int s = 1; s <= 22; ++s) ref.size[std::size_t(s)] = tables::pvinc5.ssz(s);
    ref.maps = cfg.maps;
    std::mt19937 gen(20261214);
    std::uniform_real_distribution<float> mant(-1.0f, 1.0f);
    std::uniform_int_distribution<int> expo(-6, 12);
    for (const modeltest::CoefRow& row : modeltest::ledora_tables().coefficients) {
      const std::size_t k = std::size_t(row.no);
      ref.sets[k] = row.sets;
      std::size_t n = 1;
      for (int s : row.sets) n *= std::size_t(ref.size[std::size_t(s)]);
      engine::CoefVec& c = ld::ledora_c1.c[k];
      c.resize(n);
      for (float& x : c) x = std::ldexp(mant(gen), expo(gen));
      ld::ledora_c1.allocated[k] = true;
    }
    // Equal large values in the two operands of a difference, at a term
    // after the first of a sum: (partial + x) - y then differs from
    // partial + (x - y).
    const int pairs[][3] = {{6, 17, 1}, {22, 12, 6}, {21, 23, 3}};
    for (const auto& [x, y, at] : pairs) {
      engine::CoefVec& a = ld::ledora_c1.c[std::size_t(x)];
      engine::CoefVec& b = ld::ledora_c1.c[std::size_t(y)];
      if (std::size_t(at) < a.size()) a[std::size_t(at)] = b[std::size_t(at)] = 0x1p60f;
    }
  }
  void take_reference() {
    for (std::size_t k = 1; k <= 82; ++k) ref.c[k].assign(ld::ledora_c1.c[k].begin(), ld::ledora_c1.c[k].end());
  }
  // Coefficients whose stored bits differ from the reference's.
  std::string differing() {
    std::string out;
    for (std::size_t k = 1; k <= 82; ++k) {
      const engine::CoefVec& a = ld::ledora_c1.c[k];
      const std::vector<float>& b = ref.c[k];
      if (a.size() != b.size() || (!a.empty() && std::memcmp(a.data(), b.data(), a.size() * sizeof(float)) != 0)) {
        out += " C" + std::to_string(k);
        for (std::size_t i = 0; i < std::min(a.size(), b.size()); ++i)
          if (std::bit_cast<std::uint32_t>(a[i]) != std::bit_cast<std::uint32_t>(b[i]))
            out += " [" + std::to_string(i) + "] " + std::to_string(a[i]) + " want " + std::to_string(b[i]);
      }
    }
    return out;
  }

  std::string run(Routine s, std::string& err) {
    return krtest::capture([&] { s(engine::FormulaArgs{'y', 1}, err); });
  }

  Ref ref;
};

class LedoraFormulas : public FormulaFixture, public ::testing::WithParamInterface<const Config*> {
 protected:
  void SetUp() override {
    FormulaFixture::SetUp();
    build(*GetParam());
  }
  // Each formula in turn against the reference, every array compared.
  void each_formula_gives_the_reference_bits() {
    take_reference();
    const auto want = reference();
    ASSERT_EQ(want.size(), std::size(kRoutines));
    for (std::size_t n = 0; n < want.size(); ++n) {
      SCOPED_TRACE("formula " + std::to_string(n + 1));
      std::string err;
      const std::string out = krtest::capture([&] { kRoutines[n](engine::FormulaArgs{'y', 1}, err); });
      EXPECT_EQ(err, "");
      EXPECT_EQ(out, "");
      want[n](ref);
      EXPECT_EQ(differing(), "");
    }
  }
};

TEST_P(LedoraFormulas, EachFormulaGivesTheReferenceBitsAndLeavesTheRestAlone) { each_formula_gives_the_reference_bits(); }

// With every formula's work shared among three helpers however small it is,
// each piece a few regions or routes, the values are the same bits.
TEST_P(LedoraFormulas, SharedAmongHelpersEachFormulaGivesTheSameBits) {
  modeltest::SharedAlways shared;
  each_formula_gives_the_reference_bits();
}

TEST_P(LedoraFormulas, FlagNLeavesEveryArrayAsItWas) {
  take_reference();
  for (Routine s : kRoutines) {
    std::string err;
    s(engine::FormulaArgs{'n', 1}, err);
    EXPECT_EQ(err, "");
  }
  EXPECT_EQ(differing(), "");
}

INSTANTIATE_TEST_SUITE_P(Sizes, LedoraFormulas,
                         ::testing::Values(&kSmall, &kNoEndowments, &kNoSubsetsOfTraded, &kOneRegion, &kManyRegions),
                         [](const auto& info) {
                           std::string n = info.param->name;
                           for (char& ch : n)
                             if (!std::isalnum(static_cast<unsigned char>(ch))) ch = '_';
                           return n;
                         });

class LedoraFormulaCases : public FormulaFixture {};

std::uint32_t bits(float x) { return std::bit_cast<std::uint32_t>(x); }

// A zero negated is stored as -0.0: {routine, operand coefficient, target
// coefficient, target's element of region 2}.
TEST_F(LedoraFormulaCases, NegatedZeroIsMinusZero) {
  build(kSmall);
  struct Case {
    Routine s;
    int operand, target;
    long element;
  };
  const Case cases[] = {
      {ld::s00016, 33, 34, 1 + 2 * 4},  // GDPEXP(2, 5) = -VIMPORTS(2)
      {ld::s00029, 40, 41, 1 + 2 * 1},  // CAPITALACCT(2, 2) = -NETINV(2)
      {ld::s00032, 23, 42, 1 + 2 * 1},  // CURRENTACCT(2, 2, 1) = -SUM of VIWS(1, s, 2)
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.target);
    std::fill(ld::ledora_c1.c[std::size_t(c.operand)].begin(), ld::ledora_c1.c[std::size_t(c.operand)].end(), 0.0f);
    std::string err;
    run(c.s, err);
    EXPECT_EQ(err, "");
    EXPECT_EQ(bits(ld::ledora_c1.c[std::size_t(c.target)][std::size_t(c.element)]), bits(-0.0f));
  }
}

TEST_F(LedoraFormulaCases, EmptySubsetsGiveZeroSumsAndWriteNothing) {
  build(kNoSubsetsOfTraded);
  std::string err;
  run(ld::s00010, err);
  EXPECT_EQ(ld::ledora_c1.c[32], engine::CoefVec(2, 0.0f));

  build(kNoEndowments);
  const engine::CoefVec vfa = ld::ledora_c1.c[27];
  run(ld::s00003, err);
  EXPECT_EQ(ld::ledora_c1.c[27], vfa);
  run(ld::s00017, err);
  EXPECT_EQ(ld::ledora_c1.c[35][1], -ld::ledora_c1.c[11][1]);
  EXPECT_EQ(err, "");
}

TEST_F(LedoraFormulaCases, SubsetFormulasReachOnlyTheirMapsPositions) {
  build(kSmall);
  const engine::CoefVec vfa = ld::ledora_c1.c[27], outdisp_before = ld::ledora_c1.c[46];
  std::string err;
  for (Routine s : {ld::s00003, ld::s00004, ld::s00039, ld::s00040, ld::s00041, ld::s00042}) run(s, err);
  ASSERT_EQ(err, "");
  // VFA: demanded position 3 is in neither map; position 4 holds the second
  // formula's value.
  const engine::CoefVec& now = ld::ledora_c1.c[27];
  for (std::size_t jr = 0; jr < 8; ++jr) {
    EXPECT_EQ(bits(now[jr * 5 + 2]), bits(vfa[jr * 5 + 2]));
    const std::size_t g2 = 1 + 3 * (jr % 4) + 12 * (jr / 4);  // VIFA(2, j, r)
    EXPECT_EQ(now[jr * 5 + 3], float(double(ld::ledora_c1.c[4][g2]) + ld::ledora_c1.c[5][g2]));
  }
  // OUTDISP element 2: only the margin commodity (traded position 2) is not 0.
  const engine::CoefVec& od = ld::ledora_c1.c[46];
  for (std::size_t r = 0; r < 2; ++r) {
    EXPECT_EQ(od[r * 9 + 3 + 0], 0.0f);
    EXPECT_EQ(od[r * 9 + 3 + 1], ld::ledora_c1.c[13][r]);
    EXPECT_EQ(od[r * 9 + 3 + 2], 0.0f);
  }
  EXPECT_NE(od, outdisp_before);
}

// The formulas whose sums are advanced together, against the plain loops
// they stand for: each sum added alone, term after term. The same plain
// loops with the order of one sum's terms reversed must give other bits
// somewhere, which shows that the fixture sees a change of order.
class LedoraSumOrder : public FormulaFixture {
 protected:
  // Position i of n, or its mirror when the order is reversed.
  int at(int i, int n) const { return reversed ? n + 1 - i : i; }

  // The target's array after plain(), with the storage left as it was.
  engine::CoefVec plain_result(const std::function<void()>& plain, int target, bool reverse) {
    const std::array<engine::CoefVec, 83> before = snapshot();
    reversed = reverse;
    plain();
    engine::CoefVec out = ld::ledora_c1.c[std::size_t(target)];
    restore(before);
    return out;
  }
  std::array<engine::CoefVec, 83> snapshot() const {
    std::array<engine::CoefVec, 83> a;
    for (std::size_t k = 1; k <= 82; ++k) a[k] = ld::ledora_c1.c[k];
    return a;
  }
  static void restore(const std::array<engine::CoefVec, 83>& a) {
    for (std::size_t k = 1; k <= 82; ++k) ld::ledora_c1.c[k] = a[k];
  }
  static bool same_bits(std::span<const float> a, std::span<const float> b) {
    return a.size() == b.size() && (a.empty() || std::memcmp(a.data(), b.data(), a.size() * sizeof(float)) == 0);
  }

  bool reversed = false;
};

TEST_F(LedoraSumOrder, SumsAdvancedTogetherKeepEachSumsOrder) {
  using engine::FArr;
  using engine::fsum;
  using engine::map;
  using engine::sz;
  build(kManyRegions);
  auto coef = [](int k) { return ld::coef(ld::Coef(k)); };
  // CHKTRANS_S and SUMTRANS_D add whole arrays into one value: a large first
  // term of each inner sum (over the seven traded commodities) hides the
  // small terms after it, but not the small terms before it.
  for (std::size_t c : {24u, 67u})
    for (std::size_t k = 0; k < ld::ledora_c1.c[c].size(); ++k)
      ld::ledora_c1.c[c][k] = k % 7 == 0 ? 0x1p24f : -0.75f;
  struct Case {
    Routine s;
    int target;
    std::function<void()> plain;
  };
  const Case cases[] = {
      {ld::s00046, 48,
       [&] {
         const FArr c15 = coef(15), t = coef(48);
         for (int i1 = 1; i1 <= sz(1); ++i1)
           for (int i2 = 1; i2 <= sz(2); ++i2)
             t.at(i2, 1, i1) = float(fsum(sz(8), [&](int i8) { return c15(i2, at(i8, sz(8)), i1); }));
       }},
      {ld::s00051, 50,
       [&] {
         const FArr c21 = coef(21), c36 = coef(36), c37 = coef(37), t = coef(50);
         for (int i1 = 1; i1 <= sz(1); ++i1)
           for (int i2 = 1; i2 <= sz(2); ++i2) {
             const double sum = fsum(sz(1), [&](int j1) { return c21(i2, at(j1, sz(1)), i1); });
             const float div = float(c36(i2, i1) + sum);
             ASSERT_NE(div, 0.0f);
             t.at(i2, i1) = float(double(c37.at(map(9, map(3, i2)), i1)) / double(div));
           }
       }},
      {ld::s00078, 64,
       [&] {
         const FArr c15 = coef(15), c17 = coef(17), c19 = coef(19), c21 = coef(21), t = coef(64);
         for (int i1 = 1; i1 <= sz(1); ++i1)
           for (int i2 = 1; i2 <= sz(2); ++i2) {
             const double s1 = fsum(sz(1), [&](int j1) { return c21(i2, at(j1, sz(1)), i1); });
             const double s2 = fsum(sz(8), [&](int i8) { return c15(i2, at(i8, sz(8)), i1); });
             t.at(i2, i1) = float(s1 - s2 - c17(i2, i1) - c19(i2, i1));
           }
       }},
      {ld::s00079, 65,
       [&] {
         std::vector<FArr> c;  // c[k]: coefficient k
         for (int k = 0; k <= 82; ++k) c.push_back(coef(std::max(k, 1)));
         const FArr t = coef(65);
         for (int i1 = 1; i1 <= sz(1); ++i1) {
           auto diff2 = [&](int x, int y) {
             return fsum(sz(2), [&](int i2, double p) { return (c[x](i2, i1) + p) - c[y](i2, i1); });
           };
           auto diff28 = [&](int x, int y) {
             return fsum(sz(8), [&](int i8) {
               return fsum(sz(2), [&](int i2, double p) {
                 const int a = at(i2, sz(2));
                 return (c[x](a, i8, i1) + p) - c[y](a, i8, i1);
               });
             });
           };
           const double s1 = fsum(sz(6), [&](int i6) { return c[28](map(7, map(5, i6)), i1); });
           const double s2 = fsum(sz(10), [&](int a, double p) { return (c[37](a, i1) + p) - c[28](a, i1); });
           const double s3 = fsum(sz(8), [&](int i8) {
             return fsum(sz(6), [&](int i6, double p) {
               const int a = at(i6, sz(6));
               return (c[27](map(5, a), i8, i1) + p) - c[14](a, i8, i1);
             });
           });
           const double s10 = fsum(sz(2), [&](int i2) {
             return fsum(sz(1), [&](int j1, double p) {
               const int a = at(j1, sz(1));
               return (c[22](i2, i1, a) + p) - c[12](i2, i1, a);
             });
           });
           const double s11 = fsum(sz(2), [&](int i2) {
             return fsum(sz(1), [&](int j1, double p) {
               const int a = at(j1, sz(1));
               return (c[21](i2, a, i1) + p) - c[23](i2, a, i1);
             });
           });
           const double s12 = fsum(sz(2), [&](int i2, double p) { return (c[25](i2, i1) + p) + c[30](i2, i1); });
           t.at(i1) = float(s1 - c[11](i1) + s2 + s3 + diff2(6, 17) + diff2(7, 18) + diff2(8, 19) + diff2(9, 20) +
                            diff28(4, 15) + diff28(5, 16) + s10 + s11 - s12 - c[3](i1));
         }
       }},
      {ld::s00084, 69,
       [&] {
         const FArr c24 = coef(24), c68 = coef(68);
         const double a = fsum(sz(1), [&](int j1) {
           return fsum(sz(1), [&](int i1) {
             return fsum(sz(2), [&](int i2) {
               return fsum(sz(3), [&](int i3) { return c24(i3, at(i2, sz(2)), i1, j1); });
             });
           });
         });
         const double b = fsum(sz(1), [&](int i1) { return fsum(sz(2), [&](int i2) { return c68(i2, i1); }); });
         coef(69).at(1) = float(a - b);
       }},
      {ld::s00086, 71,
       [&] {
         const FArr c67 = coef(67);
         coef(71).at(1) = float(fsum(sz(1), [&](int j1) {
           return fsum(sz(1), [&](int i1) {
             return fsum(sz(2), [&](int i2) { return std::fabs(c67(at(i2, sz(2)), i1, j1)); });
           });
         }));
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE("target C" + std::to_string(c.target));
    const engine::CoefVec want = plain_result(c.plain, c.target, false);
    EXPECT_FALSE(same_bits(plain_result(c.plain, c.target, true), want)) << "the fixture does not see the order";
    std::string err;
    run(c.s, err);
    EXPECT_EQ(err, "");
    EXPECT_TRUE(same_bits(ld::ledora_c1.c[std::size_t(c.target)], want));
  }
}

// The sums over partner regions and sectors that the first 44 formulas
// advance together round differently when added in reverse order on the
// fixture with many regions, so the reference comparison above sees a
// change of order.
TEST_F(LedoraSumOrder, ManyRegionsFixtureSeesTheOrderOfEverySum) {
  build(kManyRegions);
  struct Sum {
    int coef, strided;  // the coefficient and its index summed over (2 or 3)
  };
  // VXMD and VXWD over destinations, VIWS and VIMS over sources, VDFM and
  // VIFM over sectors, VFM over sectors.
  const Sum sums[] = {{12, 3}, {22, 3}, {23, 2}, {21, 2}, {16, 2}, {15, 2}, {14, 2}};
  for (const Sum& x : sums) {
    SCOPED_TRACE("C" + std::to_string(x.coef));
    const engine::FArr a = ld::coef(ld::Coef(x.coef));
    const std::vector<int>& sets = ref.sets[std::size_t(x.coef)];
    const int n1 = ref.n(sets[0]), n2 = ref.n(sets[1]), n3 = ref.n(sets[2]);
    int differ = 0;
    for (int i = 1; i <= n1; ++i)
      for (int j = 1; j <= (x.strided == 3 ? n2 : n3); ++j) {
        const int n = x.strided == 3 ? n3 : n2;
        auto term = [&](int k) { return x.strided == 3 ? a(i, j, k) : a(i, k, j); };
        const double forward = engine::fsum(n, term);
        const double backward = engine::fsum(n, [&](int k) { return term(n + 1 - k); });
        differ += forward != backward;
      }
    EXPECT_GT(differ, 0);
  }
}

}  // namespace
