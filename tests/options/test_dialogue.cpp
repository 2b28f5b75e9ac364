// The basic-options dialogue of start-up (menu and command-line keys) and
// the DEBUG options chosen by number.
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "options/debugsel.h"
#include "lifecycle/newfiles.h"
#include "options_fixture.h"
#include "lifecycle/logfile.h"
#include "services/fio.h"
#include "services/settings.h"

namespace {

using namespace options;
using optest::OptionsTest;

class Dialogue : public OptionsTest {
 protected:
  std::string err;
  void SetUp() override {
    OptionsTest::SetUp();
    // The temporary log of start-up, in the test's directory.
    setenv("TEMP", dir.path().c_str(), 1);
    services::krssil(0);
    lifecycle::krtlog("Test program", err);
    ASSERT_EQ(err, "");
  }
  void TearDown() override {
    unsetenv("TEMP");
    OptionsTest::TearDown();
  }
  static std::vector<std::string> menus_marks(const std::string& out) {
    std::vector<std::string> m;
    for (const auto& l : krtest::lines(out)) {
      if (krtest::has(l, "KORIMAT OPTIONS")) m.emplace_back();
      if (m.empty() || krtest::has(l, "indicates")) continue;
      for (auto p = l.find("--> "); p != std::string::npos; p = l.find("--> ", p + 1)) m.back() += l.substr(p + 4, 3);
    }
    return m;
  }
};

TEST_F(Dialogue, MenuAtTheTerminal) {
  int nomenu = 0;
  const auto out = typed("xyz\nBAT\n/\n?bpr\nbpr\n\n", [&] { krcbop("Test program", 0, nomenu, err); });
  ASSERT_EQ(err, "") << out;
  EXPECT_EQ(menus_marks(out), std::vector<std::string>({"", "BAT"})) << out;
  for (const char* l : {"\n Running in batch\n", "= BPR  Brief Prompts ", "\n Invalid option\n", "\n Brief prompts\n"})
    EXPECT_TRUE(krtest::has(out, l)) << l << "\n" << out;
  int rec = 1, full = 1;
  services::krrec(rec, err);
  services::krfprt(full, err);
  EXPECT_EQ(rec, 0);
  EXPECT_EQ(full, 0);
  EXPECT_EQ(lifecycle::krtmpl.unit, -1) << "the temporary log ends with the dialogue";
}

TEST_F(Dialogue, StoredInputSelectedFromTheMenu) {
  krtest::write_file("in.sti", "/\n\n");
  int nomenu = 0;
  const auto out = typed("sti\nin.sti\n", [&] { krcbop("Test program", 0, nomenu, err); });
  ASSERT_EQ(err, "") << out;
  // After "sti" the answers come from the Stored-input file: "/" redraws
  // the menu with BAT and STI marked, the empty line ends the dialogue.
  EXPECT_EQ(menus_marks(out), std::vector<std::string>({"", "BATSTI"})) << out;
}

TEST_F(Dialogue, EndOfInputAtTheMenuIsAnError) {
  int nomenu = 0;
  const auto out = typed("bat\n", [&] { krcbop("Test program", 0, nomenu, err); });
  EXPECT_EQ(err, "E--END OF FILE DURING READ");
  EXPECT_TRUE(krtest::has(out, "(ERROR RETURN FROM ROUTINE: KRCBOP)")) << out;
}

// -log and -sti: "log" before "sti", no name prompts, and no menu for a
// program that offers the options itself.
TEST_F(Dialogue, CommandLineKeys) {
  krtest::write_file("in.sti", "\n");
  auto& cl = services::krbas1;
  cl.cllog = cl.clsti = 1;
  cl.logfn = "run.log";
  cl.stifn = "in.sti";
  int nomenu = 1;
  const auto out = typed("", [&] { krcbop("Test program", 1, nomenu, err); });
  ASSERT_EQ(err, "") << out;
  const auto log = out.find("(Opening log file 'run.log')"), sti = out.find("(Opening Stored-input file 'in.sti')");
  EXPECT_TRUE(krtest::has(out, "(Processing command line options.)")) << out;
  EXPECT_LT(log, sti) << out;
  EXPECT_NE(sti, std::string::npos) << out;
  EXPECT_FALSE(krtest::has(out, "OPTIONS")) << out;
  EXPECT_FALSE(krtest::has(out, "FILE TO")) << out;
  char mode = 'n', letter = 'n';
  int unit = 0;
  services::krlog(mode, unit, err);
  services::krsti(letter, unit, err);
  EXPECT_EQ(mode, 'b');
  EXPECT_EQ(letter, 'u');
  // Made once every file of the run is named, with the temporary log.
  EXPECT_FALSE(std::filesystem::exists("run.log"));
  lifecycle::create_named_files(err);
  ASSERT_EQ(err, "");
  EXPECT_TRUE(krtest::has(krtest::read_file("run.log"), "Test program")) << "the temporary log copied";
}

TEST_F(Dialogue, CommandFileAloneSetsBatch) {
  services::krbas1.clcmf = 1;
  int nomenu = 0;
  services::krbas1.othwd = {"extra"};  // program options on the command line: no menu
  const auto out = typed("", [&] { krcbop("Test program", 1, nomenu, err); });
  ASSERT_EQ(err, "") << out;
  EXPECT_EQ(nomenu, 1);
  EXPECT_FALSE(krtest::has(out, "OPTIONS")) << out;
  EXPECT_FALSE(krtest::has(out, "Your selection")) << out;
  int rec = 1;
  services::krrec(rec, err);
  EXPECT_EQ(rec, 0);
  EXPECT_NE(lifecycle::krtmpl.unit, -1) << "the temporary log stays for the program's own options";
}

// The menu of the basic options, as start-up's dialogue draws it.
const char* const kBasicMenu =
    "  \n"
    "  \n"
    "  ++++++++++++++++++++++++++++++++++++++++++++++++++++++++++++\n"
    "  \n"
    "  \n"
    "                    KORIMAT OPTIONS\n"
    "               ( --> indicates those in effect )\n"
    "  \n"
    "       BAT Run in batch              STI Take inputs from a Stored-input file\n"
    "       BPR Brief prompts             SIF Store inputs on a file\n"
    "       LOG Output to log file        ASI Add to incomplete Stored-input file\n"
    "  \n"
    "  Select an option   :  <opt>      Deselect an option      : -<opt>\n"
    "  Help for an option : ?<opt>      Help on all options     : ??\n"
    "  Redisplay options  : /           Finish option selection : Carriage return\n"
    "  \n";

// The frame: pinned with nothing in effect, and the mark of each state in
// its own cell.
TEST_F(OptionsTest, BasicMenuPinnedAndMarked) {
  std::string err;
  auto draw = [&](int batch, int brief, char sti, int sif, int log) {
    return krtest::capture([&] {
      krdbop("KORIMAT", "top", batch, brief, sti, sif, log, err);
      krdbop(" ", "bot", batch, brief, sti, sif, log, err);
    });
  };
  EXPECT_EQ(draw(0, 0, 'n', 0, 0), kBasicMenu);
  ASSERT_EQ(err, "");
  struct Case {
    int batch, brief;
    char sti;
    int sif, log;
    const char* row;  // the one row that changes
  };
  const Case cases[] = {
      {1, 0, 'n', 0, 0, "   --> BAT Run in batch              STI Take inputs from a Stored-input file\n"},
      {0, 0, 'u', 0, 0, "       BAT Run in batch          --> STI Take inputs from a Stored-input file\n"},
      {0, 1, 'n', 0, 0, "   --> BPR Brief prompts             SIF Store inputs on a file\n"},
      {0, 0, 'n', 1, 0, "       BPR Brief prompts         --> SIF Store inputs on a file\n"},
      {0, 0, 'n', 0, 1, "   --> LOG Output to log file        ASI Add to incomplete Stored-input file\n"},
      {0, 0, 'a', 0, 0, "       LOG Output to log file    --> ASI Add to incomplete Stored-input file\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.row);
    const std::string out = draw(c.batch, c.brief, c.sti, c.sif, c.log);
    ASSERT_EQ(err, "");
    EXPECT_TRUE(krtest::has(out, c.row)) << out;
    EXPECT_EQ(krtest::count_of(out, "-->"), 2) << out;  // the legend and the one mark
  }
  const std::string out = krtest::capture([&] { krdbop(" ", "mid", 0, 0, 'n', 0, 0, err); });
  EXPECT_EQ(err, "E-Unexpected PART");
  EXPECT_TRUE(krtest::has(out, "(ERROR RETURN FROM ROUTINE: KRDBOP)")) << out;
}

// Lines of the menu: an empty first line selects nothing; a leading "+" is
// part of the code; leading blanks are not skipped.
TEST_F(Dialogue, WhatALineSelects) {
  struct Case {
    const char* answers;
    const char* state;  // the state line written, or empty for none
  };
  const Case cases[] = {
      {"\n", ""},
      {"+bat\n\n", " Invalid option\n"},
      {" bat\n\n", " Invalid option\n"},
      {"-bat\n\n", " Not running in batch\n"},
      {"bpr and more\n\n", " Brief prompts\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.answers);
    err.clear();
    lifecycle::krtlog("Test program", err);  // the dialogue ended the last one
    int nomenu = 0;
    const auto out = typed(c.answers, [&] { krcbop("Test program", 0, nomenu, err); });
    ASSERT_EQ(err, "") << out;
    EXPECT_EQ(krtest::count_of(out, "KORIMAT OPTIONS"), 1) << out;
    if (*c.state) {
      EXPECT_TRUE(krtest::has(out, c.state)) << out;
    } else {
      EXPECT_EQ(krtest::count_of(out, "Your selection >"), 1) << out;
    }
    int full = 0;
    services::krfprt(full, err);
    EXPECT_EQ(full, std::string(c.answers).starts_with("bpr") ? 0 : 1);
    services::krsfpr(1);
  }
}

// "-cmf" for a program that asks for the menu: batch running is set, then
// the menu is offered with BAT marked.
TEST_F(Dialogue, CommandFileThenTheMenu) {
  services::krbas1.clcmf = 1;
  int nomenu = 0;
  const auto out = typed("\n", [&] { krcbop("Test program", 1, nomenu, err); });
  ASSERT_EQ(err, "") << out;
  EXPECT_TRUE(krtest::has(out, "(Processing command line options.)")) << out;
  EXPECT_EQ(menus_marks(out), std::vector<std::string>({"BAT"})) << out;
  EXPECT_LT(out.find("(Processing command line options.)"), out.find("KORIMAT OPTIONS"));
}

// The Stored-input file of the command line goes into the Report file at
// the end of the dialogue.
TEST_F(Dialogue, StoredInputFileInTheReport) {
  krtest::write_file("in.sti", "rpt\nrun.rpt\n\n");
  auto& cl = services::krbas1;
  cl.clsti = 1;
  cl.stifn = "in.sti";
  int nomenu = 0;
  const auto out = typed("", [&] { krcbop("Test program", 1, nomenu, err); });
  ASSERT_EQ(err, "") << out;
  int flag = 0, unit = 0;
  services::krrpt(flag, unit, err);
  ASSERT_EQ(flag, 1) << out;
  lifecycle::create_named_files(err);
  ASSERT_EQ(err, "");
  services::fio::close(unit);
  const std::string report = krtest::read_file("run.rpt");
  EXPECT_TRUE(krtest::has(report, "\nRelease = 9.0-002  November 2005>\nSTI file = ")) << report;
  EXPECT_TRUE(krtest::has(report, "in.sti\n")) << report;
}

class Debug : public OptionsTest {
 protected:
  std::string err;
  kr::Vec1<int> flags = kr::Vec1<int>(200, 1);
};

TEST_F(Debug, NumbersTurnSwitchesOn) {
  struct Case {
    const char* answers;
    std::vector<int> on;
    int invalid;  // numbers reported and ignored
  };
  const std::vector<Case> cases = {
      {"0\n", {}, 0},
      {"3\n5 7 5\n", {5, 7}, 0},
      {"4\n0, -1, 201, 200\n", {200}, 3},
      {"101\n1\n9\n", {9}, 0},  // at most 100 numbers: asked again
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.answers);
    flags.assign(200, 1);
    const auto out = typed(c.answers, [&] { krdbsl(200, flags, err); });
    ASSERT_EQ(err, "") << out;
    std::vector<int> on;
    for (int i = 1; i <= 200; ++i)
      if (flags(i) != 0) on.push_back(i);
    EXPECT_EQ(on, c.on);
    EXPECT_EQ(krtest::count_of(out, "is invalid and has been ignored."), c.invalid) << out;
    EXPECT_TRUE(krtest::has(out, " Enter the list of DEBUG numbers:")) << out;
  }
}

TEST_F(Debug, InvalidNumberFromAStoredInputFile) {
  const auto out = stored("2\n4 0\n", [&] { krdbsl(200, flags, err); });
  EXPECT_EQ(err, "E-Unexpected input in non-recovery mode");
  EXPECT_TRUE(krtest::has(out, " DEBUG option number 0 is invalid and has been ignored.")) << out;
  EXPECT_EQ(flags(4), 1);  // numbers before the bad one stay set
  EXPECT_EQ(flags(1), 0);
}

}  // namespace
