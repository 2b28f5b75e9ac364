// A small run of decomp for the tests of its sequencers and formulas: set
// sizes, subset maps that are not the identity, the tables the sequencers
// read, and the coefficient storage.
#pragma once

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "engine/frame.h"
#include "kr_test.h"
#include "models/decomp/entry.h"
#include "models/decomp/formulas.h"
#include "models/decomp/decomp_desc.h"
#include "models/decomp/sequencers.h"
#include "models/decomp/storage.h"
#include "tables/fxincp.h"
#include "tables/pvinc5.h"
#include "tables/sizing.h"
#include "tables/stores.h"

namespace decomptest {

namespace dc = models::decomp;

// Sizes of sets 1 to 10: 2 regions; 3 traded commodities, the second the
// margin one; 1 capital good; 2 endowments; produced = capital good then the
// traded ones; demanded = the traded ones then the endowments; non-saving =
// the capital good then the demanded ones.
constexpr int kSizes[] = {2, 3, 1, 2, 1, 2, 1, 4, 5, 6};

// The maps of subsets 1 to 11, in that order (positions in the big set).
inline std::vector<std::vector<int>> default_maps() {
  return {{2}, {1, 3}, {2, 3, 4}, {1}, {4, 5}, {1, 2, 3}, {2, 3, 4, 5, 6}, {1}, {1, 2, 3, 4}, {6}, {6, 7}};
}

// Every formula routine of decomp, in statement order.
inline constexpr engine::FormulaRoutine kAllRoutines[] = {
    dc::s00001, dc::s00002, dc::s00003, dc::s00004, dc::s00005, dc::s00006, dc::s00007, dc::s00008, dc::s00009,
    dc::s00010, dc::s00011, dc::s00012, dc::s00013, dc::s00014, dc::s00015, dc::s00016, dc::s00017, dc::s00018,
    dc::s00019, dc::s00020, dc::s00021, dc::s00022, dc::s00023, dc::s00024, dc::s00025, dc::s00026, dc::s00027,
    dc::s00028, dc::s00029, dc::s00030, dc::s00031, dc::s00032, dc::s00033, dc::s00034, dc::s00035, dc::s00036,
    dc::s00037, dc::s00038, dc::s00039, dc::s00040, dc::s00041, dc::s00042, dc::s00043, dc::s00044, dc::s00045,
    dc::s00046, dc::s00047, dc::s00048, dc::s00049, dc::s00050, dc::s00051, dc::s00052, dc::s00053, dc::s00054,
    dc::s00055, dc::s00056, dc::s00057, dc::s00058, dc::s00059, dc::s00060, dc::s00061, dc::s00062, dc::s00063,
    dc::s00064, dc::s00065, dc::s00066, dc::s00067, dc::s00068, dc::s00069, dc::s00070, dc::s00071, dc::s00072,
    dc::s00073, dc::s00074, dc::s00075, dc::s00076, dc::s00077, dc::s00078, dc::s00079, dc::s00080, dc::s00081,
    dc::s00082, dc::s00083, dc::s00084, dc::s00085, dc::s00086, dc::s00087, dc::s00088, dc::s00089, dc::s00090,
    dc::s00091, dc::s00092, dc::s00093, dc::s00094, dc::s00095, dc::s00096, dc::s00097, dc::s00098, dc::s00099,
    dc::s00100, dc::s00101, dc::s00102, dc::s00103, dc::s00104, dc::s00105};

inline int set_size(int set) {
  if (set <= 10) return kSizes[set - 1];
  for (const engine::FixedSet& f : dc::fixed_sets())
    if (f.set == set) return f.size;
  return set == 22 ? 2 : 7;
}

class DecompRun : public krtest::RunTest {
 protected:
  void SetUp() override {
    krtest::RunTest::SetUp();
    dc::reset_program_state();
    std::string err;
    tables::allig(411, err);
    tables::allst('p', 23, err);
    tables::allss('p', 13, err);
    tables::allssm('p', 1, err);
    ASSERT_EQ(err, "");
    tables::pvinc5_t& t = tables::pvinc5;
    t.NUMIG = 411;
    t.NUMST = 23;
    t.NUMSS = 13;
    t.MMNST = 23;
    for (int k = 1; k <= 411; ++k) t.doig(k) = 'y';
    const models::ModelDesc& d = models::decomp_desc();
    for (int s = 1; s <= 13; ++s) {
      t.sspostsim(s) = 'n';
      t.ssltsn(s) = d.subsets[std::size_t(s - 1)].small;
      t.ssbgsn(s) = d.subsets[std::size_t(s - 1)].big;
    }
    for (int s = 1; s <= 23; ++s) t.ssz(s) = -1;
    tables::fxincf.init = 1;
    tables::fxincf.value = 0.0f;
  }
  void TearDown() override {
    dc::reset_program_state();
    krtest::RunTest::TearDown();
  }

  // Every set formed and every map placed as the sequencer would, then every
  // coefficient allocated and filled with distinct values.
  void form_all(const std::vector<std::vector<int>>& maps = default_maps()) {
    tables::pvinc5_t& t = tables::pvinc5;
    for (int s = 1; s <= 23; ++s) t.ssz(s) = set_size(s);
    std::string err;
    int next = 1;
    for (std::size_t s = 0; s < maps.size(); ++s) {
      t.ssmpst(int(s) + 1) = next;
      tables::fxincp(next + int(maps[s].size()), tables::pvinc6.DSSMP, "DSSMP", err);
      for (int p : maps[s]) tables::pvinc6.ssmp(next++) = p;
    }
    ASSERT_EQ(err, "");
    for (int k = 1; k <= dc::kNumCoefficients; ++k) dc::ssal1c(k, 23, t.ssz, err);
    ASSERT_EQ(err, "");
    fill_values();
  }
  // Coefficient k, element n (from 0) gets a value with a fraction that
  // makes sums round: k + n / 7, some negative.
  static void fill_values() {
    for (int k = 1; k <= dc::kNumCoefficients; ++k) {
      engine::CoefVec& c = dc::decomp_c1.c[std::size_t(k)];
      for (std::size_t n = 0; n < c.size(); ++n)
        c[n] = static_cast<float>((n % 3 == 1 ? -1.0 : 1.0) * (k + double(n) / 7.0));
    }
  }
  static engine::FArr coef(int k) { return dc::coef(dc::Coef(k)); }
  static std::vector<float> values(int k) {
    const engine::CoefVec& c = dc::decomp_c1.c[std::size_t(k)];
    return std::vector<float>(c.begin(), c.end());
  }
  static bool same_bits(float a, float b) { return std::memcmp(&a, &b, sizeof a) == 0; }
  static int map(int s, int x) { return engine::map(s, x); }
};

}  // namespace decomptest
