// The end-of-run keep or delete of the model, simulation and work files.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <memory>

#include "command_file/progopts.h"
#include "refused_removal.h"
#include "rf_fixture.h"
#include "run_files/keepdelete.h"
#include "run_files/nondata.h"
#include "services/debugopt.h"
#include "services/fio.h"
#include "services/output.h"
#include "services/units.h"

namespace {

using krtest::has;
using enum command_file::Fxlg1Word;
using enum run_files::Fxun1Word;
using enum services::DebugSwitch;

class KeepDelete : public rftest::RunFilesTest {
 protected:
  // Opens a new file on a new unit (unformatted for ".sl4").
  int open_new(const std::string& name) {
    std::string err;
    int u = 0;
    services::krunit("new", u, err);
    const auto form = name.size() > 4 && name.substr(name.size() - 4) == ".sl4" ? services::fio::Form::unformatted
                                                                                 : services::fio::Form::formatted;
    EXPECT_EQ(services::fio::open(u, {name, form, "new"}), 0);
    return u;
  }
  std::string end(run_files::EndRunFiles& f, std::string& err) {
    return krtest::capture([&] { run_files::fxcmf(f, err); });
  }
  std::array<int, 33>& lg = command_file::fxlg1.w;
};

TEST_F(KeepDelete, CompleteSolutionFileIsKeptAndSummarised) {
  report();
  run_files::EndRunFiles f;
  f.simulation_requested = 1;
  f.un1[kUnSolution] = open_new("run.sl4");
  lg[kLgSolution] = 1;
  lg[kLgSolutionComplete] = 1;  // its writer closed it complete
  f.nmstsl = 2;
  f.step_counts = {4, 8};
  f.method = "gragg";
  std::string err;
  const std::string out = end(f, err);
  EXPECT_EQ(err, "");
  EXPECT_TRUE(has(out, "(Solution file is 'run.sl4'.)")) << out;
  EXPECT_TRUE(services::fio::exists("run.sl4"));
  EXPECT_EQ(lg[kLgSolution], 0);
  EXPECT_EQ(report_text(),
            "Solution file = run.sl4\nCumulative solutions = yes\nIndividual solutions = no\n"
            "Subtotal solutions = no\nLevels solutions = no\nLevels STLV = yes\n"
            "Number multistep solutions = 2\nSolution steps 1 = 4\nSolution steps 2 = 8\n"
            "Number subintervals = 1\nSolution method = gragg\nAutomatic accuracy = no\n"
            "Number complementarities = 0\n");
}

TEST_F(KeepDelete, IncompleteFiles) {
  struct Case {
    const char* name;
    command_file::Fxlg1Word flag;
    run_files::Fxun1Word unitword;
    bool trouble;
    std::string error, line;
    bool kept;
  };
  const std::vector<Case> cases = {
      {"run.sl4", kLgSolution, kUnSolution, false, "E-SLN should be kept", "", true},
      {"run.sl4", kLgSolution, kUnSolution, true, "E-Earlier", "", false},
      {"run.eq4", kLgEquations, kUnEquations, false, "E-EQS should be kept",
       "(Incomplete new Equations file has been deleted.)", false},
      {"run.eq4", kLgEquations, kUnEquations, true, "E-Earlier", "(Incomplete new Equations file has been deleted.)",
       false},
      {"run.bcv", kLgBcv, kUnBcv, false, "", "(Incomplete new BCV file has been deleted.)", false},
      {"run.slx", kLgExtrapolationAccuracy, kUnExtrapolationAccuracy, false, "E-SLX should be kept", "", false},
      // An LU file is left as it is after a run without trouble, and deleted
      // after one with trouble.
      {"run.lu", kLgLu, kUnLu, false, "E-SAVELU should be false", "", true},
      {"run.lu", kLgLu, kUnLu, true, "E-Earlier", "(Incomplete new LU file has been deleted.)", false},
  };
  for (const auto& c : cases) {
    SetUp();
    run_files::EndRunFiles f;
    f.simulation_requested = 1;
    f.un1[c.unitword] = open_new(c.name);
    lg[c.flag] = 1;
    std::string err = c.trouble ? "E-Earlier" : "";
    const std::string out = end(f, err);
    EXPECT_EQ(err, c.error) << c.name;
    if (!c.line.empty()) {
      EXPECT_TRUE(has(out, c.line)) << out;
    }
    services::fio::close(f.un1[c.unitword]);
    EXPECT_EQ(services::fio::exists(c.name), c.kept) << c.name << " " << c.trouble;
    TearDown();
  }
}

// The files an error leaves incomplete, each ended after trouble: the
// Equations, BCV and LU files on their units, the CVL file on the SLC
// file's unit or, when a failed close released that unit, by its name.
struct IncompleteFile {
  const char* kind;  // as its deletion line names it
  std::function<void(run_files::EndRunFiles&, int unit, const std::string& name)> set;
};
const std::vector<IncompleteFile> kIncompleteFiles = {
    {"Equations", [](auto& f, int u, auto&) { f.un1[kUnEquations] = u; command_file::fxlg1.w[kLgEquations] = 1; }},
    {"BCV", [](auto& f, int u, auto&) { f.un1[kUnBcv] = u; command_file::fxlg1.w[kLgBcv] = 1; }},
    {"LU", [](auto& f, int u, auto&) { f.un1[kUnLu] = u; command_file::fxlg1.w[kLgLu] = 1; }},
    {"CVL", [](auto& f, int u, const std::string& name) { f.slc_unit = u; f.cvl_begun = 1; f.cvl_name = name; }},
    {"CVL", [](auto& f, int u, const std::string& name) {
       services::fio::close(u); f.slc_unit = u; f.cvl_begun = 1; f.cvl_name = name; }},
};

class IncompleteFiles : public KeepDelete {
 protected:
  // The file ended by fxcmf after trouble, open on a unit of its own
  // (status "old": it is there already); what the run said.
  std::string end_incomplete(const IncompleteFile& file, const std::string& name,
                             const std::function<void()>& before_end = {}) {
    int unit = 0;
    krtest::open_on_new_unit(unit, name, "old");
    run_files::EndRunFiles f;
    file.set(f, unit, name);
    if (before_end) before_end();
    std::string err = "E-Earlier";
    const std::string out = end(f, err);
    EXPECT_EQ(err.substr(0, 9), "E-Earlier");
    EXPECT_FALSE(services::fio::connected(unit));
    return out;
  }
  static bool has_line(const std::string& out, const std::string& line) {
    const auto all = krtest::lines(out);
    return std::find(all.begin(), all.end(), line) != all.end();
  }
  static std::string deleted_line(const IncompleteFile& file) {
    return std::string("(Incomplete new ") + file.kind + " file has been deleted.)";
  }
  static std::string retained_line(const std::string& name) {
    return " (%%Information. Retained (possibly incomplete) file '" + name + "'.)";
  }
};

// A file left incomplete is deleted and said deleted, in the one shape of
// all four lines; one that is not a regular file (a device given as its
// name) is never deleted and is announced as retained, possibly incomplete.
TEST_F(IncompleteFiles, SaidDeletedOnlyWhenGoneElseRetained) {
  for (const IncompleteFile& file : kIncompleteFiles) {
    for (const bool device : {false, true}) {
      SCOPED_TRACE(std::string(file.kind) + (device ? ", a device" : ", a regular file"));
      SetUp();
      const std::string name = "left.dat";
      if (device) {
        std::filesystem::create_symlink("/dev/null", name);
      } else {
        krtest::write_file(name, "begun");
      }
      const std::string out = end_incomplete(file, name);
      EXPECT_EQ(has_line(out, deleted_line(file)), !device) << out;
      EXPECT_EQ(has_line(out, retained_line(name)), device) << out;
      EXPECT_EQ(std::filesystem::exists(name), device);
      TearDown();
    }
  }
}

// A file left incomplete whose removal the system refuses stays, and is
// announced as retained, never said deleted.
TEST_F(IncompleteFiles, WhoseRemovalIsRefusedAreAnnouncedRetained) {
  bool refused_here = true;
  for (const IncompleteFile& file : kIncompleteFiles) {
    SCOPED_TRACE(file.kind);
    SetUp();
    std::filesystem::create_directory("ro");
    const std::string name = "ro/left.dat";
    krtest::write_file(name, "begun");
    std::unique_ptr<krtest::RefusedRemoval> refusal;
    const std::string out =
        end_incomplete(file, name, [&] { refusal = std::make_unique<krtest::RefusedRemoval>(name); });
    if (refusal->on()) {
      EXPECT_FALSE(has_line(out, deleted_line(file))) << out;
      EXPECT_TRUE(has_line(out, retained_line(name))) << out;
      EXPECT_TRUE(std::filesystem::exists(name));
    } else {
      refused_here = false;
    }
    refusal.reset();
    TearDown();
  }
  if (!refused_here) GTEST_SKIP() << "this system lets the test's files be removed whatever it does";
}

TEST_F(KeepDelete, KeptOrDeletedByTheRunsSettings) {
  struct Case {
    const char* what;
    std::function<void(run_files::EndRunFiles&, int)> set;
    std::string message;
    bool kept;
  };
  const std::vector<Case> cases = {
      {"existing Equations file", [&](auto& f, int u) {
         f.usoebc = 1; f.un1[kUnEquations] = u; lg[kLgEquations] = 1; }, "", true},
      {"complete Equations file", [&](auto& f, int u) {
         f.un1[kUnEquations] = u; lg[kLgEquations] = 1; lg[kLgEquationsComplete] = 1; },
       "(New Equations file is 'x.dat'.)", true},
      {"Equations file with debug 9", [&](auto& f, int u) {
         f.un1[kUnEquations] = u; lg[kLgEquations] = 1; lg[kLgEquationsComplete] = 1;
         services::krdebg.debg(kDebugDeleteNewEquations) = 1; },
       "(Deleted new Equations file 'x.dat'.)", false},
      {"BCV file with a made-up name", [&](auto& f, int u) {
         f.un1[kUnBcv] = u; lg[kLgBcv] = 1; lg[kLgBcvComplete] = 1; f.bcv_name_defaulted = 1; },
       "(Deleted new Base Coefficient Values file 'x.dat'.)", false},
      {"complete BCV file", [&](auto& f, int u) { f.un1[kUnBcv] = u; lg[kLgBcv] = 1; lg[kLgBcvComplete] = 1; },
       "(New Base Coefficient Values file is 'x.dat'.)", true},
      {"Assert Fail file with failures", [&](auto& f, int u) {
         f.assert_unit = u; f.assert_open = 1; f.assert_count = 2; }, "", true},
      {"Assert Fail file without failures", [&](auto& f, int u) { f.assert_unit = u; f.assert_open = 1; }, "",
       false},
      {"UWK work file", [&](auto& f, int u) { f.un1[kUnUwk] = u; lg[kLgUwk] = 1; }, "", false},
      {"UWK work file with debug 124", [&](auto& f, int u) {
         f.un1[kUnUwk] = u; lg[kLgUwk] = 1; services::krdebg.debg(kDebugKeepWorkFiles) = 1; }, "", true},
      {"SLC file complete", [&](auto& f, int u) { f.slc_unit = u; f.slc_open = 1; f.slc_complete = 1; },
       "(SLC file is 'x.dat'.)", true},
      {"SLC file incomplete", [&](auto& f, int u) { f.slc_unit = u; f.slc_open = 1; }, "", false},
      {"CVL file begun", [&](auto& f, int u) { f.slc_unit = u; f.cvl_begun = 1; f.cvl_name = "x.dat"; },
       "(Incomplete new CVL file has been deleted.)", false},
      // A failed close has released its unit: the file is deleted by its name.
      {"CVL file begun, its unit closed", [&](auto& f, int u) {
         services::fio::close(u); f.slc_unit = u; f.cvl_begun = 1; f.cvl_name = "x.dat"; },
       "(Incomplete new CVL file has been deleted.)", false},
      {"CVL file closed complete", [&](auto& f, int u) {
         services::fio::close(u); f.slc_unit = u; f.cvl_name = "x.dat"; }, "", true},
      {"Display file", [&](auto& f, int u) { f.un1[kUnDisplay] = u; lg[kLgDisplay] = 1; }, "(Display file is 'x.dat'.)",
       true},
  };
  for (const auto& c : cases) {
    SetUp();
    run_files::EndRunFiles f;
    c.set(f, open_new("x.dat"));
    std::string err;
    const std::string out = end(f, err);
    EXPECT_EQ(err, "") << c.what;
    if (!c.message.empty()) {
      EXPECT_TRUE(has(out, c.message)) << c.what << "\n" << out;
    }
    EXPECT_EQ(services::fio::exists("x.dat"), c.kept) << c.what;
    TearDown();
  }
}

// A failed run may have stopped part-way through its Display file: the file
// is kept and announced as possibly incomplete, as the data files are.
TEST_F(KeepDelete, DisplayFileOfAFailedRunIsAnnouncedAsPossiblyIncomplete) {
  for (const bool failed : {false, true}) {
    SetUp();
    run_files::EndRunFiles f;
    f.un1[kUnDisplay] = open_new("run.dis");
    lg[kLgDisplay] = 1;
    std::string err = failed ? "E-Earlier" : "";
    const std::string out = end(f, err);
    const std::string retained = "(%%Information. Retained (possibly incomplete) file 'run.dis'.)";
    EXPECT_EQ(has(out, retained), failed) << out;
    EXPECT_EQ(has(out, "(Display file is 'run.dis'.)"), !failed) << out;
    EXPECT_TRUE(services::fio::exists("run.dis"));
    EXPECT_EQ(lg[kLgDisplay], 0);
    TearDown();
  }
  // A line of the Display file lost on the way (the file cannot take it),
  // in a directory of its own again.
  SetUp();
  krtest::write_file("run.dis", "");
  run_files::EndRunFiles f;
  int unit = 0;
  ASSERT_NO_FATAL_FAILURE(krtest::open_on_new_unit(unit, "run.dis", "old", true));
  services::krtowe('f', unit, 'x', "a line of a table");
  ASSERT_EQ(services::krtowe_lost().unit, unit);
  f.un1[kUnDisplay] = unit;
  lg[kLgDisplay] = 1;
  std::string err;
  const std::string out = end(f, err);
  EXPECT_TRUE(has(out, "(%%Information. Retained (possibly incomplete) file 'run.dis'.)")) << out;
}

TEST_F(KeepDelete, CommandFileLine) {
  run_files::EndRunFiles f;
  std::string err;
  EXPECT_EQ(end(f, err), "");  // no Command file: nothing at all
  cmf({});
  EXPECT_TRUE(has(end(f, err), " (Inputs have been taken from the Command file 'run.cmf')"));
  err = "E-Earlier";
  EXPECT_TRUE(has(end(f, err), "\nInputs have been taken from the Command file\nrun.cmf\n"));
  EXPECT_EQ(err, "E-Earlier");
}

}  // namespace
