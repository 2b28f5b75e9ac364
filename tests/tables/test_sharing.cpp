// Memory sharing: groups saved to their work files, freed and read back.
#include <string>
#include <vector>

#include "services/fio.h"
#include "services/alloc.h"
#include "tables/memory.h"
#include "tables/pvinc5.h"
#include "tables/pvinc5_sim.h"
#include "tables/sharing.h"
#include "tables_fixture.h"

using namespace services;
using namespace tables;
namespace fio = services::fio;

namespace {

class Sharing : public TablesTest {
 protected:
  krtest::TempDir dir;
  void open_group(memgroup_t& g, int unit, const char* name, bool read_only = false) {
    fio::OpenSpec spec;
    spec.name = dir.file(name);
    spec.form = fio::Form::unformatted;
    spec.status = read_only ? "old" : "new";
    spec.read_only = read_only;
    ASSERT_EQ(fio::open(unit, spec), 0);
    g.share = 1;
    g.open = 1;
    g.unit = unit;
  }
};

}  // namespace

TEST_F(Sharing, ConvergenceFiguresComeBackIdentical) {
  open_group(fxmemwf.mv, 60, "run.mvk");
  std::string err;
  allmv(9000, err);  // more reals than one record holds
  ASSERT_EQ(err, "");
  for (int k = 1; k <= 9000; ++k) {
    pvinc5.mvmaxp(k) = 0.5f * float(k);
    pvinc5.mvsint(k) = k;
    pvinc5.mvxtpc(k) = char('a' + k % 26);
  }
  fxwdmv(err);  // the first save writes the whole group
  ASSERT_EQ(err, "");
  EXPECT_FALSE(pvinc5.mv_allocated);
  fxarmv(true, err);
  ASSERT_EQ(err, "");
  EXPECT_EQ(pvinc5.NMV, 9000);
  for (int k : {1, 7997, 7998, 9000}) {
    EXPECT_EQ(pvinc5.mvmaxp(k), 0.5f * float(k));
    EXPECT_EQ(pvinc5.mvsint(k), k);
    EXPECT_EQ(pvinc5.mvxtpc(k), char('a' + k % 26));
  }
  // Without the read flag the group is fresh and the file untouched.
  fxwdmv(err);
  fxarmv(false, err);
  EXPECT_EQ(pvinc5.mvmaxp(2), 0.0f);
}

// The names of the FGA group: saved, freed, and read back with the count the
// file holds (not the count in use when they come back); without the read
// flag they come back blank. The allocation does not look at the switch.
TEST_F(Sharing, FgaNamesComeBackWithTheirCount) {
  open_group(fxmemwf.fga, 64, "run.fgk");
  std::string err;
  allfga(5, err);
  ASSERT_EQ(err, "");
  const std::vector<std::string> names = {"alpha ", "b     ", "gamma6"};
  for (int k = 1; k <= 3; ++k) pvinc5.vnfga(k) = names[std::size_t(k - 1)];
  pvinc5.NFGA = 3;
  fxwfga(err);
  ASSERT_EQ(err, "");
  pvinc5.NFGA = 4;
  fxarfga(true, err);
  ASSERT_EQ(err, "");
  EXPECT_EQ(pvinc5.NFGA, 3);
  for (int k = 1; k <= 3; ++k) EXPECT_EQ(pvinc5.vnfga(k), names[std::size_t(k - 1)]) << k;
  fxarfga(false, err);
  ASSERT_EQ(err, "");
  EXPECT_EQ(pvinc5.vnfga.size(), 3);
  EXPECT_EQ(pvinc5.vnfga(1), "      ");
  // Switched off: nothing is written or read, but the group is made afresh.
  fxmemwf.fga.share = 0;
  pvinc5.vnfga(2) = "kept  ";
  fxwfga(err);
  fxarfga(true, err);
  ASSERT_EQ(err, "");
  EXPECT_EQ(pvinc5.vnfga(2), "      ");
}

// A save whose work file is not open, and a read-back from a work file with
// nothing saved on it: each failure names the routines it passed through.
TEST_F(Sharing, FgaWorkFileFailuresAreReported) {
  std::string err;
  allfga(2, err);
  ASSERT_EQ(err, "");
  fxmemwf.fga.share = 1;
  fxmemwf.fga.unit = 64;
  std::string out = krtest::capture([&] { fxwfga(err); });
  EXPECT_EQ(err, "E-Read error");
  EXPECT_TRUE(krtest::has(out, "(ERROR RETURN FROM ROUTINE: FXWFGA)")) << out;
  err.clear();
  krtest::write_file(dir.file("run.fgk"), "");
  open_group(fxmemwf.fga, 64, "run.fgk", true);
  out = krtest::capture([&] { fxarfga(true, err); });
  EXPECT_EQ(err, "E--END OF FILE DURING READ");
  EXPECT_TRUE(krtest::has(out, "(ERROR RETURN FROM ROUTINE: FXRFGA)")) << out;
  EXPECT_TRUE(krtest::has(out, "(ERROR RETURN FROM ROUTINE: FXARFGA)")) << out;
}

TEST_F(Sharing, SwitchedOffGroupsOnlyFree) {
  std::string err;
  allmv(3, err);
  all_sol1(3, err);
  pvinc5.NSUBT = 0;
  pvinc5.NMSTSL = 1;
  all_mstsol(3, err);
  fxwdmv(err);
  fxwdsol1(3, "euler ", err);
  fxwdmstsol(3, false, err);
  ASSERT_EQ(err, "");
  EXPECT_FALSE(pvinc5.mv_allocated);
  EXPECT_FALSE(pvinc5.sol1_allocated);
  EXPECT_EQ(pvinc5.mstsol.size(), 3);
}

TEST_F(Sharing, StepColumnsFollowTheMethodOfTheLastSharedSave) {
  std::string err;
  pvinc5.NSUBT = 0;
  all_lstsol(3, err);
  all_sol1(3, err);
  ASSERT_EQ(err, "");
  // No shared save yet: a save with the switch off leaves lstsol alone.
  fxwdsol1(3, "gragg ", err);
  EXPECT_TRUE(pvinc5.lstsol_allocated);
  // A shared save for a Gragg run frees lstsol, and so do later saves with
  // the switch off, whatever method they name.
  open_group(fxmemwf.sol1, 61, "run.s1k");
  all_sol1(3, err);
  fxwdsol1(3, "gragg ", err);
  EXPECT_FALSE(pvinc5.lstsol_allocated);
  fxmemwf.sol1.share = 0;
  all_sol1(3, err);
  all_lstsol(3, err);
  fxwdsol1(3, "euler ", err);
  ASSERT_EQ(err, "");
  EXPECT_FALSE(pvinc5.lstsol_allocated);
  // The mark is run state: a new run starts without it.
  reset_tables();
  all_sol1(3, err);
  all_lstsol(3, err);
  fxwdsol1(3, "euler ", err);
  EXPECT_TRUE(pvinc5.lstsol_allocated);
}

TEST_F(Sharing, SolutionsAndSlicesComeBackIdentical) {
  open_group(fxmemwf.sol1, 61, "run.s1k");
  open_group(fxmemwf.mstsol, 62, "run.msk");
  std::string err;
  pvinc5.NSUBT = 1;
  pvinc5.NMSTSL = 2;
  allbnc(4, err);
  all_sol1(4, err);
  all_lstsol(4, err);
  all_mstsol(4, err);
  ASSERT_EQ(err, "");
  for (int k = 1; k <= 4; ++k) {
    pvinc5.fulsol(k) = float(k);
    pvinc5.cpmsol(k) = -float(k);
    pvinc5.lstsol(k, 2) = 10.0f + float(k);
    for (int s = 1; s <= 2; ++s)
      for (int j = 1; j <= 2; ++j) pvinc5.mstsol(k, s, j) = float(100 * s + 10 * j + k);
  }
  fxwdsol1(4, "gragg ", err);
  fxwdmstsol(4, false, err);
  ASSERT_EQ(err, "");
  EXPECT_FALSE(pvinc5.lstsol_allocated);
  EXPECT_EQ(pvinc5.mstsol.size(), 4);  // a minimal array stays
  int count = 0;
  fxarsol1(true, count, "gragg ", err);
  ASSERT_EQ(err, "");
  EXPECT_EQ(count, 4);
  EXPECT_EQ(pvinc5.cpmsol(3), -3.0f);
  EXPECT_EQ(pvinc5.lstsol(4, 2), 14.0f);
  // One slice straight from the file.
  pvinc5.NSOLV = 4;
  kr::Vec1<float> work(4);
  readpartmstsol(2, 1, 4, work, err);
  ASSERT_EQ(err, "");
  EXPECT_EQ(work(3), 213.0f);
  fxarmstsol(true, count, false, err);
  ASSERT_EQ(err, "");
  EXPECT_EQ(pvinc5.mstsol(4, 2, 2), 224.0f);
  EXPECT_EQ(pvinc5.mstsol(1, 1, 1), 111.0f);
  std::string out = krtest::capture([&] { readpartmstsol(3, 1, 4, work, err); });
  EXPECT_EQ(err, "E-ThisSubto or ThisMSTSL out of expected range");
  err.clear();
  out = krtest::capture([&] { readpartmstsol(1, 1, 2, work, err); });
  EXPECT_EQ(err, "E-DimWorkArray is too small");
}

TEST_F(Sharing, SimulationGroupRoundTripAndCountCheck) {
  open_group(fxmemwf.sim, 63, "run.smk");
  std::string err;
  pvinc5.TLVAL = 2;
  pvinc5.NSOLV = 3;
  alllva(2, true, err);
  allbnc(3, err);
  allmnc(2, err);
  ASSERT_EQ(err, "");
  pvinc5.prelev(2) = 7.0f;
  pvinc5.pndsol(3) = 8.0f;
  pvinc5.lhsmap(2) = 9;
  pvinc5.cpshap(1) = 'z';
  fxwdsimwk(2, true, err);
  ASSERT_EQ(err, "");
  EXPECT_EQ(pvinc5.lhsmap.size(), 0);
  EXPECT_EQ(pvinc5.colptr.size(), 3);
  fxarsimwk(2, err);
  ASSERT_EQ(err, "");
  EXPECT_EQ(pvinc5.prelev(2), 7.0f);
  EXPECT_EQ(pvinc5.pndsol(3), 8.0f);
  EXPECT_EQ(pvinc5.lhsmap(2), 9);
  EXPECT_EQ(pvinc5.cpshap(1), 'z');
  fxwdsimwk(2, true, err);
  std::string out = krtest::capture([&] { fxarsimwk(5, err); });
  EXPECT_EQ(err, "E-NHERE,TOTCOL problem");
}

TEST_F(Sharing, SimulationGroupReadBackRefusedByTheMemoryBound) {
  open_group(fxmemwf.sim, 63, "run.smk");
  std::string err;
  pvinc5.TLVAL = 1;
  pvinc5.NSOLV = 1;
  alllva(1, true, err);
  allbnc(1, err);
  allmnc(100000, err);
  ASSERT_EQ(err, "");
  fxwdsimwk(100000, true, err);
  ASSERT_EQ(err, "");
  // 100000 columns of 25 bytes do not fit under a bound of 1 MB: the
  // read-back reports it instead of growing past the bound.
  memcap.limit_bytes = 1 << 20;
  std::string out = krtest::capture([&] { fxarsimwk(100000, err); });
  memcap.reset();
  EXPECT_EQ(err.rfind("E-Insufficient memory", 0), 0u) << err;
  EXPECT_TRUE(krtest::has(out, "Unable to allocate sufficient memory.")) << out;
  EXPECT_EQ(pvinc5.lhsmap.size(), 0);
}

TEST_F(Sharing, PrintFlagShowsTheSolutionsInUse) {
  // Two solutions of one subtotal (2 x 2 slices of 3 values), 2 values in
  // use: the first 2 x 2 x 2 values in storage order, printed whether or not
  // the group is shared.
  std::string err;
  pvinc5.NSUBT = 1;
  pvinc5.NMSTSL = 2;
  all_mstsol(3, err);
  for (long i = 1; i <= pvinc5.mstsol.size(); ++i) pvinc5.mstsol.data()[i - 1] = float(i);
  std::string out = krtest::capture([&] { fxwdmstsol(2, true, err); });
  ASSERT_EQ(err, "");
  EXPECT_EQ(krtest::lines(out), std::vector<std::string>({
                                    "   1.0000000       2.0000000       3.0000000       4.0000000       5.0000000",
                                    "   6.0000000       7.0000000       8.0000000"}));
  int count = 2;
  out = krtest::capture([&] { fxarmstsol(false, count, true, err); });
  ASSERT_EQ(err, "");
  EXPECT_EQ(krtest::lines(out).size(), 2u) << out;
  EXPECT_EQ(pvinc5.mstsol.size(), 12);  // nothing freed without sharing
  out = krtest::capture([&] { fxarmstsol(false, count, false, err); });
  EXPECT_EQ(out, "");
  // A count beyond the slices is refused before anything is written.
  out = krtest::capture([&] { fxwdmstsol(4, true, err); });
  EXPECT_EQ(err, "E-Solution count above the size of MSTSOL");
}
