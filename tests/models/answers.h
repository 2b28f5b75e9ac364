// Answers given to a program, one a line, as a Stored-input file or the
// terminal takes them.
#pragma once

#include <string>
#include <vector>

namespace modeltest {

// The answers of each program after its options screen, in the order it
// asks: ledora the Display file, SETS, BASEDATA, VIEWS, CHECKS and SUMMARY;
// decomp SETS, BASEDATA, UPDDATA, DECOMP and WELFOUT.
inline const std::vector<std::string> kLedoraAnswers = {"i.dis",       "sets.har",     "basedata.har",
                                                        "i-views.har", "i-checks.har", "i-summary.txt"};
inline const std::vector<std::string> kDecompAnswers = {"sets.har", "basedata.har", "updated.har",
                                                        "decomposition.har", "i-welfare.har"};

// The answers, each followed by a line end.
inline std::string joined(const std::vector<std::string>& answers) {
  std::string s;
  for (const auto& a : answers) s += a + "\n";
  return s;
}

}  // namespace modeltest
