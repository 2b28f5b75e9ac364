// Sorting and ranking of single-precision reals with the permutation applied.
#pragma once

#include "services/kr_types.h"

namespace services {

// Sorts x(1..n) ascending in place (descending when descending is nonzero,
// which also reverses the order of equal values) and sets perm(k) to the
// position in the input of the value that ends in position k. n <= 0 changes
// nothing. perm is lengthened to n when shorter; n is limited to x's size.
// NaN values count as larger than every number.
void krqsort(int n, int descending, kr::Vec1<float>& x, kr::Vec1<int>& perm);

// Copies xin(1..n) to xout and sorts xout with krqsort; xin is untouched.
void krrank(int n, int descending, const kr::Vec1<float>& xin, kr::Vec1<float>& xout, kr::Vec1<int>& perm);

}  // namespace services
