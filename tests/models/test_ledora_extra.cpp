// The programs run as real processes on their example data bases with extra
// statements on their Command files: a new file, a set and its subset
// relation, writes, a display and a transfer, each checked against the data
// base; writes to the model's text file and to the terminal; many xpostsim
// statements.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "ha_read.h"
#include "models/datagen/write_files.h"
#include "models/decomp/decomp_desc.h"
#include "models/ledora/ledora_desc.h"
#include "kr_test.h"
#include "program_run.h"

namespace modeltest {
namespace {

namespace fs = std::filesystem;
using drvtest::has_line;

TEST(LedoraExtra, ExtraStatementsOnTheExample) {
  krtest::TempDir dir;
  const drvtest::Outcome r = run_example(dir, "ledora",
      "xfile (new) XTRA \"xtra.har\" ;\n"
      "xset FLOWS # trade flows # (exports, imports) ;\n"
      "xsubset FLOWS is subset of GDPEXPITEM ;\n"
      "xset DOMEST # domestic items # = GDPEXPITEM - FLOWS ;\n"
      "xwrite (all,r,REG)(all,p,FLOWS) GDPEXP(r,p) to file XTRA header \"XFLO\" ;\n"
      "xwrite (all,r,REG)(all,p,DOMEST) GDPEXP(r,p) to file XTRA header \"XDOM\" ;\n"
      "xwrite VKB to file XTRA header \"XVKB\" longname \"Capital stock\" ;\n"
      "xdisplay (all,r,REG) GDPEXP(r,\"privexp\") ;\n"
      "xtransfer \"VST\" from file BASEDATA to file XTRA ;\n");
  ASSERT_EQ(r.code, 0) << r.out;
  EXPECT_TRUE(has_line(r.lines, " 'FLOWS' as a subset of 'GDPEXPITEM'")) << r.out;
  EXPECT_TRUE(has_line(r.lines, " 'DOMEST' as a subset of 'GDPEXPITEM'")) << r.out;

  std::string err;
  const Arr gdpe = read_real(dir.file("run-views.har"), "GDPE", err);
  const Arr vkb = read_real(dir.file("basedata.har"), "VKB", err);
  const Arr vst = read_real(dir.file("basedata.har"), "VST", err);
  const Arr flo = read_real(dir.file("xtra.har"), "XFLO", err);
  const Arr dom = read_real(dir.file("xtra.har"), "XDOM", err);
  const Arr xvkb = read_real(dir.file("xtra.har"), "XVKB", err);
  const Arr xvst = read_real(dir.file("xtra.har"), "VST", err);
  ASSERT_EQ(err, "");
  // GDP from the expenditure side by region: privexp, reginv, govexp,
  // exports, imports; the extra sets take the last two and the first three.
  const int nr = gdpe.n[0];
  ASSERT_EQ(gdpe.n[1], 5);
  ASSERT_EQ(flo.n[0], nr);
  ASSERT_EQ(flo.n[1], 2);
  ASSERT_EQ(dom.n[1], 3);
  for (int rr = 0; rr < nr; ++rr) {
    for (int k = 0; k < 2; ++k) EXPECT_EQ(flo(rr, k), gdpe(rr, 3 + k)) << rr;
    for (int k = 0; k < 3; ++k) EXPECT_EQ(dom(rr, k), gdpe(rr, k)) << rr;
  }
  EXPECT_EQ(xvkb.v, vkb.v);
  EXPECT_EQ(xvst.v, vst.v);
  const std::string dis = krtest::read_file(dir.file("run.dis"));
  EXPECT_NE(dis.find("GDPEXP(REG,\"privexp\")"), std::string::npos) << dis;
}

// A matrix written by an extra statement to the model's own text file: the
// file is in row order, as every new text file that names no order.
TEST(LedoraExtra, MatrixToTheModelsTextFile) {
  krtest::TempDir dir;
  const drvtest::Outcome r = run_example(dir, "ledora", "xwrite GDPEXP to file SUMMARY ;\n");
  ASSERT_EQ(r.code, 0) << r.out;
  std::string err;
  const Arr gdpe = read_real(dir.file("run-views.har"), "GDPE", err);
  ASSERT_EQ(err, "");
  const std::string summary = krtest::read_file(dir.file("run-summary.txt"));
  EXPECT_NE(summary.find("Values of GDPEXP(REG,GDPEXPITEM)"), std::string::npos) << summary;
  const std::string hmd = " " + std::to_string(gdpe.n[0]) + " 5  real row_order;\n";
  EXPECT_NE(summary.find(hmd), std::string::npos) << summary;
}

// The parts given appear in text, in this order.
void expect_in_order(const std::string& text, const std::vector<std::string>& parts) {
  std::size_t at = 0;
  for (const std::string& p : parts) {
    const std::size_t k = text.find(p, at);
    EXPECT_NE(k, std::string::npos) << "not found (in this order): " << p << "\n" << text;
    if (k != std::string::npos) at = k + p.size();
  }
}

// Parts over a subset written to text files in each layout, on a data base
// of eight regions: the matrices, the element labels and the spreadsheet's
// labels follow the subset's own elements (reg3 to reg8), as the Display
// file does, and the comments name the subset.
class PartsOverSubsets : public krtest::RunTest {};  // a clean run state for writing the data base

TEST_F(PartsOverSubsets, LedoraSlicesRowsAndSpreadsheetFollowTheSubset) {
  krtest::TempDir dir;
  std::string err;
  const drvtest::Outcome r = run_example(
      dir, "ledora",
      "xset SUBR (reg3, reg4, reg5, reg6, reg7, reg8) ;\n"
      "xsubset SUBR is subset of REG ;\n"
      "xfile (new, text) TX \"tx.txt\" ;\n"
      "xfile (new, text, col_order) TC \"tc.txt\" ;\n"
      "xfile (new, text, sse) TS \"ts.csv\" ;\n"
      "xwrite (all,r,REG)(all,s,SUBR) VXMD(\"comm1\",r,s) to file TX ;\n"
      "xwrite (all,r,SUBR)(all,p,GDPEXPITEM) GDPEXP(r,p) to file TX ;\n"
      "xwrite (all,r,SUBR)(all,p,GDPEXPITEM) GDPEXP(r,p) to file TC ;\n"
      "xwrite (all,r,SUBR)(all,p,GDPEXPITEM) GDPEXP(r,p) to file TS ;\n"
      "xdisplay (all,r,REG)(all,s,SUBR) VXMD(\"comm1\",r,s) ;\n",
      [&] {
        krtest::capture([&] {
          models::datagen::write_data_files(models::ledora_desc(), dir.path(), {.regions = 8}, 1, err);
        });
      });
  ASSERT_EQ(err, "");
  ASSERT_EQ(r.code, 0) << r.out;
  std::vector<std::string> slices = {" ! Values of VXMD(S@comm1,REG,SUBR) - an array of size 1x8x6"};
  std::vector<std::string> rows = {" ! The matrix GDPEXP(%1,%2) with %1 in SUBR and %2 in GDPEXPITEM. +"};
  std::vector<std::string> sheet_rows = rows;
  for (int k = 3; k <= 8; ++k) {
    const std::string reg = "reg" + std::to_string(k);
    slices.push_back(" ! The matrix VXMD(%1,%2,\"" + reg + "\") with %1 in S@comm1 and %2 in REG. +");
    rows.push_back("!%1=" + reg + "\n");
    sheet_rows.push_back("\n " + kr::pad(reg, 12) + ",");
  }
  const std::string tx = krtest::read_file(dir.file("tx.txt"));
  expect_in_order(tx, slices);
  expect_in_order(tx, rows);
  for (const char* outside : {"\"reg1\")", "\"reg2\")", "!%1=reg1\n", "!%1=reg2\n"})
    EXPECT_FALSE(krtest::has(tx, outside)) << outside << "\n" << tx;
  const std::string tc = krtest::read_file(dir.file("tc.txt"));
  expect_in_order(tc, {"with %1 in SUBR and %2 in GDPEXPITEM. +", "!%1= reg3           reg4           ",
                       "!%1= reg7           reg8\n"});
  sheet_rows[0] = " ! The matrix GDPEXP(%1:%2) with %1 in SUBR and %2 in GDPEXPITEM. +";
  const std::string ts = krtest::read_file(dir.file("ts.csv"));
  expect_in_order(ts, sheet_rows);
  EXPECT_FALSE(krtest::has(ts, "\n reg1        ,")) << ts;
  // The Display file shows the same part over the same elements.
  const std::string dis = krtest::read_file(dir.file("run.dis"));
  EXPECT_TRUE(krtest::has(dis, "Display of the VXMD(S@comm1,REG,SUBR) part of")) << dis;
}

// The README's example for decomp: its part over MAINPARTS is announced
// with that subset, not with the set of the coefficient's argument.
TEST_F(PartsOverSubsets, DecompReadmeExampleNamesTheSubset) {
  krtest::TempDir dir;
  const drvtest::Outcome r = run_example(dir, "decomp",
      "xfile (new, text) WTEXT \"welfare.txt\" ;\n"
      "xset MAINPARTS # Two components of the welfare change # (alloc, tech) ;\n"
      "xsubset MAINPARTS is subset of WELFCOMP ;\n"
      "xwrite (all,r,REG)(all,w,MAINPARTS) WELFARE(r,w) to file WTEXT ;\n");
  ASSERT_EQ(r.code, 0) << r.out;
  const std::string text = krtest::read_file(dir.file("welfare.txt"));
  EXPECT_TRUE(krtest::has(text, " ! The matrix WELFARE(%1,%2) with %1 in REG and %2 in MAINPARTS. +")) << text;
}

// A set written to the terminal by an extra statement, in both programs: its
// elements follow their "how much data" line, as those of a coefficient
// written there. Fixed sets, sets read from the data base (REG is set 1,
// whose number must not be taken for a write of all sets), a complement and
// unions.
class LedoraExtraSets : public krtest::RunTest {};  // a clean run state for reading the sets file

TEST_F(LedoraExtraSets, SetToTheTerminalInBothPrograms) {
  struct Case {
    const char* program;
    const models::ModelDesc& (*desc)();
    const char* set;
  };
  const Case cases[] = {{"ledora", models::ledora_desc, "GDPEXPITEM"}, {"decomp", models::decomp_desc, "WELFCOMP"},
                        {"ledora", models::ledora_desc, "REG"},        {"ledora", models::ledora_desc, "NMRG_COMM"},
                        {"ledora", models::ledora_desc, "PROD_COMM"},  {"decomp", models::decomp_desc, "REG"},
                        {"decomp", models::decomp_desc, "TECHINPUT"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.program) + " " + c.set);
    krtest::TempDir dir;
    const drvtest::Outcome r = run_example(dir, c.program, std::string("xwrite (set) ") + c.set + " to terminal ;\n");
    ASSERT_EQ(r.code, 0) << r.out;
    const models::ModelDesc& d = c.desc();
    const std::vector<std::string> elements = set_elements(d, dir.path())[std::size_t(models::set_number(d, c.set) - 1)];
    ASSERT_FALSE(elements.empty());
    const auto at = std::find(r.lines.begin(), r.lines.end(), std::string(" Writing elements of set '") + c.set + "'");
    ASSERT_NE(at, r.lines.end()) << r.out;
    std::vector<std::string> want = {"  " + std::to_string(elements.size()) + " strings length 12 ;"};
    for (const auto& name : elements) want.push_back(" " + name);
    const auto hmd = std::find(at, r.lines.end(), want[0]);
    ASSERT_GE(r.lines.end() - hmd, std::ptrdiff_t(want.size())) << r.out;
    EXPECT_EQ(std::vector<std::string>(hmd, hmd + std::ptrdiff_t(want.size())), want) << r.out;
  }
}

// More xpostsim statements than the spare statement entries a run had once:
// each takes an entry, and the table is sized from their count. Without a
// simulation the blocks are ignored with a warning and the run completes.
TEST(LedoraExtra, ManyPostsimStatements) {
  std::string blocks;
  for (int k = 0; k < 60; ++k) blocks += "xpostsim (begin) ;\nxpostsim (end) ;\n";
  krtest::TempDir dir;
  const drvtest::Outcome r = run_example(dir, "ledora", blocks);
  EXPECT_EQ(r.code, 0) << r.out;
  EXPECT_FALSE(drvtest::has_line_starting(r.lines, "  (Parameter problem")) << r.out;
  EXPECT_TRUE(has_line(r.lines, "      statements will be ignored.")) << r.out;
  EXPECT_TRUE(has_line(r.lines, drvtest::kOk)) << r.out;
}

}  // namespace
}  // namespace modeltest
