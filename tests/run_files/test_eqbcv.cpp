// The Equations and BCV files and the model identification, from the
// Command file.
#include <filesystem>
#include <string>
#include <vector>

#include "../services/input_support.h"
#include "command_file/optstmts.h"
#include "command_file/progopts.h"
#include "header_array/ha_special.h"
#include "header_array/model_ident.h"
#include "kr_test.h"
#include "ondf_fixture.h"
#include "run_files/eqbcv.h"
#include "run_files/nondata.h"
#include "services/cmdline.h"
#include "services/fio.h"
#include "services/settings.h"
#include "services/units.h"

namespace {

using namespace run_files;
using command_file::fxlg1;
using enum command_file::Fxlg1Word;

using ondftest::shown;

class EquationsFiles : public ondftest::OndfTest {
 protected:
  // An Equations file holding its style and the model identification.
  static void equations_file(const std::string& name, std::string style, const std::string& model, int version,
                             const std::string& ident) {
    int unit = ondftest::open_unformatted(name, "new");
    ASSERT_NE(unit, 0);
    std::string e;
    header_array::krflwt("wr", unit, style, e);
    header_array::wmodel(unit, style, model, version, ident, e);
    ASSERT_EQ(e, "");
    services::fio::close(unit);
    services::krunit("end", unit, e);
  }
  void SetUp() override {
    ondftest::OndfTest::SetUp();
    plan.model_has_equations = 1;
    plan.can_simulate = 1;
  }
};

TEST_F(EquationsFiles, NewEquationsFileWithTheModelIdentification) {
  run("equations file = <cmf> ;\nmodel = SMALLMOD1 ;\nversion = 3 ;\n"
      "identifier = A Small Model, with Mixed Case and words beyond the sixtieth character of it ;\n");
  ASSERT_EQ(err, "") << out;
  EXPECT_EQ(rf.eq, "run.eq4");
  EXPECT_EQ(rf.bcv, "run.bcv");
  EXPECT_EQ(rf.bcv_name_defaulted, 1);
  EXPECT_EQ(plan.new_equations_file, 1);
  EXPECT_EQ(fxlg1.w[kLgEquations], 1);
  EXPECT_EQ(fxlg1.w[kLgBcv], 1);
  EXPECT_EQ(rf.usoebc, 0);
  EXPECT_EQ(rf.model, "SMALLMOD");
  EXPECT_EQ(rf.version, 3);
  EXPECT_EQ(rf.identifier, "A Small Model, with Mixed Case and words beyond the sixtieth");
  EXPECT_TRUE(shown(out, " (Model is 'SMALLMOD'.   Version number is 3.)")) << out;
  EXPECT_TRUE(std::filesystem::exists("run.e2k"));
  EXPECT_FALSE(krtest::has(out, "New Base Coefficient Values file is"));
}

TEST_F(EquationsFiles, StatementRefusalsAndDefaults) {
  struct Case {
    std::string cmf;
    const char* name;
    int can_simulate;
    const char* err;
  };
  // A name longer than the 256 characters the statement's name is read
  // into: refused, never cut.
  const std::string name257(257, 'x');
  const std::vector<Case> cases = {
      {"use equations file base ;", "run.cmf", 0, "E-Cannot do sim so cannot use Eq file"},
      {"use equations file missing ;", "run.cmf", 1, "E-Could not open Equations file"},
      {"equations file = <cmf> ;", "run.txt", 1, "E-<cmf> replacement not allowed here"},
      {"use equations file " + name257 + " ;", "run.cmf", 1, "E-File name too long"},
      {"equations file = " + name257 + " ;", "run.cmf", 1, "E-File name too long"},
      {"BCV file = " + name257 + " ;", "run.cmf", 1, "E-File name too long"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.cmf);
    fresh_run();
    plan = NonDataPlan{};
    plan.model_has_equations = 1;
    plan.can_simulate = c.can_simulate;
    err.clear();
    run(c.cmf, c.name);
    EXPECT_EQ(err, c.err) << out;
    EXPECT_EQ(fxlg1.w[kLgEquations], 0);
  }
}

TEST_F(EquationsFiles, ExistingFilesAreUsedWithTheSameStem) {
  std::string e;
  services::krscmp(e);  // the layout check of existing files needs the compiler code
  krtest::write_file("base.bcv", krtest::framed("BCVS"));
  // The model identification comes from the Equations file, in either style.
  for (const std::string style : {"ha", "4b"}) {
    SCOPED_TRACE(style);
    fresh_run();
    plan.model_has_equations = 1;
    plan.can_simulate = 1;
    std::filesystem::remove("base.eq4");
    equations_file("base.eq4", style, "BIGMOD", 7, "The identifier of it");
    err.clear();
    run("use equations file base.eq4 ;\nmodel = OTHER ;\n");
    ASSERT_EQ(err, "") << out;
    EXPECT_EQ(rf.usoebc, 1);
    EXPECT_EQ(rf.bcv, "base.bcv");
    EXPECT_EQ(fxlg1.w[kLgEquationsComplete], 1);
    EXPECT_TRUE(shown(out, "(Using existing Equations file 'base.eq4'.)")) << out;
    EXPECT_EQ(rf.model, "BIGMOD  ");
    EXPECT_EQ(rf.version, 7);
    EXPECT_EQ(kr::rtrim(rf.identifier), "The identifier of it");
  }
  // An Equations file without its identification is refused.
  fresh_run();
  plan.model_has_equations = 1;
  plan.can_simulate = 1;
  krtest::write_file("base.eq4", krtest::framed("MODL"));
  err.clear();
  run("use equations file base.eq4 ;\n");
  EXPECT_EQ(err.substr(0, 2), "E-") << out;
  EXPECT_EQ(rf.usoebc, 0);
}

TEST_F(EquationsFiles, WithoutEquationsStatementOrSimulationNoWorkFilesFollow) {
  plan.l9 = 1;
  run("exogenous x ;\n", "job.txt");
  ASSERT_EQ(err, "") << out;
  EXPECT_EQ(plan.model_has_equations, 0);
  EXPECT_EQ(fxlg1.w[kLgEwk], 0);
  EXPECT_EQ(e2wk.opened, 0);
  // The BCV file of a Command file without ".cmf" gets a temporary name of
  // its own.
  EXPECT_EQ(rf.bcv.substr(0, 4), "krxx");
  EXPECT_EQ(rf.bcv.substr(rf.bcv.size() - 4), ".bcv");
  EXPECT_FALSE(krtest::has(out, "Base Coefficient Values file is"));
}

// A new Equations file asked for at the terminal: the name typed with the
// suffix appended, then the model's name (eight characters kept), version
// and identifier. A name that cannot be opened, with no other name given,
// refuses the Equations file before anything more is asked.
TEST_F(EquationsFiles, NewEquationsFileAskedAtTheTerminal) {
  services::krsrec(1);
  int unit = 0;
  services::krunit("new", unit, err);
  ASSERT_EQ(err, "");
  std::string name, model, ident;
  int length = 0, version = 0;
  auto ask = [&](const std::string& typed) {
    krtest::write_file("typed.txt", typed);
    inputtest::StdinFrom in("typed.txt");
    out = krtest::capture([&] { fbopeq(unit, ".eq4", name, length, model, version, ident, err); });
  };
  ask("neweq\nLONGMODELNAME\n5\nThe identifier typed in\n");
  ASSERT_EQ(err, "") << out;
  EXPECT_TRUE(krtest::has(out, "  THE EQUATIONS FILE TO BE CREATED\n   --------------------------------\n")) << out;
  EXPECT_TRUE(krtest::has(out, "\n  Version is 5.\n")) << out;
  EXPECT_EQ(name, "neweq.eq4");
  EXPECT_EQ(length, 9);
  EXPECT_EQ(model, "LONGMODE");
  EXPECT_EQ(version, 5);
  EXPECT_EQ(ident, kr::pad("The identifier typed in", 60));
  EXPECT_EQ(services::fio::write_record(unit, {'E', 'Q'}), 0);  // open, unformatted, for writing
  services::fio::close(unit);

  ask("missing/neweq\nn\n");
  EXPECT_EQ(err, "E-UNABLE TO OPEN THE NEW EQUATIONS FILE");
  EXPECT_TRUE(krtest::has(out, "(ERROR RETURN FROM ROUTINE: FBOPEQ)")) << out;
  EXPECT_FALSE(krtest::has(out, "Type in the name of the model.")) << out;
}

}  // namespace
