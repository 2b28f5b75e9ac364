// Fresh zeroed arrays: a zero start value gives zeros without writing them,
// any other start value (a negative zero included) is written everywhere,
// and memory given back and asked for again is zero again, for blocks from
// the heap, single mappings, and mappings of a large page or more.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstring>

#include "services/fresh_alloc.h"

namespace {

using FloatVec = std::vector<float, services::FreshAlloc<float>>;

std::uint32_t bits(float f) {
  std::uint32_t b;
  std::memcpy(&b, &f, sizeof b);
  return b;
}

bool all_bits(const FloatVec& v, float value) {
  return std::all_of(v.begin(), v.end(), [&](float x) { return bits(x) == bits(value); });
}

// Element counts on each side of the mapping bound and of a large page.
constexpr std::size_t kSizes[] = {
    0,
    1,
    1000,
    services::kFreshMapBytes / sizeof(float) - 1,
    services::kFreshMapBytes / sizeof(float),
    (std::size_t(2) << 20) / sizeof(float) - 3,
    (std::size_t(2) << 20) / sizeof(float),
    (std::size_t(9) << 20) / sizeof(float) + 5,
    (std::size_t(40) << 20) / sizeof(float) + 1,  // more than one region
};

TEST(FreshAlloc, StartValuesAtEverySize) {
  for (std::size_t n : kSizes) {
    for (float value : {0.0f, -0.0f, 2.5f}) {
      const FloatVec v = services::fresh_array(n, value);
      ASSERT_EQ(v.size(), n);
      EXPECT_TRUE(all_bits(v, value)) << n << " elements of " << value;
    }
  }
}

TEST(FreshAlloc, MemoryGivenBackAndAskedForAgainIsZero) {
  for (std::size_t n : kSizes) {
    for (int round = 0; round < 3; ++round) {
      FloatVec v = services::fresh_array(n, 0.0f);
      ASSERT_TRUE(all_bits(v, 0.0f)) << n << " elements, round " << round;
      std::fill(v.begin(), v.end(), 7.0f);
      v = FloatVec();
      // A block of another size in between takes the place of a freed one.
      FloatVec other = services::fresh_array(n / 2 + 1, 3.0f);
      EXPECT_TRUE(all_bits(other, 3.0f));
    }
  }
}

TEST(FreshAlloc, BlocksSharingRegionsNeitherOverlapNorComeBackWritten) {
  // Blocks of many sizes, each filled with its own number; every other one
  // freed and new ones made in between, over several regions.
  std::vector<FloatVec> kept;
  std::vector<float> mark;
  float next = 1.0f;
  for (int round = 0; round < 4; ++round) {
    for (std::size_t k = 0; k < 40; ++k) {
      const std::size_t n = (std::size_t(4) << 10) + k * k * 997 + std::size_t(round) * 131;
      FloatVec v = services::fresh_array(n, 0.0f);
      ASSERT_TRUE(all_bits(v, 0.0f)) << "round " << round << " block " << k;
      std::fill(v.begin(), v.end(), next);
      kept.push_back(std::move(v));
      mark.push_back(next);
      next += 1.0f;
    }
    for (std::size_t k = 0; k < kept.size(); k += 2) {
      kept[k] = FloatVec();
      mark[k] = 0.0f;
    }
  }
  for (std::size_t k = 0; k < kept.size(); ++k) EXPECT_TRUE(all_bits(kept[k], mark[k])) << k;
}

TEST(FreshAlloc, GrowingKeepsTheValuesAndAddsZeros) {
  FloatVec v = services::fresh_array(std::size_t(1000), 1.5f);
  v.resize(services::kFreshMapBytes);  // beyond the capacity: moved into fresh memory
  ASSERT_EQ(v.size(), services::kFreshMapBytes);
  EXPECT_TRUE(std::all_of(v.begin(), v.begin() + 1000, [](float x) { return x == 1.5f; }));
  EXPECT_TRUE(std::all_of(v.begin() + 1000, v.end(), [](float x) { return bits(x) == 0; }));
  FloatVec copy = v;
  EXPECT_EQ(copy, v);
}

TEST(FreshAlloc, AskingForMoreThanCanBeAddressedIsRefused) {
  services::FreshAlloc<float> a;
  EXPECT_THROW((void)a.allocate(std::size_t(-1) / 2), std::bad_alloc);
  EXPECT_THROW((void)a.allocate(std::size_t(1) << 60), std::bad_alloc);
}

}  // namespace
