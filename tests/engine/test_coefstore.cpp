// The coefficient storage on fresh memory: arrays of every size start at the
// start value (zero without one), an array freed and allocated again starts
// afresh whatever it held, and a failed second allocation keeps the values.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>

#include "engine/coefstore.h"
#include "kr_test.h"
#include "tables/stores.h"

namespace {

// Coefficient k lies over the sets 1 to k of the table: sizes below give
// arrays from one element to several large pages.
constexpr int kCount = 3;
constexpr int kSets[] = {1, 2, 3};
std::span<const int> sets_of(int csno) { return std::span<const int>(kSets, std::size_t(csno)); }

class CoefStore : public krtest::RunTest {
 protected:
  void SetUp() override {
    krtest::RunTest::SetUp();
    shape.count = kCount;
    shape.sets = sets_of;
  }
  static bool all_bits(const engine::CoefVec& v, float value) {
    return std::all_of(v.begin(), v.end(), [&](float x) { return std::memcmp(&x, &value, sizeof x) == 0; });
  }
  engine::CoefShape shape;
  engine::CoefArrays a{kCount};
  kr::Vec1<int> ssz{std::size_t(3), 0};
};

TEST_F(CoefStore, StartValueFreshAfterFreeAndKeptOnRefusal) {
  struct Case {
    int n1, n2, n3;  // set sizes
    int init;
    float value;
  };
  const Case cases[] = {
      {3, 1, 1, 0, 5.0f},          // no start value: zeros
      {3, 1, 1, 1, 0.0f},          // start value 0
      {3, 1, 1, 1, -0.0f},         // negative zero is written as it is
      {700, 300, 7, 1, 0.0f},      // about 5.9 MB: a mapping of its own
      {700, 300, 7, 1, 1.25f},
      {100, 100, 100, 0, 1.25f},   // 4 MB, start value switched off
  };
  for (const Case& c : cases) {
    ssz(1) = c.n1;
    ssz(2) = c.n2;
    ssz(3) = c.n3;
    tables::fxincf.init = c.init;
    tables::fxincf.value = c.value;
    const float want = c.init != 0 ? c.value : 0.0f;
    for (int round = 0; round < 2; ++round) {
      std::string err;
      for (int k = 1; k <= kCount; ++k) engine::coef_alloc(shape, a, k, ssz, err);
      ASSERT_EQ(err, "");
      ASSERT_EQ(a.c[3].size(), std::size_t(c.n1) * c.n2 * c.n3);
      for (int k = 1; k <= kCount; ++k) EXPECT_TRUE(all_bits(a.c[std::size_t(k)], want)) << k << " round " << round;
      // Values written, then a second allocation refused: the values stay.
      std::fill(a.c[3].begin(), a.c[3].end(), 9.0f);
      krtest::capture([&] { engine::coef_alloc(shape, a, 3, ssz, err); });
      EXPECT_EQ(err, "E-Insufficient memory");
      EXPECT_TRUE(all_bits(a.c[3], 9.0f));
      engine::coef_free_all(a);
      EXPECT_TRUE(a.c[3].empty());
    }
  }
}

}  // namespace
