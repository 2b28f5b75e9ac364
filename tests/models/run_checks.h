// What the tests of a run's files look for: the files of its directory kept
// with their bytes, and its lines, by name.
#pragma once

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <string_view>
#include <vector>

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

// The lines of a failure that a run says once, each said more than once: its
// "E-" texts, its "(IOSTAT value is N.)" reports, the system's reason (the
// line after the I/O library's heading) and its traceback, one line per
// routine. A traceback is the routines' lines that follow one another (its
// error text among them): a routine's line twice in one traceback, or a
// traceback said twice, is a line said twice. A second failure (a step of
// the run's end that fails in turn, the making of its log) has a traceback
// of its own, through routines the first may have named too.
inline std::vector<std::string> said_twice(const std::vector<std::string>& lines) {
  auto trimmed = [](std::string_view l) -> std::string_view {
    const auto first = l.find_first_not_of(' ');
    if (first == std::string_view::npos) return {};
    return l.substr(first, l.find_last_not_of(' ') - first + 1);
  };
  constexpr std::string_view kRoutine = "(ERROR RETURN FROM ROUTINE:";
  std::map<std::string, int> count;
  std::vector<std::string> twice;
  std::map<std::string, int> in_traceback;  // the routines' lines of the traceback under way
  std::string traceback;                    // its lines so far
  auto end_traceback = [&] {
    if (!traceback.empty() && ++count["traceback\n" + traceback] == 2) twice.push_back(traceback);
    traceback.clear();
    in_traceback.clear();
  };
  for (std::size_t i = 0; i < lines.size(); ++i) {
    const std::string_view l = trimmed(lines[i]);
    std::string key;
    if (l.starts_with(kRoutine) || (l.starts_with("(E-") && !traceback.empty())) {
      traceback += std::string(l) + "\n";
      if (l.starts_with(kRoutine) && ++in_traceback[std::string(l)] == 2) twice.push_back(std::string(l));
    } else {
      end_traceback();
    }
    if (l.starts_with("(E-")) {
      key = std::string(l);
    } else if (const auto at = l.find("(IOSTAT value is"); at != std::string_view::npos) {
      key = std::string(l.substr(at, l.find(')', at) - at + 1));
    } else if (i > 0 && lines[i - 1].find("The I/O library gives this explanation:") != std::string::npos) {
      key = "the reason " + std::string(l);
    }
    if (!key.empty() && ++count[key] == 2) twice.push_back(key);
  }
  end_traceback();
  return twice;
}

}  // namespace modeltest
