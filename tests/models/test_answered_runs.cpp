// Both programs run as real processes without a Command file: every file
// name answered at its prompt, from a Stored-input file (a batch run) or
// typed at the terminal (standard input, where a name that cannot be opened
// is asked again). A run answered so writes what a Command-file run of the
// same choices writes.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <functional>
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
  // The program's outputs (clock texts masked) of a run in a fresh copy of
  // its example answered from a Stored-input file, "a.sti", which is left
  // there.
  std::map<std::string, std::string> answered_outputs(const Choices& c) {
    example(c.program);
    krtest::write_file("a.sti", "\n" + joined(c.answers));
    const Outcome plain = run(c.program, {"-sti", "a.sti"});
    EXPECT_EQ(plain.code, 0) << plain.out;
    std::map<std::string, std::string> outputs;
    for (const auto& f : c.outputs) outputs[f] = masked(krtest::read_file(f));
    return outputs;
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
    const std::map<std::string, std::string> want = answered_outputs(*c);
    ASSERT_FALSE(HasFailure());
    std::vector<std::string> padded = c->answers;
    padded[1] += std::string(510, ' ') + "\t  ! a comment";
    padded[2] += std::string(520, ' ') + "!";
    for (bool stored : {true, false}) {
      SCOPED_TRACE(stored ? "stored" : "typed");
      for (const auto& f : c->outputs) fs::remove(f);
      krtest::write_file("b.sti", "\n" + joined(padded));
      const Outcome r = stored ? run(c->program, {"-sti", "b.sti"}) : run(c->program, {}, dir.file("b.sti"));
      ASSERT_EQ(r.code, 0) << r.out;
      for (const auto& f : c->outputs) EXPECT_TRUE(masked(krtest::read_file(f)) == want.at(f)) << f;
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

// A name refused at its prompt (a file of the run named again, answered
// from a Stored-input file, typed, or on the options screen) ends the run
// with each line of its failure once: the refusal's own traceback line
// names the routine that asked, which does not write it again.
TEST_F(AnsweredRun, ARefusedNameSaysEachLineOfItsFailureOnce) {
  struct Case {
    const char* what;
    const Choices* program;  // nullptr: each program
    bool stored;             // from the Stored-input file "answers", else typed
    std::vector<std::string> args;
    std::string answers;
    const char* error;
  };
  const char* clash = "   (E-File name conflict)";
  const char* log = "   (E-Log file is same as for another file)";
  const std::string ledora_clash = "\ni.dis\nsets.har\nbasedata.har\nsets.har\ni-checks.har\ni-summary.txt\n";
  const std::string decomp_clash = "\nsets.har\nbasedata.har\nupdated.har\ndecomposition.har\nbasedata.har\n";
  const std::vector<Case> cases = {
      {"output named as an input", &kLedora, true, {}, ledora_clash, clash},
      {"output named as an input", &kDecomp, true, {}, decomp_clash, clash},
      {"output named as an input, typed", &kLedora, false, {}, ledora_clash, clash},
      {"output named as an input, typed", &kDecomp, false, {}, decomp_clash, clash},
      {"Display named as the Stored-input file", &kLedora, true, {}, "\nanswers\n",
       "   (E-Display file is same as for another file)"},
      {"Stored-input file of the options screen named as the log", nullptr, false, {"-log", "x.log"},
       "sti\nb\nx.log\n", log},
      {"Command file of the options screen named as the log", nullptr, false, {"-log", "x.log"}, "cmf\nb\nx.log\n",
       log},
      {"SIF of the options screen named as the log", nullptr, false, {"-log", "x.log"}, "sif\nx.log\n",
       "   (E-SIF file is same as for another file)"},
  };
  for (const Case& c : cases) {
    for (const Choices* p : {&kLedora, &kDecomp}) {
      if (c.program && c.program != p) continue;
      SCOPED_TRACE(std::string(p->program) + ": " + c.what);
      example(p->program);
      krtest::write_file("answers", c.answers);
      std::vector<std::string> args = c.args;
      if (c.stored) args.insert(args.begin(), {"-sti", "answers"});
      const Outcome r = c.stored ? run(p->program, args) : run(p->program, args, dir.file("answers"));
      EXPECT_EQ(r.code, 1) << r.out;
      EXPECT_TRUE(has_line(r.lines, c.error)) << r.out;
      EXPECT_TRUE(has_line(r.lines, drvtest::kFail)) << r.out;
      EXPECT_EQ(said_twice(r.lines), std::vector<std::string>{}) << r.out;
    }
  }
}

// A Stored-input file that ends where the run asks for its next answer
// (on the options screen, at the Display file's name, at an input's, a new
// Header Array file's or a text file's) ends the run with exit code 1: the
// report of the end of the file, then its error text and the traceback down
// to the routine that asked, each line once and in order.
TEST_F(AnsweredRun, AStoredInputFileEndingAtAPromptSaysEachLineOfItsFailureOnce) {
  struct Case {
    const char* what;
    const Choices* program;
    int answers;  // the program's answers given after the options screen's line; -1: not even that line
    std::vector<std::string> below;  // the routines between KRINCS and FXPROG
  };
  const std::vector<Case> cases = {
      {"options screen", &kLedora, -1, {"FXCOP "}},
      {"Display file", &kLedora, 0, {"OPSFL ", "ASKNEW", "FXONDF"}},
      {"input SETS", &kLedora, 1, {"OPSFL ", "OPFILE", "FXOADF"}},
      {"new file VIEWS", &kLedora, 3, {"OPSFL ", "ASKNEW", "FXOADF"}},
      {"text file SUMMARY", &kLedora, 5, {"FXOADF"}},
      {"options screen", &kDecomp, -1, {"FXCOP "}},
      {"input SETS", &kDecomp, 0, {"OPSFL ", "OPFILE", "FXOADF"}},
      {"new file WELFOUT", &kDecomp, 4, {"OPSFL ", "ASKNEW", "FXOADF"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.program->program) + ": ends at " + c.what);
    example(c.program->program);
    const std::vector<std::string> given(c.program->answers.begin(),
                                         c.program->answers.begin() + std::max(c.answers, 0));
    krtest::write_file("a.sti", c.answers < 0 ? "" : "\n" + joined(given));
    const Outcome r = run(c.program->program, {"-sti", "a.sti"});
    EXPECT_EQ(r.code, 1) << r.out;
    EXPECT_TRUE(has_line(r.lines, "     the Stored-input file on unit number 52.")) << r.out;
    std::vector<std::string> want = {"   (ERROR RETURN FROM ROUTINE: KRINC2)", "   (E--END OF FILE DURING READ)",
                                     "   (ERROR RETURN FROM ROUTINE: KRINCS)"};
    for (const std::string& routine : c.below) want.push_back("   (ERROR RETURN FROM ROUTINE: " + routine + ")");
    want.push_back("   (ERROR RETURN FROM ROUTINE: FXPROG)");
    std::vector<std::string> traceback;
    for (const std::string& l : r.lines)
      if (krtest::has(l, "   (ERROR RETURN FROM ROUTINE: ") || krtest::has(l, "   (E-")) traceback.push_back(l);
    EXPECT_EQ(traceback, want) << r.out;
    EXPECT_TRUE(has_line(r.lines, drvtest::kFail)) << r.out;
    EXPECT_EQ(said_twice(r.lines), std::vector<std::string>{}) << r.out;
  }
}

// A short record of the variable-marker layout: its length times 4 in one
// byte before and its length plus one times 4 after.
std::string variable_record(const std::string& data) {
  return char(data.size() * 4) + data + char((data.size() + 1) * 4);
}

// An existing file whose opening fails as its creation information is read
// stays on its unit: it is closed before the next name is asked (a
// converted copy of a file of the other layout deleted), and the right name
// typed then opens. The run writes what a run answered right at once
// writes; the damaged file is left as it was.
TEST_F(AnsweredRun, AFileWhoseCreationInformationCannotBeReadLeavesItsUnitForTheNextName) {
  // The program's answers with a damaged data base answered first, then the
  // answer to try again.
  const auto damaged_base_first = [](const char* damaged, const char* again) {
    return [=](const Choices& p) {
      std::vector<std::string> a = p.answers;
      a.insert(std::find(a.begin(), a.end(), "basedata.har"), {damaged, again});
      return "\n" + joined(a);
    };
  };
  const auto typed = [](const char* text) { return [text](const Choices&) { return std::string(text); }; };
  struct Case {
    const char* what;
    const char* damaged;
    std::function<std::string(const Choices&)> typed;
    const char* warning;  // the line that tells of the failed read
  };
  const char* har = "  %% WARNING. Problem in reading the Creation Information from this file..";
  const char* text = "  **ERROR reading Creation Information from this file.";
  const std::vector<Case> cases = {
      {"data base cut short, a carriage return to try again", "cut.har", damaged_base_first("cut.har", ""), har},
      {"data base cut short, yes to try again", "cut.har", damaged_base_first("cut.har", "y"), har},
      {"data base of the other layout, its creation information cut short", "var.har",
       damaged_base_first("var.har", "y"), har},
      {"Stored-input file of the options screen", "bad.sti", typed("sti\nbad.sti\ny\na.sti\n"), text},
      {"Command file of the options screen", "bad.cmf", typed("cmf\nbad.cmf\ny\ni.cmf\n"), text},
  };
  for (const Choices* p : {&kLedora, &kDecomp}) {
    const std::map<std::string, std::string> want = answered_outputs(*p);
    ASSERT_FALSE(HasFailure());
    for (const Case& c : cases) {
      SCOPED_TRACE(std::string(p->program) + ": " + c.what);
      example(p->program);
      krtest::write_file("a.sti", "\n" + joined(p->answers));
      krtest::write_file("i.cmf", p->cmf);
      krtest::write_file("bad.sti", "CREI\n");
      krtest::write_file("bad.cmf", "CREI\n");
      krtest::write_file("cut.har", krtest::read_file("basedata.har").substr(0, 9000));
      // The creation information's header, then its array's description
      // cut short.
      krtest::write_file("var.har", char(253) + variable_record("XXCR") + variable_record("    1CCRE"));
      const std::string damaged = krtest::read_file(c.damaged);
      krtest::write_file("typed", c.typed(*p));
      const Outcome r = run(p->program, {}, dir.file("typed"));
      EXPECT_EQ(r.code, 0) << r.out;
      EXPECT_EQ(krtest::count_of(r.out, c.warning), 1) << r.out;
      EXPECT_FALSE(krtest::has(r.out, "Unit is already connected")) << r.out;
      for (const auto& f : p->outputs) EXPECT_TRUE(masked(krtest::read_file(f)) == want.at(f)) << f;
      EXPECT_EQ(krtest::read_file(c.damaged), damaged);
      // No converted copy is left behind.
      EXPECT_EQ(drvtest::files_in(dir.file("tmp")), 0u);
    }
  }
}

}  // namespace
}  // namespace modeltest
