// The AVC file: averages of the SLC and UDC values of real coefficients,
// integer values copied from the SLC file, and the files it needs.
#include <filesystem>
#include <string>
#include <vector>

#include "ax_fixture.h"
#include "header_array/ha_get.h"
#include "header_array/ha_write2d.h"
#include "kr_test.h"
#include "ondf_fixture.h"
#include "rf_fixture.h"
#include "run_files/avc.h"
#include "run_files/ax_writer.h"
#include "services/fio.h"
#include "services/units.h"
#include "tables/pvinc1.h"
#include "tables/pvinc5.h"

namespace {

using namespace run_files;

// The small model: V1 (COM x REG, 4 x 3, real), V2 (REG, integer) and TOT
// (a real scalar).
class Avc : public axtest::AxTest {
 protected:
  // Coefficient types are set by hand: 1 and 3 real, 2 integer. This gives the model one
  // coefficient to average in an array, one to copy, and one to average as a scalar.
  void SetUp() override {
    axtest::AxTest::SetUp();
    axtest::Loaded L = axtest::load_small_sized();
    ASSERT_EQ(L.err, "") << L.out;
    auto& c = tables::pvinc1;
    for (int k = 1; k <= 3; ++k) c.cstp(k) = k == 2 ? 'i' : 'r';
  }
  // A coefficient-value file: V1 all r, V2 the integers, TOT t.
  static void values_file(const std::string& name, float r, std::vector<int> ints, float t) {
    // The ASSERT below needs a void function and leaves only this helper when it fails, not the
    // calling test.
    const int u = ondftest::open_unformatted(name, "new");
    std::string e;
    krtest::capture([&] {
      // V1 is 12 equal values stored as 4 x 3, so an average over two files is the same number in
      // each element.
      header_array::putrv(u, "0001", std::vector<float>(12, r), 1, 4, 3, "V1", e);
      header_array::putiv(u, "0002", ints, 1, 3, 1, "V2", e);
      header_array::putrv(u, "0003", std::vector<float>{t}, 1, 1, 1, "TOT", e);
    });
    ASSERT_EQ(e, "");
    services::fio::close(u);
  }
  // The AVC unit stays in the fixture, so a test can ask whether fxwavc closed it or must close it
  // itself.
  std::string run(const std::string& slc = "sim.slc") {
    avc = ondftest::open_unformatted("sim.avc", "new", "AVCUN ");
    return krtest::capture([&] { fxwavc("sim.udc", slc, avc, 3, err); });
  }
  int avc = 0;
  std::string err;
};

// With 2 and 4 for V1 the average is 3, and with 10 and 20 for TOT it is 15. V2 must come out as
// 1, 2, 3 from the SLC file; averaging with 7, 8, 9 would give 4, 5, 6.
TEST_F(Avc, AveragesOfRealsAndIntegersFromTheSlcFile) {
  values_file("sim.slc", 2.0f, {1, 2, 3}, 10.0f);
  values_file("sim.udc", 4.0f, {7, 8, 9}, 20.0f);
  const std::string out = run();
  ASSERT_EQ(err, "") << out;
  EXPECT_TRUE(krtest::has(out, "(Writing Average values of all Coefficients to AVC file.)")) << out;
  // On success fxwavc closes the file itself, which lets the test open it again below.
  EXPECT_FALSE(services::fio::connected(avc));
  EXPECT_EQ(rftest::file_headers("sim.avc"), (std::vector<std::string>{"0001", "0002", "0003"}));
  const int u = ondftest::open_unformatted("sim.avc", "old");
  std::vector<float> v(12, 0.0f);
  header_array::Dims7 d{};
  std::string ln;
  krtest::capture([&] {
    header_array::gtrvad(u, "0001", v, "V", 1, d, 7, ln, 0, err);
    EXPECT_EQ(v, std::vector<float>(12, 3.0f));
    EXPECT_EQ(d, (header_array::Dims7{4, 3, 1, 1, 1, 1, 1}));
    EXPECT_EQ(ln, kr::pad("V1            (Average values)", 70));
    // TOT is a single value, so only the first element of the 12-long buffer is compared.
    header_array::gtrvad(u, "0003", v, "V", 1, d, 7, ln, 0, err);
    EXPECT_EQ(v[0], 15.0f);
    std::vector<int> m(3, 0);
    header_array::getisc(u, "0002", m, 3, 1, 1, 1, 3, 1, ln, err);
    EXPECT_EQ(m, (std::vector<int>{1, 2, 3}));
  });
  EXPECT_EQ(err, "");
}

// TOT drops out as a post-simulation coefficient and V1 because its CSOW is not 0, which leaves V2
// alone under 0002. Headers keep the coefficient's own number and are not renumbered.
TEST_F(Avc, PostSimulationAndNotHeldCoefficientsGetNoHeader) {
  values_file("sim.slc", 2.0f, {1, 2, 3}, 10.0f);
  values_file("sim.udc", 4.0f, {7, 8, 9}, 20.0f);
  tables::pvinc1.cspostsim(3) = 'y';
  tables::pvinc1.csow(1) = 5;
  run();
  ASSERT_EQ(err, "");
  EXPECT_EQ(rftest::file_headers("sim.avc"), (std::vector<std::string>{"0002"}));
}

TEST_F(Avc, MissingFilesStopBeforeAnythingIsWritten) {
  struct Case {
    bool slc, udc;
    const char* err;
  };
  for (const Case& c : {Case{false, true, "E-Unable to reopen SLC file"}, Case{true, false, "E-Unable to reopen UDC file"}}) {
    SCOPED_TRACE(c.err);
    // Files of the previous pass are removed, or the file that this case wants missing would still
    // be there.
    for (const char* f : {"sim.slc", "sim.udc", "sim.avc"}) std::filesystem::remove(f);
    if (c.slc) values_file("sim.slc", 2.0f, {1, 2, 3}, 10.0f);
    if (c.udc) values_file("sim.udc", 4.0f, {7, 8, 9}, 20.0f);
    err.clear();
    const std::string out = run();
    EXPECT_EQ(err, c.err) << out;
    // The refusal leaves the AVC unit open. Flushing first makes any buffered record count in the
    // file size, and the close lets the next pass use the name again.
    services::fio::flush(avc);
    EXPECT_EQ(std::filesystem::file_size("sim.avc"), 0u);
    services::fio::close(avc);
  }
}

// Both value files agree with each other here; only the set size in memory differs, so the refusal
// comes from comparing the stored sizes with the model.
TEST_F(Avc, ValuesOfAnotherShapeAreRefused) {
  values_file("sim.slc", 2.0f, {1, 2, 3}, 10.0f);
  values_file("sim.udc", 4.0f, {7, 8, 9}, 20.0f);
  tables::pvinc5.ssz(2) = 5;  // COM now has 5 elements: the stored 4 x 3 no longer fits
  const std::string out = run();
  EXPECT_EQ(err, "E-RDSZ() and N() differ") << out;
}

}  // namespace
