// Both programs run as real processes without a Command file: every file
// name answered at its prompt, from a Stored-input file (a batch run) or
// typed at the terminal (standard input, where a name that cannot be opened
// is asked again). A run answered so writes what a Command-file run of the
// same choices writes.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "answers.h"
#include "clock_mask.h"
#include "example_dir.h"
#include "kr_test.h"
#include "run_process.h"

namespace modeltest {
namespace {

namespace fs = std::filesystem;
using drvtest::has_line;
using drvtest::Outcome;

// A program's answers at its prompts after the options screen, in the
// order it asks, and the Command file of the same choices.
struct Choices {
  const char* program;
  std::vector<std::string> answers;
  const char* cmf;
  std::vector<std::string> outputs;
};

const Choices kLedora = {
    "ledora",
    kLedoraAnswers,
    "file SETS = sets.har;\nfile BASEDATA = basedata.har;\nfile VIEWS = i-views.har;\n"
    "file CHECKS = i-checks.har;\nfile SUMMARY = i-summary.txt;\ndisplay file = i.dis;\n",
    {"i.dis", "i-views.har", "i-checks.har", "i-summary.txt"}};
const Choices kDecomp = {
    "decomp",
    kDecompAnswers,
    "file SETS = sets.har;\nfile BASEDATA = basedata.har;\nfile UPDDATA = updated.har;\n"
    "file DECOMP = decomposition.har;\nfile WELFOUT = i-welfare.har;\n",
    {"i-welfare.har"}};

class AnsweredRun : public ExampleDir {
 protected:
  // The example's data base alone (its Command file is not wanted).
  void example(const std::string& program) {
    ExampleDir::example(program, [](const fs::path& f) { return f.extension() == ".har"; });
  }
};

// Every file of each program named from a Stored-input file: the outputs
// are those of the Command-file run, a text file included.
TEST_F(AnsweredRun, StoredInputNamesEveryFileAsTheCommandFileDoes) {
  for (const Choices* c : {&kLedora, &kDecomp}) {
    SCOPED_TRACE(c->program);
    example(c->program);
    krtest::write_file("a.sti", "\n" + joined(c->answers));
    const Outcome sti = run(c->program, {"-sti", "a.sti"});
    ASSERT_EQ(sti.code, 0) << sti.out;
    std::map<std::string, std::string> answered;
    for (const auto& f : c->outputs) {
      ASSERT_TRUE(fs::exists(f)) << f << "\n" << sti.out;
      answered[f] = krtest::read_file(f);
      fs::remove(f);
    }
    krtest::write_file("i.cmf", c->cmf);
    const Outcome cmf = run(c->program, {"-cmf", "i.cmf"});
    ASSERT_EQ(cmf.code, 0) << cmf.out;
    for (const auto& f : c->outputs) EXPECT_TRUE(masked(krtest::read_file(f)) == masked(answered[f])) << f;
    if (c != &kLedora) continue;
    // The text file holds the surplus and the balance checks.
    const std::string& summary = answered["i-summary.txt"];
    EXPECT_TRUE(krtest::has(summary, "Values of SURPLUS(REG)")) << summary;
    EXPECT_TRUE(krtest::has(summary, "[Check: income less expenditure and saving]")) << summary;
    EXPECT_TRUE(krtest::has(summary, "[Check: world margin use less margin supply]")) << summary;
  }
}

// An answer that blanks (a tab among them) and a comment follow past the
// 512 characters a line is read to, from a Stored-input file or typed: the
// run takes the answer and writes what the plain answers write.
TEST_F(AnsweredRun, BlanksAndACommentPastTheRoomOfAnAnswerAreNoText) {
  for (const Choices* c : {&kLedora, &kDecomp}) {
    SCOPED_TRACE(c->program);
    example(c->program);
    krtest::write_file("a.sti", "\n" + joined(c->answers));
    const Outcome plain = run(c->program, {"-sti", "a.sti"});
    ASSERT_EQ(plain.code, 0) << plain.out;
    std::map<std::string, std::string> want;
    for (const auto& f : c->outputs) want[f] = masked(krtest::read_file(f));
    std::vector<std::string> padded = c->answers;
    padded[1] += std::string(510, ' ') + "\t  ! a comment";
    padded[2] += std::string(520, ' ') + "!";
    for (bool stored : {true, false}) {
      SCOPED_TRACE(stored ? "stored" : "typed");
      for (const auto& f : c->outputs) fs::remove(f);
      krtest::write_file("b.sti", "\n" + joined(padded));
      const Outcome r = stored ? run(c->program, {"-sti", "b.sti"}) : run(c->program, {}, dir.file("b.sti"));
      ASSERT_EQ(r.code, 0) << r.out;
      for (const auto& f : c->outputs) EXPECT_TRUE(masked(krtest::read_file(f)) == want[f]) << f;
    }
  }
}

// Answers of ledora typed at the terminal (asked again after a failed
// opening) or taken from a Stored-input file (a batch run), with the choice
// of new names for the Auxiliary files: how the run ends, what it says, and
// the files it leaves.
TEST_F(AnsweredRun, AnswersAtThePrompts) {
  const std::vector<std::string> data = {"sets.har", "basedata.har", "i-views.har", "i-checks.har"};
  const std::string rest = joined(data) + "i-summary.txt\n";
  struct Case {
    const char* what;
    bool stored;  // from a Stored-input file, else typed
    std::string answers;
    int code;
    std::vector<std::string> lines;
    std::vector<std::string> made;
    long reasons = 0;  // lines of the system's reason that a name does not open
  };
  const std::vector<Case> cases = {
      {"text file that cannot be opened, then another", false,
       "\ni.dis\n" + joined(data) + "nodir/s.txt\ny\ni-summary.txt\n", 0,
       {"  Unable to open this.", " i-summary.txt", " (Opened new file 'i-summary.txt'.)"},
       {"i-summary.txt"}, 1},
      {"text file given up", false, "\ni.dis\n" + joined(data) + "nodir/s.txt\nn\n", 1,
       {"  Unable to open this.", "   (Not attempting again to open the file.)", "   (E-File not opened)"},
       {}, 1},
      {"Display file that cannot be opened, then another", false, "\nnodir/x.dis\ny\ni.dis\n" + rest, 0,
       {"  **UNABLE TO OPEN NEW FILE 'nodir/x.dis'.", "  Do you wish to enter a different file name?    [Y/n]",
        " (Opened new file 'i.dis'.)"},
       {"i.dis", "i-summary.txt"}, 1},
      {"blank Display name, then a name", false, "\n\ny\ni.dis\n" + rest, 0,
       {"  Filenames should not begin with a blank character.", " (Opened new file 'i.dis'.)"},
       {"i.dis", "i-summary.txt"}},
      {"Display file given up", false, "\nnodir/x.dis\nn\n", 1,
       {"   (Not attempting again to open the file.)", "   (E-Display file not opened)"},
       {}, 1},
      {"Auxiliary files under new names", true, "nax\nother\n\ni.dis\n" + rest, 0,
       {" Names for AXS/T files changed", " (Opened existing file 'other.axs'.)",
        " (Opened existing file 'other.axt'.)"},
       {"i.dis", "i-summary.txt"}},
      {"Auxiliary files under a name that does not open", true, "nax\nmissing\n\n", 1,
       {"  **UNABLE TO OPEN FILE 'missing.axs'.", "   (ERROR RETURN FROM ROUTINE: FXOAXF)"},
       {}, 1},
      {"Auxiliary files under a name that does not open, typed", false, "nax\nmissing\n\n", 1,
       {"  Unable to open Auxiliary Statement file.", "   (E-Unable to open Auxiliary Statement file)"},
       {}, 1},
      {"blank name for the Auxiliary files keeps the program's own", true, "nax\n\n\ni.dis\n" + rest, 0,
       {" Reverting to original names for AXS/T files"},
       {"i.dis", "i-summary.txt"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    example("ledora");
    const std::string aux = std::string(KR_MODELS_DIR) + "/ledora/ledora";
    fs::copy_file(aux + ".axs", "other.axs");
    fs::copy_file(aux + ".axt", "other.axt");
    krtest::write_file("answers", c.answers);
    const Outcome r = c.stored ? run("ledora", {"-sti", "answers"}) : run("ledora", {}, dir.file("answers"));
    EXPECT_EQ(r.code, c.code) << r.out;
    for (const auto& l : c.lines) EXPECT_TRUE(has_line(r.lines, l)) << l << "\n" << r.out;
    for (const auto& f : c.made) EXPECT_TRUE(fs::exists(f)) << f;
    // The system's reason only for a name that does not open, once each.
    EXPECT_EQ(std::count(r.lines.begin(), r.lines.end(), " No such file or directory"), c.reasons) << r.out;
    // Whatever happened, the inputs are as they were.
    EXPECT_EQ(krtest::read_file("sets.har"), krtest::read_file(std::string(KR_EXAMPLES_DIR) + "/ledora/sets.har"));
  }
}

// A name answered for a new file that is a file of the run (an input, the
// Stored-input file, the log) is refused before anything is opened, as the
// same name on a Command file is: the run ends with an error, typed at the
// terminal too (the name is not asked again), and the file stays as it was.
TEST_F(AnsweredRun, NewFileNamedAsAFileOfTheRunIsRefused) {
  struct Case {
    const char* what;
    bool stored;  // from the Stored-input file "answers", else typed
    std::vector<std::string> answers;  // Display, SETS, BASEDATA, VIEWS, CHECKS, SUMMARY
    const char* kept;
    std::vector<std::string> lines;
  };
  const std::string conflict = "   (E-File name conflict)";
  const std::vector<Case> cases = {
      {"output named as an input", true,
       {"i.dis", "sets.har", "basedata.har", "basedata.har", "i-checks.har", "i-summary.txt"}, "basedata.har",
       {"  %% The same name has been given for files with", "   logical names 'VIEWS' and 'BASEDATA'.", conflict}},
      {"output named as an input, typed", false,
       {"i.dis", "sets.har", "basedata.har", "./sets.har", "i-checks.har", "i-summary.txt"}, "sets.har",
       {"   logical names 'VIEWS' and 'SETS'.", conflict}},
      {"output named as the Stored-input file", true,
       {"i.dis", "sets.har", "basedata.har", "answers", "i-checks.har", "i-summary.txt"}, "answers",
       {"  %% The name of the Data file 'answers'", "   (E-Data file is same as for another file)"}},
      {"Display named as the Stored-input file", true,
       {"answers", "sets.har", "basedata.har", "i-views.har", "i-checks.har", "i-summary.txt"}, "answers",
       {"  %% The name of the Display file 'answers'", "   (E-Display file is same as for another file)"}},
      // The log, named before the Display file, would be made over it: the
      // log is refused, and never made.
      {"Display named as the log", true,
       {"run.log", "sets.har", "basedata.har", "i-views.har", "i-checks.har", "i-summary.txt"}, "run.log",
       {"  %% The name of the Log file 'run.log'", "   is the same file as 'run.log', the run's Display file.",
        "   (E-Log file is same as for another file)"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    example("ledora");
    const std::string answers = "\n" + joined(c.answers);
    krtest::write_file("answers", answers);
    const Outcome r = c.stored ? run("ledora", {"-sti", "answers", "-log", "run.log"})
                               : run("ledora", {"-log", "run.log"}, dir.file("answers"));
    EXPECT_EQ(r.code, 1) << r.out;
    for (const auto& l : c.lines) EXPECT_TRUE(has_line(r.lines, l)) << l << "\n" << r.out;
    EXPECT_TRUE(has_line(r.lines, drvtest::kFail)) << r.out;
    const std::string kept = c.kept;
    if (kept == "answers") {
      EXPECT_EQ(krtest::read_file(kept), answers);
    } else if (kept == "run.log") {
      EXPECT_FALSE(fs::exists(kept)) << "neither a log nor a Display file is made";
      EXPECT_FALSE(krtest::has(r.out, "written to log file 'run.log'")) << r.out;
    } else {
      EXPECT_EQ(krtest::read_file(kept), krtest::read_file(std::string(KR_EXAMPLES_DIR) + "/ledora/" + kept));
    }
    // No output was created before the refusal.
    for (const char* f : {"i-views.har", "i-checks.har", "i-summary.txt"}) EXPECT_FALSE(fs::exists(f)) << f;
  }
}

}  // namespace
}  // namespace modeltest
