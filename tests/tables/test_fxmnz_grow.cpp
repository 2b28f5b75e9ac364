// Growing and shrinking the left-hand-side matrix store through its work
// file, on real files in a temporary directory.
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "services/debugopt.h"
#include "services/units.h"
#include "services/alloc.h"
#include "tables/fxmnz.h"
#include "tables/fxmnz_grow.h"
#include "tables_fixture.h"

using namespace services;
using namespace tables;

namespace {

// Runs in a fresh directory that is also the temporary directory.
class Grow : public TablesTest {
 protected:
  // The work files go to the directory named by TEMP, so it is pointed at the fresh directory for
  // each test. That lets a test list what was left behind.
  void SetUp() override {
    TablesTest::SetUp();
    const char* t = std::getenv("TEMP");
    had_temp_ = t != nullptr;
    // The text is copied before setenv runs, because the pointer from getenv may no longer be good
    // after the variable changes.
    if (t) old_temp_ = t;
    setenv("TEMP", dir_.path().c_str(), 1);
  }
  // A variable that was unset before is removed again and not set to an empty text, which is why
  // had_temp_ is kept beside the old value.
  void TearDown() override {
    if (had_temp_) setenv("TEMP", old_temp_.c_str(), 1);
    else unsetenv("TEMP");
    TablesTest::TearDown();
  }
  // The store at n1, n2, n3 with values that tell the positions apart.
  static void store(int n1, int n2, int n3) {
    std::string err;
    krtest::capture([&] { allmnz2('p', n1, n2, n3, err); });
    // A failed ASSERT leaves only this helper, not the test that called it.
    ASSERT_EQ(err, "");
    // Row i holds i, coefficient i holds i/2 and column i holds 1000+i. A value read back into the
    // wrong array or position therefore shows; halves are exact in a float, so equality can be
    // tested.
    for (long i = 1; i <= fxmnz.eqrow.size(); ++i) fxmnz.eqrow(i) = int(i);
    for (long i = 1; i <= fxmnz.eqcoef.size(); ++i) fxmnz.eqcoef(i) = float(i) * 0.5f;
    for (long i = 1; i <= fxmnz.eqcol.size(); ++i) fxmnz.eqcol(i) = int(1000 + i);
  }
  // The first n values of each array are the ones store() put there.
  static void expect_kept(long nrow, long ncoef, long ncol) {
    // The counts come from the caller because a store may have grown, with new positions that hold
    // other values, or shrunk below its first size.
    for (long i = 1; i <= nrow; ++i) ASSERT_EQ(fxmnz.eqrow(i), int(i)) << i;
    for (long i = 1; i <= ncoef; ++i) ASSERT_EQ(fxmnz.eqcoef(i), float(i) * 0.5f) << i;
    for (long i = 1; i <= ncol; ++i) ASSERT_EQ(fxmnz.eqcol(i), int(1000 + i)) << i;
  }
  // Gives the bare names of what is in the directory. As it starts out fresh, an empty result
  // means that no work file was left.
  std::vector<std::string> files() const {
    std::vector<std::string> out;
    for (const auto& e : std::filesystem::directory_iterator(dir_.path())) out.push_back(e.path().filename());
    return out;
  }
  krtest::TempDir dir_;

 private:
  bool had_temp_ = false;
  std::string old_temp_;
};

TEST_F(Grow, EachRateTriesItsSizesAndKeepsTheValues) {
  struct Case {
    const char* rate;
    bool grow;
    const char* first;     // the first size tried
    const char* to_use;    // the size kept after a first success, or "" when none
    int final_size;
  };
  // With 1000 wanted, the rate sets the first size tried and the size kept if it fits: medium 1200
  // then 1100, fast 1300 then 1250, veryfast 1500 for both. The slow rate, or a call with growth
  // off, goes straight to 1000 and names no second size.
  const std::vector<Case> cases = {
      {"slow", true, "MMNZ=1000, MMNZ1=1000, MMNZ2=1000", "", 1000},
      {"medium", true, "MMNZ=1200, MMNZ1=1200, MMNZ2=1200", "MMNZ=1100, MMNZ1=1100, MMNZ2=1100", 1100},
      {"fast", true, "MMNZ=1300, MMNZ1=1300, MMNZ2=1300", "MMNZ=1250, MMNZ1=1250, MMNZ2=1250", 1250},
      {"veryfast", true, "MMNZ=1500, MMNZ1=1500, MMNZ2=1500", "MMNZ=1500, MMNZ1=1500, MMNZ2=1500", 1500},
      {"veryfast", false, "MMNZ=1000, MMNZ1=1000, MMNZ2=1000", "", 1000},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.rate) + (c.grow ? "" : " (no growth)"));
    tables::reset_tables();
    store(100, 100, 100);
    // The rate is held as a text of eight characters, so shorter words are filled up with blanks.
    fxma48.increase_rate = kr::pad(c.rate, 8);
    std::string err;
    // Starting from true shows that the call itself sets the flag to false.
    bool compressed = true;
    std::string out = krtest::capture([&] { fxsvramnz("ma28ad", "3", c.grow, 1000, compressed, err); });
    ASSERT_EQ(err, "");
    EXPECT_FALSE(compressed);
    EXPECT_TRUE(has(out, std::string("   [FXSVRAMNZ. Trying ") + c.first + ".]")) << out;
    // The message about the size to be used must appear exactly when the case names one.
    EXPECT_EQ(has(out, "Trying (to be used)"), *c.to_use != '\0') << out;
    if (*c.to_use) {
      EXPECT_TRUE(has(out, std::string("   [FXSVRAMNZ. Trying (to be used) ") + c.to_use + ".]")) << out;
    }
    const std::string n = std::to_string(c.final_size);
    EXPECT_TRUE(has(out, "   [FXSVRAMNZ. Reallocated MMNZ=" + n + ", MMNZ1=" + n + ", MMNZ2=" + n + ".]")) << out;
    EXPECT_EQ(fxmnz.MMNZ, c.final_size);
    EXPECT_EQ(fxmnz.MMNZ1, c.final_size);
    EXPECT_EQ(fxmnz.MMNZ2, c.final_size);
    EXPECT_EQ(fxmnz.eqcol.size(), c.final_size);
    // NMNZRE counts successful growths. It is 1 in every case because the tables are reset at the
    // start of each.
    EXPECT_EQ(fxmnz.NMNZRE, 1);
    expect_kept(100, 100, 100);
    // Position 101 is the first one past the saved values, and it must read zero.
    EXPECT_EQ(fxmnz.eqrow(101), 0);
  }
  EXPECT_TRUE(files().empty());  // every work file was deleted
}

TEST_F(Grow, FailedAttemptsAreCountedAndTheNextSizeIsTried) {
  store(100, 100, 100);
  // 1300 x 3 arrays do not fit, 1200 x 3 do; the size kept is 7/6 x 1000.
  memcap.limit_bytes = 15000;
  std::string err;
  bool compressed = false;
  // No rate is set here, so the preset applies, which tries 1300 first. Three arrays of 1300 need
  // 15600 bytes, over the cap of 15000, and 1200 need 14400. The size kept, 7/6 of 1000, is cut to
  // 1166.
  std::string out = krtest::capture([&] { fxsvramnz("ma28ad", "3", true, 1000, compressed, err); });
  ASSERT_EQ(err, "");
  EXPECT_TRUE(has(out, "(FXSVRAMNZ - TRY 1 did not work)")) << out;
  EXPECT_FALSE(has(out, "TRY 2"));
  EXPECT_TRUE(has(out, "[FXSVRAMNZ. Reallocated MMNZ=1166, MMNZ1=1166, MMNZ2=1166.]")) << out;
  // Failures are counted by attempt: NMNZF1 for the first, NMNZF2 for the second. The growth as a
  // whole still counts as one success.
  EXPECT_EQ(fxmnz.NMNZF1, 1);
  EXPECT_EQ(fxmnz.NMNZF2, 0);
  EXPECT_EQ(fxmnz.NMNZRE, 1);
  expect_kept(100, 100, 100);
}

TEST_F(Grow, OnlyArraysBelowTheLargestTrialGrow) {
  // "fr" leaves the column array alone; with "3" a column array already
  // above 1.3 x 1000 is not saved or grown either.
  store(100, 100, 100);
  std::string err;
  bool compressed = false;
  std::string out = krtest::capture([&] { fxsvramnz("ma28ad", "fr", true, 1000, compressed, err); });
  ASSERT_EQ(err, "");
  EXPECT_TRUE(has(out, "   [FXSVRAMNZ. Trying MMNZ=1300, MMNZ1=1300.]")) << out;
  EXPECT_TRUE(has(out, "   [FXSVRAMNZ. Reallocated MMNZ=1250, MMNZ1=1250.]")) << out;
  // An array left out of the call isn't named in the messages either.
  EXPECT_FALSE(has(out, "MMNZ2"));
  EXPECT_EQ(fxmnz.eqcol.size(), 100);
  EXPECT_EQ(fxmnz.MMNZ2, 100);
  expect_kept(100, 100, 100);

  tables::reset_tables();
  store(100, 100, 2000);
  // The column array has 2000 places, above the largest trial of 1300, so it stays as it is. Its
  // size is still reported, because "3" covers all three arrays.
  out = krtest::capture([&] { fxsvramnz("ma28ad", "3", true, 1000, compressed, err); });
  ASSERT_EQ(err, "");
  EXPECT_TRUE(has(out, "Reallocated MMNZ=1250, MMNZ1=1250, MMNZ2=2000.]")) << out;
  expect_kept(100, 100, 2000);
}

TEST_F(Grow, CompressionInsteadOfGrowth) {
  struct Case {
    int re, f1, f2;
    int debug;  // a switch turned on, 0 for none
    const char* solver;
    bool compressed;
    const char* reason;
  };
  // Four earlier growths, or failures of 2 and 1, bring on compression; three growths with
  // failures of 1 and 1 do not. It also takes the solver "ma48ag" and the debug switch being off,
  // as the last two cases show with four growths.
  const std::vector<Case> cases = {
      {4, 0, 0, 0, "ma48ag", true, "Have increased MMNZ etc a few times before"},
      {0, 2, 1, 0, "ma48ag", true, "Looks like cannot increase MMNZ etc much more"},
      {3, 1, 1, 0, "ma48ag", false, ""},
      {4, 0, 0, services::kDebugNoCompression, "ma48ag", false, ""},
      {4, 0, 0, 0, "ma28ad", false, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.re * 100 + c.f1 * 10 + c.f2);
    tables::reset_tables();
    // A switch turned on for one case would otherwise last into the next.
    services::krdebg.reset();
    if (c.debug) services::krdebg.debg(c.debug) = 1;
    store(100, 100, 100);
    // The history is written by hand after the reset, which sets these counters back.
    fxmnz.NMNZRE = c.re;
    fxmnz.NMNZF1 = c.f1;
    fxmnz.NMNZF2 = c.f2;
    std::string err;
    // The flag starts as the opposite of what is expected, so a call that leaves it unset fails
    // the test.
    bool compressed = !c.compressed;
    std::string out = krtest::capture([&] { fxsvramnz(c.solver, "3", true, 1000, compressed, err); });
    ASSERT_EQ(err, "");
    EXPECT_EQ(compressed, c.compressed);
    if (c.compressed) {
      EXPECT_TRUE(has(out, std::string(" %%INFORMATION. ") + c.reason + ". So,")) << out;
      EXPECT_TRUE(has(out, "    are turning on compression within MA48AG and")) << out;
      EXPECT_TRUE(has(out, "     continuing with the same MMNZ etc values.")) << out;
      EXPECT_EQ(fxma48.compress, "yes");
      // Choosing compression leaves the store at 100 and makes no attempt to grow it, even though
      // 1000 was asked for.
      EXPECT_EQ(fxmnz.eqrow.size(), 100);
      EXPECT_FALSE(has(out, "Trying"));
    } else {
      EXPECT_EQ(fxma48.compress, "no ");
      // Without compression the usual growth runs at the preset rate and ends at 1250.
      EXPECT_EQ(fxmnz.eqrow.size(), 1250);
    }
  }
}

TEST_F(Grow, LastAttemptFailing) {
  // With the solver "ma48ag" the store keeps its sizes and compression is
  // turned on; otherwise, or with kDebugNoCompressionFallback, the growth fails.
  struct Case {
    const char* solver;
    int debug;
    bool fails;
  };
  for (const Case& c : std::vector<Case>{
           {"ma48ag", 0, false}, {"ma28ad", 0, true}, {"ma48ag", services::kDebugNoCompressionFallback, true}}) {
    SCOPED_TRACE(std::string(c.solver) + " " + std::to_string(c.debug));
    tables::reset_tables();
    services::krdebg.reset();
    if (c.debug) services::krdebg.debg(c.debug) = 1;
    store(100, 100, 100);
    // The cap of 6000 bytes leaves 500 places for each of three arrays. Even the last attempt at
    // 1000 needs 12000, while the old store of 100 needs only 1200 and can be made again.
    memcap.limit_bytes = 12 * 500;
    std::string err;
    bool compressed = false;
    std::string out = krtest::capture([&] { fxsvramnz(c.solver, "3", true, 1000, compressed, err); });
    EXPECT_TRUE(has(out, "(FXSVRAMNZ - TRY 3 did not work)")) << out;
    // One failure is counted for each of the three attempts.
    EXPECT_EQ(fxmnz.NMNZF1 + fxmnz.NMNZF2 + fxmnz.NMNZF3, 3);
    if (c.fails) {
      EXPECT_EQ(err, "E-Insufficient memory");
      EXPECT_TRUE(has(out, "(ERROR RETURN FROM ROUTINE: FXSVRAMNZ)")) << out;
      EXPECT_EQ(fxmnz.MMNZ, 1000);  // the sizes of the failed attempt
      EXPECT_EQ(fxmnz.NMNZRE, 0);
    } else {
      ASSERT_EQ(err, "");
      EXPECT_TRUE(compressed);
      EXPECT_TRUE(has(out, " %%INFORMATION. Could not increase MMNZ etc because")) << out;
      EXPECT_TRUE(has(out, "  Instead turning on compression within MA48AG and")) << out;
      // The fallback makes the store again at its old sizes, so the usual message names 100 and
      // not the wanted 1000.
      EXPECT_TRUE(has(out, "[FXSVRAMNZ. Reallocated MMNZ=100, MMNZ1=100, MMNZ2=100.]")) << out;
      EXPECT_EQ(fxma48.compress, "yes");
      // The values must have come through three failed attempts and the remaking of the store.
      expect_kept(100, 100, 100);
    }
    // The work file has to be gone on the failing path as well.
    EXPECT_TRUE(files().empty());
  }
}

TEST_F(Grow, BadArguments) {
  store(10, 10, 10);
  std::string err;
  bool compressed = false;
  std::string out = krtest::capture([&] { fxsvramnz("ma28ad", "x", true, 100, compressed, err); });
  EXPECT_EQ(err, "E-Unexpected DOWHICH: x");
  EXPECT_TRUE(has(out, "(ERROR RETURN FROM ROUTINE: FXSVRAMNZ)")) << out;
  err.clear();
  // The stored rate has its eight characters, but the message shows it without the trailing
  // blanks.
  fxma48.increase_rate = "quick   ";
  out = krtest::capture([&] { fxsvramnz("ma28ad", "3", true, 100, compressed, err); });
  EXPECT_EQ(err, "E-Unexpected value of IncreaseMMNZRateMA48: quick");
  err.clear();
  // This routine only shortens the column array: 11 is above its 10 places and is refused.
  out = krtest::capture([&] { fxsvraeqcol(11, err); });
  EXPECT_EQ(err, "E-NewValue,DimOrig problem");
  EXPECT_TRUE(has(out, "(ERROR RETURN FROM ROUTINE: FXSVRAEQCOL)")) << out;
  // Nothing to grow before the store is allocated.
  tables::reset_tables();
  err.clear();
  // After the reset there is no store to free, so even the smallest increase ends in an error, and
  // no work file may remain.
  out = krtest::capture([&] { fxsvramnzxx(1, 1, 1, err); });
  EXPECT_EQ(err, "E-Deallocation error");
  EXPECT_TRUE(files().empty());
}

TEST_F(Grow, WorkFileNeverTouchesExistingFiles) {
  // Files of the names a work file could take are left as they are, and the
  // work file itself is gone afterwards, with its unit handed back.
  krtest::write_file(dir_.file("krxxx.w5k"), "keep me");
  krtest::write_file(dir_.file("krxx1.w5k"), "keep me too");
  store(100, 100, 100);
  std::string err;
  bool compressed = false;
  // This call and the two below reach the work file by different routines, so each has to pick a
  // name that isn't taken.
  krtest::capture([&] { fxsvramnz("ma28ad", "3", true, 1000, compressed, err); });
  ASSERT_EQ(err, "");
  krtest::capture([&] { fxsvramnzxx(5, 0, 7, err); });
  ASSERT_EQ(err, "");
  krtest::capture([&] { fxsvraeqcol(40, err); });
  ASSERT_EQ(err, "");
  EXPECT_EQ(krtest::read_file(dir_.file("krxxx.w5k")), "keep me");
  EXPECT_EQ(krtest::read_file(dir_.file("krxx1.w5k")), "keep me too");
  // Only the two files written above remain.
  EXPECT_EQ(files().size(), 2u);
  int unit = 0;
  std::string desc = "FREE  ";
  services::kruni2("new", unit, desc, err);
  // A unit still held by a work file would push this request to another number.
  EXPECT_EQ(unit, 51);
}

TEST_F(Grow, GrowingByIncreasesAndShrinkingTheColumns) {
  store(100, 100, 100);
  std::string err;
  // The increases are given in the order MMNZ1, MMNZ, MMNZ2: 5 for the coefficients, none for the
  // rows, 7 for the columns.
  std::string out = krtest::capture([&] { fxsvramnzxx(5, 0, 7, err); });
  ASSERT_EQ(err, "");
  EXPECT_TRUE(has(out, "   [FXSVRAMNZ. Increasing MMNZ2 by 7.]")) << out;
  EXPECT_TRUE(has(out, "   [FXSVRAMNZ. Increasing MMNZ2 from 100 to 107.]")) << out;
  EXPECT_TRUE(has(out, "   [FXSVRAMNZ. Increasing MMNZ1 from 100 to 105.]")) << out;
  // An increase of zero prints nothing. The blank after the name keeps the search from matching
  // MMNZ1 or MMNZ2.
  EXPECT_FALSE(has(out, "Increasing MMNZ "));
  // The column array is grown first, before the coefficients.
  EXPECT_LT(out.find("MMNZ2 by"), out.find("MMNZ1 by"));
  EXPECT_EQ(fxmnz.eqcol.size(), 107);
  EXPECT_EQ(fxmnz.eqcoef.size(), 105);
  EXPECT_EQ(fxmnz.eqrow.size(), 100);
  EXPECT_EQ(fxmnz.MMNZ2, 107);
  EXPECT_EQ(fxmnz.MMNZ1, 105);
  expect_kept(100, 100, 100);

  out = krtest::capture([&] { fxsvraeqcol(40, err); });
  ASSERT_EQ(err, "");
  EXPECT_TRUE(has(out, "   [FXSVRAEQCOL. Reallocating MMNZ2 from 107 down to 40.]")) << out;
  EXPECT_EQ(fxmnz.eqcol.size(), 40);
  EXPECT_EQ(fxmnz.MMNZ2, 40);
  // Shrinking keeps the values at the front, so the first 40 of the 107 columns must be unchanged.
  expect_kept(100, 100, 40);
  // Zero is a valid new size and leaves an empty array.
  out = krtest::capture([&] { fxsvraeqcol(0, err); });
  ASSERT_EQ(err, "");
  EXPECT_EQ(fxmnz.eqcol.size(), 0);

  // An increase that cannot be had fails with the allocation report.
  memcap.limit_bytes = 4 * 300;
  // Growing the rows from 100 to 600 needs 2400 bytes, twice the cap.
  out = krtest::capture([&] { fxsvramnzxx(0, 500, 0, err); });
  EXPECT_EQ(err, "E-Insufficient memory");
  // MMNZ already holds the size that could not be had, so after this error it must not be used as
  // the size of the array.
  EXPECT_EQ(fxmnz.MMNZ, 600);
  EXPECT_TRUE(files().empty());
}

}  // namespace
