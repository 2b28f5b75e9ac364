// Two files of a run given one new name spelt two ways ("n.har" and
// "./n.har", "sub/../n.har", its absolute path, a path through a link to a
// folder, or a link to it, which leads nowhere yet): both programs run as real processes on a copy of their example
// after a clean run of the same road, on each road that names the files
// (the Command file, a Stored-input file, answers typed at the terminal).
// The names are one file before either is made, so the run is refused with
// the message of two names given to one file, exit code 1, before anything
// is made: every file of the folder keeps its bytes.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "answers.h"
#include "clock_mask.h"
#include "cmf_edit.h"
#include "example_dir.h"
#include "kr_test.h"
#include "opener_lines.h"
#include "run_checks.h"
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
  // The program's example with "sub" (a folder), "lnk" (a link to it) and
  // "sl" (a link to new.har, which is not there) beside its files, after a
  // clean run of the road: the Command file
  // (without its log statement, so that the run makes no log), or the
  // program's usual answers from a Stored-input file.
  void after_clean_run(const std::string& program, Road road) {
    example(program);
    fs::create_directory("sub");
    fs::create_directory_symlink("sub", "lnk");
    fs::create_symlink("new.har", "sl");
    krtest::write_file("run.cmf", replaced("log file", "")(krtest::read_file("run.cmf")));
    const std::vector<std::string>& answers = program == "ledora" ? kLedoraAnswers : kDecompAnswers;
    krtest::write_file("a.sti", "\n" + joined(answers));
    const Outcome clean =
        road == Road::command_file ? run(program, {"-cmf", "run.cmf"}) : run(program, {"-sti", "a.sti"});
    ASSERT_EQ(clean.code, 0) << clean.out;
  }
  // Spellings of the name "@" in the folder, each leading where "@" leads
  // ("sl" only for new.har).
  std::vector<std::string> spellings() const {
    return {"./@", "sub/../@", dir.path() + "/@", "lnk/../@", "sl"};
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
      {"ledora", Road::command_file, "the log and VIEWS", replaced("file VIEWS", "file VIEWS = @;"), {},
       {"-log", "new.har"}, {"  %% The name of the Log file 'new.har'", "   (E-Log file is same as for another file)"}},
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

// Names that differ only in case are two files here: a run that writes
// Out.har and out.har, or Sets.har beside its input sets.har, runs as with
// any other names; each output holds what the clean run's did, and the
// input keeps its bytes.
TEST_F(OneNameOneFile, NamesThatDifferInCaseAreTwoFiles) {
  struct Case {
    const char* program;
    CmfEdit edit;
    std::map<std::string, std::string> made;  // each output and the clean run's file of the same output
  };
  const std::vector<Case> cases = {
      {"ledora",
       then(replaced("file VIEWS", "file VIEWS = Out.har;"), replaced("file CHECKS", "file CHECKS = out.har;")),
       {{"Out.har", "run-views.har"}, {"out.har", "run-checks.har"}}},
      {"decomp", replaced("file WELFOUT", "file WELFOUT = Sets.har;"), {{"Sets.har", "run-welfare.har"}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.program);
    after_clean_run(c.program, Road::command_file);
    const auto clean = files();
    krtest::write_file("run.cmf", c.edit(krtest::read_file("run.cmf")));
    const Outcome r = run(c.program, {"-cmf", "run.cmf"});
    EXPECT_EQ(r.code, 0) << r.out;
    EXPECT_TRUE(has_line(r.lines, drvtest::kOk)) << r.out;
    const auto after = files();
    for (const auto& [name, same] : c.made) {
      EXPECT_TRUE(after.count(name) && masked(after.at(name)) == masked(clean.at(same))) << name << "\n" << r.out;
    }
    EXPECT_TRUE(after.at("sets.har") == clean.at("sets.har"));
  }
}

// An output of the Command file that cannot be made ends the run with the
// lines its opening writes, and nothing after them but the traceback with
// its error text: the look ahead that stands for the opening says what the
// opening says.
TEST_F(OneNameOneFile, AnOutputThatCannotBeMadeEndsAsItsOpeningDoes) {
  struct Case {
    const char* program;
    const char* statement;
    const char* name;
    std::vector<std::string> lines;  // from the line that names the file to the end of the traceback
  };
  const std::vector<std::string> folder = krtest::new_file_folder_lines("folder");
  const std::vector<std::string> missing = {
      "  **UNABLE TO OPEN NEW FILE 'nodir/x.har'.",
      "  ",
      "  This may be because this is not a legal file name, or",
      "  an existing version of this file may be in use",
      "  in another application. If so, you will need to close the",
      "  file in that application before proceeding here.",
  };
  const std::vector<Case> cases = {
      {"ledora", "file CHECKS", "folder", folder},
      {"ledora", "file CHECKS", "nodir/x.har", missing},
      {"decomp", "file WELFOUT", "folder", folder},
      {"decomp", "file WELFOUT", "nodir/x.har", missing},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.program) + ": " + c.statement + " = " + c.name);
    after_clean_run(c.program, Road::command_file);
    fs::create_directory("folder");
    krtest::write_file("run.cmf", replaced(c.statement, std::string(c.statement) + " = " + c.name + " ;")(
                                      krtest::read_file("run.cmf")));
    const auto before = files();
    const Outcome r = run(c.program, {"-cmf", "run.cmf"});
    EXPECT_EQ(r.code, 1) << r.out;
    std::vector<std::string> expected = c.lines;
    expected.push_back("  ");
    expected.push_back("   (ERROR RETURN FROM ROUTINE: FXOADF)");
    expected.push_back("   (E-File not opened)");
    expected.push_back("   (ERROR RETURN FROM ROUTINE: FXPROG)");
    const auto first = std::find(r.lines.begin(), r.lines.end(), expected.front());
    ASSERT_NE(first, r.lines.end()) << r.out;
    const std::vector<std::string> got(first, first + std::min<std::ptrdiff_t>(r.lines.end() - first,
                                                                                std::ptrdiff_t(expected.size())));
    EXPECT_EQ(got, expected) << r.out;
    expect_kept(before, files());
  }
}

}  // namespace
}  // namespace modeltest
