// The non-data files of a run: names, units, open flags, the Display, CVL,
// terminal-data and Assert Fail files, the coefficient-value requests and
// the refusal of an output file that is a file the run reads.
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "command_file/optstmts.h"
#include "command_file/progopts.h"
#include "kr_test.h"
#include "lifecycle/register.h"
#include "ondf_fixture.h"
#include "run_files/nondata.h"
#include "services/cmdline.h"
#include "services/fio.h"
#include "services/settings.h"
#include "services/units.h"
#include "tables/memory.h"

namespace {

using namespace run_files;
using command_file::fxlg1;
using enum command_file::Fxlg1Word;

std::string description(int unit) {
  std::string desc, err;
  services::kruni2("desc", unit, desc, err);
  return desc;
}

using ondftest::shown;

class NonData : public ondftest::OndfTest {};

TEST_F(NonData, RunWithoutSimulationOpensTheDisplayAndTerminalDataFiles) {
  plan.model_has_displays = 1;
  run("file input = base.har ;\n");
  ASSERT_EQ(err, "") << out;
  EXPECT_EQ(rf.dsp, "run.dis");
  EXPECT_TRUE(shown(out, "(Display file is 'run.dis'.)")) << out;
  EXPECT_EQ(fxlg1.w[kLgDisplay], 1);
  EXPECT_EQ(fxlg1.w[kLgDisplayInUse], 1);
  EXPECT_EQ(description(fxun1.w[kUnDisplay]), "DSPUN ");
  EXPECT_EQ(niouf.count, 1);
  services::fio::flush(fxun1.w[kUnDisplay]);
  const std::string dis = krtest::read_file("run.dis");
  EXPECT_TRUE(krtest::has(dis, "! (This Display file is 'run.dis'.)\n")) << dis;
  EXPECT_TRUE(krtest::has(dis, "<program id>")) << dis;
  // The terminal-data file: a temporary name of the run's own, no Assert
  // Fail file without assertions, no simulation files.
  EXPECT_EQ(rdti.opened, 1);
  EXPECT_EQ(description(rdti.unit), "RDTUN ");
  std::string rdt;
  ASSERT_TRUE(services::fio::name_of(rdti.unit, rdt));
  EXPECT_EQ(rdt.substr(rdt.size() - 4), ".rdt");
  EXPECT_EQ(assert_file.open, 0);
  EXPECT_EQ(fxlg1.w[kLgSolution], 0);
  EXPECT_EQ(fxlg1.w[kLgDwk], 0);
  EXPECT_EQ(sm.range_test_initial, 'w');
  // Every unit of the step is reserved under its description.
  const std::vector<std::pair<Fxun1Word, const char*>> units = {
      {kUnEquations, "EQSUN "}, {kUnBcv, "BCVUN "},     {kUnCwk, "CWKUN "},         {kUnSwk, "SWKUN "},
      {kUnSolution, "SLNUN "},  {kUnEwk, "EWKUN "},     {kUnEnvironment, "ENVUN "}, {kUnSh, "SHUN  "},
      {kUnUwk, "UWUN  "},       {kUnDwk, "DWKUN "},     {kUnExtrapolationAccuracy, "SLXUN "},
      {kUnUx1, "UXUN1 "},       {kUnUx2, "UXUN2 "},     {kUnUx3, "UXUN3 "},         {kUnUx4, "UXUN4 "},
      {kUnIwk, "IWKUN "},       {kUnPwk, "PWKUN "},     {kUnSbt, "SBTUN "},         {kUnPn, "PNSUN "},
      {kUnEn, "ENSUN "}};
  for (const auto& [word, desc] : units) EXPECT_EQ(description(fxun1.w[word]), desc) << word;
  EXPECT_EQ(fxun1.w[kUnNone2], -1);
  EXPECT_EQ(fxun1.w[kUnNone4], -1);
  EXPECT_EQ(description(e2wk.unit), "E2KUN ");
}

TEST_F(NonData, DisplayFileNames) {
  struct Case {
    const char* cmf;
    const char* name;
    const char* err;
    const char* file;
  };
  const std::vector<Case> cases = {
      {"display file = <cmf>-out.dis ;", "job.cmf", "", "job-out.dis"},
      {"display file = shown.txt ;", "job.txt", "", "shown.txt"},
      {"exogenous x ;", "job.txt", "E-Display file name not specified", nullptr},
      {"exogenous x ;", "cmf", "E-Display file name not specified", nullptr},
      {"display file = <cmf>.dis ;", "job.txt", "E-<cmf> replacement not allowed here", nullptr},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.cmf) + " in " + c.name);
    fresh_run();
    plan = NonDataPlan{};
    plan.model_has_displays = 1;
    err.clear();
    run(c.cmf, c.name);
    EXPECT_EQ(err, c.err) << out;
    if (c.file != nullptr) {
      EXPECT_TRUE(std::filesystem::exists(c.file));
    } else {
      EXPECT_EQ(fxlg1.w[kLgDisplay], 0);
    }
  }
}

TEST_F(NonData, MissingDisplayNameExplainsTheStatement) {
  plan.model_has_displays = 1;
  run("exogenous x ;", "job.txt");
  EXPECT_EQ(err, "E-Display file name not specified");
  EXPECT_TRUE(shown(out, " %% Display file name has not been specified.")) << out;
  EXPECT_TRUE(shown(out, "  \"display file = <file_name> ;\"")) << out;
  EXPECT_TRUE(shown(out, "(Alternatively, change Command file name suffix to \".CMF\".")) << out;
}

// The Display and CVL files are checked against the files of the run: an
// input (the data files' naming enters it as one) under another spelling, a
// link, the Command file; nothing is made over it.
TEST_F(NonData, OutputFileThatTheRunReadsIsRefusedBeforeItIsOpened) {
  krtest::write_file("base.har", "input data");
  krtest::write_file("base.cvl", "input data");
  std::filesystem::create_symlink("base.har", "link.har");
  const std::string abs = dir.path() + "/base.har";
  struct Case {
    const char* input;  // entered as an input ("" none)
    std::string cmf;
    const char* err;
  };
  const std::vector<Case> cases = {
      {"base.har", "display file = ./base.har ;", "E-Display file is same as for another file"},
      {"base.har", "display file = " + abs + " ;", "E-Display file is same as for another file"},
      {"link.har", "display file = base.har ;", "E-Display file is same as for another file"},
      {"", "display file = run.cmf ;", "E-Display file is same as for another file"},
      {"base.cvl", "CVL file = ./base.cvl ;", "E-CVL file is same as for another file"},
      {"base.har", "display file = other.dis ;", ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.cmf);
    fresh_run();
    plan = NonDataPlan{};
    plan.model_has_displays = 1;
    err.clear();
    {
      // The Command file stays open on its unit, as in a run.
      int unit = 0;
      krtest::write_file("run.cmf", "");
      krtest::open_on_new_unit(unit, "run.cmf", "old", true);
    }
    if (*c.input) lifecycle::name_file("data:INPUT", lifecycle::Role::input, "Data", c.input, false, "TEST", err);
    ASSERT_EQ(err, "");
    run(c.cmf);
    EXPECT_EQ(err, c.err) << out;
    EXPECT_EQ(krtest::read_file("base.har"), "input data");
    EXPECT_EQ(krtest::read_file("base.cvl"), "input data");
    if (!err.empty()) {
      EXPECT_TRUE(shown(out, " You must change one of these names and rerun this.")) << out;
    }
  }
}

TEST_F(NonData, CoefficientValueFiles) {
  struct Case {
    const char* cmf;
    int simulation;
    const char* err;
    const char* cvl;  // the CVL file expected, or nullptr
    std::vector<std::string> lines;
  };
  const std::vector<Case> cases = {
      {"CVL file = yes ;", 0, "", "run.cvl", {" (Will write CVL file)"}},
      {"CVL file = YES ;\nCVL system_coefficients = yes ;", 0, "", "run.cvl",
       {" (Will write system-initiated coefficients to CVL file.)"}},
      {"CVL file = <cmf>-c.cvl ;", 0, "", "run-c.cvl", {}},
      {"CVL file = out ;", 0, "", "out.cvl", {}},
      {"steps = 2 ;\nCVL file = yes ;", 1, "", nullptr,
       {" Ignoring request to write CVL file since are doing simulation."}},
      {"steps = 2 ;\navc file = yes ;\nslc file = no ;\nudc file = yes ;", 1, "E-AVC/SLC/UDC problem", nullptr,
       {" %% Can only write AVC file if producing both SLC and UDC files."}},
      {"steps = 2 ;\navc file = yes ;", 1, "E-AVC/SLC/UDC problem", nullptr, {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.cmf);
    fresh_run();
    for (const char* f : {"run.cvl", "run-c.cvl", "out.cvl"}) std::filesystem::remove(f);
    plan = NonDataPlan{};
    plan.simulation_requested = c.simulation;
    sm = SolutionMethod{};
    err.clear();
    run(c.cmf);
    EXPECT_EQ(err, c.err) << out;
    for (const auto& l : c.lines) EXPECT_TRUE(shown(out, l)) << l << "\n" << out;
    if (c.cvl != nullptr) {
      EXPECT_TRUE(std::filesystem::exists(c.cvl));
      EXPECT_EQ(rf.wrcvl, 1);
      EXPECT_EQ(description(fxslc1.unit), "CVLUN ");
    } else {
      EXPECT_EQ(rf.wrcvl, 0);
    }
  }
}

// The look ahead of a run without a simulation (nondata_ahead) takes what
// fxondf takes by fxondf's own readings: it refuses what fxondf refuses,
// with the same error and no file made; when nothing is wrong it writes no
// line, makes no file, enters the CVL file in the register and leaves every
// statement unprocessed, so that fxondf after it does what it does alone.
TEST_F(NonData, TheLookAheadRefusesWhatFxondfRefusesAndLeavesItsStatementsToIt) {
  struct Case {
    const char* cmf;
    int no_accurate_run;
    const char* err;
    const char* cvl;  // the CVL file the look enters (and fxondf makes), or nullptr
  };
  const std::vector<Case> cases = {
      {"CVL file = c.cvl ;\nCVL system_coefficients = no ;\nrange test initial values = no ;", 0, "", "c.cvl"},
      {"CVL file = yes ;\nrange test initial values = yes ;", 0, "", "run.cvl"},
      {"exogenous x ;", 0, "", nullptr},
      {"CVL file = a.cvl ;\nCVL file = b.cvl ;", 0, "E-Repeated command not allowed here", nullptr},
      {"CVL file = a.cvl ;\ncvl system_coefficients = maybe ;", 0,
       "E-Unexpected option maybe in Command file statement", nullptr},
      {"CVL file = none/a.cvl ;", 0, "E-Unable to open CVL file", "none/a.cvl"},
      {"display file = d.cvl ;\nCVL file = d.cvl ;", 0, "E-Display file is same as for another file", "d.cvl"},
      {"range test initial values = no ;\nrange test initial values = no ;", 0,
       "E-Repeated command not allowed here", nullptr},
      {"exogenous x ;", 1, "E-Problem setting up not to do accurate run", nullptr},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.cmf + std::string(c.no_accurate_run != 0 ? ", no accurate run" : ""));
    std::string alone;
    for (const bool look : {false, true}) {
      fresh_run();
      for (const char* f : {"c.cvl", "run.cvl", "run.dis", "d.cvl"}) std::filesystem::remove(f);
      plan = NonDataPlan{};
      plan.model_has_displays = 1;
      plan.no_accurate_run = c.no_accurate_run;
      sm = SolutionMethod{};
      err.clear();
      look_err.clear();
      if (!look) {
        run(c.cmf);
        EXPECT_EQ(err, c.err) << out;
        alone = out;
        continue;
      }
      run_after_look(c.cmf);
      EXPECT_EQ(look_err, c.err) << look_out;
      EXPECT_TRUE(look_kept);
      EXPECT_TRUE(look_files.empty()) << look_files.front() << " was made";
      EXPECT_EQ(lifecycle::registered_name("cvl"), c.cvl != nullptr ? c.cvl : "");
      if (*c.err != '\0') continue;
      EXPECT_EQ(look_out, "");
      EXPECT_EQ(err, "") << out;
      EXPECT_EQ(out, alone);
      if (c.cvl != nullptr) {
        EXPECT_TRUE(std::filesystem::exists(c.cvl));
      }
    }
  }
}

TEST_F(NonData, SimulationFilesAreNamedAfterTheSolutionFile) {
  plan.simulation_requested = 1;
  plan.model_has_assertions = 1;
  run("steps = 2 4 ;\nsolution file = <cmf>-sim.sl4 ;\nslc file = yes ;\n");
  ASSERT_EQ(err, "") << out;
  EXPECT_EQ(rf.sln, "run-sim.sl4");
  EXPECT_EQ(fxlg1.w[kLgSolution], 1);
  for (const char* f : {"run-sim.sl4", "run-sim.slc", "run-sim.swk", "run-sim.pwk", "run-sim.rdt",
                        "run-sim-assert-fail.har", "run-sim.dwk"})
    EXPECT_TRUE(std::filesystem::exists(f)) << f;
  EXPECT_EQ(fxslc1.open, 1);
  EXPECT_EQ(fxlg1.w[kLgSwk], 1);
  EXPECT_EQ(fxlg1.w[kLgPwk], 1);
  EXPECT_EQ(fxlg1.w[kLgDwk], 1);  // Gragg keeps a DWK file
  EXPECT_EQ(assert_file.open, 1);
  EXPECT_EQ(std::string(kr::rtrim(assert_file.name)), "run-sim-assert-fail.har");
  EXPECT_EQ(description(assert_file.unit), "ASFLUN");
  EXPECT_EQ(sm.subintervals, 1);
}

TEST_F(NonData, EulerHasNoDirectAccessWorkFileAndSolutionNameIsRequired) {
  plan.simulation_requested = 1;
  run("method = euler ;\nsteps = 3 ;\n");
  ASSERT_EQ(err, "") << out;
  EXPECT_EQ(rf.sln, "run.sl4");
  EXPECT_EQ(fxlg1.w[kLgDwk], 0);
  EXPECT_FALSE(std::filesystem::exists("run.dwk"));

  fresh_run();
  err.clear();
  run("steps = 3 ;\n", "run.txt");
  EXPECT_EQ(err, "E-Solution file name not specified");
  EXPECT_TRUE(shown(out, " %% Solution file name has not been specified.")) << out;
}

TEST_F(NonData, TemporaryFilesNeverReplaceExistingFiles) {
  // A file that happens to carry the first temporary name stays untouched.
  krtest::write_file("krxx1.rdt", "not the run's");
  plan.model_has_assertions = 1;
  run("exogenous x ;\n");
  ASSERT_EQ(err, "") << out;
  EXPECT_EQ(krtest::read_file("krxx1.rdt"), "not the run's");
  std::string rdt;
  ASSERT_TRUE(services::fio::name_of(rdti.unit, rdt));
  EXPECT_EQ(rdt, "krxx2.rdt");
  EXPECT_EQ(std::string(kr::rtrim(assert_file.name)), "krxx2-assert-fail.har");
  EXPECT_TRUE(std::filesystem::exists("krxx2-assert-fail.har"));

  // A work file of a simulation whose name is taken goes under a fresh name.
  fresh_run();
  err.clear();
  krtest::write_file("run.swk", "someone else's");
  krtest::write_file("run.rdt", "someone else's");
  plan = NonDataPlan{};
  plan.simulation_requested = 1;
  run("steps = 2 ;\n");
  ASSERT_EQ(err, "") << out;
  EXPECT_EQ(krtest::read_file("run.swk"), "someone else's");
  EXPECT_EQ(krtest::read_file("run.rdt"), "someone else's");
  EXPECT_EQ(rf.swk, "krxx1.swk");
  EXPECT_EQ(fxlg1.w[kLgSwk], 1);
  std::string name;
  ASSERT_TRUE(services::fio::name_of(rdti.unit, name));
  EXPECT_EQ(name, "krxx3.rdt");

  // Nor does the direct-access work file of a Gragg solution.
  fresh_run();
  err.clear();
  krtest::write_file("run.dwk", "someone else's");
  plan = NonDataPlan{};
  plan.simulation_requested = 1;
  run("steps = 2 ;\nmethod = gragg ;\n");
  ASSERT_EQ(err, "") << out;
  EXPECT_EQ(krtest::read_file("run.dwk"), "someone else's");
  EXPECT_FALSE(krtest::has(out, "'run.dwk' has been deleted")) << out;
  EXPECT_EQ(rf.dwk.substr(rf.dwk.size() - 4), ".dwk");
  EXPECT_NE(rf.dwk, "run.dwk");
  EXPECT_EQ(fxlg1.w[kLgDwk], 1);
  EXPECT_EQ(services::fio::form_of(fxun1.w[kUnDwk]), services::fio::Form::direct);
  EXPECT_GT(services::fio::recl_of(fxun1.w[kUnDwk]), 0);
}

}  // namespace

namespace {

TEST_F(NonData, ExtrapolationAccuracyFileNamesTheSolutions) {
  plan.simulation_requested = 1;
  run("steps = 2 4 6 ;\nextrapolation accuracy file = yes ;\n");
  ASSERT_EQ(err, "") << out;
  EXPECT_EQ(fxlg1.w[kLgExtrapolationAccuracy], 1);
  EXPECT_EQ(description(fxun1.w[kUnExtrapolationAccuracy]), "SLXUN ");
  services::fio::flush(fxun1.w[kUnExtrapolationAccuracy]);
  const auto lines = krtest::lines(krtest::read_file("run.xac"));
  ASSERT_GE(lines.size(), 3u);
  EXPECT_EQ(lines[0], " Results shown in the extrapolation part of this file are");
  EXPECT_EQ(lines[1], "  2-step,  4-step,  6-step  and extrapolated results.");
  EXPECT_EQ(lines[2], " ! (This Extrapolation Accuracy file is 'run.xac'.)");
  EXPECT_TRUE(shown(out, "(Extrapolation Accuracy file is 'run.xac'.)")) << out;
}

}  // namespace

namespace {

// Every file under the directory and its bytes.
std::map<std::string, std::string> tree() {
  std::map<std::string, std::string> files;
  for (const auto& e : std::filesystem::recursive_directory_iterator("."))
    if (e.is_regular_file()) files[e.path().string()] = krtest::read_file(e.path().string());
  return files;
}

// A name of the statements that name the non-data files, longer than the
// field it is read into (256 characters) or whose file's name would be
// longer than a name field (512, its suffix appended, "<cmf>" replaced):
// refused before anything is made, never cut to the name of another file.
// A name of exactly the field's length is the file made.
TEST_F(NonData, ANameLongerThanItsFieldIsRefusedBeforeAnythingIsMade) {
  const std::string f(200, 'f'), g(200, 'g');
  std::filesystem::create_directories(f + "/" + g);
  // A name of n characters in folder f, ending in tail.
  auto in_f = [&](std::size_t n, const std::string& tail) {
    return f + "/" + std::string(n - f.size() - 1 - tail.size(), 'x') + tail;
  };
  // A Command file whose stem "<cmf>" stands for has 403 characters.
  const std::string deep = f + "/" + g + "/r.cmf";
  struct Case {
    std::string what;
    std::string cmf;
    std::string cmf_name;
    int simulation;
    const char* err;
    std::string made;  // with no error: the file made under the name
  };
  const std::vector<Case> cases = {
      {"display: 256", "display file = " + in_f(256, ".dis") + " ;", "run.cmf", 0, "", in_f(256, ".dis")},
      {"display: 257", "display file = " + in_f(257, ".dis") + " ;", "run.cmf", 0, "E-File name too long", ""},
      {"solution: 256", "solution file = " + in_f(256, ".sl4") + " ;", "run.cmf", 1, "", in_f(256, ".sl4")},
      {"solution: 257", "solution file = " + in_f(257, ".sl4") + " ;", "run.cmf", 1, "E-File name too long", ""},
      {"solution: 512 with its suffix", "solution file = <cmf>" + std::string(105, 's') + " ;", deep, 1, "",
       deep.substr(0, deep.size() - 4) + std::string(105, 's') + ".sl4"},
      {"solution: 513 with its suffix", "solution file = <cmf>" + std::string(106, 's') + " ;", deep, 1,
       "E-File name too long", ""},
      {"CVL: 256", "CVL file = " + in_f(256, ".cvl") + " ;", "run.cmf", 0, "", in_f(256, ".cvl")},
      {"CVL: 257", "CVL file = " + in_f(257, ".cvl") + " ;", "run.cmf", 0, "E-File name too long", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    fresh_run();
    plan = NonDataPlan{};
    plan.model_has_displays = 1;
    plan.simulation_requested = c.simulation;
    sm = SolutionMethod{};
    err.clear();
    // The file the name would lead to if it were cut to 256 characters.
    if (*c.err && c.cmf_name == "run.cmf") {
      const std::string word = c.cmf.substr(c.cmf.find('=') + 2, 257);
      ASSERT_EQ(word.size(), 257u);
      krtest::write_file(word.substr(0, 256), "keep\n");
    }
    const std::string text = (c.simulation != 0 ? "steps = 2 ;\n" : "") + c.cmf;
    krtest::write_file(c.cmf_name, text);
    const auto before = tree();
    run(text, c.cmf_name);
    EXPECT_EQ(err, c.err) << out;
    if (*c.err) {
      EXPECT_TRUE(krtest::has(out, " is too long.")) << out;
      EXPECT_TRUE(tree() == before) << out;
      continue;
    }
    EXPECT_TRUE(std::filesystem::is_regular_file(c.made)) << out;
  }
}

}  // namespace
