// The options screens of a run as a real process: the program-options
// screen drawn once and the Command file taken from the command line, and
// the basic options of the command line applied at start-up.
#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "kr_test.h"
#include "model_run.h"

namespace {

using drvtest::has_line;
using drvtest::Outcome;

// The program-options screen of a generated program before any selection:
// IZ1 is the only option marked.
const std::vector<std::string> kScreen = {
    "  ",
    "  ",
    "  ++++++++++++++++++++++++++++++++++++++++++++++++++++++++++++",
    "  ",
    "  ",
    "                    FENRO-GENERATED PROGRAM OPTIONS",
    "               ( --> indicates those in effect )",
    "  ",
    "       BAT Run in batch              STI Take inputs from a Stored-input file",
    "       BPR Brief prompts             SIF Store inputs on a file",
    "       LOG Output to log file        ASI Add to incomplete Stored-input file",
    "         NAX Name AXS/T files        CMF Take inputs from a Command file",
    "       EAA Echo all activity           SVX Select variables on XAC file (later)",
    "       CPU Report CPU times            RQF Required figures agreement (extrap)",
    "       NRP Don't reuse pivots        NIR Don't do solution iterative refinement",
    "                                 --> IZ1 Ignore zero coefficients in step 1",
    "                                     KZ2 Keep zero coefficients in steps 2,3 etc",
    "       NEQ Do no equations           NWE Don't warn how well equations solved",
    "       NDS Do no displays            SSI Several subintervals; extrap after each",
    "       NWR Do no writes              M28 Use MA28 routines (rather than MA48)",
    "       NAS Do no assertions          SUI Save updated formula(initial) data",
    "       NUD Do no final updates              Extra Options Screen",
    "       NSM Don't do simulation              --------------------",
    "       NWT Use Newton's method      DTO Display, Terminal/Text write Options",
    "       CR  Check-on-read options",
    "  ",
    "  Select an option   :  <opt>      Deselect an option      : -<opt>",
    "  Help for an option : ?<opt>      Help on all options     : ??",
    "  Redisplay options  : /           Finish option selection : Carriage return",
    "  ",
};

// What follows the screen in a run started with "-cmf run.cmf".
const std::vector<std::string> kTaken = {" (Opened existing file 'run.cmf'.)", "  (Taking inputs from a command file.)"};

// The screen of a run with "-log" or "-lon" on its command line: LOG is
// marked as well.
std::vector<std::string> log_screen() {
  std::vector<std::string> s = kScreen;
  for (auto& l : s)
    if (l.find(" LOG Output to log file") != std::string::npos) l.replace(3, 3, "-->");
  return s;
}

const char* const kCmf = "file INPUT = in.har ;\nfile OUTPUT = out.har ;\n";
using drvtest::kOk;

// The small model of the driver tests beside a copy of its program, with
// its input file and a Command file naming its data files.
class OptionsRun : public drvtest::ModelRun {
 protected:
  void SetUp() override {
    drvtest::ModelRun::SetUp();
    krtest::write_file("run.cmf", kCmf);
  }
};

// Where the screen's lines stand in the output, one after another; npos
// when they are not there.
std::size_t find_block(const std::vector<std::string>& lines, const std::vector<std::string>& block) {
  for (std::size_t i = 0; i + block.size() <= lines.size(); ++i)
    if (std::equal(block.begin(), block.end(), lines.begin() + long(i))) return i;
  return std::string::npos;
}

std::size_t count(const std::vector<std::string>& lines, const std::string& text) {
  return std::size_t(std::count_if(lines.begin(), lines.end(),
                                   [&](const std::string& l) { return l.find(text) != std::string::npos; }));
}

}  // namespace

// "-cmf": no basic options to apply, the screen drawn once and the Command
// file taken at once, without a prompt.
TEST_F(OptionsRun, CommandFileGoesStraightOn) {
  Outcome r = run({"-cmf", "run.cmf"});
  EXPECT_EQ(r.code, 0) << r.out;
  std::vector<std::string> screen_then_taken = kScreen;
  screen_then_taken.insert(screen_then_taken.end(), kTaken.begin(), kTaken.end());
  EXPECT_NE(find_block(r.lines, screen_then_taken), std::string::npos) << r.out;
  EXPECT_EQ(count(r.lines, "OPTIONS"), 1u) << r.out;
  EXPECT_EQ(count(r.lines, "(Processing command line options.)"), 0u) << r.out;
  EXPECT_EQ(count(r.lines, "Your selection >"), 0u) << r.out;
  EXPECT_EQ(count(r.lines, "Command file to use"), 0u) << r.out;
  EXPECT_TRUE(has_line(r.lines, kOk)) << r.out;
}

// "-cmf" and "-log": the log file is opened at start-up, before the banner,
// and gets the log's banner and the whole run, the screen included.
TEST_F(OptionsRun, LogFileOfTheCommandLine) {
  Outcome r = run({"-cmf", "run.cmf", "-log", "x.log"});
  EXPECT_EQ(r.code, 0) << r.out;
  const auto at = [&](const std::string& text) {
    for (std::size_t i = 0; i < r.lines.size(); ++i)
      if (r.lines[i].find(text) != std::string::npos) return i;
    return std::string::npos;
  };
  const std::size_t processing = at("(Processing command line options.)");
  const std::size_t opening = at("(Opening log file 'x.log')");
  const std::size_t sending = at("Sending output to a log file (and the terminal)");
  const std::size_t screen = find_block(r.lines, log_screen());
  ASSERT_NE(processing, std::string::npos) << r.out;
  ASSERT_NE(screen, std::string::npos) << r.out;
  EXPECT_LT(processing, opening);
  EXPECT_LT(opening, sending);
  EXPECT_LT(sending, screen);
  EXPECT_EQ(r.lines[processing], "  (Processing command line options.)");
  EXPECT_TRUE(has_line(r.lines, kOk)) << r.out;

  const std::vector<std::string> log = krtest::lines(krtest::read_file("x.log"));
  ASSERT_FALSE(log.empty());
  ASSERT_GT(log.size(), 5u);
  EXPECT_EQ(log[0], " ");
  EXPECT_EQ(log[1].rfind(" This KORIMAT log file was created at ", 0), 0u) << log[1];
  EXPECT_EQ(log[1].substr(log[1].size() - 15), " by the program") << log[1];
  EXPECT_EQ(log[2], "  <drvtest 14-DEC-2026 (a FENRO-generated program)>");
  EXPECT_EQ(log[3], " which accesses some of the routines in  the KORIMAT software release");
  EXPECT_EQ(log[4], "  <KORIMAT  Release 9.0-002  November 2005>");
  EXPECT_NE(find_block(log, log_screen()), std::string::npos) << krtest::read_file("x.log");
  EXPECT_TRUE(has_line(log, kOk));
  // The temporary log went into x.log and is gone.
  EXPECT_EQ(drvtest::files_in(temp), 0u);
}

// "-lon": output only to the log file; the terminal gets nothing of the
// screen.
TEST_F(OptionsRun, OutputOnlyToTheLogFile) {
  Outcome r = run({"-cmf", "run.cmf", "-lon", "x.log"});
  EXPECT_EQ(r.code, 0) << r.out;
  EXPECT_EQ(count(r.lines, "OPTIONS"), 0u) << r.out;
  const std::vector<std::string> log = krtest::lines(krtest::read_file("x.log"));
  EXPECT_NE(find_block(log, log_screen()), std::string::npos) << krtest::read_file("x.log");
  EXPECT_TRUE(has_line(log, " Sending output just to a log file")) << krtest::read_file("x.log");
  EXPECT_TRUE(has_line(log, kOk));
}

// A Command file that cannot be opened ends the run with an error.
TEST_F(OptionsRun, CommandFileMissing) {
  Outcome r = run({"-cmf", "none.cmf"});
  EXPECT_EQ(r.code, 1) << r.out;
  EXPECT_TRUE(has_line(r.lines, "   (E-Unable to open Command file)")) << r.out;
  EXPECT_EQ(count(r.lines, "Taking inputs from a command file"), 0u) << r.out;
}

// "cmf" chosen at the prompt, from a Stored-input file: the name is read
// from the file too, and once the Command file is open the run goes straight
// on without asking for another selection.
TEST_F(OptionsRun, CommandFileChosenFromStoredInput) {
  krtest::write_file("in.sti", "cmf\nrun.cmf\nbat\n");
  Outcome r = run({"-sti", "in.sti"});
  EXPECT_EQ(r.code, 0) << r.out;
  std::vector<std::string> screen = kScreen;
  for (auto& l : screen)
    if (l.find(" STI Take inputs") != std::string::npos) l.replace(33, 3, "-->");
  screen.insert(screen.end(), {" Your selection >", "  ", "  ", " cmf", "  ", "  Command file to use"});
  EXPECT_NE(find_block(r.lines, screen), std::string::npos) << r.out;
  EXPECT_NE(find_block(r.lines, kTaken), std::string::npos) << r.out;
  EXPECT_EQ(count(r.lines, "Your selection >"), 1u) << r.out;
  EXPECT_FALSE(has_line(r.lines, " bat")) << r.out;
  EXPECT_TRUE(has_line(r.lines, kOk)) << r.out;
}

// The end of the input at a prompt ends the run with an error instead of
// asking for ever: at the selection prompt, and at the name prompt of CMF.
TEST_F(OptionsRun, EndOfInputAtAPrompt) {
  // Empty: answers from the terminal (standard input is empty); otherwise
  // the Stored-input file.
  for (const std::string stored : {"", "cmf\n", "?\n"}) {
    SCOPED_TRACE(stored);
    std::vector<std::string> args;
    if (!stored.empty()) {
      krtest::write_file("in.sti", stored);
      args = {"-sti", "in.sti"};
    }
    Outcome r = run(args);
    EXPECT_EQ(r.code, 1) << r.out;
    EXPECT_TRUE(has_line(r.lines, "   (E--END OF FILE DURING READ)")) << r.out;
    EXPECT_TRUE(has_line(r.lines, "   (ERROR RETURN FROM ROUTINE: FXCOP )")) << r.out;
    EXPECT_TRUE(has_line(r.lines, "  (The program terminated with an error.)")) << r.out;
  }
}
