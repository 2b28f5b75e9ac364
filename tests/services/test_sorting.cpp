/*
 * Checks krqsort, which sorts a one-based list in place and fills perm with the input position of
 * each sorted value, and krrank, which does the same into a separate list. Short lists pin the
 * exact order of equal values. Longer ones go through expect_sorted_permutation, which accepts
 * ties in either order. The last tests cover values that are not numbers and the depth of
 * recursion, measured by sorting on a thread with a small stack.
 */
#include <pthread.h>

#include <cmath>
#include <limits>
#include <random>
#include <vector>

#include "kr_test.h"
#include "services/sorting.h"

using namespace services;
using krtest::RunTest;

namespace {

kr::Vec1<float> vec(std::initializer_list<float> v) {
  kr::Vec1<float> x(v.size());
  long k = 1;
  for (float f : v) x(k++) = f;
  return x;
}
std::vector<float> values(const kr::Vec1<float>& x) { return x.raw(); }
std::vector<int> values(const kr::Vec1<int>& x) { return x.raw(); }

// perm maps each sorted position back to the input, and the result is ordered.
void expect_sorted_permutation(const std::vector<float>& in, const kr::Vec1<float>& x, const kr::Vec1<int>& perm,
                               bool descending) {
  ASSERT_EQ(long(in.size()), x.size());
  // One slot more than the input, so that one-based positions index it directly; slot 0 stays
  // unused.
  std::vector<int> seen(in.size() + 1, 0);
  for (long k = 1; k <= x.size(); ++k) {
    const int p = perm(k);
    // These two stop the helper at once, because p is used as an index just below.
    ASSERT_GE(p, 1);
    ASSERT_LE(p, long(in.size()));
    EXPECT_EQ(seen[std::size_t(p)]++, 0) << "position used twice";
    // Together with the equal sizes and the check that no position repeats, this proves that
    // nothing was lost or invented.
    EXPECT_EQ(x(k), in[std::size_t(p - 1)]);
    if (k > 1) {
      if (descending)
        EXPECT_GE(x(k - 1), x(k));
      else
        EXPECT_LE(x(k - 1), x(k));
    }
  }
}

}  // namespace

TEST_F(RunTest, SortPermutationsIncludingTies) {
  struct Case {
    std::initializer_list<float> in;
    int descending;
    std::vector<float> x;
    std::vector<int> perm;
  };
  // To read perm: {3, 1, 2} ascending gives {2, 3, 1}, as the smallest value stood at position 2.
  // The sort is not stable: {2, 2, 1} ascending gives {3, 2, 1}, with the second 2 ahead of the
  // first.
  const Case cases[] = {
      {{5}, 0, {5}, {1}},
      {{3, 1, 2}, 0, {1, 2, 3}, {2, 3, 1}},
      {{3, 1, 2}, 1, {3, 2, 1}, {1, 3, 2}},
      {{2, 2, 1}, 0, {1, 2, 2}, {3, 2, 1}},
      {{2, 2, 1}, 1, {2, 2, 1}, {1, 2, 3}},
      // Longer than the exchange-sort cut-over: one partition, then two short
      // segments; equal values come out in the order the exchanges give.
      {{4, 1, 4, 3, 1, 2, 4, 1}, 0, {1, 1, 1, 2, 3, 4, 4, 4}, {8, 2, 5, 6, 4, 3, 7, 1}},
      {{4, 1, 4, 3, 1, 2, 4, 1}, 1, {4, 4, 4, 3, 2, 1, 1, 1}, {1, 7, 3, 4, 6, 5, 2, 8}},
  };
  for (const auto& c : cases) {
    kr::Vec1<float> x = vec(c.in);
    // Passed in without a size; krqsort gives it the length of the list.
    kr::Vec1<int> perm;
    krqsort(int(x.size()), c.descending, x, perm);
    EXPECT_EQ(values(x), c.x);
    EXPECT_EQ(values(perm), c.perm);
  }
}

TEST_F(RunTest, SortOfNothingChangesNothing) {
  kr::Vec1<float> x = vec({2, 1});
  // Neither element is a possible position in a list of two, so any write to perm would show.
  kr::Vec1<int> perm(2, 7);
  krqsort(0, 0, x, perm);
  krqsort(-3, 1, x, perm);
  EXPECT_EQ(values(x), (std::vector<float>{2, 1}));
  EXPECT_EQ(values(perm), (std::vector<int>{7, 7}));
}

TEST_F(RunTest, RankLeavesInputAlone) {
  const kr::Vec1<float> in = vec({0.5f, -2, 7, 0.5f, 3});
  kr::Vec1<float> out;
  kr::Vec1<int> perm;
  krrank(5, 0, in, out, perm);
  EXPECT_EQ(values(in), (std::vector<float>{0.5f, -2, 7, 0.5f, 3}));
  expect_sorted_permutation(values(in), out, perm, false);
}

TEST_F(RunTest, RandomListsSortInBothOrders) {
  // A fixed seed makes a failure repeatable.
  std::mt19937 gen(7);
  for (int n : {7, 8, 50, 1000, 20000}) {
    for (int few_values : {0, 1}) {
      std::vector<float> in(static_cast<std::size_t>(n));
      // With few values only 0 to 3 are drawn, so the long lists consist almost wholly of ties.
      std::uniform_int_distribution<int> pick(0, few_values ? 3 : 1000000);
      for (float& v : in) v = float(pick(gen)) - 10.0f;
      for (int desc : {0, 1}) {
        kr::Vec1<float> x(in.size());
        x.raw() = in;
        kr::Vec1<int> perm;
        krqsort(n, desc, x, perm);
        expect_sorted_permutation(in, x, perm, desc != 0);
      }
    }
  }
}

TEST_F(RunTest, NotANumberSortsLastAndEndsTheSort) {
  const float nan = std::numeric_limits<float>::quiet_NaN();
  for (int n : {5, 40}) {
    kr::Vec1<float> x(static_cast<std::size_t>(n));
    // Every fourth value is a NaN: for n = 5 the list is 7, 3, 10, NaN, 2. The shared helper
    // cannot check it, since a NaN is not equal even to itself.
    for (int k = 1; k <= n; ++k) x(k) = (k % 4 == 0) ? nan : float((k * 7) % 11);
    kr::Vec1<int> perm;
    krqsort(n, 0, x, perm);
    const int nans = n / 4;
    for (int k = 1; k <= n - nans; ++k) {
      EXPECT_FALSE(std::isnan(x(k))) << k;
      if (k > 1) {
        EXPECT_LE(x(k - 1), x(k));
      }
    }
    for (int k = n - nans + 1; k <= n; ++k) EXPECT_TRUE(std::isnan(x(k))) << k;
  }
}

namespace {

// A list on which every partition splits off one value: the pivot of each
// segment is its smallest value. With both parts sorted by recursion the
// depth would grow with the length of the list.
std::vector<float> one_by_one_list(int n) {
  // label tells which input position now sits at each place, following the swaps the sort would
  // make. Each round gives the middle place the next smallest value and moves it to the left end.
  // For n = 7, place 4 gets 1 and trades with place 1, and the rest are numbered in order, giving
  // 4, 2, 3, 1, 5, 6, 7.
  std::vector<int> label(std::size_t(n) + 1);
  for (int k = 1; k <= n; ++k) label[std::size_t(k)] = k;
  std::vector<float> value(std::size_t(n) + 1, 0);
  int next = 1;
  int left = 1;
  const int right = n;
  while (right >= left + 6) {
    const int mid = (left + right) / 2;
    value[std::size_t(label[std::size_t(mid)])] = float(next++);
    std::swap(label[std::size_t(left)], label[std::size_t(mid)]);
    ++left;
  }
  // Fewer than seven places remain and take the next values, so the list holds each of 1 to n
  // once.
  for (int k = left; k <= right; ++k) value[std::size_t(label[std::size_t(k)])] = float(next++);
  return std::vector<float>(value.begin() + 1, value.end());
}

// Carries the list and the results through the single pointer a thread function receives. The test
// owns it and must keep it alive until the join.
struct SortJob {
  std::vector<float> in;
  kr::Vec1<float> x;
  kr::Vec1<int> perm;
};

void* sort_job(void* p) {
  auto* job = static_cast<SortJob*>(p);
  krqsort(int(job->x.size()), 0, job->x, job->perm);
  return nullptr;
}

}  // namespace

TEST_F(RunTest, DepthStaysSmallOnOneByOnePartitions) {
  SortJob job;
  job.in = one_by_one_list(12000);
  job.x.raw() = job.in;
  job.perm.resize(job.in.size());
  // 12000 nested calls could not fit in this stack; a depth of log2(n) does.
  pthread_attr_t attr;
  pthread_attr_init(&attr);
  // Shared among 12000 nested calls, this would leave under 11 bytes for each; log2(12000) is
  // about 14 levels.
  pthread_attr_setstacksize(&attr, 128 * 1024);
  pthread_t t;
  ASSERT_EQ(pthread_create(&t, &attr, sort_job, &job), 0);
  // The results may be read only after the thread has ended.
  pthread_join(t, nullptr);
  pthread_attr_destroy(&attr);
  expect_sorted_permutation(job.in, job.x, job.perm, false);
  // The input holds 1 to 12000 once each, so every sorted value equals its position.
  for (long k = 1; k <= job.x.size(); ++k) ASSERT_EQ(job.x(k), float(k));
}
