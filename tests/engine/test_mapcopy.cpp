// Copies between a coefficient's array and a statement's work vector
// through subset maps, offsets and fixed elements.
#include <gtest/gtest.h>

#include <algorithm>
#include <numeric>
#include <vector>

#include "engine/mapcopy.h"
#include "kr_test.h"

namespace {

using engine::Dims7i;

// Moves values between an array stored with its first index fastest and a packed work vector, then
// compares error text and contents with results worked out by hand. Direction 'f' fills the work
// vector from the array and 't' writes it back. The maps, offsets and step list are fixture state
// that a test sets before it copies, and the helper here turns zero-based lists into the one-based
// vectors the engine takes. Printed messages are kept apart from the returned error text.
kr::Vec1<int> vec1(const std::vector<int>& v) {
  kr::Vec1<int> r(v.size());
  for (std::size_t i = 0; i < v.size(); ++i) r(long(i + 1)) = v[i];
  return r;
}

class MapCopyTest : public krtest::RunTest {
 protected:
  // Runs fxtrss; the error text (terminal output kept in out_).
  std::string copy(char act, std::vector<float>& work, const Dims7i& n, const Dims7i& bd, std::vector<float>& full,
                   const Dims7i& bs, const Dims7i& steps, std::string_view name = "DWA") {
    std::string err;
    out_ = krtest::capture([&] {
      engine::fxtrss(act, work, name, n, bd, full, bs, ssmp_, steps, list_, ssios_, err);
    });
    return err;
  }
  kr::Vec1<int> ssmp_, list_, ssios_;
  std::string out_;
};

// Each value equals its one-based storage position, so an expected value names the element it came
// from.
std::vector<float> counting(int n) {
  std::vector<float> v(static_cast<std::size_t>(n));
  std::iota(v.begin(), v.end(), 1.0f);
  return v;
}

TEST_F(MapCopyTest, WholeArrayOutAndBackInStorageOrder) {
  std::vector<float> full = counting(24), work(24, 0.0f);
  const Dims7i n{2, 3, 4, 1, 1, 1, 1};
  EXPECT_EQ(copy('f', work, n, n, full, {1, 1, 1, 1, 1, 1, 1}, {}), "");
  EXPECT_EQ(work, counting(24));
  std::vector<float> back(24, 0.0f);
  EXPECT_EQ(copy('t', work, n, n, back, {1, 1, 1, 1, 1, 1, 1}, {}), "");
  EXPECT_EQ(back, full);
}

TEST_F(MapCopyTest, FixedSecondArgumentTakesOnlyItsValues) {
  // A(2,4): fix the second argument to element 3.
  std::vector<float> full = counting(8), work(2, 0.0f);
  // With the first index fastest, the pair for second argument 3 starts at storage position 1 + 2
  // * (3 - 1) = 5, which gives 5 and 6.
  EXPECT_EQ(copy('f', work, {2, 1, 1, 1, 1, 1, 1}, {2, 4, 1, 1, 1, 1, 1}, full, {1, 3, 1, 1, 1, 1, 1}, {}), "");
  EXPECT_EQ(work, (std::vector<float>{5, 6}));
  work = {-1, -2};
  EXPECT_EQ(copy('t', work, {2, 1, 1, 1, 1, 1, 1}, {2, 4, 1, 1, 1, 1, 1}, full, {1, 3, 1, 1, 1, 1, 1}, {}), "");
  EXPECT_EQ(full, (std::vector<float>{1, 2, 3, 4, -1, -2, 7, 8}));
}

TEST_F(MapCopyTest, OffsetStepStartsTheRunWhereTheSubsetBegins) {
  // A subset of 3 elements that is elements 5..7 of a set of 8 (offset 4).
  ssios_ = vec1({0, 4});
  // A step of -1 uses one list entry as a position in ssios_. Entry 2 selects the offset 4, so
  // work element 1 lands on 4 + 1 = 5.
  list_ = vec1({2});
  std::vector<float> full(8, 0.0f), work{10, 20, 30};
  EXPECT_EQ(copy('t', work, {3, 1, 1, 1, 1, 1, 1}, {8, 1, 1, 1, 1, 1, 1}, full, {1, 1, 1, 1, 1, 1, 1},
                 {-1, 0, 0, 0, 0, 0, 0}),
            "");
  EXPECT_EQ(full, (std::vector<float>{0, 0, 0, 0, 10, 20, 30, 0}));
}

TEST_F(MapCopyTest, MapChainsUpToThreeDeepApplyTheFirstMapFirst) {
  // Set sizes 2 < 3 < 4 < 6. Maps in the store: small->3 at 0, 3->4 at 2,
  // 4->6 at 5.
  ssmp_ = vec1({3, 1, /*3->4*/ 4, 2, 1, /*4->6*/ 6, 5, 3, 1});
  struct Case {
    int depth;
    std::vector<int> list;
    int big;
    std::vector<float> expect;
  };
  // At depth 3, work element 1 goes to 3, then 1, then 6, and element 2 goes to 1, then 4, then 1.
  // That puts 2 at the front and 1 at the end.
  const std::vector<Case> cases = {
      {1, {0}, 3, {2, 0, 1}},
      {2, {0, 2}, 4, {1, 0, 0, 2}},
      {3, {0, 2, 5}, 6, {2, 0, 0, 0, 0, 1}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.depth);
    list_ = vec1(c.list);
    std::vector<float> work{1, 2}, full(std::size_t(c.big), 0.0f);
    const Dims7i steps{c.depth, 0, 0, 0, 0, 0, 0};
    EXPECT_EQ(copy('t', work, {2, 1, 1, 1, 1, 1, 1}, {c.big, 1, 1, 1, 1, 1, 1}, full, {1, 1, 1, 1, 1, 1, 1}, steps),
              "");
    EXPECT_EQ(full, c.expect);
    // The read back restores the work vector because the chain sends its two elements to different
    // places.
    std::vector<float> back(2, 0.0f);
    EXPECT_EQ(copy('f', back, {2, 1, 1, 1, 1, 1, 1}, {c.big, 1, 1, 1, 1, 1, 1}, full, {1, 1, 1, 1, 1, 1, 1}, steps),
              "");
    EXPECT_EQ(back, work);
  }
}

TEST_F(MapCopyTest, StepsOfSeveralDimensionsFollowOneAnother) {
  // Dimension 1 through a map (2 of 3), dimension 2 fixed, dimension 3 by
  // offset (2 of 4, from element 3).
  ssmp_ = vec1({3, 2});
  ssios_ = vec1({2});
  // The list is used from left to right: dimension 1 takes map entry 0, the fixed dimension 2
  // takes nothing, and dimension 3 takes entry 1, which selects the offset 2.
  list_ = vec1({0, 1});
  std::vector<float> full(3 * 2 * 4, 0.0f), work{1, 2, 3, 4};
  EXPECT_EQ(copy('t', work, {2, 1, 2, 1, 1, 1, 1}, {3, 2, 4, 1, 1, 1, 1}, full, {1, 2, 1, 1, 1, 1, 1},
                 {1, 0, -1, 0, 0, 0, 0}),
            "");
  auto at = [&](int i, int j, int k) { return full[std::size_t((i - 1) + 3 * (j - 1) + 6 * (k - 1))]; };
  EXPECT_EQ(at(3, 2, 3), 1);
  EXPECT_EQ(at(2, 2, 3), 2);
  EXPECT_EQ(at(3, 2, 4), 3);
  EXPECT_EQ(at(2, 2, 4), 4);
  // The array has 24 elements and four were written, so 20 zeros show that no other element
  // changed.
  EXPECT_EQ(std::count(full.begin(), full.end(), 0.0f), 20);
}

TEST_F(MapCopyTest, IntegerCopiesMoveTheSameWay) {
  ssmp_ = vec1({2, 1});
  list_ = vec1({0});
  std::vector<int> full{7, 8, 9}, work(2, 0);
  std::string err;
  engine::fxtiss('f', work, "DIWA", {2, 1, 1, 1, 1, 1, 1}, {3, 1, 1, 1, 1, 1, 1}, full, {1, 1, 1, 1, 1, 1, 1}, ssmp_,
                 {1, 0, 0, 0, 0, 0, 0}, list_, ssios_, err);
  EXPECT_EQ(err, "");
  EXPECT_EQ(work, (std::vector<int>{8, 7}));
}

TEST_F(MapCopyTest, WorkVectorSizeAtItsLimit) {
  const Dims7i n{2, 3, 1, 1, 1, 1, 1};
  std::vector<float> full = counting(6), work(6, 0.0f);
  EXPECT_EQ(copy('f', work, n, n, full, {1, 1, 1, 1, 1, 1, 1}, {}), "");
  std::vector<float> small(5, 0.0f);
  EXPECT_EQ(copy('f', small, n, n, full, {1, 1, 1, 1, 1, 1, 1}, {}), "E-Parameter value problem");
  EXPECT_TRUE(krtest::has(out_, "(Parameter problem with 'DWA'.)"));
  EXPECT_TRUE(krtest::has(out_, "(Current value is 5 but should be at least 6.)"));
  EXPECT_TRUE(krtest::has(out_, "(ERROR RETURN FROM ROUTINE: FXTRSS)"));
  EXPECT_EQ(small, std::vector<float>(5, 0.0f));
  // The message with both sizes belongs to 'f' with a named work vector. With the name "?", or
  // when copying to the array, the same shortage gives this error instead.
  EXPECT_EQ(copy('f', small, n, n, full, {1, 1, 1, 1, 1, 1, 1}, {}, "?"), "E-DSVECT problem");
  EXPECT_EQ(copy('t', small, n, n, full, {1, 1, 1, 1, 1, 1, 1}, {}), "E-DSVECT problem");
  EXPECT_EQ(full, counting(6));
}

TEST_F(MapCopyTest, ChecksBeforeAnythingIsCopied) {
  struct Case {
    const char* what;
    char act;
    Dims7i n, bd, bs, steps;
    std::vector<int> list, ssmp;
    const char* err;
  };
  // The first case would end at 2 + 2 - 1 = 3 in a dimension of 2. The second also ends at 3 and
  // fits its dimension of 3, yet start 2 is refused when two elements are copied. The map position
  // case needs ssmp_(1 + 2) in a store of two values.
  const std::vector<Case> cases = {
      {"part passes its dimension", 't', {2, 1, 1, 1, 1, 1, 1}, {2, 2, 1, 1, 1, 1, 1}, {2, 1, 1, 1, 1, 1, 1}, {}, {}, {},
       "E-BS,N,BD problem"},
      {"start 2 in a dimension of 2", 't', {2, 1, 1, 1, 1, 1, 1}, {3, 1, 1, 1, 1, 1, 1}, {2, 1, 1, 1, 1, 1, 1}, {}, {},
       {}, "E-BS,N problem"},
      {"unknown direction", 'x', {2, 1, 1, 1, 1, 1, 1}, {2, 1, 1, 1, 1, 1, 1}, {1, 1, 1, 1, 1, 1, 1}, {}, {}, {},
       "E-ACT problem"},
      {"map value beyond the full dimension", 't', {2, 1, 1, 1, 1, 1, 1}, {2, 1, 1, 1, 1, 1, 1}, {1, 1, 1, 1, 1, 1, 1},
       {1, 0, 0, 0, 0, 0, 0}, {0}, {1, 3}, "E-Unexpected subset map value"},
      {"map position outside the store", 't', {2, 1, 1, 1, 1, 1, 1}, {4, 1, 1, 1, 1, 1, 1}, {1, 1, 1, 1, 1, 1, 1},
       {1, 0, 0, 0, 0, 0, 0}, {1}, {1, 2}, "E-Unexpected subset map value"},
      {"step list too short", 't', {2, 1, 1, 1, 1, 1, 1}, {4, 1, 1, 1, 1, 1, 1}, {1, 1, 1, 1, 1, 1, 1},
       {2, 0, 0, 0, 0, 0, 0}, {0}, {1, 2}, "E-Unexpected subset map step list"},
      {"offset subset outside its table", 't', {2, 1, 1, 1, 1, 1, 1}, {4, 1, 1, 1, 1, 1, 1}, {1, 1, 1, 1, 1, 1, 1},
       {-1, 0, 0, 0, 0, 0, 0}, {9}, {}, "E-Unexpected subset map value"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ssmp_ = vec1(c.ssmp);
    list_ = vec1(c.list);
    ssios_ = vec1({1});
    // The array is larger than the extents of these cases, and its zeros afterwards show that the
    // refusal came before the first write.
    std::vector<float> work{5, 6}, full(8, 0.0f);
    EXPECT_EQ(copy(c.act, work, c.n, c.bd, full, c.bs, c.steps), c.err);
    EXPECT_TRUE(krtest::has(out_, "(ERROR RETURN FROM ROUTINE: FXTRSS)"));
    EXPECT_EQ(full, std::vector<float>(8, 0.0f));
  }
}

TEST_F(MapCopyTest, EmptyDimensionCopiesNothing) {
  // A zero extent makes the number of values 0, so an empty work vector is long enough and the
  // call succeeds.
  std::vector<float> work{}, full{1, 2};
  EXPECT_EQ(copy('t', work, {0, 1, 1, 1, 1, 1, 1}, {2, 1, 1, 1, 1, 1, 1}, full, {1, 1, 1, 1, 1, 1, 1}, {}), "");
  EXPECT_EQ(full, (std::vector<float>{1, 2}));
}

}  // namespace
