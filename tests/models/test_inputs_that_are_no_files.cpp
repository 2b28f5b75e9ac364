// An input named on any road (a "file" statement of the Command file, the
// Command file or the Stored-input file on the command line, an answer
// from a Stored-input file or typed at the terminal) whose name leads to a
// pipe, or to a device other than the null device: a run opens an input more
// than once, and a pipe's opening for reading would wait for ever for a
// program to write it. Such a name is refused at once with the reason, and
// is left as it is; typed at the terminal, another name is asked for. The
// null device reads as an empty file, as it always has. After a clean run,
// such an input is refused by the look ahead at the data files' names,
// before the Display file or any output is made: every earlier output keeps
// its bytes. The programs run as real processes on their examples; the
// seconds they are given only guard against a run that would wait for ever.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <filesystem>
#include <regex>
#include <string>
#include <vector>

#include "answers.h"
#include "example_dir.h"
#include "kr_test.h"
#include "run_process.h"

namespace modeltest {
namespace {

namespace fs = std::filesystem;

class InputsThatAreNoFiles : public ExampleDir {
 protected:
  // The lines of the refusal of the input `name`, and the verdict of a run
  // that ends with `code`.
  static void expect_refused(const drvtest::Outcome& r, const std::string& name, int code) {
    EXPECT_EQ(r.code, code) << r.out;
    EXPECT_TRUE(krtest::has(r.out, "**UNABLE TO OPEN EXISTING FILE '" + name + "'.")) << r.out;
    EXPECT_TRUE(krtest::has(r.out, " This is the name of a device, a pipe or a socket, not of a")) << r.out;
    EXPECT_TRUE(krtest::has(r.out, " regular file: an input is opened more than once, which only a file can take."))
        << r.out;
    EXPECT_TRUE(drvtest::has_line(r.lines, code == 0 ? drvtest::kOk : drvtest::kFail)) << r.out;
  }
};

TEST_F(InputsThatAreNoFiles, APipeOrADeviceNamedAsAnInputIsRefusedAtOnce) {
  struct Case {
    const char* what;
    std::vector<std::string> args;
    std::string cmf_line;  // added to the Command file ("" none)
    std::string stored;    // the Stored-input file a.sti ("" none)
    std::string typed;     // typed at the terminal ("" none)
    const char* refused;   // the name refused
    int code;
  };
  std::vector<std::string> answers = kLedoraAnswers;
  answers[2] = "p.har";
  std::vector<std::string> answered_again = kLedoraAnswers;
  answered_again.insert(answered_again.begin() + 2, {"p.har", "y"});
  const std::vector<Case> cases = {
      {"a file statement: a pipe", {"-cmf", "run.cmf"}, "file BASEDATA = p.har;", "", "", "p.har", 1},
      {"a file statement: a device", {"-cmf", "run.cmf"}, "file BASEDATA = zero.har;", "", "", "zero.har", 1},
      {"the Command file", {"-cmf", "p.cmf"}, "", "", "", "p.cmf", 1},
      {"the Stored-input file", {"-sti", "p.sti"}, "", "", "", "p.sti", 1},
      {"an answer from a Stored-input file", {"-sti", "a.sti"}, "", "\n" + joined(answers), "", "p.har", 1},
      {"typed at the terminal, then a file", {}, "", "", "\n" + joined(answered_again), "p.har", 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    example("ledora", [&](const fs::path& f) { return !c.cmf_line.empty() || f.extension() == ".har"; });
    for (const char* pipe : {"p.har", "p.cmf", "p.sti"}) ASSERT_EQ(::mkfifo(dir.file(pipe).c_str(), 0644), 0);
    fs::create_symlink("/dev/zero", dir.file("zero.har"));
    if (!c.cmf_line.empty()) {
      std::string cmf;
      for (const std::string& l : krtest::lines(krtest::read_file("run.cmf")))
        cmf += (l.rfind("file BASEDATA", 0) == 0 ? c.cmf_line : l) + "\n";
      krtest::write_file("run.cmf", cmf);
    }
    if (!c.stored.empty()) krtest::write_file("a.sti", c.stored);
    if (!c.typed.empty()) krtest::write_file("typed", c.typed);
    const drvtest::Outcome r =
        run("ledora", c.args, c.typed.empty() ? "/dev/null" : dir.file("typed"), {.seconds = 60});
    expect_refused(r, c.refused, c.code);
    // A refusal on the Command file's road comes before any output is made.
    if (!c.cmf_line.empty()) {
      EXPECT_FALSE(fs::exists(dir.file("run-views.har")));
    }
    for (const char* pipe : {"p.har", "p.cmf", "p.sti"}) EXPECT_TRUE(fs::is_fifo(dir.file(pipe))) << pipe;
    EXPECT_TRUE(fs::is_symlink(fs::symlink_status(dir.file("zero.har"))));
  }
}

// After a clean run, an input of the Command file made a link to a device
// or a FIFO: the look ahead at the data files' names refuses it before the
// Display file, the log or any output is made, so every earlier output, the
// log among them, keeps its bytes; the run's lines, the refusal among them,
// are in the temporary log that the end of the run names.
TEST_F(InputsThatAreNoFiles, AnInputThatIsNoFileLeavesTheEarlierOutputs) {
  struct Case {
    const char* program;
    const char* input;
    bool fifo;  // else a link to /dev/zero
  };
  const Case cases[] = {{"ledora", "basedata.har", false},
                        {"ledora", "basedata.har", true},
                        {"decomp", "updated.har", false},
                        {"decomp", "sets.har", true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.program) + ": " + c.input + (c.fifo ? " a FIFO" : " a link to /dev/zero"));
    example(c.program);
    const drvtest::Outcome clean = run(c.program, {"-cmf", "run.cmf"});
    ASSERT_EQ(clean.code, 0) << clean.out;
    fs::remove(dir.file(c.input));
    if (c.fifo) {
      ASSERT_EQ(::mkfifo(dir.file(c.input).c_str(), 0644), 0);
    } else {
      fs::create_symlink("/dev/zero", dir.file(c.input));
    }
    const auto before = files();
    ASSERT_TRUE(before.count("run.dis") && before.count("run.log"));
    const drvtest::Outcome r = run(c.program, {"-cmf", "run.cmf"}, "/dev/null", {.seconds = 60});
    expect_refused(r, c.input, 1);
    expect_kept(before, files());
    std::smatch named;
    ASSERT_TRUE(std::regex_search(r.out, named, std::regex(R"(written to log file\s+'([^']+)'\.\))"))) << r.out;
    const std::string log = krtest::read_file(named[1].str());
    EXPECT_TRUE(krtest::has(log, "**UNABLE TO OPEN EXISTING FILE '" + std::string(c.input) + "'.")) << log;
    fs::remove(named[1].str());
    EXPECT_TRUE(c.fifo ? fs::is_fifo(dir.file(c.input)) : fs::is_symlink(fs::symlink_status(dir.file(c.input))));
  }
}

// The null device named as an input reads as an empty file: its header is
// not found there.
TEST_F(InputsThatAreNoFiles, TheNullDeviceReadsAsAnEmptyFile) {
  example("ledora");
  fs::remove(dir.file("basedata.har"));
  fs::create_symlink("/dev/null", dir.file("basedata.har"));
  const drvtest::Outcome r = run("ledora", {"-cmf", "run.cmf"});
  EXPECT_EQ(r.code, 1) << r.out;
  EXPECT_FALSE(krtest::has(r.out, "**UNABLE TO OPEN EXISTING FILE")) << r.out;
  EXPECT_TRUE(drvtest::has_line(r.lines, "   (E-HEADER NOT FOUND)")) << r.out;
  EXPECT_TRUE(fs::is_symlink(fs::symlink_status(dir.file("basedata.har"))));
}

}  // namespace
}  // namespace modeltest
