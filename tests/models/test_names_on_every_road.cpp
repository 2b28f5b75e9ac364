// The log, the file of stored inputs (SIF) and the Report file named on the
// command line, on the options screen (from a Stored-input file) or typed
// at the terminal, both programs run as real processes on their examples.
// Such a file is made only once every file of the run is named: a name that
// is a file of the run (the Command file, the Stored-input file, the SIF,
// an input named only later) is refused with the Command-file road's
// message, exit 1, and every file keeps its bytes; a clean run writes the
// named files as a file made when it was named would hold them; a run that
// fails before that point still leaves them.
#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "answers.h"
#include "example_dir.h"
#include "kr_test.h"
#include "run_process.h"
#include "services/kr_types.h"

namespace modeltest {
namespace {

namespace fs = std::filesystem;
using drvtest::has_line;
using drvtest::Outcome;

// A program, its answers after the options screen and an input that it
// names only there.
struct Program {
  const char* name;
  const std::vector<std::string>& answers;
  const char* later;
};
const Program kPrograms[] = {{"ledora", kLedoraAnswers, "basedata.har"}, {"decomp", kDecompAnswers, "updated.har"}};

class NamesOnEveryRoad : public ExampleDir {
 protected:
  // The example of the program (its Command file without its log-file
  // statement unless `log_line`), nothing else.
  void example(const Program& p, bool log_line) {
    ExampleDir::example(p.name);
    std::string cmf;
    for (const std::string& l : krtest::lines(krtest::read_file("run.cmf")))
      if (log_line || l.rfind("log file", 0) != 0) cmf += l + "\n";
    krtest::write_file("run.cmf", cmf);
  }
  Outcome run(const Program& p, const std::vector<std::string>& args, const std::string& input = "/dev/null") {
    return ExampleDir::run(p.name, args, input);
  }
  // What the run printed: its terminal lines, and a temporary log it kept
  // (the output of a run with -lon or -los that never reached its log).
  std::string printed(const Outcome& r) const {
    std::string all = r.out;
    for (const auto& e : fs::directory_iterator(dir.file("tmp"))) all += krtest::read_file(e.path().string());
    return all;
  }
};

// The log holds the banner and every line the terminal showed: those
// before the log was chosen ("Sending output ...") as the temporary log's
// copy gives them (up to their last non-blank character, at least one), the
// others as written; then the end of the run.
void expect_log_of_terminal(const std::string& log, const Outcome& r) {
  const std::vector<std::string> l = krtest::lines(log);
  const std::vector<std::string>& t = r.lines;
  ASSERT_FALSE(t.empty());
  ASSERT_EQ(t.back(), " (Output has also been written to log file 'x.log'.)");
  ASSERT_EQ(l.size(), 6 + (t.size() - 1) + 2) << log;
  EXPECT_TRUE(krtest::has(l[1], " This KORIMAT log file was created at ")) << l[1];
  std::size_t chosen = t.size();
  for (std::size_t i = 0; i < t.size() && chosen == t.size(); ++i)
    if (t[i].rfind(" Sending output to a log file", 0) == 0) chosen = i;
  ASSERT_LT(chosen, t.size());
  for (std::size_t i = 0; i + 1 < t.size(); ++i) {
    std::string want = t[i];
    if (i < chosen) {
      want = std::string(kr::rtrim(want));
      if (want.empty()) want = " ";
    }
    ASSERT_EQ(l[6 + i], want) << "line " << i;
  }
  EXPECT_TRUE(krtest::has(l.back(), "  This run ended at ")) << l.back();
}

// Each road: the name of a file of the run given to a new file is refused
// with the Command-file road's message, exit 1, and every file that was
// there keeps its bytes (an input named later is refused as it is named,
// before any output is made); the run never says that its output went to
// it.
TEST_F(NamesOnEveryRoad, AFileOfTheRunIsRefused) {
  struct Case {
    const char* what;
    bool log_line;                   // the example's log-file statement kept
    std::vector<std::string> args;   // "@" stands for the input named later
    std::string stored;              // the Stored-input file a.sti before the answers ("" none)
    std::string typed;               // typed at the terminal before the answers ("" none)
    const char* kind;
    const char* name;                // the name refused
  };
  const std::vector<Case> cases = {
      // The command line.
      {"-log an input, with the log-file statement", true, {"-cmf", "run.cmf", "-log", "sets.har"}, "", "", "Log",
       "sets.har"},
      {"-log an input", false, {"-cmf", "run.cmf", "-log", "sets.har"}, "", "", "Log", "sets.har"},
      {"-lon an input", false, {"-cmf", "run.cmf", "-lon", "./basedata.har"}, "", "", "Log", "./basedata.har"},
      {"-los the Command file", false, {"-cmf", "run.cmf", "-los", "run.cmf"}, "", "", "Log", "run.cmf"},
      {"-log the Stored-input file", false, {"-sti", "a.sti", "-log", "a.sti"}, "\n", "", "Log", "a.sti"},
      {"-lon an input named later", false, {"-sti", "a.sti", "-lon", "@"}, "\n", "", "Log", "@"},
      {"-los an input named later", false, {"-sti", "a.sti", "-los", "@"}, "\n", "", "Log", "@"},
      // The options screen, from a Stored-input file.
      {"log: the Stored-input file", false, {"-sti", "a.sti"}, "log\nb\na.sti\n\n", "", "Log", "a.sti"},
      {"sif: the Stored-input file", false, {"-sti", "a.sti"}, "sif\na.sti\n\n", "", "SIF", "a.sti"},
      {"rpt: the Stored-input file", false, {"-sti", "a.sti"}, "rpt\n./a.sti\n\n", "", "Report", "./a.sti"},
      {"log: the SIF", false, {"-sti", "a.sti"}, "sif\nkept.sif\nlog\nl\nkept.sif\n\n", "", "Log", "kept.sif"},
      {"log: an input named later", false, {"-sti", "a.sti"}, "log\nb\n@\n\n", "", "Log", "@"},
      {"sif: an input named later", false, {"-sti", "a.sti"}, "sif\n@\n\n", "", "SIF", "@"},
      {"rpt: an input named later", false, {"-sti", "a.sti"}, "rpt\n@\n\n", "", "Report", "@"},
      // Typed at the terminal.
      {"log typed: an input named later", false, {}, "", "log\n@\n\n", "Log", "@"},
      {"sif typed: an input named later", false, {}, "", "sif\n@\n\n", "SIF", "@"},
      {"rpt typed: the SIF", false, {}, "", "sif\nkept.sif\nrpt\nkept.sif\n\n", "Report", "kept.sif"},
  };
  for (const Program& p : kPrograms) {
    for (const Case& c : cases) {
      SCOPED_TRACE(std::string(p.name) + ": " + c.what);
      example(p, c.log_line);
      auto later = [&](std::string s) {
        for (std::size_t at = s.find('@'); at != std::string::npos; at = s.find('@')) s.replace(at, 1, p.later);
        return s;
      };
      krtest::write_file("kept.sif", "answers stored by an earlier run\n");
      // An earlier run's outputs under the names the answers give: a name
      // refused only once the outputs were made would have cost them.
      for (const std::string& a : p.answers)
        if (!fs::exists(a)) krtest::write_file(a, "an earlier run's output\n");
      if (!c.stored.empty()) krtest::write_file("a.sti", later(c.stored) + joined(p.answers));
      if (!c.typed.empty()) krtest::write_file("typed", later(c.typed) + joined(p.answers));
      std::vector<std::string> args;
      for (const auto& a : c.args) args.push_back(later(a));
      const auto before = files();
      const Outcome r = run(p, args, c.typed.empty() ? "/dev/null" : dir.file("typed"));
      EXPECT_EQ(r.code, 1) << r.out;
      const std::string all = printed(r);
      const std::string name = later(c.name);
      EXPECT_TRUE(krtest::has(all, "  %% The name of the " + std::string(c.kind) + " file '" + name + "'")) << all;
      EXPECT_TRUE(krtest::has(all, "   (E-" + std::string(c.kind) + " file is same as for another file)")) << all;
      EXPECT_TRUE(has_line(r.lines, drvtest::kFail)) << r.out;
      EXPECT_FALSE(krtest::has(r.out, "written to log file '" + name + "'")) << r.out;
      const auto after = files();
      // kept.sif too: a SIF whose name the run refused for another file is
      // not made either.
      for (const auto& [file, bytes] : before) {
        ASSERT_TRUE(after.count(file)) << file;
        EXPECT_TRUE(after.at(file) == bytes) << file << " changed";
      }
    }
  }
}

// A clean run with its log, SIF and Report file named before its data
// files: each is made once the files of the run are named, on no file of
// the run, with what it would have held had it been made when named, and
// no temporary file is left.
TEST_F(NamesOnEveryRoad, NamedFilesOfACleanRunAreWrittenWhole) {
  for (const Program& p : kPrograms) {
    SCOPED_TRACE(p.name);
    // The command line: the log once every name of the Command file is
    // looked at, where a Command file's log statement makes it too, before
    // the first output; an earlier file of its name replaced.
    example(p, false);
    krtest::write_file("x.log", "an earlier log\n");
    Outcome r = run(p, {"-cmf", "run.cmf", "-log", "x.log"});
    ASSERT_EQ(r.code, 0) << r.out;
    expect_log_of_terminal(krtest::read_file("x.log"), r);
    EXPECT_LT(r.out.find("can produce"), r.out.find("(Existing file 'x.log' has been deleted.)")) << r.out;
    EXPECT_LT(r.out.find("(Existing file 'x.log' has been deleted.)"), r.out.find("(Opened new file 'x.log'.)"));
    EXPECT_LT(r.out.find("(Opened new file 'x.log'.)"), r.out.find("(Opened new file 'run.dis'.)")) << r.out;
    EXPECT_EQ(drvtest::files_in(dir.file("tmp")), 0u);

    // The options screen: each made once the data files are named.
    example(p, false);
    const std::string after = "log\nb\nx.log\n\n" + joined(p.answers);
    krtest::write_file("a.sti", "rpt\nr.rpt\nsif\ns.sif\n" + after);
    r = run(p, {"-sti", "a.sti"});
    ASSERT_EQ(r.code, 0) << r.out;
    expect_log_of_terminal(krtest::read_file("x.log"), r);
    EXPECT_LT(r.out.find("(Opened new file '" + p.answers.back() + "'.)"), r.out.find("(Opened new file 'x.log'.)"));
    std::string sif = "bat  !  This runs the program in \"batch\" mode\n";
    for (const std::string& l : krtest::lines(after)) sif += (l.empty() ? " " : l) + "\n";
    EXPECT_EQ(krtest::read_file("s.sif"), sif);
    const std::string report = krtest::read_file("r.rpt");
    EXPECT_EQ(report.rfind("[Result]\nKRVer Large = 90020\n", 0), 0u) << report;
    EXPECT_TRUE(krtest::has(report, "\nSTI file = a.sti\n")) << report;
    EXPECT_TRUE(krtest::has(report, "\nLog file = x.log\n")) << report;
    EXPECT_TRUE(krtest::has(report, "\nStatus = ok\n")) << report;
    EXPECT_TRUE(has_line(r.lines, " (Inputs are stored on file 's.sif'.)")) << r.out;
    EXPECT_EQ(drvtest::files_in(dir.file("tmp")), 0u);
  }
}

// A run that fails before its files are all named still leaves the log,
// SIF and Report file named for it, made at its end with the checks
// possible then.
TEST_F(NamesOnEveryRoad, ARunThatFailsEarlyStillLeavesItsNamedFiles) {
  for (const Program& p : kPrograms) {
    SCOPED_TRACE(p.name);
    // A mistake in the Command file: the message sends the user to the log
    // named on the command line, which holds it.
    example(p, false);
    krtest::write_file("run.cmf", krtest::read_file("run.cmf") + "bogus statement ;\n");
    Outcome r = run(p, {"-cmf", "run.cmf", "-log", "x.log"});
    EXPECT_EQ(r.code, 1) << r.out;
    EXPECT_TRUE(has_line(r.lines, " (To see the error(s), look at the LOG file 'x.log'.)")) << r.out;
    EXPECT_TRUE(has_line(r.lines, " (Output has also been written to log file 'x.log'.)")) << r.out;
    std::string log = krtest::read_file("x.log");
    EXPECT_TRUE(krtest::has(log, "  %% Unknown keyword 'bogus'")) << log;
    EXPECT_TRUE(krtest::has(log, "  This run ended at ")) << log;
    EXPECT_EQ(drvtest::files_in(dir.file("tmp")), 0u);

    // An input that does not exist, answered on the options screen's road.
    example(p, false);
    std::vector<std::string> answers = p.answers;
    for (auto& a : answers)
      if (a == "sets.har") a = "nosuch.har";
    krtest::write_file("a.sti", "rpt\nr.rpt\nsif\ns.sif\nlog\nb\nx.log\n\n" + joined(answers));
    r = run(p, {"-sti", "a.sti"});
    EXPECT_EQ(r.code, 1) << r.out;
    EXPECT_TRUE(has_line(r.lines, " (Output has also been written to log file 'x.log'.)")) << r.out;
    log = krtest::read_file("x.log");
    EXPECT_TRUE(krtest::has(log, "'nosuch.har'")) << log;
    EXPECT_TRUE(krtest::has(log, "  (The program terminated with an error.)")) << log;
    EXPECT_TRUE(krtest::has(krtest::read_file("s.sif"), "\nnosuch.har\n"));
    const std::string report = krtest::read_file("r.rpt");
    EXPECT_TRUE(krtest::has(report, "\nLog file = x.log\n")) << report;
    EXPECT_TRUE(krtest::has(report, "\nStatus = error\n")) << report;
    EXPECT_EQ(drvtest::files_in(dir.file("tmp")), 0u);
  }
}

}  // namespace
}  // namespace modeltest
