// Changes to a program's Command file made by the tests before a run.
#pragma once

#include <functional>
#include <string>

#include "kr_test.h"

namespace modeltest {

using CmfEdit = std::function<std::string(const std::string&)>;

// Every line that begins with `start` left out (`by` empty) or replaced by
// `by`.
inline CmfEdit replaced(const std::string& start, const std::string& by) {
  return [=](const std::string& cmf) {
    std::string out;
    for (const auto& l : krtest::lines(cmf)) {
      if (l.rfind(start, 0) != 0)
        out += l + "\n";
      else if (!by.empty())
        out += by + "\n";
    }
    return out;
  };
}
// Lines added at the end.
inline CmfEdit added(const std::string& text) {
  return [=](const std::string& cmf) { return cmf + text; };
}
// One change after the other.
inline CmfEdit then(const CmfEdit& first, const CmfEdit& second) {
  return [=](const std::string& cmf) { return second(first(cmf)); };
}

}  // namespace modeltest
