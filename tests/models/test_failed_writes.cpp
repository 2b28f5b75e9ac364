// Outputs whose last bytes the system refuses, both programs run as real
// processes on a copy of their example: each kind of text output (the text
// data file of a `file` statement or an answer, the Display file, the text
// and GAMS files of `xfile` statements) named through a link to /dev/full,
// on the Command-file road and the Stored-input road. The example's output
// is smaller than the buffer of its file, so that nothing of it reaches the
// file before the run writes out the last lines: that write fails. The run
// reports the failed write and ends with an error, the file announced as
// one that may be incomplete; the link, and every input, stay as they were.
// In the fault-injection build, each flush of runs that write every kind of
// output (a Header Array file, text files, the Display file, the log, a
// Report file and stored inputs) fails in turn, and the last writes of
// those runs one at a time: no such run ends without an error, and every
// output it leaves is whole or announced as possibly incomplete.
#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "answers.h"
#include "cmf_edit.h"
#include "example_dir.h"
#include "kr_test.h"
#include "run_checks.h"
#include "run_process.h"

namespace modeltest {
namespace {

namespace fs = std::filesystem;
using drvtest::has_line;
using drvtest::Outcome;

constexpr const char* kRetainedFull = " (%%Information. Retained (possibly incomplete) file 'full.txt'.)";

class FailedWrites : public ExampleDir {};

TEST_F(FailedWrites, AWriteRefusedAtTheEndOfATextOutputEndsTheRunWithItsReport) {
  struct Case {
    const char* what;
    const char* program;
    CmfEdit cmf;                       // the Command-file road (null: answers)
    std::vector<std::string> answers;  // the Stored-input road, after an empty options screen
  };
  std::vector<std::string> summary = kLedoraAnswers, display = kLedoraAnswers;
  summary.back() = "full.txt";
  display.front() = "full.txt";
  const std::vector<Case> cases = {
      {"text data file", "ledora", replaced("file SUMMARY", "file SUMMARY = full.txt ;"), {}},
      {"Display file", "ledora", replaced("display file", "display file = full.txt ;"), {}},
      {"xfile text", "ledora", added("xfile (new, text) T \"full.txt\" ;\nxwrite GDPEXP to file T ;\n"), {}},
      {"xfile gams", "ledora", added("xfile (new, gams) T \"full.txt\" ;\nxwrite GDPEXP to file T ;\n"), {}},
      {"xfile text", "decomp", added("xfile (new, text) T \"full.txt\" ;\nxwrite EV to file T ;\n"), {}},
      {"text data file answered", "ledora", nullptr, summary},
      {"Display file answered", "ledora", nullptr, display},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.program) + ": " + c.what);
    example(c.program);
    fs::create_symlink("/dev/full", "full.txt");
    std::vector<std::string> args;
    if (c.cmf) {
      krtest::write_file("run.cmf", c.cmf(krtest::read_file("run.cmf")));
      args = {"-cmf", "run.cmf"};
    } else {
      krtest::write_file("a.sti", "\n" + joined(c.answers));
      args = {"-sti", "a.sti"};
    }
    const auto before = files();
    const Outcome r = run(c.program, args);
    EXPECT_EQ(r.code, 1) << r.out;
    EXPECT_TRUE(has_line(r.lines, drvtest::kFail)) << r.out;
    EXPECT_FALSE(has_line(r.lines, drvtest::kOk)) << r.out;
    EXPECT_TRUE(krtest::has(r.out, "** ERROR during write to unit number")) << r.out;
    EXPECT_TRUE(krtest::has(r.out, "No space left on device")) << r.out;
    EXPECT_TRUE(krtest::has(r.out, "(E-WRITE ERROR")) << r.out;
    EXPECT_TRUE(has_line(r.lines, kRetainedFull)) << r.out;
    EXPECT_TRUE(fs::is_symlink(fs::symlink_status("full.txt")));
    // The inputs keep their bytes.
    const auto after = files();
    for (const auto& [file, bytes] : before) {
      ASSERT_TRUE(after.count(file)) << file;
      EXPECT_TRUE(after.at(file) == bytes) << file << " changed";
    }
  }
}

#ifdef KR_FAULTS
// One test for each road below, so that they run side by side.
class FailedWritesOnARoad : public FailedWrites, public ::testing::WithParamInterface<int> {};

TEST_P(FailedWritesOnARoad, NoRunWithAFailedFlushOrLastWriteEndsWithoutAnError) {
  struct Road {
    const char* what;
    const char* program;
    const char* readme_block;  // the README's block of text outputs added to the Command file
    std::string answers;       // the Stored-input road: a SIF, a Report file, then the answers
  };
  const Road roads[] = {
      {"Command file", "ledora", "! for ledora: GDP by expenditure", ""},
      {"Command file", "decomp", "! for decomp: two components", ""},
      {"Stored inputs", "ledora", nullptr, "sif\ny.sif\nrpt\nr.rpt\n\n" + joined(kLedoraAnswers)},
      {"Stored inputs", "decomp", nullptr, "sif\ny.sif\nrpt\nr.rpt\n\n" + joined(kDecompAnswers)},
  };
  constexpr int kLastWrites = 6;
  const std::string readme = krtest::read_file(std::string(KR_SOURCE_DIR) + "/README.md");
  {
    const Road& road = roads[GetParam()];
    ASSERT_TRUE(!road.readme_block || krtest::has(readme, road.readme_block)) << road.readme_block;
    const std::string prog = std::string(KR_MODELS_DIR) + "/" + road.program + "/" + road.program;
    std::map<std::string, std::string> inputs;
    auto run_with = [&](const std::string& fault) {
      example(road.program);
      if (road.readme_block) {
        const std::size_t at = readme.find(road.readme_block);
        const std::string block = readme.substr(at, readme.find("```", at) - at);
        krtest::write_file("run.cmf", krtest::read_file("run.cmf") + block);
      } else {
        krtest::write_file("a.sti", road.answers);
      }
      inputs = files();
      std::vector<std::string> args = {"KR_FAULT=" + fault, "KR_FAULT_OUT=" + dir.file("counts"), prog};
      if (road.readme_block) args.insert(args.end(), {"-cmf", "run.cmf"});
      else args.insert(args.end(), {"-sti", "a.sti", "-log", "x.log"});
      return drvtest::run("/usr/bin/env", args, dir.file("tmp"));
    };
    const Outcome clean = run_with("count");
    ASSERT_EQ(clean.code, 0) << clean.out;
    std::map<std::string, long> counts;
    for (const std::string& l : krtest::lines(krtest::read_file("counts")))
      counts[l.substr(0, l.find(' '))] = std::stol(l.substr(l.find(' ') + 1));
    ASSERT_GT(counts["flush"], 0);
    ASSERT_GT(counts["write"], kLastWrites);
    // The outputs of the clean run and their sizes; the logs aside.
    std::map<std::string, std::uintmax_t> whole;
    for (const auto& [file, bytes] : files())
      if (!inputs.count(file) && file != "counts" && !file.ends_with(".log")) whole[file] = bytes.size();
    std::vector<std::string> faults;
    for (long n = 1; n <= counts["flush"]; ++n) faults.push_back("flush:" + std::to_string(n));
    for (long n = counts["write"] - kLastWrites + 1; n <= counts["write"]; ++n)
      faults.push_back("write:" + std::to_string(n));
    // Writes spread over the run: the element file, the creation records,
    // the arrays of the Header Array and text outputs, the Display file.
    for (long n = 1; n < counts["write"] - kLastWrites; n += counts["write"] / 20 + 1)
      faults.push_back("write:" + std::to_string(n));
    for (const std::string& fault : faults) {
      SCOPED_TRACE(std::string(road.program) + ", " + road.what + ": " + fault);
      const Outcome r = run_with(fault);
      EXPECT_EQ(r.code, 1) << r.out;
      EXPECT_TRUE(has_line(r.lines, drvtest::kFail)) << r.out;
      const auto after = files();
      // The report of the failure, on the terminal or in the log: its Error
      // text, or, for an opening that failed, the opener's report with the
      // I/O status (its callers add only traceback lines).
      std::string said = r.out;
      for (const char* log : {"run.log", "x.log"})
        if (after.count(log)) said += after.at(log);
      EXPECT_TRUE(krtest::has(said, "  (E-") || krtest::has(said, "(IOSTAT value is")) << r.out;
      for (const auto& [file, bytes] : inputs) EXPECT_TRUE(after.count(file) && after.at(file) == bytes) << file;
      // Every output left is whole (as large as the clean run's; a Report
      // file with the status of the failed run) or announced as possibly
      // incomplete. The stored inputs are the test of the SIF's own.
      for (const auto& [file, size] : whole) {
        if (!after.count(file) || file == "y.sif") continue;
        const bool announced =
            has_line(r.lines, " (%%Information. Retained (possibly incomplete) file '" + file + "'.)");
        const bool complete = file == "r.rpt" ? krtest::has(after.at(file), "Status = error\nError = ")
                                              : after.at(file).size() == size;
        EXPECT_TRUE(announced || complete) << file << "\n" << after.at(file) << "\n" << r.out;
      }
      if (after.count("r.rpt")) {
        EXPECT_FALSE(krtest::has(after.at("r.rpt"), "Status = ok")) << r.out;
      }
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Roads, FailedWritesOnARoad, ::testing::Range(0, 4));
#endif

}  // namespace
}  // namespace modeltest
