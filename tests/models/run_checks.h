// What the tests of a run's files look for: the files of its directory kept
// with their bytes, and its lines, by name.
#pragma once

#include <gtest/gtest.h>

#include <map>
#include <string>

#include "kr_test.h"
#include "run_process.h"

namespace modeltest {

// The text with every "@" replaced by name.
inline std::string with(std::string text, const std::string& name) {
  for (std::size_t at = text.find('@'); at != std::string::npos; at = text.find('@', at + name.size()))
    text.replace(at, 1, name);
  return text;
}

// A line of the output: as it stands, or, for a line long enough to wrap
// (one that names a long path), with its blanks and line ends left out.
inline bool says(const std::string& all, const std::string& line) {
  return drvtest::has_line(krtest::lines(all), line) || (line.size() > 72 && drvtest::has_flat(all, line));
}

// Expects every file of `before` in `after` with its bytes, and no other.
inline void expect_kept(const std::map<std::string, std::string>& before,
                        const std::map<std::string, std::string>& after) {
  for (const auto& [file, bytes] : before) {
    ASSERT_TRUE(after.count(file)) << file << " is gone";
    EXPECT_TRUE(after.at(file) == bytes) << file << " changed";
  }
  for (const auto& [file, bytes] : after) EXPECT_TRUE(before.count(file)) << file << " was made";
}

}  // namespace modeltest
