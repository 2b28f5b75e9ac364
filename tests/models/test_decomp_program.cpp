// The decomp program run as a real process on the example data base and on
// damaged copies of it: the welfare tables it writes, values checked against
// values made here from its input, and what a user sees when the data base
// is wrong.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <functional>

#include "../run_files/ax_fixture.h"
#include "ha_read.h"
#include "program_run.h"
#include "kr_test.h"
#include "run_process.h"

namespace modeltest {
namespace {

namespace fs = std::filesystem;
using drvtest::has_line;
using drvtest::Outcome;

using drvtest::kOk;
using drvtest::kFail;
const char* const kOutput = "run-welfare.har";

class DecompProgram : public ProgramRun {
 protected:
  DecompProgram() : ProgramRun("decomp") {}
};

TEST_F(DecompProgram, RunsOnTheExampleAndWritesItsTables) {
  const Outcome r = run();
  ASSERT_EQ(r.code, 0) << r.out;
  EXPECT_TRUE(has_line(r.lines, kOk)) << r.out;
  EXPECT_TRUE(has_line(r.lines, "  (Checking that values of 'BVDEP' are in the required range.)")) << r.out;
  ASSERT_TRUE(fs::exists(dir.file(kOutput)));
  ASSERT_TRUE(fs::exists(dir.file("run.log")));
  EXPECT_NE(krtest::read_file(dir.file("run.log")).find(kOk), std::string::npos);

  // TOT: the three parts copied (the import part with its sign changed), and
  // each part's share of their total, scaled by the terms-of-trade effect.
  const Arr tot = get(kOutput, "TOT"), totw = get("decomposition.har", "TOTW"),
            totx = get("decomposition.har", "TOTX"), totm = get("decomposition.har", "TOTM"),
            wtot = get("decomposition.har", "WTOT");
  const int nc = totw.n[0], nr = totw.n[1];
  ASSERT_EQ(tot.n[0], nc);
  ASSERT_EQ(tot.n[1], nr);
  ASSERT_EQ(tot.n[2], 3);
  ASSERT_EQ(tot.n[3], 2);
  for (int g = 0; g < nr; ++g) {
    double total = 0.0;
    for (int c = 0; c < nc; ++c) {
      EXPECT_EQ(float(tot(c, g, 0, 0)), float(totw(c, g)));
      EXPECT_EQ(float(tot(c, g, 1, 0)), float(totx(c, g)));
      EXPECT_EQ(float(tot(c, g, 2, 0)), -float(totm(c, g)));
      total += totw(c, g) + totx(c, g) - totm(c, g);
    }
    ASSERT_NE(total, 0.0);
    for (int c = 0; c < nc; ++c) {
      const double parts[] = {totw(c, g), totx(c, g), -totm(c, g)};
      for (int k = 0; k < 3; ++k) {
        const double want = wtot(g) * parts[k] / total;
        EXPECT_NEAR(tot(c, g, k, 1), want, 1e-5 * std::fabs(wtot(g)) + 1e-6) << c << " " << g << " " << k;
      }
    }
  }

  // CGDSCOMP: the saving-investment balance (the output value of the capital
  // good, less depreciation, less saving), then the two read columns.
  const Arr cgds = get(kOutput, "CGDS"), vifa = get("basedata.har", "VIFA"), vdfa = get("basedata.har", "VDFA"),
            evfa = get("basedata.har", "EVFA"), vdep = get("basedata.har", "VDEP"), save = get("basedata.har", "SAVE"),
            pcgd = get("decomposition.har", "PCGD"), psav = get("decomposition.har", "PSAV");
  ASSERT_EQ(cgds.n[0], nr);
  ASSERT_EQ(cgds.n[1], 3);
  const int ne = evfa.n[0], capital = vifa.n[1] - 1;  // produced: traded, then the capital good
  for (int g = 0; g < nr; ++g) {
    double bvoa = 0.0;
    for (int c = 0; c < nc; ++c) bvoa += vifa(c, capital, g) + vdfa(c, capital, g);
    for (int i = 0; i < ne; ++i) bvoa += evfa(i, capital, g);
    const double isbal = bvoa - vdep(g) - save(g);
    EXPECT_NEAR(cgds(g, 0), isbal, 1e-5 * bvoa) << g;
    EXPECT_EQ(float(cgds(g, 1)), float(pcgd(g)));
    EXPECT_EQ(float(cgds(g, 2)), float(psav(g)));
  }
}

// A data base that is wrong in one way: what the user reads, the exit code,
// and the output file, if begun, kept with the notice that it may be
// incomplete.
TEST_F(DecompProgram, DamagedDataBases) {
  struct Case {
    const char* name;
    std::function<void(const krtest::TempDir&)> spoil;
    std::vector<const char*> says;
  };
  const std::vector<Case> cases = {
      {"missing header",
       [](const krtest::TempDir& d) { axtest::replace_header(d.file("decomposition.har"), "TOTX"); },
       {"  There is no header 'TOTX' on the file.", "   (E-HEADER NOT FOUND)"}},
      {"wrong set size",
       [](const krtest::TempDir& d) {
         const std::string with = axtest::strings_file(d.file("with.har"), "H1  ",
                                                       {"reg1", "reg2", "reg3", "reg4"}, 12);
         axtest::replace_header(d.file("sets.har"), "H1  ", with);
       },
       {"  Amount of data at header 'EVOA' is not as expected.", "   (E-Unexpected amount of data)"}},
      {"damaged file",
       [](const krtest::TempDir& d) { fs::resize_file(d.file("basedata.har"), 3000); },
       {"   (E-Read error)"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    copy_example();
    c.spoil(dir);
    const Outcome r = run();
    EXPECT_EQ(r.code, 1) << r.out;
    EXPECT_TRUE(has_line(r.lines, kFail)) << r.out;
    for (const char* s : c.says) EXPECT_TRUE(has_line(r.lines, s)) << s << "\n" << r.out;
    const std::string kept = std::string(" (%%Information. Retained (possibly incomplete) file '") + kOutput + "'.)";
    EXPECT_EQ(fs::exists(dir.file(kOutput)), has_line(r.lines, kept)) << r.out;
  }
}

}  // namespace
}  // namespace modeltest
