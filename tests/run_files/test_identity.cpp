// The identity headers of the new model and simulation files: their order on
// each file, their values, and the copies from the Auxiliary Table file and
// the Command file.
#include <filesystem>
#include <string>
#include <vector>

#include "command_file/progopts.h"
#include "header_array/ha_get.h"
#include "header_array/ha_special.h"
#include "header_array/ha_transfer.h"
#include "kr_test.h"
#include "ondf_fixture.h"
#include "rf_fixture.h"
#include "run_files/nondata.h"
#include "services/cmdline.h"
#include "services/debugopt.h"
#include "services/fio.h"
#include "services/settings.h"
#include "services/units.h"

namespace {

using namespace run_files;
using Headers = std::vector<std::string>;

// Reads from a closed Header Array file of the run.
class Reader {
 public:
  // The unit starts at 0 and is filled in by the "new" request before the open. Status "old" means
  // the file must already be there, so the run has to have made and closed it. Each reader has a
  // unit of its own, which lets a test hold two of them at once.
  explicit Reader(const std::string& name) {
    std::string desc = "RDTEST";
    services::kruni2("new", unit_, desc, err);
    services::fio::open(unit_, {name, services::fio::Form::unformatted, "old"});
  }
  // The file is closed before its unit number is given back, so that the number is not handed out
  // again while still connected.
  ~Reader() {
    services::fio::close(unit_);
    services::krunit("end", unit_, err);
  }
  std::string style() {
    std::string s = "  ";
    header_array::krflwt("rd", unit_, s, err);
    return s;
  }
  // The stamp at a header and its long name.
  std::pair<std::string, std::string> stamp(const std::string& header) {
    // The stamp is read into a field of 40 blanks, and both results are trimmed so that tests can
    // compare them with plain text.
    int found = 0;
    std::string s(40, ' '), ln;
    header_array::rdtmdt(unit_, "unformatted", header, found, s, ln, err);
    return {std::string(kr::rtrim(s)), std::string(kr::rtrim(ln))};
  }
  // The caller must know the header's shape: n strings of len characters. The strings come back at
  // full length with their trailing blanks, so most callers trim them; the long name is already
  // trimmed.
  std::vector<std::string> strings(const std::string& header, int n, int len, std::string* long_name = nullptr) {
    std::vector<std::string> v(std::size_t(n), std::string(std::size_t(len), ' '));
    std::string ln;
    krtest::capture([&] { header_array::getcvc(unit_, header, v, len, 1, n, len, ln, err); });
    if (long_name != nullptr) *long_name = std::string(kr::rtrim(ln));
    return v;
  }
  // Strings of any number and length.
  std::vector<std::string> any_strings(const std::string& header) {
    // There is room for 20 strings of 500 characters. The read sets n, and the list is then cut to
    // it: a Command file of two statements gives n = 2 and two trimmed strings.
    std::vector<std::string> v(20, std::string(500, ' '));
    std::string ln;
    int n = 0, len = 0;
    krtest::capture([&] { header_array::getcvn(unit_, header, v, 500, 1, n, len, ln, err); });
    v.resize(std::size_t(n));
    for (auto& x : v) x = std::string(kr::rtrim(x));
    return v;
  }
  std::string err;

 private:
  int unit_ = 0;
};

class Identity : public ondftest::OndfTest {
 protected:
  // Closes the run's files so that they can be read whole.
  void close_files() {
    // The CVL file uses the SLC file's unit, so one entry serves both kinds of run. Units that are
    // not positive are skipped.
    for (int u : {fxun1.w[kUnEquations], fxun1.w[kUnBcv], fxun1.w[kUnSolution], fxslc1.unit, rf.udc_unit, rf.avc_unit})
      if (u > 0) services::fio::close(u);
  }
};

TEST_F(Identity, CvlFileOfARunWithoutSimulation) {
  // The program's path is known in this run, yet the list expected below has no PGNM: the CVL file
  // does not carry it.
  services::krbas1.exepath = "/opt/prog/ledora";
  services::krbas1.exeknown = 1;
  run("CVL file = yes ;\nfile input = base.har ;\n");
  ASSERT_EQ(err, "") << out;
  close_files();
  EXPECT_EQ(rftest::file_headers("run.cvl"), (Headers{"XXTD", "XXWT", "XXNB", "XXCR", "XXCD", "FBFL", "XXTT",
                                                      "TSFN", "CMDF", "CMFN"}));
  Reader r("run.cvl");
  EXPECT_EQ(r.style(), "ha");
  // Only the long name is compared, because the time is that of the run itself. XXTT can be
  // compared whole, since its time is copied from the Auxiliary Table file.
  EXPECT_EQ(r.stamp("XXTD").second, "when CVL file created");
  EXPECT_EQ(r.stamp("XXTT"), (std::pair<std::string, std::string>{"at 10:11:12 on 01-JAN-2026",
                                                                   "when FENRO created MIN,AXT/PVT files"}));
  std::string ln;
  const auto tsfn = r.strings("TSFN", 2, 256, &ln);
  EXPECT_EQ(kr::rtrim(tsfn[1]), "small.sti");
  EXPECT_EQ(ln, "Translator input files");
  EXPECT_EQ(kr::rtrim(r.strings("CMFN", 1, 256, &ln)[0]), "run.cmf");
  EXPECT_EQ(ln, "Name of the Command file");
  EXPECT_EQ(r.any_strings("CMDF"), (std::vector<std::string>{"CVL file = yes ;", "file input = base.har ;"}));
  const auto fbfl = r.strings("FBFL", 2, 30);
  EXPECT_EQ(kr::rtrim(fbfl[1]), "read x from file input ;");
  EXPECT_EQ(r.err, "");
}

TEST_F(Identity, SimulationFilesInEitherStyle) {
  for (const bool debug184 : {false, true}) {
    SCOPED_TRACE(debug184);
    // Each pass starts from a fresh run and a fresh plan, so nothing the first style left behind
    // can decide the second.
    fresh_run();
    plan = NonDataPlan{};
    services::krdebg.debg(services::kDebugStyle4b) = debug184 ? 1 : 0;
    services::krbas1.cmline = "-cmf sim.cmf";
    std::string e;
    // The program name is given in small letters here and expected in capitals in XXPG below.
    services::krsprn("ledora", e);
    plan.simulation_requested = 1;
    err.clear();
    run("method = euler ;\nsteps = 2 ;\nudc file = yes ;\navc file = yes ;\n", "sim.cmf");
    ASSERT_EQ(err, "") << out;
    EXPECT_EQ(plan.sol_style, debug184 ? "4b" : "ha");
    close_files();
    const Headers sl4 = rftest::file_headers("sim.sl4");
    // The style changes only the opening headers: one CREI, or XXCR and XXCD. The 15 that follow
    // are the same, which makes 16 or 17 in all.
    const Headers creation = debug184 ? Headers{"CREI"} : Headers{"XXCR", "XXCD"};
    Headers want = creation;
    for (const char* h : {"XXTD", "XXWT", "XXNB", "XXPG", "XXPR", "XXVN", "PGNM", "WDIR", "CMDL", "FBFL", "STFL",
                          "XXTT", "TSFN", "CMDF", "CMFN"})
      want.push_back(h);
    EXPECT_EQ(sl4, want);
    // The coefficient-value files: creation information in Header Array
    // form whatever the style, then the stamp of the Solution file.
    for (const char* f : {"sim.slc", "sim.udc", "sim.avc"}) {
      SCOPED_TRACE(f);
      EXPECT_EQ(rftest::file_headers(f),
                (Headers{"XXCR", "XXCD", "XXTD", "XXWT", "XXNB", "XXTT", "TSFN", "CMFN"}));
      Reader r(f);
      EXPECT_EQ(r.style(), debug184 ? "4b" : "ha");
    }
    Reader sol("sim.sl4");
    EXPECT_EQ(sol.style(), debug184 ? "4b" : "ha");
    // The time is kept to show that the UDC file repeats the Solution file's own stamp, under a
    // different long name.
    const auto [when, what] = sol.stamp("XXTD");
    EXPECT_EQ(what, "when SL4 and SLC files created");
    Reader udc("sim.udc");
    EXPECT_EQ(udc.stamp("XXTD"), (std::pair<std::string, std::string>{when, "when SL4 and UDC files created"}));
    std::string ln;
    // This test sets no program path, and PGNM is then still written, with this text in it.
    EXPECT_EQ(kr::rtrim(sol.strings("PGNM", 1, 128, &ln)[0]), "<not known>");
    EXPECT_EQ(ln, "Full path name of program which wrote this file");
    EXPECT_EQ(kr::rtrim(sol.strings("CMDL", 1, 128)[0]), "-cmf sim.cmf");
    EXPECT_EQ(sol.strings("XXPG", 1, 6, &ln)[0], "LEDORA");
    EXPECT_EQ(ln, "Program which created this Solution file");
    EXPECT_EQ(sol.err, "");
  }
  // The debug switches are global and the last pass turned one on, so they are cleared for the
  // tests that follow.
  services::krdebg.reset();
}

TEST_F(Identity, NewEquationsAndBcvFiles) {
  plan.model_has_equations = 1;
  plan.can_simulate = 1;
  run("equations file = <cmf> ;\nBCV file = <cmf> ;\n");
  ASSERT_EQ(err, "") << out;
  close_files();
  EXPECT_EQ(rftest::file_headers("run.eq4"), (Headers{"XXCR", "XXCD", "XXWT", "XXNB", "XXPG", "XXPR", "XXVN"}));
  Reader r("run.eq4");
  std::string ln;
  // The strings are read only to get at the long name, which differs from the Solution file's for
  // the same header.
  r.strings("XXPG", 1, 6, &ln);
  EXPECT_EQ(ln, "Program which created this Equations file");
  // The BCV file holds only the creation information of an unformatted file.
  const std::string bcv = krtest::read_file("run.bcv");
  EXPECT_TRUE(krtest::has(bcv, "CREI")) << bcv;
  EXPECT_TRUE(krtest::has(bcv, "<program id>")) << bcv;
}

TEST_F(Identity, CopiesNeedTheTimeStampOfTheAuxiliaryTableFile) {
  // The Auxiliary Table file must be in place without its stamp before the run, which fails when
  // it comes to copy that stamp to the CVL file.
  aux_table(false, false);
  run("CVL file = yes ;\n");
  EXPECT_EQ(err, "E-Time/date stamp not found on AXT/PVT file");
  EXPECT_TRUE(krtest::has(out, "internal program error")) << out;
}

TEST_F(Identity, LongCommandFileNameIsCutInCmfn) {
  // The name has 100 + 1 + 100 + 1 + 60 + 4 = 266 characters, so CMFN loses the last 10,
  // "cccccc.cmf". It is spread over two folders because common file systems refuse a single part
  // longer than 255. The CVL file gets a short name of its own, so that only the header has to
  // deal with the long one.
  const std::string a(100, 'a'), b(100, 'b');
  std::filesystem::create_directories(a + "/" + b);
  const std::string name = a + "/" + b + "/" + std::string(60, 'c') + ".cmf";
  run("CVL file = out.cvl ;\n", name);
  ASSERT_EQ(err, "") << out;
  close_files();
  Reader r("out.cvl");
  EXPECT_EQ(r.strings("CMFN", 1, 256)[0], name.substr(0, 256));
}

}  // namespace
