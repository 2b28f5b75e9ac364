// The log on each road it can take (-log, -lon, -los, the "log file" and
// "log only" statements, "log file = yes", the options screen's log in a
// Stored-input file) when the system refuses its writes, both programs run
// as real processes on a copy of their example after a clean run:
// - a log that cannot be made or written keeps what fitted under the name
//   the user gave, and both lines of its failure name it, or an earlier
//   file of its name keeps its bytes; a run whose log cannot be made stops
//   before it makes an output; a failed write never ends with exit code 0;
// - once the log can no longer be written, every line that says what
//   became of a file (deleted, retained possibly incomplete) and the
//   verdict reach the terminal.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <map>
#include <regex>
#include <set>
#include <string>
#include <vector>

#include "answers.h"
#include "cmf_edit.h"
#include "example_dir.h"
#include "kr_test.h"
#include "run_checks.h"
#include "run_process.h"
#include "services/kr_types.h"

namespace modeltest {
namespace {

namespace fs = std::filesystem;
using drvtest::has_flat;
using drvtest::has_line;
using drvtest::Outcome;

struct Program {
  const char* name;
  const std::vector<std::string>& answers;
};
const Program kPrograms[] = {{"ledora", kLedoraAnswers}, {"decomp", kDecompAnswers}};

// A road of the log. "@" stands for the log's name in the arguments, the
// statement and the options screen.
struct Road {
  const char* what;
  std::vector<std::string> args;
  const char* statement;  // the Command file's log statement ("" none)
  const char* screen;     // the options screen of a.sti ("" no a.sti)
  bool answers;           // a.sti goes on with the program's answers
  const char* log;        // the log's name
};

// Every road, with a Command file: the log is made before any output.
const Road kRoads[] = {
    {"-log", {"-cmf", "run.cmf", "-log", "@"}, "", "", false, "x.log"},
    {"-lon", {"-cmf", "run.cmf", "-lon", "@"}, "", "", false, "x.log"},
    {"-los", {"-cmf", "run.cmf", "-los", "@"}, "", "", false, "x.log"},
    {"log file =", {"-cmf", "run.cmf"}, "log file = @ ;", "", false, "x.log"},
    {"log only =", {"-cmf", "run.cmf"}, "log only = @ ;", "", false, "x.log"},
    {"log file = yes", {"-cmf", "run.cmf"}, "log file = yes ;", "", false, "run.log"},
    {"the options screen's log, b", {"-sti", "a.sti"}, "", "log\nb\n@\ncmf\nrun.cmf\n", false, "x.log"},
    {"the options screen's log, l", {"-sti", "a.sti"}, "", "log\nl\n@\ncmf\nrun.cmf\n", false, "x.log"},
};

// The roads on which the run's lines go to the log alone; the program's
// answers follow the options screen on two of them.
const Road kLogOnly[] = {
    {"-lon, answers", {"-sti", "a.sti", "-lon", "@"}, "", "\n", true, "x.log"},
    {"-los", {"-cmf", "run.cmf", "-los", "@"}, "", "", false, "x.log"},
    {"log only =", {"-cmf", "run.cmf"}, "log only = @ ;", "", false, "x.log"},
    {"the options screen's log, l, answers", {"-sti", "a.sti"}, "", "log\nl\n@\n\n", true, "x.log"},
};

const std::string kPass = "--->  Beginning the preliminary pass";

class FailedLog : public ExampleDir {
 protected:
  // The example with the road's Command file and Stored-input file.
  void prepare(const Program& p, const Road& r) {
    example(p.name);
    krtest::write_file("run.cmf", replaced("log file", with(r.statement, r.log))(krtest::read_file("run.cmf")));
    if (*r.screen) krtest::write_file("a.sti", with(r.screen, r.log) + (r.answers ? joined(p.answers) : ""));
  }
  static std::vector<std::string> args(const Road& r) {
    std::vector<std::string> a;
    for (const std::string& s : r.args) a.push_back(with(s, r.log));
    return a;
  }
  // The run of the road in the fault-injection build, failing `fault`
  // ("count" fails nothing and counts the operations into "counts").
  Outcome run_faulty(const Program& p, const Road& r, const std::string& fault) {
    std::vector<std::string> a = {"KR_FAULT=" + fault, "KR_FAULT_OUT=" + dir.file("counts"),
                                  std::string(KR_MODELS_DIR) + "/" + p.name + "/" + p.name};
    for (const std::string& s : args(r)) a.push_back(s);
    return drvtest::run("/usr/bin/env", a, dir.file("tmp"));
  }
  // The operations of each kind of a run of the road after a clean one, as
  // each run with a fault is.
  std::map<std::string, int> counted(const Program& p, const Road& r) {
    EXPECT_EQ(run_faulty(p, r, "count").code, 0);
    EXPECT_EQ(run_faulty(p, r, "count").code, 0);
    std::map<std::string, int> counts;
    for (const std::string& l : krtest::lines(krtest::read_file("counts")))
      counts[l.substr(0, l.find(' '))] = std::stoi(l.substr(l.find(' ') + 1));
    return counts;
  }
  // The run of the road under a limit on the size of files (SIGXFSZ
  // ignored, as a shell does): its exit code and terminal lines.
  int run_limited(const Program& p, const Road& r, long limit, std::string& out) {
    drvtest::PipedRun piped;
    EXPECT_TRUE(piped.start(std::string(KR_MODELS_DIR) + "/" + p.name + "/" + p.name, args(r), dir.file("tmp"),
                            limit, SIGXFSZ));
    const int status = piped.finish();
    out = piped.seen;
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  }
  // What the user can read after the run: its terminal lines and the logs
  // it leaves (the log, and a temporary log it names instead).
  std::string readable(const std::string& out, const Road& r) const {
    std::string all = out;
    if (fs::is_regular_file(r.log)) all += krtest::read_file(r.log);
    for (const auto& e : fs::directory_iterator(dir.file("tmp"))) all += krtest::read_file(e.path().string());
    return all;
  }
};

// The log a link to a device that refuses every write: the run stops when
// it makes the log, before any output, with both lines naming the log, and
// every file of the folder keeps its bytes.
TEST_F(FailedLog, ALogOnAFullDeviceStopsTheRunWithEveryFileKept) {
  for (const Program& p : kPrograms) {
    for (const Road& r : kRoads) {
      SCOPED_TRACE(std::string(p.name) + ": " + r.what);
      prepare(p, r);
      ASSERT_EQ(run(p.name, args(r)).code, 0);
      fs::remove(r.log);
      fs::create_symlink("/dev/full", r.log);
      const auto before = files();
      const Outcome o = run(p.name, args(r));
      EXPECT_EQ(o.code, 1) << o.out;
      EXPECT_TRUE(says(o.out, with(" (Output can no longer be written to log file '@'.)", r.log))) << o.out;
      EXPECT_TRUE(says(o.out, with(" (Output has only partly been written to log file '@'.)", r.log))) << o.out;
      EXPECT_TRUE(has_line(o.lines, drvtest::kFail)) << o.out;
      EXPECT_FALSE(krtest::has(o.out, kPass)) << o.out;
      expect_kept(before, files());
      EXPECT_TRUE(fs::is_symlink(fs::symlink_status(r.log)));
      EXPECT_EQ(drvtest::files_in(dir.file("tmp")), 0u);
    }
  }
}

// A limit on the size of files met as a log a statement names is made,
// after two clean runs: below the lines the temporary log holds by then,
// the earlier log keeps its bytes and the temporary log, which the failure
// names, is kept as the run's log; met on the lines of the log's own
// opening, the log keeps what fitted and the failure names it. Either way
// the run stops before it makes an output.
TEST_F(FailedLog, ALimitMetAsAStatementsLogIsMadeStopsTheRunBeforeItsOutputs) {
  const Road statements[] = {kRoads[3], kRoads[4], kRoads[5]};
  for (const Program& p : kPrograms) {
    for (const Road& r : statements) {
      prepare(p, r);
      ASSERT_EQ(run(p.name, args(r)).code, 0);
      ASSERT_EQ(run(p.name, args(r)).code, 0);
      const auto clean = files();
      // Where the note of the earlier log's deletion lies in the log.
      const std::string log = clean.at(r.log);
      const std::size_t note = log.find(with("   (Existing file '@' has been deleted.)", r.log));
      ASSERT_NE(note, std::string::npos) << log;
      for (long limit : {3L, long(note) / 3, long(note) + 8}) {
        SCOPED_TRACE(std::string(p.name) + ": " + r.what + ", limit " + std::to_string(limit));
        for (const auto& [file, bytes] : clean) krtest::write_file(file, bytes);
        std::string out;
        EXPECT_EQ(run_limited(p, r, limit, out), 1) << out;
        const auto after = files();
        EXPECT_TRUE(has_line(krtest::lines(out), drvtest::kFail)) << out;
        EXPECT_FALSE(krtest::has(out, kPass)) << out;
        ASSERT_TRUE(after.count(r.log)) << out;
        // Both lines name the file that holds what fitted: the log, or the
        // temporary log when the limit was met before the log took its name
        // (the earlier log then keeps its bytes, the temporary one is kept).
        const std::string tmplog = dir.file("tmp") + "/krxx1.log";
        const bool made = after.at(r.log) != log;
        const std::string holder = made ? r.log : tmplog;
        EXPECT_TRUE(says(out, with(" (Output can no longer be written to log file '@'.)", holder))) << out;
        EXPECT_TRUE(says(out, with(" (Output has only partly been written to log file '@'.)", holder))) << out;
        if (made) {
          EXPECT_EQ(after.at(r.log).rfind(" \n This KORIMAT log file was created at ", 0), 0u);
          EXPECT_LE(long(after.at(r.log).size()), limit);
          EXPECT_FALSE(krtest::has(out, "krxx")) << out;
          EXPECT_EQ(drvtest::files_in(dir.file("tmp")), 0u);
        } else {
          ASSERT_TRUE(fs::exists(tmplog)) << out;
          EXPECT_LE(long(fs::file_size(tmplog)), limit);
          fs::remove(tmplog);
        }
        std::map<std::string, std::string> others = clean, left = after;
        others.erase(r.log);
        left.erase(r.log);
        expect_kept(others, left);
      }
    }
  }
}

// On the roads whose lines go to the log alone, a limit met by the log and
// by the outputs: where the log meets it at the note of an earlier output's
// deletion, and where an output meets it first. Whatever the log could no
// longer take, every file of the folder that is gone or changed is
// accounted for in what the user can read (the terminal and the log), and
// the verdict is on the terminal once the log has failed.
TEST_F(FailedLog, WhatBecameOfEachFileReachesTheUserWhenTheLogFails) {
  for (const Program& p : kPrograms) {
    for (const Road& r : kLogOnly) {
      prepare(p, r);
      ASSERT_EQ(run(p.name, args(r)).code, 0);
      ASSERT_EQ(run(p.name, args(r)).code, 0);
      const auto clean = files();
      // The limits: within each note of a deletion in the clean log, and
      // parts of the largest output.
      std::vector<long> limits;
      const std::string& log = clean.at(r.log);
      for (std::size_t at = log.find("(Existing file '"); at != std::string::npos;
           at = log.find("(Existing file '", at + 1))
        limits.push_back(long(at) + 8);
      std::size_t largest = 0;
      for (const auto& [file, bytes] : clean)
        if (file != r.log) largest = std::max(largest, bytes.size());
      limits.push_back(long(largest) * 2 / 5);
      limits.push_back(long(largest) * 3 / 5);
      for (long limit : limits) {
        SCOPED_TRACE(std::string(p.name) + ": " + r.what + ", limit " + std::to_string(limit));
        for (const auto& e : fs::directory_iterator(dir.file("tmp"))) fs::remove(e.path());
        for (const auto& [file, bytes] : clean) krtest::write_file(file, bytes);
        std::string out;
        EXPECT_EQ(run_limited(p, r, limit, out), 1) << out;
        const std::string all = readable(out, r);
        // The verdict: on the terminal once the log failed, else in the log.
        const bool log_failed = says(out, with(" (Output can no longer be written to log file '@'.)", r.log));
        EXPECT_TRUE(has_line(krtest::lines(log_failed ? out : all), drvtest::kFail)) << out;
        const auto after = files();
        for (const auto& [file, bytes] : clean) {
          if (file == r.log) continue;
          if (!after.count(file)) {
            EXPECT_TRUE(has_flat(all, "(Existing file '" + file + "' has been deleted.)")) << file << "\n" << out;
          } else if (after.at(file) != bytes) {
            EXPECT_TRUE(has_flat(all, "Retained (possibly incomplete) file '" + file + "'.)") ||
                        has_flat(all, "(Display file is '" + file + "'.)"))
                << file << "\n" << out;
          }
        }
      }
    }
  }
}

#ifdef KR_FAULTS
// In the fault-injection build, after a clean run: the last write of the
// run (the log's last line), the flush of the log at its close and the
// close of the log failed in turn, on every road. The run ends with exit
// code 1, its verdict on the terminal, and says that the log was only
// partly written, never that it holds the output.
TEST_F(FailedLog, AFailedWriteFlushOrCloseOfTheLogFailsTheRunOnEveryRoad) {
  for (const Program& p : kPrograms) {
    for (const Road& r : kRoads) {
      prepare(p, r);
      std::map<std::string, int> counts = counted(p, r);
      for (const char* kind : {"write", "flush", "close"}) {
        SCOPED_TRACE(std::string(p.name) + ": " + r.what + ", the last " + kind);
        const Outcome o = run_faulty(p, r, std::string(kind) + ":" + std::to_string(counts[kind]));
        EXPECT_EQ(o.code, 1) << o.out;
        EXPECT_TRUE(has_line(o.lines, drvtest::kFail)) << o.out;
        EXPECT_TRUE(says(o.out, with(" (Output has only partly been written to log file '@'.)", r.log))) << o.out;
        EXPECT_FALSE(krtest::has(o.out, "Output has also been written")) << o.out;
      }
    }
  }
}

// In the fault-injection build, after two clean runs, a failed flush, write
// or read while the log is made from the temporary log, on the roads whose
// lines go to the log alone, and with -log: the run ends with exit code 1;
// the earlier log keeps its bytes or its deletion is said where the user
// can read it; and every file the end names as holding the run's log is
// there. The writes and reads around the log's making are found first: the
// first of each whose failure leaves the log made, by halving. (A failure
// at the note of the earlier log's deletion once cut that note short; one
// in the copy of the temporary log once left the temporary log, which its
// failure named, to be deleted, or cut it where the copy had stopped; one
// at that note once had its error text said again once the log was made.)
class FaultWhileTheLogIsMade : public FailedLog, public ::testing::WithParamInterface<int> {};

TEST_P(FaultWhileTheLogIsMade, LeavesItsLinesWhereTheRunSays) {
  // A file the run names as holding its log: at its end, or as the log that
  // could no longer be written (the temporary log standing for the log).
  const std::regex named(R"(Output (has only partly|has also|can no longer) be(en)? written to log file\s+'([^']+)'\.\))");
  const Program& p = kPrograms[0];
  const Road roads[] = {kLogOnly[1], kRoads[0], kLogOnly[2], kLogOnly[3]};
  const Road& r = roads[GetParam()];
  SCOPED_TRACE(r.what);
  prepare(p, r);
  auto run_with = [&](const std::string& fault) { return run_faulty(p, r, fault); };
  std::map<std::string, int> counts = counted(p, r);
  const auto clean = files();
  const std::string earlier = clean.at(r.log);
  auto fresh = [&] {
    for (const auto& [file, bytes] : clean) krtest::write_file(file, bytes);
    for (const auto& e : fs::directory_iterator(dir.file("tmp"))) fs::remove(e.path());
  };
  // The first operation of the kind whose failure leaves the log made.
  auto log_made_from = [&](const std::string& kind) {
    int lo = 1, hi = counts[kind];
    while (lo < hi) {
      const int mid = (lo + hi) / 2;
      fresh();
      run_with(kind + ":" + std::to_string(mid));
      const bool made = fs::is_regular_file(r.log) && krtest::read_file(r.log) != earlier;
      (made ? hi : lo) = made ? mid : mid + 1;
    }
    return lo;
  };
  std::vector<std::string> faults;
  for (int n = 1; n <= counts["flush"]; ++n) faults.push_back("flush:" + std::to_string(n));
  // Every write around the log's making on the first of the roads, whose
  // note of the earlier log's deletion comes at a write of its own.
  const int every = GetParam() == 0 ? 1 : 4;
  for (const char* kind : {"write", "read"}) {
    const int at = log_made_from(kind);
    for (int n = std::max(1, at - 40); n <= std::min(counts[kind], at + 10); n += every)
      faults.push_back(std::string(kind) + ":" + std::to_string(n));
  }
  for (const std::string& fault : faults) {
    SCOPED_TRACE(fault);
    fresh();
    const Outcome o = run_with(fault);
    EXPECT_EQ(o.code, 1) << o.out;
    // The failure's error text is said once.
    for (const std::string& l : o.lines) {
      if (l.rfind("   (E-", 0) == 0) {
        EXPECT_EQ(std::count(o.lines.begin(), o.lines.end(), l), 1) << l << "\n" << o.out;
      }
    }
    const bool kept = fs::is_regular_file(r.log) && krtest::read_file(r.log) == earlier;
    const bool made = fs::is_regular_file(r.log) && !kept;
    if (!kept && !made) {
      EXPECT_TRUE(drvtest::has_flat(readable(o.out, r), with("(Existing file '@' has been deleted.)", r.log)))
          << o.out;
    }
    for (std::sregex_iterator m(o.out.begin(), o.out.end(), named), end; m != end; ++m) {
      const std::string file = (*m)[3].str();
      // The log itself may be named as it was to be made, when an earlier
      // one of its name keeps its bytes.
      if ((*m)[1].str() != "can no longer" || file != r.log || !kept) {
        EXPECT_TRUE(fs::is_regular_file(file)) << file << "\n" << o.out;
      }
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Roads, FaultWhileTheLogIsMade, ::testing::Range(0, 4));

// In the fault-injection build, after two clean runs, a read that fails
// while the lines of the temporary log, or of the temporary Report file,
// are copied into the file the user named for them (the log of a "log
// file" statement, the log of -log with a Stored-input file, and a Report
// file of its options screen with it), and at the reads around that copy:
// the run ends with exit code 1, and the end names a file that holds every
// line the terminal showed before it, and a Report file with its status,
// on the temporary file when the file named was not made. (A failed read
// in such a copy once removed the file made and then the temporary file
// too, and nothing named the log; a Report file was given up, its lines
// deleted. A failure to ask the temporary log's size once sent its next
// line to its start, over the banner.)
class FaultWhileACopyIsRead : public FailedLog, public ::testing::WithParamInterface<int> {};

TEST_P(FaultWhileACopyIsRead, LeavesTheLinesInAFileTheEndNames) {
  const Road roads[] = {
      kRoads[3],
      {"-log with a Stored-input file", {"-sti", "a.sti", "-log", "@"}, "", "cmf\nrun.cmf\n", false, "x.log"},
      {"a Report file, -log", {"-sti", "a.sti", "-log", "@"}, "", "rpt\nr.rpt\ncmf\nrun.cmf\n", false, "x.log"},
  };
  const Road& r = roads[GetParam()];
  const bool report = GetParam() == 2;
  const std::regex named_log(R"(Output has (also|only partly) been written to log file '([^']+)'\.\))");
  const std::regex named_report(R"(Report has been written to file '([^']+)'\.\))");
  // The files the end names (each a match's last group), in the terminal
  // output with its line ends and runs of blanks as one blank.
  auto named = [](const std::string& out, const std::regex& re) {
    const std::string flat = std::regex_replace(out, std::regex(R"(\s+)"), " ");
    std::vector<std::string> files;
    for (std::sregex_iterator m(flat.begin(), flat.end(), re), end; m != end; ++m)
      files.push_back((*m)[m->size() - 1].str());
    return files;
  };
  for (const Program& p : kPrograms) {
    SCOPED_TRACE(std::string(p.name) + ": " + r.what);
    prepare(p, r);
    std::map<std::string, int> counts = counted(p, r);
    const auto clean = files();
    const std::string earlier = clean.at(r.log);
    auto fresh = [&] {
      for (const auto& e : fs::directory_iterator(dir.path()))
        if (e.is_regular_file() && !clean.count(e.path().filename().string())) fs::remove(e.path());
      for (const auto& [file, bytes] : clean) krtest::write_file(file, bytes);
      for (const auto& e : fs::directory_iterator(dir.file("tmp"))) fs::remove(e.path());
    };
    auto log_made = [&] { return fs::is_regular_file(r.log) && krtest::read_file(r.log) != earlier; };
    // The first read in [lo, hi] whose failure `leaves` what it looks for.
    auto first_read = [&](int lo, int hi, const std::function<bool(const Outcome&)>& leaves) {
      while (lo < hi) {
        const int mid = (lo + hi) / 2;
        fresh();
        const bool found = leaves(run_faulty(p, r, "read:" + std::to_string(mid)));
        (found ? hi : lo) = found ? mid : mid + 1;
      }
      return lo;
    };
    // The first read whose failure leaves the log made: the reads before it
    // down to the first that the making of the files named for later
    // reports are those of the log's copy; the Report file's copy follows.
    const int made = first_read(1, counts["read"], [&](const Outcome&) { return log_made(); });
    const int copy = first_read(1, made - 1, [](const Outcome& o) {
      return has_line(o.lines, "   (ERROR RETURN FROM ROUTINE: KRCRNF)");
    });
    int log_stayed = 0, report_stayed = 0;
    for (int n : {copy, copy + 1, (copy + made) / 2, made - 1, made, made + 1, made + 2, made + 3}) {
      SCOPED_TRACE("read:" + std::to_string(n));
      fresh();
      const Outcome o = run_faulty(p, r, "read:" + std::to_string(n));
      EXPECT_EQ(o.code, 1) << o.out;
      EXPECT_TRUE(has_line(o.lines, drvtest::kFail)) << o.out;
      // The terminal's lines up to the end's naming of the log.
      std::vector<std::string> shown;
      for (const std::string& l : o.lines) {
        if (l.find("been written to log file") != std::string::npos) break;
        if (!kr::rtrim(l).empty()) shown.emplace_back(kr::rtrim(l));
      }
      const std::vector<std::string> logs = named(o.out, named_log);
      EXPECT_FALSE(logs.empty()) << o.out;
      bool on_temporary = false;
      for (const std::string& file : logs) {
        ASSERT_TRUE(fs::is_regular_file(file)) << file << "\n" << o.out;
        std::set<std::string> held;
        for (const std::string& l : krtest::lines(krtest::read_file(file))) held.emplace(kr::rtrim(l));
        for (const std::string& l : shown) EXPECT_TRUE(held.count(l)) << file << " lacks: " << l;
        on_temporary = on_temporary || file != r.log;
      }
      // A log not made is named on its temporary file.
      if (!log_made()) {
        EXPECT_TRUE(on_temporary) << o.out;
      }
      log_stayed += on_temporary ? 1 : 0;
      if (!report) continue;
      const std::vector<std::string> reports = named(o.out, named_report);
      for (const std::string& file : reports) {
        ASSERT_TRUE(fs::is_regular_file(file)) << file << "\n" << o.out;
        const std::string text = krtest::read_file(file);
        EXPECT_TRUE(krtest::has(text, "\nSTI file = a.sti\n") && krtest::has(text, "\nStatus = error\n")) << text;
        ++report_stayed;
      }
      if (reports.empty()) {
        ASSERT_TRUE(fs::is_regular_file("r.rpt")) << o.out;
        EXPECT_TRUE(krtest::has(krtest::read_file("r.rpt"), "\nStatus = error\n"));
      }
    }
    // The reads tried include some of each copy.
    EXPECT_GT(log_stayed, 0);
    if (report) {
      EXPECT_GT(report_stayed, 0);
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Roads, FaultWhileACopyIsRead, ::testing::Range(0, 3));

// In the fault-injection build, after two clean runs, with a file of stored
// inputs and a Report file chosen on the options screen of a Stored-input
// file and the log of -log: the log refuses the note of the earlier Report
// file's deletion (its blank line, or the note itself), which cuts the
// Report file's opening short. The run ends with exit code 1, the deletion
// said, and the end names the temporary file that holds the Report file's
// lines with its status. (The Report file was once given up, its temporary
// file deleted with every line of it, and nothing named a Report file.)
TEST_F(FailedLog, ALogThatRefusesTheNoteOfTheEarlierReportsDeletionLeavesTheReportNamed) {
  const Road r = {"a SIF and a Report file, -log", {"-sti", "a.sti", "-log", "@"}, "",
                  "sif\ny.sif\nrpt\nr.rpt\ncmf\nrun.cmf\n", false, "x.log"};
  const std::string note = "   (Existing file 'r.rpt' has been deleted.)";
  const std::regex named_report(R"(Report has been written to file\s+'([^']+)'\.\))");
  for (const Program& p : kPrograms) {
    SCOPED_TRACE(p.name);
    prepare(p, r);
    std::map<std::string, int> counts = counted(p, r);
    const auto clean = files();
    ASSERT_TRUE(clean.count("r.rpt") && clean.count("x.log"));
    auto fresh = [&] {
      for (const auto& [file, bytes] : clean) krtest::write_file(file, bytes);
      for (const auto& e : fs::directory_iterator(dir.file("tmp"))) fs::remove(e.path());
    };
    // Where a line is on the terminal (its end when it is not there).
    auto at = [](const Outcome& o, const std::string& line) {
      return std::size_t(std::find(o.lines.begin(), o.lines.end(), line) - o.lines.begin());
    };
    const std::string sif_opened = " (Opened new file 'y.sif'.)";
    const std::string log_failed = " (Output can no longer be written to log file 'x.log'.)";
    // The first write whose failure leaves the log in use till the SIF is
    // opened: the note of the earlier Report file's deletion comes next.
    int lo = 1, hi = counts["write"];
    while (lo < hi) {
      const int mid = (lo + hi) / 2;
      fresh();
      const Outcome o = run_faulty(p, r, "write:" + std::to_string(mid));
      const bool opened = at(o, sif_opened) < std::min(at(o, log_failed), o.lines.size() + 1);
      (opened ? hi : lo) = opened ? mid : mid + 1;
    }
    // The writes that follow till the Report file's opening: the copy of
    // the SIF's lines, then the note.
    int refused = 0;
    for (int n = lo; n < lo + 40; ++n) {
      SCOPED_TRACE("write:" + std::to_string(n));
      fresh();
      const Outcome o = run_faulty(p, r, "write:" + std::to_string(n));
      // The log failed after the SIF's opening, at a line of the Report
      // file's (the note of the deletion or its blank line): that opening
      // is cut short.
      const std::size_t failed = at(o, log_failed);
      if (failed == o.lines.size() || at(o, sif_opened) > failed ||
          std::find(o.lines.begin() + long(failed), o.lines.end(), "   (ERROR RETURN FROM ROUTINE: OPFLPN)") ==
              o.lines.end()) {
        if (refused > 0) break;
        continue;
      }
      ++refused;
      EXPECT_EQ(o.code, 1) << o.out;
      EXPECT_TRUE(has_line(o.lines, drvtest::kFail)) << o.out;
      EXPECT_TRUE(has_line(o.lines, note)) << o.out;
      EXPECT_FALSE(fs::exists("r.rpt")) << o.out;
      const std::string flat = std::regex_replace(o.out, std::regex(R"(\s+)"), " ");
      std::vector<std::string> reports;
      for (std::sregex_iterator m(flat.begin(), flat.end(), named_report), end; m != end; ++m)
        reports.push_back((*m)[1].str());
      ASSERT_EQ(reports.size(), 1u) << o.out;
      EXPECT_EQ(fs::path(reports[0]).parent_path(), fs::path(dir.file("tmp"))) << o.out;
      ASSERT_TRUE(fs::is_regular_file(reports[0])) << o.out;
      const std::string text = krtest::read_file(reports[0]);
      EXPECT_TRUE(krtest::has(text, "[Result]\n") && krtest::has(text, "\nStatus = error\n")) << text;
    }
    EXPECT_EQ(refused, 2);
  }
}
#endif

}  // namespace
}  // namespace modeltest
