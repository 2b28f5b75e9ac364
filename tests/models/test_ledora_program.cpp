// The ledora program run as a real process on the example data base and on
// damaged copies of it: the files it writes, values checked against sums made
// here from its input, and what a user sees when the data base is wrong.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <functional>

#include "../run_files/ax_fixture.h"
#include "ha_read.h"
#include "program_run.h"
#include "header_array/ha_write2d.h"
#include "kr_test.h"
#include "lifecycle/openfile.h"
#include "services/fio.h"
#include "services/units.h"
#include "run_process.h"

namespace modeltest {
namespace {

namespace fs = std::filesystem;
using drvtest::has_line;
using drvtest::Outcome;

using drvtest::kOk;
using drvtest::kFail;
const char* const kOutputs[] = {"run-views.har", "run-checks.har", "run-summary.txt"};

class LedoraProgram : public ProgramRun {
 protected:
  LedoraProgram() : ProgramRun("ledora") {}
};

// A negative margin sale fails the range check of VST, which comes last.
// The letter of "range test initial values" decides: the default "warn"
// shows and counts the failures and the run completes; "yes" stops the run;
// "no" makes no check.
TEST_F(LedoraProgram, NegativeMarginSaleAndTheRangeTestLetter) {
  Arr vst = get("basedata.har", "VST");
  ASSERT_EQ(vst.n[0], 1);
  std::vector<float> v(vst.v.begin(), vst.v.end());
  v[1] = -v[1] - 1.0f;
  replace_matrix("VST", v, 1, vst.n[1]);
  const std::string cmf = krtest::read_file(dir.file("run.cmf"));
  const std::string test_line = "  %% Test that initial values of VST GE 0 fails since";
  const std::string checking = "  (Checking that values of 'VST' are in the required range.)";
  struct Case {
    const char* statement;
    int code;
    const char* echo;
    bool checked, stopped;
  };
  const Case cases[] = {
      {"", 0, "(Range test of initial values will produce warnings.)", true, false},
      {"range test initial values = warn ;", 0, "(Range test of initial values will produce warnings.)", true, false},
      {"range test initial values = yes ;", 1, "(Will range test initial values.)", true, true},
      {"range test initial values = no ;", 0, "(Will not range test initial values.)", false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.statement);
    krtest::write_file(dir.file("run.cmf"), cmf + c.statement + "\n");
    const Outcome r = run();
    EXPECT_EQ(r.code, c.code) << r.out;
    EXPECT_TRUE(has_line(r.lines, std::string(" ") + c.echo)) << r.out;
    EXPECT_EQ(has_line(r.lines, checking), c.checked) << r.out;
    EXPECT_EQ(has_line(r.lines, test_line), c.checked) << r.out;
    EXPECT_EQ(has_line(r.lines, "   (E-Coeff out of range)"), c.stopped) << r.out;
    EXPECT_TRUE(has_line(r.lines, c.stopped ? kFail : kOk)) << r.out;
    // A failure that only warns is counted in the summary at the end.
    EXPECT_EQ(has_line(r.lines, "  %%WARNING. There have been 1 range-check warnings."), c.checked && !c.stopped)
        << r.out;
    for (const char* f : kOutputs) EXPECT_TRUE(fs::exists(dir.file(f))) << f;
  }
}

// Element names read from a file are checked in the strict style unless the
// Command file chooses the flexible one: a name with a hyphen stops the run
// in the strict style, whether the set is the model's or an extra one, and
// passes in the flexible style.
TEST_F(LedoraProgram, ElementNamesInTheStrictStyle) {
  const std::string cmf = krtest::read_file(dir.file("run.cmf"));
  axtest::strings_file(dir.file("names.har"), "XNAM", {"alpha", "re-1", "gamma"}, 12);
  const std::string xset =
      "xfile (old) XNAMES \"names.har\" ;\n"
      "xset XS maximum size 10 read elements from file XNAMES header \"XNAM\" ;\n";
  const char* const strict_echo = " (Will check set elements read using FENRO style syntax.)";
  const char* const flexible_echo = " (Will check set elements read using flexible style syntax.)";
  struct Case {
    const char* statement;
    const char* echo;  // nullptr: no echo line
    bool strict;
  };
  const Case cases[] = {
      {"", nullptr, true},
      {"set elements read style = FENRO ;", strict_echo, true},
      {"set elements read style = flexible ;", flexible_echo, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.statement);
    krtest::write_file(dir.file("run.cmf"), cmf + xset + c.statement + "\n");
    const Outcome r = run();
    EXPECT_EQ(r.code, c.strict ? 1 : 0) << r.out;
    if (c.echo) {
      EXPECT_TRUE(has_line(r.lines, c.echo)) << r.out;
    }
    EXPECT_TRUE(has_line(r.lines, " Set 'XS'")) << r.out;
    EXPECT_EQ(has_line(r.lines, "  Element number 2 \"re-1\" contains character \"-\"."), c.strict) << r.out;
    EXPECT_EQ(has_line(r.lines, "   Normally characters must be letters, digits, \"_\" or \"@\"."), c.strict) << r.out;
    EXPECT_EQ(has_line(r.lines, "  If you wish to use this element name, add the statement"), c.strict) << r.out;
    EXPECT_EQ(has_line(r.lines, "   (E-Illegal element name (FENRO style))"), c.strict) << r.out;
    EXPECT_TRUE(has_line(r.lines, c.strict ? kFail : kOk)) << r.out;
  }
  // A set of the model read with such a name.
  krtest::write_file(dir.file("run.cmf"), cmf);
  const std::string with = axtest::strings_file(dir.file("with.har"), "H1  ", {"reg1", "re-1", "reg3"}, 12);
  axtest::replace_header(dir.file("sets.har"), "H1  ", with);
  const Outcome r = run();
  EXPECT_EQ(r.code, 1) << r.out;
  EXPECT_TRUE(has_line(r.lines, "  Element number 2 \"re-1\" contains character \"-\".")) << r.out;
  EXPECT_TRUE(has_line(r.lines, "   (E-Illegal element name (FENRO style))")) << r.out;
}

double largest(const Arr& a) {
  double m = 0.0;
  for (double x : a.v) m = std::max(m, std::fabs(x));
  return m;
}

TEST_F(LedoraProgram, RunsOnTheExampleAndWritesItsViews) {
  const Outcome r = run();
  ASSERT_EQ(r.code, 0) << r.out;
  EXPECT_TRUE(has_line(r.lines, kOk)) << r.out;
  for (const char* f : kOutputs) EXPECT_TRUE(fs::exists(dir.file(f))) << f;
  EXPECT_TRUE(fs::exists(dir.file("run.dis")));
  ASSERT_TRUE(fs::exists(dir.file("run.log")));
  EXPECT_NE(krtest::read_file(dir.file("run.log")).find(kOk), std::string::npos);

  // The example is balanced: every check is zero up to rounding.
  const Arr vpa_d = get("basedata.har", "VDPA"), vpa_i = get("basedata.har", "VIPA");
  const double scale = largest(vpa_d);
  ASSERT_GT(scale, 0.0);
  for (const char* h : {"CMKT", "CTRD"}) EXPECT_LE(largest(get("run-checks.har", h)), 1e-5 * scale) << h;
  const std::string summary = krtest::read_file(dir.file("run-summary.txt"));
  for (const char* name : {"SURPLUS(REG)", "SUMIMBALS", "SUMTRANS_S", "SUMMKTCLIMP"})
    EXPECT_NE(summary.find(std::string("Values of ") + name), std::string::npos) << name;

  // Values made here from the data base.
  const Arr gdpe = get("run-views.har", "GDPE"), cifd = get("run-views.har", "CIFD");
  const Arr viws = get("basedata.har", "VIWS"), vxwd = get("basedata.har", "VXWD");
  const int nc = vpa_d.n[0], nr = vpa_d.n[1];
  ASSERT_EQ(gdpe.n[0], nr);
  ASSERT_EQ(gdpe.n[1], 5);
  for (int r = 0; r < nr; ++r) {
    double priv = 0.0, imports = 0.0;
    for (int c = 0; c < nc; ++c) {
      priv += double(float(vpa_d(c, r) + vpa_i(c, r)));
      for (int s = 0; s < nr; ++s) imports += viws(c, s, r);
    }
    EXPECT_NEAR(gdpe(r, 0), priv, 1e-5 * std::fabs(priv)) << r;
    EXPECT_NEAR(gdpe(r, 4), -imports, 1e-5 * std::fabs(imports)) << r;
  }
  for (int c = 0; c < nc; ++c)
    for (int s = 0; s < nr; ++s)
      for (int d = 0; d < nr; ++d) {
        EXPECT_EQ(float(cifd(c, s, d, 0)), float(vxwd(c, s, d)));
        EXPECT_EQ(float(cifd(c, s, d, 1)), float(viws(c, s, d)) - float(vxwd(c, s, d)));
      }
}

// A data base that is wrong in one way: what the user reads, the exit code,
// and no output file left without the notice that it may be incomplete.
TEST_F(LedoraProgram, DamagedDataBases) {
  struct Case {
    const char* name;
    std::function<void(const krtest::TempDir&)> spoil;
    std::vector<const char*> says;
    int code;
    bool wrote_all = false;  // the failure comes after every output was written
  };
  const std::vector<Case> cases = {
      {"missing header",
       [](const krtest::TempDir& d) { axtest::replace_header(d.file("basedata.har"), "VST "); },
       {"  There is no header 'VST ' on the file.", "   (E-HEADER NOT FOUND)"},
       1},
      {"wrong set size",
       [](const krtest::TempDir& d) {
         const std::string with = axtest::strings_file(d.file("with.har"), "H1  ",
                                                       {"reg1", "reg2", "reg3", "reg4"}, 12);
         axtest::replace_header(d.file("sets.har"), "H1  ", with);
       },
       {"  Amount of data at header 'EVOA' is not as expected.", "   (E-Unexpected amount of data)"},
       1},
      {"damaged file",
       [](const krtest::TempDir& d) { fs::resize_file(d.file("basedata.har"), 3000); },
       {"   (E-Read error)"},
       1},
      // The range check comes last: every output has been written, and the
      // ones switched away from during the pass are announced as well. The
      // check stops the run only when the Command file asks for it.
      {"negative margin sale",
       [this](const krtest::TempDir& d) {
         Arr vst = get("basedata.har", "VST");
         std::vector<float> v(vst.v.begin(), vst.v.end());
         v[1] = -v[1] - 1.0f;
         replace_matrix("VST", v, 1, vst.n[1]);
         krtest::write_file(d.file("run.cmf"),
                            krtest::read_file(d.file("run.cmf")) + "range test initial values = yes ;\n");
       },
       {"   (E-Coeff out of range)"},
       1,
       true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    copy_example();
    c.spoil(dir);
    const Outcome r = run();
    EXPECT_EQ(r.code, c.code) << r.out;
    EXPECT_TRUE(has_line(r.lines, kFail)) << r.out;
    for (const char* s : c.says) EXPECT_TRUE(has_line(r.lines, s)) << s << "\n" << r.out;
    // An output the run had begun is kept, and said to be possibly incomplete.
    for (const char* f : kOutputs) {
      if (c.wrote_all) {
        EXPECT_TRUE(fs::exists(dir.file(f))) << f;
      }
      const std::string kept = std::string(" (%%Information. Retained (possibly incomplete) file '") + f + "'.)";
      EXPECT_EQ(fs::exists(dir.file(f)), has_line(r.lines, kept)) << f << "\n" << r.out;
    }
  }
}

}  // namespace
}  // namespace modeltest
