// Extra statements of the Command file through the whole run: the test
// model program run as a real process with xfile, xset, xsubset, xwrite,
// xdisplay and xtransfer statements; their refusals; and a program that
// does not allow them.
#include <algorithm>
#include <cstring>
#include <filesystem>

#include "kr_test.h"
#include "model_run.h"

namespace {

using drvtest::has_line;
using drvtest::Outcome;

using drvtest::kOk;
const char* const kStop = "E-Errors found in \"extra\" statements on Command file";

class ExtraRun : public drvtest::ModelRun {
 protected:
  void SetUp() override {
    drvtest::ModelRun::SetUp();
    write_model_allowing(true);
  }
  // The test model with the elements of COM fixed (so that sets can be
  // made from it before the run reads anything), with or without support
  // for extra statements.
  void write_model_allowing(bool extra_allowed) {
    run_files::AxModel m = drvtest::drvtest_model();
    m.sets[1].elst = 'f';
    m.sets[1].elements = {"trade", "transport", "food", "mfg"};
    m.statements[3].set.elst = 'f';
    m.L[run_files::kAxExtraStatements] = extra_allowed;
    write_model(m);
  }

  Outcome run_extra(const std::string& extra) {
    return run_cmf(std::string("file INPUT = in.har ;\nfile OUTPUT = out.har ;\n") + extra);
  }

  static std::size_t count(const std::vector<std::string>& lines, const std::string& l) {
    return std::size_t(std::count(lines.begin(), lines.end(), l));
  }
};

const char* const kExtra =
    "xfile (new) XOUT \"xout.har\" ;\n"
    "xset NS # North and south # (north, south) ;\n"
    "xsubset NS is subset of REG ;\n"
    "xset NOMAR = COM - MAR ;\n"
    "xwrite (all,r,NS) V2(r) to file XOUT header \"XV2\" ;\n"
    "xwrite V1 to file XOUT header \"XV1\" longname \"Extra copy\" ;\n"
    "xdisplay (all,c,NOMAR) V1(c,\"east\") ;\n"
    "xtransfer \"H2\" from file INPUT to file XOUT ;\n"
    "xpostsim (begin) ;\n"
    "xpostsim (end) ;\n";

}  // namespace

// The extra statements are checked before the calculation, executed after
// the model's statements of each pass, and their files are written.
TEST_F(ExtraRun, ExtraStatementsAreCarriedOut) {
  Outcome r = run_extra(kExtra);
  ASSERT_EQ(r.code, 0) << r.out;
  EXPECT_TRUE(has_line(r.lines, kOk));
  for (const char* line : {" Set 'NS'", " Set 'NOMAR'", " Writing 'V2'", " Writing 'V1'",
                           "      o can produce 2 DISPLAYs", "      o can carry out 4 WRITEs"})
    EXPECT_TRUE(has_line(r.lines, line)) << line << "\n" << r.out;
  EXPECT_TRUE(has_line(r.lines, " 'NS' as a subset of 'REG'")) << r.out;
  EXPECT_TRUE(has_line(r.lines, " 'NOMAR' as a subset of 'COM'")) << r.out;
  // The xpostsim block marks its end statement as post-simulation, which a
  // run without equations ignores with a warning.
  EXPECT_TRUE(krtest::has(r.out, "There are no EQUATIONs or UPDATEs so the postsim")) << r.out;
  // The extra file holds the written headers and the transferred one.
  const std::string xout = krtest::read_file("xout.har");
  for (const char* h : {"XV2 ", "XV1 ", "H2  "}) EXPECT_NE(xout.find(h), std::string::npos) << h;
  EXPECT_NE(xout.find("Extra copy"), std::string::npos);
  // V2 over NS: the sums of V1 over the commodities in north and south.
  std::string sums(8, ' ');
  const float v2[] = {10.0f, 26.0f};
  std::memcpy(sums.data(), v2, 8);
  EXPECT_NE(xout.find(sums), std::string::npos);
  // In each pass the extra statements follow the model's statements, in
  // their order.
  const auto at = [&](const std::string& l) {
    return std::size_t(std::find(r.lines.begin(), r.lines.end(), l) - r.lines.begin());
  };
  EXPECT_LT(at("  [drvtest sequencer: preliminary pass]"), at(" Set 'NS'"));
  EXPECT_LT(at(" Set 'NS'"), at(" 'NS' as a subset of 'REG'"));
  EXPECT_LT(at(" 'NS' as a subset of 'REG'"), at(" Set 'NOMAR'"));
  EXPECT_LT(at(" Set 'NOMAR'"), at("  --->  Beginning the reads, formulas (etc)."));
  EXPECT_LT(at("  (Checking that values of 'TOT' are in the required range.)"), at(" (Written real array, size 2, header 'XV2 '.)"));
  EXPECT_LT(at(" (Written real array, size 4x3, header 'XV1 '.)"), at(" Displaying 'V1'"));
  EXPECT_LT(at(" Displaying 'V1'"), at(" Transferring \"H2\" from file 'INPUT' to file 'XOUT'"));
  // The Display file shows V1 of the commodities that are not margins in
  // the east.
  const std::string dis = krtest::read_file("run.dis");
  EXPECT_NE(dis.find("V1"), std::string::npos) << dis;
  EXPECT_NE(dis.find("Display of the V1(NOMAR,\"east\") part of"), std::string::npos) << dis;
  EXPECT_NE(dis.find("         1          11.000000    12.000000    23.000000"), std::string::npos) << dis;
  EXPECT_EQ(dis.find("transport"), std::string::npos) << dis;
  // Both work files are gone at the end.
  EXPECT_FALSE(std::filesystem::exists("run.exs"));
  EXPECT_FALSE(std::filesystem::exists("run.inx"));
}

// An element of a set whose elements are read at run time: a singleton set
// with its subset relation, made in the preliminary pass like any other.
TEST_F(ExtraRun, ElementOfARunTimeSet) {
  // COM read from the input, its table entry saying so.
  run_files::AxModel m = drvtest::drvtest_model();
  m.sets[1].elst = 'r';
  write_model(m);
  Outcome r = run_extra("xdisplay (all,r,REG) V1(\"food\",r) ;\n");
  ASSERT_EQ(r.code, 0) << r.out;
  const auto at = [&](const std::string& l) {
    return std::size_t(std::find(r.lines.begin(), r.lines.end(), l) - r.lines.begin());
  };
  EXPECT_LT(at(" Set 'COM'"), at(" Set 'S@food'")) << r.out;
  EXPECT_LT(at(" Set 'S@food'"), at(" 'S@food' as a subset of 'COM'")) << r.out;
  EXPECT_LT(at(" 'S@food' as a subset of 'COM'"), r.lines.size()) << r.out;
  // V1(food,r) is the third of four values of each region.
  const std::string dis = krtest::read_file("run.dis");
  EXPECT_NE(dis.find("3.000000     7.000000    11.000000"), std::string::npos) << dis;
}

// Every bad statement is reported; the run then stops once, before the
// calculation.
TEST_F(ExtraRun, TwoBadStatementsStopTheRunOnce) {
  Outcome r = run_extra(
      "xset S1 (a, b) ;\n"
      "xset S2 = NOSUCH - MAR ;\n"
      "xwrite NOCOEF to terminal ;\n");
  EXPECT_EQ(r.code, 1) << r.out;
  EXPECT_EQ(krtest::count_of(r.out, "Semantic error in Command file statement number"), 2u) << r.out;
  EXPECT_EQ(count(r.lines, "   (" + std::string(kStop) + ")"), 1u) << r.out;
  EXPECT_TRUE(has_line(r.lines, "  %% Stopping because errors have been found in")) << r.out;
  EXPECT_FALSE(krtest::has(r.out, "Beginning the preliminary")) << r.out;
  EXPECT_FALSE(std::filesystem::exists("run.inx"));
  EXPECT_FALSE(std::filesystem::exists("run.exs"));
}

// A program made without support for extra statements refuses them.
TEST_F(ExtraRun, NotAllowedByTheProgram) {
  write_model_allowing(false);
  Outcome r = run_extra("xset NS (north) ;\n");
  EXPECT_EQ(r.code, 1) << r.out;
  EXPECT_TRUE(has_line(r.lines, "  Cannot have \"extra\" statements here.")) << r.out;
  EXPECT_TRUE(has_line(r.lines, "  (These can only be allowed if you rerun FENRO")) << r.out;
  EXPECT_TRUE(has_line(r.lines, "   (E-Extra statements not allowed)")) << r.out;
  EXPECT_FALSE(std::filesystem::exists("run.inx"));
  EXPECT_FALSE(std::filesystem::exists("run.exs"));
}

// Without extra statements the EXS file is opened, left empty, never read
// and deleted at the end; the INF file is gone after the pass.
TEST_F(ExtraRun, NoExtraStatements) {
  Outcome r = run_extra("log file = run.log ;\n");
  EXPECT_EQ(r.code, 0) << r.out;
  EXPECT_FALSE(std::filesystem::exists("run.inx"));
  EXPECT_FALSE(std::filesystem::exists("run.exs"));
  EXPECT_FALSE(krtest::has(r.out, "EXS")) << r.out;
}
