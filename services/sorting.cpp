#include "services/sorting.h"

#include <cmath>
#include <utility>

namespace services {

namespace {

// Order of the sort: numbers as usual, NaN after every number. The quiet
// comparisons raise no floating-point flag.
inline bool before(float a, float b) {
  if (std::isnan(a)) return false;
  if (std::isnan(b)) return true;
  return std::isless(a, b);
}

// The arrays of one krqsort call, shared by its two internal procedures.
struct SortArrays {
  kr::Vec1<float>& x;
  kr::Vec1<int>& perm;

  void exchange(long a, long b) {
    std::swap(x(a), x(b));
    std::swap(perm(a), perm(b));
  }

  // Exchange sort of a short segment.
  void interchange_sort(long left, long right) {
    for (long i = left; i <= right - 1; ++i)
      for (long j = i + 1; j <= right; ++j)
        if (before(x(j), x(i))) exchange(i, j);
  }

  // Partition sort of x(left..right). Of the two parts of each partition the
  // smaller is sorted by a recursive call and the larger by the loop, so the
  // depth of recursion stays below log2 of the segment's length; the parts
  // are disjoint, so the order of their sorting does not change the result.
  void quick_sort_1(long left, long right) {
    while (true) {
      if (right < left + 6) return interchange_sort(left, right);
      const float ref = x((left + right) / 2);
      long i = left - 1, j = right + 1;
      while (true) {
        do ++i; while (before(x(i), ref));
        do --j; while (before(ref, x(j)));
        if (i < j) {
          exchange(i, j);
          continue;
        }
        if (i == j) ++i;
        break;
      }
      const bool has_left = left < j, has_right = i < right;
      if (has_left && has_right) {
        if (j - left <= right - i) {
          quick_sort_1(left, j);
          left = i;
        } else {
          quick_sort_1(i, right);
          right = j;
        }
      } else if (has_left) {
        right = j;
      } else if (has_right) {
        left = i;
      } else {
        return;
      }
    }
  }
};

}  // namespace

void krqsort(int n, int descending, kr::Vec1<float>& x, kr::Vec1<int>& perm) {
  if (n <= 0) return;
  if (n > x.size()) n = int(x.size());
  if (n <= 0) return;
  if (perm.size() < n) perm.resize(std::size_t(n));
  for (int k = 1; k <= n; ++k) perm(k) = k;
  SortArrays s{x, perm};
  s.quick_sort_1(1, n);
  if (descending != 0)
    for (long k = 1; k <= n / 2; ++k) s.exchange(k, n + 1 - k);
}

void krrank(int n, int descending, const kr::Vec1<float>& xin, kr::Vec1<float>& xout, kr::Vec1<int>& perm) {
  if (n <= 0) return;
  if (n > xin.size()) n = int(xin.size());
  if (xout.size() < n) xout.resize(std::size_t(n));
  for (int k = 1; k <= n; ++k) xout(k) = xin(k);
  krqsort(n, descending, xout, perm);
}

}  // namespace services
