// ledora run as a real process on the example data base with extra
// statements on its Command file: a new file, a set and its subset
// relation, writes, a display and a transfer, each checked against the data
// base.
#include <gtest/gtest.h>

#include <filesystem>

#include "ha_read.h"
#include "kr_test.h"
#include "run_process.h"

namespace modeltest {
namespace {

namespace fs = std::filesystem;
using drvtest::has_line;

TEST(LedoraExtra, ExtraStatementsOnTheExample) {
  krtest::TempDir dir;
  fs::create_directory(dir.file("tmp"));
  for (const auto& e : fs::directory_iterator(std::string(KR_EXAMPLES_DIR) + "/ledora"))
    fs::copy_file(e.path(), dir.file(e.path().filename().string()));
  std::string cmf = krtest::read_file(dir.file("run.cmf"));
  cmf +=
      "xfile (new) XTRA \"xtra.har\" ;\n"
      "xset FLOWS # trade flows # (exports, imports) ;\n"
      "xsubset FLOWS is subset of GDPEXPITEM ;\n"
      "xset DOMEST # domestic items # = GDPEXPITEM - FLOWS ;\n"
      "xwrite (all,r,REG)(all,p,FLOWS) GDPEXP(r,p) to file XTRA header \"XFLO\" ;\n"
      "xwrite (all,r,REG)(all,p,DOMEST) GDPEXP(r,p) to file XTRA header \"XDOM\" ;\n"
      "xwrite VKB to file XTRA header \"XVKB\" longname \"Capital stock\" ;\n"
      "xdisplay (all,r,REG) GDPEXP(r,\"privexp\") ;\n"
      "xtransfer \"VST\" from file BASEDATA to file XTRA ;\n";
  krtest::write_file(dir.file("run.cmf"), cmf);
  const drvtest::Outcome r =
      drvtest::run(std::string(KR_MODELS_DIR) + "/ledora/ledora", {"-cmf", "run.cmf"}, dir.file("tmp"));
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
  fs::create_directory(dir.file("tmp"));
  for (const auto& e : fs::directory_iterator(std::string(KR_EXAMPLES_DIR) + "/ledora"))
    fs::copy_file(e.path(), dir.file(e.path().filename().string()));
  krtest::write_file(dir.file("run.cmf"), krtest::read_file(dir.file("run.cmf")) + "xwrite GDPEXP to file SUMMARY ;\n");
  const drvtest::Outcome r =
      drvtest::run(std::string(KR_MODELS_DIR) + "/ledora/ledora", {"-cmf", "run.cmf"}, dir.file("tmp"));
  ASSERT_EQ(r.code, 0) << r.out;
  std::string err;
  const Arr gdpe = read_real(dir.file("run-views.har"), "GDPE", err);
  ASSERT_EQ(err, "");
  const std::string summary = krtest::read_file(dir.file("run-summary.txt"));
  EXPECT_NE(summary.find("Values of GDPEXP(REG,GDPEXPITEM)"), std::string::npos) << summary;
  const std::string hmd = " " + std::to_string(gdpe.n[0]) + " 5  real row_order;\n";
  EXPECT_NE(summary.find(hmd), std::string::npos) << summary;
}

}  // namespace
}  // namespace modeltest
