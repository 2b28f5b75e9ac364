// Two files of a run given one new name spelt two ways ("n.har" and
// "./n.har", "sub/../n.har", its absolute path, or a path through a link to
// a folder): both programs run as real processes on a copy of their example
// after a clean run of the same road, on each road that names the files
// (the Command file, a Stored-input file, answers typed at the terminal).
// The names are one file before either is made, so the run is refused with
// the message of two names given to one file, exit code 1, before anything
// is made: every file of the folder keeps its bytes.
#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "answers.h"
#include "cmf_edit.h"
#include "example_dir.h"
#include "kr_test.h"
#include "run_process.h"

namespace modeltest {
namespace {

namespace fs = std::filesystem;
using drvtest::has_flat;
using drvtest::has_line;
using drvtest::Outcome;

enum class Road { command_file, stored_input, terminal };
const char* const kRoadNames[] = {"Command file", "Stored-input file", "terminal"};

class OneNameOneFile : public ExampleDir {
 protected:
  // The program's example with "sub" (a folder) and "lnk" (a link to it)
  // beside its files, after a clean run of the road: the Command file
  // (without its log statement, so that the run makes no log), or the
  // program's usual answers from a Stored-input file.
  void after_clean_run(const std::string& program, Road road) {
    example(program);
    fs::create_directory("sub");
    fs::create_directory_symlink("sub", "lnk");
    krtest::write_file("run.cmf", replaced("log file", "")(krtest::read_file("run.cmf")));
    const std::vector<std::string>& answers = program == "ledora" ? kLedoraAnswers : kDecompAnswers;
    krtest::write_file("a.sti", "\n" + joined(answers));
    const Outcome clean =
        road == Road::command_file ? run(program, {"-cmf", "run.cmf"}) : run(program, {"-sti", "a.sti"});
    ASSERT_EQ(clean.code, 0) << clean.out;
  }
  // Spellings of the name "@" in the folder, each leading where "@" leads.
  std::vector<std::string> spellings() const {
    return {"./@", "sub/../@", dir.path() + "/@", "lnk/../@"};
  }
};

// On each road, two files given one new name, the second spelt otherwise:
// refused before anything is made.
TEST_F(OneNameOneFile, ANewNameSpeltTwoWaysIsOneFileOnEveryRoad) {
  struct Case {
    const char* program;
    Road road;
    const char* what;
    // The Command file's changes ("@" the second spelling), or the answers
    // after the options screen and the command line after the road's own.
    CmfEdit edit;
    std::vector<std::string> answers;
    std::vector<std::string> args;
    std::vector<std::string> says;  // lines of the refusal
  };
  const std::string conflict = "   (E-File name conflict)";
  const std::string display = "   (E-Display file is same as for another file)";
  const std::vector<Case> cases = {
      {"ledora", Road::command_file, "CHECKS and SUMMARY",
       then(replaced("file CHECKS", "file CHECKS = new.har;"), replaced("file SUMMARY", "file SUMMARY = @;")),
       {}, {}, {"   logical names 'CHECKS' and 'SUMMARY'.", conflict}},
      {"ledora", Road::command_file, "the Display file and SUMMARY",
       then(replaced("display file", "display file = new.har;"), replaced("file SUMMARY", "file SUMMARY = @;")),
       {}, {}, {"  %% The name of the output file with logical name 'SUMMARY'", display}},
      {"decomp", Road::command_file, "the Display file and WELFOUT",
       then(replaced("display file", "display file = new.har;"), replaced("file WELFOUT", "file WELFOUT = @;")),
       {}, {}, {"  %% The name of the output file with logical name 'WELFOUT'", display}},
      {"decomp", Road::command_file, "an extra output and WELFOUT",
       then(added("xfile (new) XTRA \"new.har\" ;\nxwrite WELFARE to file XTRA header \"XWEL\" ;\n"),
            replaced("file WELFOUT", "file WELFOUT = @;")),
       {}, {}, {"   logical names 'WELFOUT' and 'XTRA'.", conflict}},
  };
  std::vector<Case> all = cases;
  // The answered roads: the same answers from a Stored-input file and typed.
  for (const Road road : {Road::stored_input, Road::terminal}) {
    all.push_back({"ledora", road, "VIEWS and CHECKS", nullptr,
                   {"i.dis", "sets.har", "basedata.har", "new.har", "@", "i-summary.txt"}, {},
                   {"   logical names 'CHECKS' and 'VIEWS'.", conflict}});
    all.push_back({"ledora", road, "VIEWS and the text output SUMMARY", nullptr,
                   {"i.dis", "sets.har", "basedata.har", "new.har", "i-checks.har", "@"}, {},
                   {"   logical names 'SUMMARY' and 'VIEWS'.", conflict}});
    all.push_back({"ledora", road, "the Display file and VIEWS", nullptr,
                   {"new.har", "sets.har", "basedata.har", "@", "i-checks.har", "i-summary.txt"}, {},
                   {"  %% The name of the output file with logical name 'VIEWS'", display}});
    // decomp asks for one output and no Display file: its output and the log.
    all.push_back({"decomp", road, "the log and WELFOUT", nullptr,
                   {"sets.har", "basedata.har", "updated.har", "decomposition.har", "@"}, {"-log", "new.har"},
                   {"  %% The name of the Log file 'new.har'", "   (E-Log file is same as for another file)"}});
  }
  for (const Case& c : all) {
    for (const std::string& spelling : spellings()) {
      const std::string name = with(spelling, "new.har");
      SCOPED_TRACE(std::string(c.program) + ", " + kRoadNames[int(c.road)] + ": " + c.what + ", new.har and " + name);
      after_clean_run(c.program, c.road);
      std::vector<std::string> args;
      std::string input = "/dev/null";
      if (c.road == Road::command_file) {
        krtest::write_file("run.cmf", with(c.edit(krtest::read_file("run.cmf")), name));
        args = {"-cmf", "run.cmf"};
      } else {
        std::vector<std::string> answers;
        for (const std::string& a : c.answers) answers.push_back(with(a, name));
        krtest::write_file("a.sti", "\n" + joined(answers));
        if (c.road == Road::stored_input)
          args = {"-sti", "a.sti"};
        else
          input = dir.file("a.sti");
      }
      args.insert(args.end(), c.args.begin(), c.args.end());
      const auto before = files();
      const Outcome r = run(c.program, args, input);
      EXPECT_EQ(r.code, 1) << r.out;
      EXPECT_TRUE(has_line(r.lines, drvtest::kFail)) << r.out;
      for (const std::string& l : c.says) EXPECT_TRUE(has_flat(r.out, l)) << l << "\n" << r.out;
      EXPECT_FALSE(krtest::has(r.out, "(Opened new file '")) << r.out;
      expect_kept(before, files());
    }
  }
}

}  // namespace
}  // namespace modeltest
