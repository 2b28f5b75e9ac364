// The left-hand-side matrix store and the memory probe.
#include <string>

#include "services/alloc.h"
#include "tables/fxmnz.h"
#include "tables/krhmem.h"
#include "tables_fixture.h"

using namespace services;
using namespace tables;

// Action 'p' takes the sizes as given. Action 'e' first tries 1.2 times the sizes; if that fits,
// it settles for 1.1 times, so 1000 ends at 1100 and some memory stays free.
TEST_F(TablesTest, MatrixStoreAttempts) {
  std::string err;
  std::string out = krtest::capture([&] { allmnz2('p', 100, 100, 100, err); });
  ASSERT_EQ(err, "");
  EXPECT_TRUE(has(out, "(ALLMNZ2 - ACTION=\"p\", N1=100, N2=100, N3=100, MNZNOX is FALSE)")) << out;
  EXPECT_TRUE(has(out, "ALLMNZ2. Trying MMNZ=100, MMNZ1=100, MMNZ2=100"));
  EXPECT_FALSE(has(out, "Reallocated"));
  out = krtest::capture([&] { allmnz2('e', 1000, 1000, 1000, err); });
  ASSERT_EQ(err, "");
  EXPECT_TRUE(has(out, "ALLMNZ2. Trying MMNZ=1200, MMNZ1=1200, MMNZ2=1200")) << out;
  EXPECT_TRUE(has(out, "ALLMNZ2. Trying (to be used) MMNZ=1100, MMNZ1=1100, MMNZ2=1100"));
  EXPECT_TRUE(has(out, "(Reallocated MMNZ=1100, MMNZ1=1100, MMNZ2=1100)"));
  EXPECT_EQ(fxmnz.eqcoef.size(), 1100);
  // The first attempt does not fit, the second does: the store ends at 1.05x.
  memcap.limit_bytes = 3 * 4 * 1150;
  // The cap is 13800 bytes. Three arrays of 1200 need 14400 and fail; three of 1050 need 12600 and
  // fit.
  out = krtest::capture([&] { allmnz2('e', 1000, 1000, 1000, err); });
  ASSERT_EQ(err, "");
  EXPECT_TRUE(has(out, "(ALLMNZ2 - TRY 1 did not work)")) << out;
  EXPECT_TRUE(has(out, "(Reallocated MMNZ=1050, MMNZ1=1050, MMNZ2=1050)"));
  EXPECT_EQ(fxmnz.MMNZ2, 1050);
}

TEST_F(TablesTest, MatrixStoreErrors) {
  std::string err;
  // The first size must not be above the second: 5 against 4 is refused.
  std::string out = krtest::capture([&] { allmnz2('p', 5, 4, 4, err); });
  EXPECT_EQ(err, "E-MMNZ/MMNZ1 problem");
  err.clear();
  out = krtest::capture([&] { allmnz2('x', 1, 1, 1, err); });
  EXPECT_EQ(err, "E-Unexpected ACTION");
  err.clear();
  memcap.limit_bytes = 100;
  out = krtest::capture([&] { allmnz('p', 1000, 1000, err); });
  EXPECT_EQ(err, "E-Insufficient memory");
  EXPECT_TRUE(has(out, "(ERROR RETURN FROM ROUTINE: ALLMNZ2)"));
  EXPECT_TRUE(has(out, "(ERROR RETURN FROM ROUTINE: ALLMNZ)"));
  // Unlike a failed fxincp, a failed allocation here leaves the requested size in MMNZ, so after
  // an error the size words don't describe an allocated store.
  EXPECT_EQ(fxmnz.MMNZ, 1000);
}

TEST_F(TablesTest, ProbeStaysWithinItsBound) {
  memcap.limit_bytes = 64LL * 1048576;
  // A start value below zero can't pass the lower bound, so the probe must have set it.
  float mb = -1;
  std::string err;
  std::string out = krtest::capture([&] { krhmem("at the start", mb, err); });
  ASSERT_EQ(err, "");
  EXPECT_LE(mb, 64.0f);
  // The probe need not find the exact limit: anything from 54 to 64 Mb is accepted for a cap of
  // 64.
  EXPECT_GE(mb, 54.0f);
  EXPECT_TRUE(has(out, "Mb of allocatable memory available")) << out;
  EXPECT_TRUE(has(out, " at the start.)"));
  // Nothing can be had: the probe ends at zero.
  memcap.limit_bytes = 1;
  out = krtest::capture([&] { krhmem("at the end", mb, err); });
  EXPECT_LT(mb, 0.001f);
  EXPECT_TRUE(has(out, "(Are approx       0.0 Mb of allocatable memory available")) << out;
}
