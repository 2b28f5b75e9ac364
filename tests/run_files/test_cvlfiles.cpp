// The coefficient-value files: the CVL file of a run without simulation
// from its opening to its last value, the SLC file completed with updated
// values, the table groups by set-table word, and the refusals.
#include <filesystem>
#include <string>
#include <vector>

#include "ax_fixture.h"
#include "header_array/ha_get.h"
#include "header_array/ha_write2d.h"
#include "kr_test.h"
#include "ondf_fixture.h"
#include "rf_fixture.h"
#include "run_files/ax_writer.h"
#include "run_files/cvlfiles.h"
#include "run_files/nondata.h"
#include "services/cmdline.h"
#include "services/fio.h"
#include "services/settings.h"
#include "services/units.h"
#include "tables/pvinc1.h"
#include "tables/pvinc5.h"
#include "tables/sizing.h"
#include "tables/stores.h"

namespace {

using namespace run_files;
using Headers = std::vector<std::string>;

// The order is that in the file, and the group test cuts this list by position: 0 is VRNO, 1 to 17
// are the set headers, and 18 to 29 the statement and coefficient headers. A header added here
// moves those bounds.
const Headers kTables = {"VRNO", "SZUB", "SSZ ", "SIST", "STNM", "STTP", "STIM", "ELST", "STLB", "ELAD",
                         "STEL", "SSMP", "SSIO", "SSMS", "SSLS", "SSBS", "STPS", "SSPS", "RDTX", "RDLN",
                         "LCNH", "CSNM", "CSNI", "CSSN", "CSLB", "CSTP", "CSMD", "CSMC", "CSPS", "IGPS"};

Headers join(Headers a, const Headers& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

class CvlFiles : public axtest::AxTest {
 protected:
  void SetUp() override {
    axtest::AxTest::SetUp();
    L = axtest::load_small_sized();
    ASSERT_EQ(L.err, "") << L.out;
    // REG's elements are known, at positions 2 to 4 of a store of 6.
    std::string e;
    // The element store must have room before STEL is filled. It is larger than REG needs, which
    // shows later that only the used part is written.
    tables::allel('p', 6, e);
    ASSERT_EQ(e, "");
    for (int i = 1; i <= 6; ++i) tables::pvinc3.stel(i) = kr::pad("e" + std::to_string(i), 12);
    auto& s = tables::pvinc5;
    s.stelst(1) = 'k';
    s.elad(1) = 2;
    // Marks all three coefficients as calculated, so that a test leaves one out by changing just
    // its own condition.
    for (int k = 1; k <= 3; ++k) tables::pvinc1.cscalc(k) = 'y';
  }
  // A file of the run on the SLC/CVL unit.
  void slc_unit(const std::string& name) {
    fxslc1.unit = ondftest::open_unformatted(name, "new", "SLCUN ");
    ASSERT_NE(fxslc1.unit, 0);
  }
  // Coefficient k holds the value k + 0.5 (a stand-in for the writer of one
  // coefficient).
  CoefValueWriter writer = [this](int k, int unit, std::string_view header, std::string_view long_name, bool,
                                  std::string& err) {
    // Keeps header and name in call order, so a test can see which coefficients fxwacv chose
    // without opening the file.
    written.emplace_back(std::string(header) + ":" + std::string(kr::rtrim(long_name)));
    const std::vector<float> v = {float(k) + 0.5f};
    header_array::putrv(unit, header, v, 1, 1, 1, long_name, err);
  };
  std::string call(const CoefValueCall& c) {
    return krtest::capture([&] { fxwacv(c, writer, err); });
  }
  // A call for coefficients 1 to 3 on a new file on the UDC unit.
  std::string call_on(const std::string& file, const char* stssact, const char* acttp, int& unit) {
    // The unit goes back to the caller, who closes it. Clearing err below keeps a refusal in one
    // pass of a loop from showing in the next.
    unit = ondftest::open_unformatted(file, "new", "UDCUN ");
    CoefValueCall c;
    c.stssact = stssact;
    c.acttp = acttp;
    c.udc_unit = unit;
    c.last_coef = 3;
    err.clear();
    return call(c);
  }
  axtest::Loaded L;
  Headers written;
  std::string err;
};

// Two routines share this file: fxondf opens it and writes the opening headers, then fxwacv adds
// tables and values and closes it. They are tied by fxslc1, whose cvl_begun is 1 between the two
// steps and 0 once the file is complete.
TEST_F(CvlFiles, CvlFileOfALedoraRunFromOpeningToTheLastValue) {
  // The run: a Command file asking for the CVL file, a Report file.
  krtest::write_file("run.cmf", "CVL file = yes ;\n");
  // The statement is given both in the file on disk and in the Command file tables, because fxondf
  // is handed the tables while the file's name is set separately in krbas1.
  axtest::fill_cmf(tables::krcm, {"CVL file = yes ;"});
  services::krscmf(1);
  services::krbas1.cmffn = "run.cmf";
  int rpt = 0;
  std::string desc = "RPTUN ";
  services::kruni2("new", rpt, desc, err);
  ASSERT_EQ(services::fio::open(rpt, {"run.rpt", services::fio::Form::formatted, "replace"}), 0);
  services::krsrpt(1, rpt);
  // The Auxiliary Table file is already open from loading the model; fxondf is given its unit
  // here.
  fxun1.w[kUnAuxTable] = L.u.axt;
  NonDataPlan plan;
  plan.progid = "<program id>";
  SolutionMethod sm;
  SolutionOverrides cl;
  RunFiles rf;
  int nwt = 0;
  std::string out = krtest::capture([&] { fxondf(plan, sm, cl, nwt, tables::krcm, rf, err); });
  ASSERT_EQ(err, "") << out;
  ASSERT_EQ(rf.cvl, "run.cvl");
  EXPECT_EQ(fxslc1.cvl_begun, 1);

  // V2 is not calculated, so it gets no value. TOT keeps header 0003, since the header is the
  // coefficient's number and not a running count.
  tables::pvinc1.cscalc(2) = 'n';
  CoefValueCall c;
  c.stssact = "all";
  c.acttp = "slc";
  // The CVL file uses the SLC unit and the same action word; cvl_wanted is what marks this call as
  // one for a CVL file.
  c.all_coefs = true;
  c.first_pass = true;
  c.cvl_wanted = true;
  c.report = true;
  out = call(c);
  ASSERT_EQ(err, "") << out;
  EXPECT_TRUE(krtest::has(out, "(CVL (Coefficient Values) file [for Pervisto] is 'run.cvl'.)")) << out;
  EXPECT_TRUE(krtest::has(out, "(Writing the Coefficient Values (CVL) file.)")) << out;
  EXPECT_FALSE(services::fio::connected(fxslc1.unit));
  EXPECT_EQ(fxslc1.cvl_begun, 0);  // closed complete
  EXPECT_EQ(written, (Headers{"0001:V1", "0003:TOT"}));
  // The first eight headers come from the opening by fxondf, the rest from fxwacv.
  EXPECT_EQ(rftest::file_headers("run.cvl"),
            join(join({"XXTD", "XXWT", "XXNB", "XXCR", "XXCD", "XXTT", "CMDF", "CMFN"}, kTables), {"0001", "0003"}));
  // The Report file is still open, so its text must be flushed before it is read from disk.
  services::fio::flush(rpt);
  EXPECT_TRUE(krtest::has(krtest::read_file("run.rpt"), "cvl file = run.cvl")) << krtest::read_file("run.rpt");

  // The tables read back.
  const int u = ondftest::open_unformatted("run.cvl", "old");
  // The -1 fill is a value that neither header holds, so a read that stored nothing would fail the
  // checks.
  std::vector<int> iv(8, -1);
  int rows = 0, cols = 0;
  std::string ln;
  krtest::capture([&] {
    header_array::getivn(u, "VRNO", iv, 1, rows, cols, ln, err);
    EXPECT_EQ(iv[0], 5);
    EXPECT_EQ(kr::rtrim(ln), "SLC version number");
    header_array::getivn(u, "LCNH", iv, 1, rows, cols, ln, err);
    EXPECT_EQ(iv[0], 3);
    std::vector<std::string> stel(8, std::string(12, ' '));
    int n = 0, len = 0;
    header_array::getcvn(u, "STEL", stel, 12, 1, n, len, ln, err);
    // The store has 6 positions but only 4 are written, up to the last element of REG. Position 1
    // goes along although REG starts at 2.
    EXPECT_EQ(n, 4);  // REG ends at position 2 + 3 - 1
    EXPECT_EQ(kr::rtrim(stel[3]), "e4");
    header_array::getcvn(u, "CSNM", stel, 12, 1, n, len, ln, err);
    EXPECT_EQ(n, 3);
    EXPECT_EQ(kr::rtrim(stel[2]), "TOT");
    std::vector<float> v(1);
    header_array::Dims7 d{};
    header_array::gtrvad(u, "0003", v, "V", 1, d, 7, ln, 0, err);
    // TOT is coefficient 3, and the test's writer stores 3 + 0.5.
    EXPECT_EQ(v[0], 3.5f);
  });
  EXPECT_EQ(err, "");
}

// Two calls fill one file. The first writes tables and simulation values and leaves the file open
// because post-simulation values are still needed; the second adds the updated values and closes
// it.
TEST_F(CvlFiles, SlcFileCompletedWithUpdatedValues) {
  slc_unit("sim.slc");
  fxslc1.open = 1;
  tables::psimmod1.postsim_values_needed = true;  // post-simulation values will be needed: kept open
  tables::pvinc1.cspostsim(3) = 'y';
  CoefValueCall c;
  c.stssact = "all";
  c.acttp = "slc";
  c.last_coef = 3;
  c.first_pass = true;
  call(c);
  ASSERT_EQ(err, "");
  EXPECT_EQ(fxslc1.open, 1);
  EXPECT_EQ(written, (Headers{"0001:V1", "0002:V2"}));  // the post-simulation one waits
  // Post-simulation pass 1: the updated values under lettered headers, and
  // the file is closed complete.
  written.clear();
  tables::fxpostsim1.pass1 = true;
  c.first_pass = false;
  // The tables are already in the file from the first call, so none are asked for now. TOT still
  // gets no header, as only V1 and V2 have updated values here.
  c.stssact = "none";
  call(c);
  ASSERT_EQ(err, "");
  EXPECT_EQ(written, (Headers{"U001:[Updated] V1", "U002:[Updated] V2"}));
  EXPECT_EQ(fxslc1.open, 0);
  EXPECT_EQ(fxslc1.complete, 1);
  EXPECT_EQ(rftest::file_headers("sim.slc"), join(kTables, {"0001", "0002", "U001", "U002"}));
}

// STSSACT chooses the table groups and ACTTP the kind of file. With "top" the tables are written
// and no values follow, while "none" with "udc" gives values alone.
TEST_F(CvlFiles, SetTableWordChoosesTheGroups) {
  struct Case {
    const char* stssact;
    const char* acttp;
    Headers headers;
  };
  // VRNO at position 0 belongs to neither slice: the "notstss" case has it in front of the
  // statement group, and "juststss" goes without it.
  const Headers sets(kTables.begin() + 1, kTables.begin() + 18);
  const Headers statements(kTables.begin() + 18, kTables.end());
  const std::vector<Case> cases = {
      {"juststss", "udc", sets},  // outside post-simulation pass 3: no values
      {"notstss", "udc", join(join({"VRNO"}, statements), {"0001", "0002", "0003"})},
      {"none", "udc", {"0001", "0002", "0003"}},
      {"all", "top", kTables},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(std::string(k.stssact) + " " + k.acttp);
    std::filesystem::remove("run.udc");
    int u = 0;
    call_on("run.udc", k.stssact, k.acttp, u);
    ASSERT_EQ(err, "");
    // The file is closed before its headers are read, and the unit number is then given back so
    // that each pass starts with the same free units.
    services::fio::close(u);
    services::krunit("end", u, err);
    EXPECT_EQ(rftest::file_headers("run.udc"), k.headers);
  }
}

// No unit is passed, unlike in the other calls: fxwacv makes the file itself from udc_name and the
// solution number. Here sim.udc with solution 2 becomes sim.uc6.
TEST_F(CvlFiles, TemporaryUdcFileCarriesTheSolutionNumber) {
  CoefValueCall c;
  c.stssact = "all";
  c.acttp = "udctmp";
  c.udc_name = "sim.udc";
  c.solution_number = 2;
  c.last_coef = 3;
  const std::string out = call(c);
  ASSERT_EQ(err, "") << out;
  EXPECT_TRUE(krtest::has(out, "(Writing Coefficient values to temporary UDC file.)")) << out;
  EXPECT_EQ(rftest::file_headers("sim.uc6"), (Headers{"0001", "0002", "0003"}));
}

TEST_F(CvlFiles, Refusals) {
  struct Case {
    const char* label;
    const char* stssact;
    const char* acttp;
    int csow;
    const char* err;
  };
  const std::vector<Case> cases = {
      {"set-table word", "some", "udc", 0, "E-Unexpected STSSACT:some"},
      {"action word", "all", "xyz", 0, "E-Unexpected ACTTP: xyz"},
      {"values not in memory", "none", "udc", 7, "E-CSCALC,CSOW mismatch"},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.label);
    // Set in every pass, so the 7 of the last case stands alone. Coefficient 2 is marked
    // calculated, and a CSOW other than 0 contradicts that.
    tables::pvinc1.csow(2) = k.csow;
    int u = 0;
    // The label is part of the file name, so each case opens a new file.
    const std::string out = call_on(std::string("r") + k.label, k.stssact, k.acttp, u);
    EXPECT_EQ(err, k.err);
    EXPECT_TRUE(krtest::has(out, "internal program error")) << out;
  }
}

// Plain numbers run to 9999. For updated values the thousands choose the character and the last
// three digits follow: 1234 gives V234, 6999 gives [999, 7000 starts again at A, and 23999 reaches
// Q. R and S are passed over, so 24001 gives T001. At 25000 the next letter would be U, already
// used for numbers below 1000, so it is refused.
TEST(ValueHeaders, FourDigitsOrALetterAndThreeDigits) {
  struct Case {
    int number;
    bool updated;
    const char* header;
    const char* err;
  };
  const std::vector<Case> cases = {
      {1, false, "0001", ""},          {9999, false, "9999", ""},
      {10000, false, "", "E-Not enough headers"},  // would clash with others
      {1234, true, "V234", ""},        {6999, true, "[999", ""},
      {7000, true, "A000", ""},        {23999, true, "Q999", ""},
      {24001, true, "T001", ""},       {25000, true, "", "E-Not enough headers"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.number);
    // This test has no fixture, so each case resets the run state itself and a refusal cannot
    // carry over into the next.
    krtest::reset_run_state();
    std::string err, h;
    krtest::capture([&] { h = value_header(c.number, c.updated, err); });
    EXPECT_EQ(h, c.header);
    EXPECT_EQ(err, c.err);
  }
}

}  // namespace
