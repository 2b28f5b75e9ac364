// The ledora program run as a real process on the example data base and on
// damaged copies of it: the files it writes, values checked against sums made
// here from its input, and what a user sees when the data base is wrong.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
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
const char* const kOutputs[] = {"run-views.har", "run-checks.har", "run-summary.txt", "run.dis"};

// Changes the 4-byte integer at `offset` of a record of the full values of
// the array at `header` in a file: its first record (blanks, records left,
// 7 and the seven sizes; which 0) or the record after it (the bounds of the
// first block; which 1).
void poke(const std::string& file, const std::string& header, int which, std::size_t offset, std::uint32_t value) {
  std::string b = krtest::read_file(file);
  auto u32 = [&](std::size_t at) {
    return std::uint32_t(std::uint8_t(b[at])) | std::uint32_t(std::uint8_t(b[at + 1])) << 8 |
           std::uint32_t(std::uint8_t(b[at + 2])) << 16 | std::uint32_t(std::uint8_t(b[at + 3])) << 24;
  };
  bool in_array = false;
  for (std::size_t at = 0; at + 4 <= b.size();) {
    const std::uint32_t n = u32(at);
    const std::size_t body = at + 4, next = body + n + 4;
    if (n == 4) in_array = b.compare(body, 4, header) == 0;
    if (in_array && n == 40 && u32(body + 8) == 7 && next + 4 <= b.size() && u32(next) == 64) {
      const std::size_t target = which == 0 ? body : next + 4;
      b.replace(target + offset, 4, krtest::le32(value));
      krtest::write_file(file, b);
      return;
    }
    at = next;
  }
  FAIL() << "no full values at header " << header;
}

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
      // What a data file holds is the file's fault, never an internal error
      // of the program: the file and the header are named instead.
      {"integers where reals are read",
       [this](const krtest::TempDir&) {
         replace_with("VST", [](int unit, std::string& e) {
           const std::vector<int> v(5, 7);
           header_array::putim(unit, "VST ", v, 1, 5, 1, 5, "integers", e);
         });
       },
       {"  Expected real data, found integer data", " (File at fault is 'basedata.har'.)",
        " (Header at fault is 'VST'.)", "   (E-Unexpected data type and storage method)"},
       1},
      {"a bad dimension",
       // The first record of the values of EVFA: blanks, records left, 7.
       [](const krtest::TempDir& d) { poke(d.file("basedata.har"), "EVFA", 0, 8, 9); },
       {" (File at fault is 'basedata.har'.)", " (Header at fault is 'EVFA'.)", "   (E-DIM out of range)"},
       1},
      {"a malformed record",
       // The bounds record of the first block of EVFA: its records left.
       [](const krtest::TempDir& d) { poke(d.file("basedata.har"), "EVFA", 1, 4, 40); },
       {" (File at fault is 'basedata.har'.)", " (Header at fault is 'EVFA'.)", "   (E-NREC not as expected)"},
       1},
      // A data file that cannot be opened: the system's reason, the message
      // and the traceback with its "E-" text.
      {"missing data file",
       [](const krtest::TempDir& d) { fs::remove(d.file("basedata.har")); },
       {"      (IOSTAT value is 2.)", " No such file or directory", "  **UNABLE TO OPEN FILE 'basedata.har'.",
        "   (ERROR RETURN FROM ROUTINE: FXOADF)", "   (E-File not opened)", "   (ERROR RETURN FROM ROUTINE: FXPROG)"},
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
    EXPECT_FALSE(krtest::has(r.out, "internal program error")) << r.out;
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
