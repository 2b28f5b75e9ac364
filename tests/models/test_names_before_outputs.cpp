// Both programs run as real processes after a clean run of their example: a
// mistake in the names of the files (on the Command file, or a Display file
// answered at the terminal with the name of a file the run reads) stops the
// run before any file is replaced. The run ends with exit code 1 and the
// message of the check that finds the mistake, and every file of the
// directory keeps its bytes: the earlier run's outputs, Display file and log
// (the failed run's lines stay in the temporary log it names), the inputs,
// the Command file and the Stored-input file.
#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "cmf_edit.h"
#include "example_dir.h"
#include "kr_test.h"
#include "run_process.h"

namespace modeltest {
namespace {

namespace fs = std::filesystem;
using drvtest::has_line;
using drvtest::Outcome;

class NamesBeforeOutputs : public ExampleDir {
 protected:
  // Every file of the directory with its bytes.
  std::map<std::string, std::string> files_here() const { return files(); }
};

// Mistakes that the naming of the data files used to find only after it had
// created the outputs named before them (and the Display file): found now
// before the first file is created.
TEST_F(NamesBeforeOutputs, CommandFileMistakeReplacesNoFile) {
  struct Case {
    const char* program;
    const char* what;
    CmfEdit edit;
    std::vector<std::string> lines;
  };
  const std::string unnamed = "   (E-One data file not named)";
  const std::string display = "   (E-Display file is same as for another file)";
  const std::string data = "   (E-Data file is same as for another file)";
  const std::vector<Case> cases = {
      {"ledora", "an extra file left unnamed", added("xfile (new, text, sse) TT ;\nxwrite VKB to file TT ;\n"),
       {"  %% No name has been given to data file with logical name 'TT'.", unnamed}},
      {"ledora", "no file statement for CHECKS", replaced("file CHECKS", ""),
       {"  %% No name has been given to data file with logical name 'CHECKS'.", unnamed}},
      {"ledora", "the last output named as the Command file", replaced("file SUMMARY", "file SUMMARY = run.cmf ;"),
       {"  %% The name of the Data file 'run.cmf'", data}},
      {"ledora", "an extra input that is not there",
       added("xfile (old) XIN \"missing.har\" ;\nxset XS maximum size 10 read elements from file XIN header \"XNAM\" ;\n"),
       {"  **UNABLE TO OPEN FILE 'missing.har'."}},
      {"ledora", "an output named as an input", replaced("file VIEWS", "file VIEWS = basedata.har ;"),
       {"   logical names 'BASEDATA' and 'VIEWS'.", "   (E-File name conflict)"}},
      {"ledora", "the Display file named as an input", replaced("display file", "display file = basedata.har ;"),
       {"  %% The name of the Display file 'basedata.har'", "   is the same file as 'basedata.har', which the run reads.",
        display}},
      {"ledora", "a Display file that cannot be made", replaced("display file", "display file = nodir/run.dis ;"),
       {"  **UNABLE TO OPEN NEW FILE 'nodir/run.dis'.", "   (E-Display file not opened)"}},
      {"ledora", "the Display file named as an output", replaced("display file", "display file = run-views.har ;"),
       {"  %% The name of the output file with logical name 'VIEWS'",
        "   must be different from the name 'run-views.har' of the Display file.", display}},
      {"decomp", "no file statement for the output", replaced("file WELFOUT", ""),
       {"  %% No name has been given to data file with logical name 'WELFOUT'.", unnamed}},
      {"decomp", "the output named as the Command file", replaced("file WELFOUT", "file WELFOUT = run.cmf ;"),
       {"  %% The name of the Data file 'run.cmf'", data}},
      {"decomp", "a Display file that cannot be made", replaced("display file", "display file = nodir/run.dis ;"),
       {"  **UNABLE TO OPEN NEW FILE 'nodir/run.dis'.", "   (E-Display file not opened)"}},
      {"decomp", "the Display file named as an input", replaced("display file", "display file = updated.har ;"),
       {"  %% The name of the Display file 'updated.har'", display}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.program) + ": " + c.what);
    example(c.program);
    const Outcome clean = run(c.program, {"-cmf", "run.cmf"});
    ASSERT_EQ(clean.code, 0) << clean.out;
    krtest::write_file("run.cmf", c.edit(krtest::read_file("run.cmf")));
    const auto before = files_here();
    const Outcome r = run(c.program, {"-cmf", "run.cmf"});
    EXPECT_EQ(r.code, 1) << r.out;
    for (const auto& l : c.lines) EXPECT_TRUE(has_line(r.lines, l)) << l << "\n" << r.out;
    EXPECT_TRUE(has_line(r.lines, drvtest::kFail)) << r.out;
    EXPECT_TRUE(files_here() == before) << r.out;
  }
}

// The Display file asked first at the terminal (ledora's; decomp has no
// DISPLAY statement of its own and asks for none) is created only once the
// data files are named and checked against it: answered with the name of an
// input, or of an output asked after it, the run stops and no file is
// replaced or made.
TEST_F(NamesBeforeOutputs, DisplayFileAnsweredAsAFileOfTheRun) {
  struct Case {
    const char* what;
    bool stored;  // from the Stored-input file, else typed
    std::string display_name, sets, basedata, views;  // the answers that differ
    std::vector<std::string> lines;
  };
  const std::string display = "   (E-Display file is same as for another file)";
  const std::vector<Case> cases = {
      {"the data base, from a Stored-input file", true, "basedata.har", "sets.har", "basedata.har", "i-views.har",
       {"  %% The name of the Display file 'basedata.har'", "   is the same file as 'basedata.har', which the run reads.",
        display}},
      {"the data base, typed", false, "basedata.har", "sets.har", "basedata.har", "i-views.har",
       {"  %% The name of the Display file 'basedata.har'", display}},
      {"the sets file, another spelling", true, "./sets.har", "sets.har", "basedata.har", "i-views.har",
       {"  %% The name of the Display file './sets.har'", "   is the same file as 'sets.har', which the run reads.",
        display}},
      {"a new name, then given to an output", true, "new.dis", "sets.har", "basedata.har", "new.dis",
       {"  %% The name of the output file with logical name 'VIEWS'",
        "   must be different from the name 'new.dis' of the Display file.", display}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    example("ledora");
    krtest::write_file("answers", "\n" + c.display_name + "\n" + c.sets + "\n" + c.basedata + "\n" + c.views +
                                      "\ni-checks.har\ni-summary.txt\n");
    const auto before = files_here();
    const Outcome r = c.stored ? run("ledora", {"-sti", "answers"}) : run("ledora", {}, dir.file("answers"));
    EXPECT_EQ(r.code, 1) << r.out;
    for (const auto& l : c.lines) EXPECT_TRUE(has_line(r.lines, l)) << l << "\n" << r.out;
    EXPECT_TRUE(has_line(r.lines, drvtest::kFail)) << r.out;
    EXPECT_TRUE(files_here() == before) << r.out;
  }
}

}  // namespace
}  // namespace modeltest
