// One selection of a basic option: state lines, the settings and files it
// changes, and its refusals.
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "lifecycle/newfiles.h"
#include "options_fixture.h"
#include "services/fio.h"
#include "services/kr_types.h"
#include "services/settings.h"
#include "services/units.h"

namespace {

using namespace options;
using optest::OptionsTest;

class Select : public OptionsTest {
 protected:
  BasicState s;
  std::string state, err;
  // The temporary files of the files named for later, in the test's
  // directory.
  void SetUp() override {
    OptionsTest::SetUp();
    setenv("TEMP", dir.path().c_str(), 1);
  }
  void TearDown() override {
    unsetenv("TEMP");
    OptionsTest::TearDown();
  }
  // One selection with these answers typed at the terminal.
  std::string pick(char sign, const char* code, const std::string& answers = "") {
    state.assign(70, ' ');
    return typed(answers, [&] { krpbop(sign, code, s, state, "Test program", err); });
  }
  std::string shown() const { return std::string(kr::rtrim(state)); }
  // A new run with no temporary log, as after a log has been settled.
  void start_again() {
    krtest::reset_run_state();
    s = BasicState{};
    s.tmplog = 0;
    err.clear();
  }
};

TEST_F(Select, FlagOptionsSelectedAndDeselected) {
  struct Case {
    char sign;
    const char* code;
    const char* state;
    const char* after;  // batch, brief, keep-log, sparse writing, sparse echo
  };
  const std::vector<Case> cases = {
      {'+', "bat", "Running in batch", "10000"},
      {'-', "bat", "Not running in batch", "00000"},
      {'+', "bpr", "Brief prompts", "01000"},
      {'-', "bpr", "Full prompts", "00000"},
      {'+', "klg", "Keeping temporary log file", "00100"},
      {'-', "klg", "Not keeping temporary log file", "00000"},
      {'+', "whs", "Writing Header Arrays in sparse format", "00010"},
      {'-', "whs", "Not writing Header Arrays in sparse format", "00000"},
      {'+', "esh", "Echoing sparse header reads and writes", "00001"},
      {'-', "esh", "Not echoing sparse header reads and writes", "00000"},
      {'-', "sti", "Not taking inputs from a Stored-input file", "00000"},
      {'-', "asi", "Not adding to an incomplete Stored-input file", "00000"},
      {'-', "sif", "Not storing inputs on a file", "00000"},
      {'-', "log", "Not sending output to a log file", "00000"},
      {'-', "rpt", "Not writing a Report file", "00000"},
      {'+', "xyz", "Invalid option", "00000"},
      {'-', "dro", "Invalid option", "00000"},
      {'-', "dre", "Invalid option", "00000"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(1, c.sign) + c.code);
    pick(c.sign, c.code);
    ASSERT_EQ(err, "");
    EXPECT_EQ(shown(), c.state);
    const auto& sw = header_array::ha_sparse_switches;
    EXPECT_EQ(std::to_string(s.batch) + std::to_string(s.brief) + std::to_string(s.keeptmp) + std::to_string(sw.whs) +
                  std::to_string(sw.esh),
              c.after);
  }
  err.clear();
  pick('*', "bat");
  EXPECT_EQ(err, "E-Unexpcted ONOFF");
}

// The file of stored inputs: its first line selects batch running; the
// half-written file is deleted when ASI takes over, and by -SIF.
TEST_F(Select, StoringInputsOnAFile) {
  krtest::write_file("old.sti", "bat\n");
  auto out = pick('+', "sif", "stored.sti\n");
  ASSERT_EQ(err, "") << out;
  EXPECT_EQ(shown(), "Storing inputs on a file");
  EXPECT_TRUE(krtest::has(out, " FILE TO STORE INPUTS ON")) << out;
  EXPECT_EQ(s.sif, 1);
  EXPECT_EQ(s.batch, 1);
  int rec = 1, flag = 0, unit = 0;
  services::krrec(rec, err);
  services::krsif(flag, unit, err);
  EXPECT_EQ(rec, 0);
  EXPECT_EQ(flag, 1);
  // Made on the same unit once every file of the run is named.
  EXPECT_FALSE(std::filesystem::exists("stored.sti"));
  lifecycle::create_named_files(err);
  ASSERT_EQ(err, "");
  services::fio::close(unit);
  EXPECT_EQ(krtest::read_file("stored.sti"), "bat  !  This runs the program in \"batch\" mode\n");
  services::fio::OpenSpec spec;
  spec.name = "stored.sti";
  spec.status = "old";
  ASSERT_EQ(services::fio::open(unit, spec), 0);

  out = pick('+', "asi", "old.sti\n");
  ASSERT_EQ(err, "") << out;
  EXPECT_EQ(shown(), "Adding to incomplete Stored-input file");
  EXPECT_EQ(s.sti, 'a');
  EXPECT_EQ(s.sif, 0);
  EXPECT_FALSE(std::filesystem::exists("stored.sti"));
  services::krsif(flag, unit, err);
  EXPECT_EQ(flag, 0);
}

TEST_F(Select, DeselectingStoredInputsDeletesTheFile) {
  pick('+', "sif", "stored.sti\n");
  ASSERT_EQ(err, "");
  const int before = optest::units_in_use();
  pick('-', "sif");
  ASSERT_EQ(err, "");
  EXPECT_FALSE(std::filesystem::exists("stored.sti"));
  EXPECT_EQ(optest::units_in_use(), before - 1);
  int flag = 1, unit = 0;
  services::krsif(flag, unit, err);
  EXPECT_EQ(flag, 0);
}

// Deselecting SIF or LOG while it is not in effect touches no file, even
// when a remembered unit now holds another file.
TEST_F(Select, DeselectingWhatIsNotInEffectClosesNothing) {
  int other = 0;
  krtest::open_on_new_unit(other, "other.txt", "new");
  krpbop_state.siunit = other;
  krpbop_state.logunit = other;
  for (const char* code : {"sif", "log"}) {
    SCOPED_TRACE(code);
    pick('-', code);
    ASSERT_EQ(err, "");
    EXPECT_TRUE(std::filesystem::exists("other.txt"));
    EXPECT_TRUE(services::fio::connected(other));
  }
}

TEST_F(Select, LogFileAtTheTerminal) {
  s.tmplog = 0;
  auto out = pick('+', "log", "run.log\n");
  ASSERT_EQ(err, "") << out;
  EXPECT_FALSE(krtest::has(out, "Do you want output")) << out;  // no question at the terminal
  EXPECT_EQ(shown(), "Sending output to a log file (and the terminal)");
  EXPECT_EQ(s.log, 1);
  EXPECT_EQ(services::krbas1.logfn, "run.log");
  char mode = 'n';
  int unit = 0;
  services::krlog(mode, unit, err);
  EXPECT_EQ(mode, 'b');
  EXPECT_FALSE(std::filesystem::exists("run.log"));
  lifecycle::create_named_files(err);
  ASSERT_EQ(err, "");
  const std::string text = krtest::read_file("run.log");
  EXPECT_TRUE(krtest::has(text, " This KORIMAT log file was created at ")) << text;
  EXPECT_TRUE(krtest::has(text, "\n  Test program\n which accesses some of the routines in")) << text;
  EXPECT_TRUE(krtest::has(text, "  <KORIMAT  Release 9.0-002  November 2005>")) << text;

  out = pick('+', "log");
  ASSERT_EQ(err, "");
  EXPECT_TRUE(krtest::has(out, " There is already a log file in use.")) << out;
  EXPECT_EQ(shown(), "");  // no new state

  pick('-', "log");
  ASSERT_EQ(err, "");
  EXPECT_EQ(shown(), "Not sending output to a log file");
  EXPECT_FALSE(std::filesystem::exists("run.log"));
  services::krlog(mode, unit, err);
  EXPECT_EQ(mode, 'n');
}

TEST_F(Select, LogFromAStoredInputFileAsksWhereOutputGoes) {
  s.sti = 'u';
  s.tmplog = 0;
  state.assign(70, ' ');
  auto out = stored("l\nrun.log\n", [&] { krpbop('+', "log", s, state, "Test program", err); });
  ASSERT_EQ(err, "") << out;
  EXPECT_TRUE(krtest::has(out, "Do you want output to go both to the terminal")) << out;
  EXPECT_EQ(shown(), "Sending output just to a log file");
  int rec = 1;
  services::krrec(rec, err);
  EXPECT_EQ(rec, 0);  // restored after the question
}

TEST_F(Select, LogOfTheCommandLineCannotBeTurnedOff) {
  services::krbas1.cllog = 1;
  pick('-', "log");
  ASSERT_EQ(err, "");
  EXPECT_EQ(shown(), "Cannot turn off since -LOG or -LON was on command line");
}

TEST_F(Select, StoredInputFileTakenAndKept) {
  krtest::write_file("in.sti", "bat\n");
  for (int echo : {0, 1}) {
    SCOPED_TRACE(echo);
    krtest::reset_run_state();
    s = BasicState{};
    services::krseci(echo);
    auto out = pick('+', "sti", "in.sti\n");
    ASSERT_EQ(err, "") << out;
    EXPECT_TRUE(krtest::has(out, " STORED-INPUT FILE TO USE")) << out;
    EXPECT_EQ(shown(), "Taking inputs from a Stored-input file");
    EXPECT_EQ(s.sti, 'u');
    EXPECT_EQ(s.batch, 1);
    char letter = 'n';
    int unit = 0, now = -1;
    services::krsti(letter, unit, err);
    EXPECT_EQ(letter, 'u');
    EXPECT_TRUE(services::fio::connected(unit));
    services::kreci(now, err);
    EXPECT_EQ(now, echo);  // the creation echo is what it was
  }
  auto out = pick('+', "asi");
  EXPECT_EQ(err, "E-Unexpected input in non-recovery mode");
  EXPECT_TRUE(krtest::has(out, " Input is already being taken from a Stored-input file.")) << out;
  err.clear();
  out = pick('-', "sti");
  EXPECT_EQ(err, "E-Unexpected input in non-recovery mode");
  EXPECT_TRUE(krtest::has(out, " Cannot turn off Stored-input file input.")) << out;
}

TEST_F(Select, StoredInputFileFromTheCommandLine) {
  krtest::write_file("cl.sti", "bat\n");
  services::krbas1.clsti = 1;
  services::krbas1.stifn = "cl.sti";
  auto out = pick('+', "sti");
  ASSERT_EQ(err, "") << out;
  EXPECT_TRUE(krtest::has(out, " (Opening Stored-input file 'cl.sti')")) << out;
  EXPECT_FALSE(krtest::has(out, "STORED-INPUT FILE TO USE")) << out;
  EXPECT_EQ(s.sti, 'u');
}

// Giving up at the name prompt hands the unit back; at the terminal the
// dialogue goes on, in batch it ends.
TEST_F(Select, NamePromptGivenUp) {
  struct Case {
    const char* code;
    int batch;
    const char* state;
    const char* err;
  };
  const std::vector<Case> cases = {
      {"sti", 0, "(Not taking inputs from a Stored-input file)", ""},
      {"sif", 0, "(Not storing inputs on a file)", ""},
      {"log", 0, "(Not sending output to a log file)", ""},
      {"rpt", 0, "(Not writing a report file)", ""},
      {"dro", 0, "(Could not open file to delete)", ""},
      {"rpt", 1, "(Not writing a report file)", ""},
      {"dre", 1, "(Could not open file to delete)", ""},
      {"sif", 1, "(Not storing inputs on a file)", "E-Unexpected input in non-recovery mode"},
      {"sti", 1, "(Not taking inputs from a Stored-input file)", "E-Unexpected input in non-recovery mode"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.code) + " batch " + std::to_string(c.batch));
    krtest::reset_run_state();
    s = BasicState{};
    s.batch = c.batch;
    s.tmplog = 0;
    err.clear();
    const int before = optest::units_in_use();
    // A name in a directory that does not exist, then no second try.
    auto out = pick('+', c.code, "nodir/file.txt\nn\n");
    EXPECT_EQ(err, c.err) << out;
    EXPECT_EQ(shown(), c.state) << out;
    EXPECT_EQ(optest::units_in_use(), before);
  }
}

TEST_F(Select, ReportFileLines) {
  auto out = pick('+', "rpt", "run.rpt\n");
  ASSERT_EQ(err, "") << out;
  EXPECT_EQ(shown(), "Writing a report file");
  EXPECT_EQ(s.report, 1);
  pick('+', "rpt");
  EXPECT_EQ(shown(), "Is already a report file open");
  krsbop(0, 0, err);
  ASSERT_EQ(err, "");
  int flag = 0, unit = 0;
  services::krrpt(flag, unit, err);
  ASSERT_EQ(flag, 1);
  lifecycle::create_named_files(err);
  ASSERT_EQ(err, "");
  services::fio::close(unit);
  std::string compiler;
  services::krccmp(compiler, err);
  EXPECT_EQ(krtest::read_file("run.rpt"), "[Result]\nKRVer Large = 90020\nPRVer Integer = 1\nFortran compiler = " +
                                              std::string(kr::rtrim(compiler)) +
                                              "\nFull path name of EXE known = no\nCurrent directory known = no\n"
                                              "Release = 9.0-002  November 2005>\n");
}

TEST_F(Select, DeleteIfFiles) {
  krtest::write_file("victim.txt", "x\n");
  for (const char* code : {"dro", "dre"}) {
    SCOPED_TRACE(code);
    auto out = pick('+', code, "victim.txt\n");
    ASSERT_EQ(err, "") << out;
    EXPECT_TRUE(krtest::has(out, " FILE TO DELETE IF RUN OK")) << out;
    int flag = 0, unit = 0;
    std::string name;
    lifecycle::krdfro(std::string("?") + code[2], flag, unit, name, err);
    EXPECT_EQ(flag, 1);
    EXPECT_EQ(name, "victim.txt");
  }
  pick('+', "dro");
  EXPECT_EQ(shown(), "DRO already chosen");
  pick('+', "dre");
  EXPECT_EQ(shown(), "DRE already chosen");
}

// A name for the log, the SIF or the Report file that is a file of the run
// (one it has open, the Stored-input file, a file already named for later)
// is refused at once, as the same name on a Command file is, and nothing is
// written to that file.
TEST_F(Select, NewFileNamedAsAFileOfTheRunIsRefusedAtOnce) {
  struct Case {
    const char* code;
    const char* answers;
    const char* err;
  };
  const std::vector<Case> cases = {
      // After SIF the log question comes first (batch running).
      {"log", "b\nin.sti\n", "E-Log file is same as for another file"},
      {"sif", "./in.sti\n", "E-SIF file is same as for another file"},
      {"rpt", "in.sti\n", "E-Report file is same as for another file"},
      {"log", "l\nstored.sif\n", "E-Log file is same as for another file"},  // the SIF named before
      {"rpt", "./stored.sif\n", "E-Report file is same as for another file"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.code) + " " + c.answers);
    start_again();
    krtest::write_file("in.sti", "answers\n");
    krtest::write_file("stored.sif", "stored answers\n");
    int sti = 0;
    krtest::open_on_new_unit(sti, "in.sti", "old", true);
    pick('+', "sif", "stored.sif\n");
    ASSERT_EQ(err, "");
    const auto out = pick('+', c.code, c.answers);
    EXPECT_EQ(err, c.err) << out;
    EXPECT_TRUE(krtest::has(out, "is the same file as '")) << out;
    EXPECT_EQ(krtest::read_file("in.sti"), "answers\n");
    EXPECT_EQ(krtest::read_file("stored.sif"), "stored answers\n");
  }
}

// A file named for later and deselected (or given up for ASI) is never
// made: the file of its name stays as it was, its temporary file goes.
TEST_F(Select, FileNamedForLaterAndDeselectedIsNeverMade) {
  const std::vector<std::vector<std::string>> cases = {
      {"sif", "-sif"}, {"rpt", "-rpt"}, {"log", "-log"}, {"sif", "asi"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c[0] + " then " + c[1]);
    start_again();
    krtest::write_file("named.txt", "earlier\n");
    krtest::write_file("old.sti", "bat\n");
    const int before = optest::units_in_use();
    pick('+', c[0].c_str(), "named.txt\n");
    ASSERT_EQ(err, "");
    if (c[1] == "asi")
      pick('+', "asi", "old.sti\n");
    else
      pick('-', c[1].c_str() + 1);
    ASSERT_EQ(err, "");
    lifecycle::create_named_files(err);
    ASSERT_EQ(err, "");
    EXPECT_EQ(krtest::read_file("named.txt"), "earlier\n");
    EXPECT_EQ(optest::units_in_use(), before + (c[1] == "asi" ? 1 : 0));
    for (const auto& e : std::filesystem::directory_iterator("."))
      EXPECT_EQ(e.path().filename().string().rfind("krx", 0), std::string::npos) << e.path();
  }
}

// Refusals that end the run when no person can answer again.
TEST_F(Select, RefusalsInNonRecoveryMode) {
  struct Case {
    char sign;
    const char* code;
    int log;
    const char* notice;
  };
  const std::vector<Case> cases = {
      {'+', "xyz", 0, "  Invalid option"},
      {'-', "dro", 0, "  Invalid option"},
      {'+', "log", 1, "  There is already a log file in use."},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.code);
    s = BasicState{};
    s.batch = 1;
    s.log = c.log;
    err.clear();
    auto out = pick(c.sign, c.code);
    EXPECT_EQ(err, "E-Unexpected input in non-recovery mode");
    EXPECT_TRUE(krtest::lines(out).size() > 0 && krtest::has(out, c.notice)) << out;
    EXPECT_TRUE(krtest::has(out, "(ERROR RETURN FROM ROUTINE: KRPBOP)")) << out;
  }
}

}  // namespace
