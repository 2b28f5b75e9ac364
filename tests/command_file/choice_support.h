// Small helpers of the component-choice tests.
#pragma once

#include <vector>

#include "services/kr_types.h"

namespace choicetest {

// A 1-based vector holding these numbers.
inline kr::Vec1<int> ints(const std::vector<int>& v) {
  kr::Vec1<int> r(v.size(), 0);
  for (std::size_t i = 0; i < v.size(); ++i) r(long(i) + 1) = v[i];
  return r;
}

}  // namespace choicetest
