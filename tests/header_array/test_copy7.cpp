/*
 * Checks the copying of whole seven-dimensional arrays (kreqr7) and of blocks inside them
 * (kreqar). Sources hold 1, 2, 3 and so on, so each value tells which place it came from, and
 * targets are mostly filled with -1, so a place written by mistake shows up. Block results are
 * compared with a plain loop over a 1-based array. Refused calls are checked for their error text,
 * the routine named in the output and, for blocks, an untouched target.
 */
#include <array>
#include <numeric>
#include <string>
#include <vector>

#include "header_array/copy7.h"
#include "kr_test.h"
#include "services/kr_types.h"

using header_array::kreqar;
using header_array::kreqr7;
using krtest::RunTest;

namespace {

using Dims = std::array<int, 7>;

// The product of the seven sizes; one size of 0 makes it 0, and numbered() then returns an empty
// vector.
long long count(const Dims& d) {
  long long n = 1;
  for (int v : d) n *= v;
  return n;
}

// Source values 1, 2, 3, ... in column-major order; target all -1.
std::vector<float> numbered(const Dims& d) {
  std::vector<float> v(std::size_t(count(d)));
  std::iota(v.begin(), v.end(), 1.0f);
  return v;
}

}  // namespace

TEST_F(RunTest, BlocksOfSevenDimensionalArrays) {
  struct Case {
    Dims d, f, n;
  };
  // Each case gives the array sizes, the 1-based first place of the block and its counts. In the
  // second, the block starts at (2,2,1) of a 4 x 3 x 2 array, at offset 1 + 1 * 4 = 5, so the
  // first value copied is 6.
  const Case cases[] = {
      {{2, 3, 1, 1, 1, 1, 1}, {1, 1, 1, 1, 1, 1, 1}, {2, 3, 1, 1, 1, 1, 1}},
      {{4, 3, 2, 1, 1, 1, 1}, {2, 2, 1, 1, 1, 1, 1}, {2, 2, 2, 1, 1, 1, 1}},
      {{3, 1, 2, 1, 2, 1, 2}, {2, 1, 2, 1, 1, 1, 2}, {2, 1, 1, 1, 2, 1, 1}},
      {{2, 2, 2, 2, 2, 2, 2}, {2, 1, 2, 1, 2, 1, 2}, {1, 2, 1, 2, 1, 2, 1}},
      {{5, 1, 1, 1, 1, 1, 4}, {3, 1, 1, 1, 1, 1, 2}, {3, 1, 1, 1, 1, 1, 2}},
  };
  for (const auto& c : cases) {
    const std::vector<float> src = numbered(c.d);
    std::vector<float> tgt(src.size(), -1.0f);
    std::string err;
    kreqar(c.d, src, tgt, c.f, c.n, err);
    ASSERT_EQ(err, "");
    // Compare with the same copy through the 1-based array type.
    kr::Arr<float> a({c.d[0], c.d[1], c.d[2], c.d[3], c.d[4], c.d[5], c.d[6]});
    a.raw() = src;
    kr::Arr<float> t({c.d[0], c.d[1], c.d[2], c.d[3], c.d[4], c.d[5], c.d[6]}, -1.0f);
    for (int i7 = 0; i7 < c.n[6]; ++i7)
      for (int i6 = 0; i6 < c.n[5]; ++i6)
        for (int i5 = 0; i5 < c.n[4]; ++i5)
          for (int i4 = 0; i4 < c.n[3]; ++i4)
            for (int i3 = 0; i3 < c.n[2]; ++i3)
              for (int i2 = 0; i2 < c.n[1]; ++i2)
                for (int i1 = 0; i1 < c.n[0]; ++i1) {
                  // The loops count from 0 and c.f from 1, so their sum is already a 1-based
                  // index.
                  const long j[7] = {c.f[0] + i1, c.f[1] + i2, c.f[2] + i3, c.f[3] + i4,
                                     c.f[4] + i5, c.f[5] + i6, c.f[6] + i7};
                  t(j[0], j[1], j[2], j[3], j[4], j[5], j[6]) = a(j[0], j[1], j[2], j[3], j[4], j[5], j[6]);
                }
    EXPECT_EQ(tgt, t.raw());
  }
}

TEST_F(RunTest, WholeArrayCopy) {
  const Dims d = {2, 3, 1, 1, 1, 1, 1};
  const std::vector<float> src = numbered(d);
  std::vector<float> tgt(6, 0.0f);
  std::string err;
  kreqr7(d, src, tgt, err);
  EXPECT_EQ(err, "");
  EXPECT_EQ(tgt, src);
}

TEST_F(RunTest, EmptyBlocksCopyNothing) {
  const Dims d = {3, 2, 1, 1, 1, 1, 1};
  const std::vector<float> src = numbered(d);
  // A count of 0 allows a start one past the end: start 4 with count 0 in a dimension of 3 ends at
  // 4 + 0 - 1 = 3. The third case does the same in the last dimension, with start 2 in a size of
  // 1.
  for (const auto& fn : {std::pair<Dims, Dims>{{1, 1, 1, 1, 1, 1, 1}, {3, 0, 1, 1, 1, 1, 1}},
                         std::pair<Dims, Dims>{{4, 1, 1, 1, 1, 1, 1}, {0, 2, 1, 1, 1, 1, 1}},
                         std::pair<Dims, Dims>{{1, 1, 1, 1, 1, 1, 2}, {3, 2, 1, 1, 1, 1, 0}}}) {
    std::vector<float> tgt(src.size(), -1.0f);
    std::string err;
    kreqar(d, src, tgt, fn.first, fn.second, err);
    EXPECT_EQ(err, "");
    EXPECT_EQ(tgt, std::vector<float>(src.size(), -1.0f));
  }
  // An array with a dimension of size 0 copies nothing either.
  std::vector<float> none;
  std::string err;
  kreqr7({3, 0, 1, 1, 1, 1, 1}, none, none, err);
  EXPECT_EQ(err, "");
}

TEST_F(RunTest, BlockChecksInOrder) {
  const Dims d = {3, 4, 2, 1, 1, 1, 1};
  const std::vector<float> src = numbered(d);
  struct Case {
    Dims f, n;
    const char* err;
  };
  const Dims one = {1, 1, 1, 1, 1, 1, 1};
  // In these cases the position is 100, 200 or 300 for a bad start, count or end, plus ten times
  // the dimension. Start 4 with count 2 ends at 5 in a dimension of 4, which gives 320. The last
  // case ends at 4294967293, beyond a 32-bit int, and must still be reported as an end past the
  // array.
  const Case cases[] = {
      {{1, 1, 0, 1, 1, 1, 1}, one, "E--TYPE: 1  POSITION: 130"},
      {{1, 1, 1, 1, 1, 1, 0}, one, "E--TYPE: 1  POSITION: 170"},
      {one, {-1, 1, 1, 1, 1, 1, 1}, "E--TYPE: 1  POSITION: 210"},
      {{1, 4, 1, 1, 1, 1, 1}, {1, 2, 1, 1, 1, 1, 1}, "E--TYPE: 1  POSITION: 320"},
      {{1, 1, 1, 1, 1, 1, 2}, one, "E--TYPE: 1  POSITION: 370"},
      {{0, 1, 1, 1, 1, 1, 1}, {-1, 1, 1, 1, 1, 1, 1}, "E--TYPE: 1  POSITION: 110"},   // first indices first
      {{2147483647, 1, 1, 1, 1, 1, 1}, {2147483647, 1, 1, 1, 1, 1, 1}, "E--TYPE: 1  POSITION: 310"},
  };
  for (const auto& c : cases) {
    std::vector<float> tgt(src.size(), -1.0f);
    std::string err;
    std::string out = krtest::capture([&] { kreqar(d, src, tgt, c.f, c.n, err); });
    EXPECT_EQ(err, c.err);
    EXPECT_NE(out.find("(ERROR RETURN FROM ROUTINE: KREQAR)"), std::string::npos);
    EXPECT_EQ(tgt, std::vector<float>(src.size(), -1.0f)) << "nothing copied";
  }
  // Arrays shorter than their declared sizes are refused.
  std::vector<float> small(5, 0.0f);
  std::string err;
  // A 2 x 3 array needs 6 values and this vector, used as source and target, has 5.
  std::string out = krtest::capture([&] { kreqr7({2, 3, 1, 1, 1, 1, 1}, src, small, err); });
  EXPECT_EQ(err[0], 'E');
  EXPECT_NE(out.find("(ERROR RETURN FROM ROUTINE: KREQR7)"), std::string::npos);
}
