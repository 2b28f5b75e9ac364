// Growing a value store while keeping its values.
#include <csignal>
#include <string>

#include "services/alloc.h"
#include "services/stop_signals.h"
#include "tables/fxincp.h"
#include "tables/stores.h"
#include "tables_fixture.h"

using namespace services;
using namespace tables;

// The cases pin the growth rule. A wanted size within the current one changes nothing (10 of 100
// stays 100). Above it, the new size is the larger of the wanted size and one and a half times the
// current one: 101 gives 150, while 400 is past 150 and is taken as it stands. A store of size 0
// grows to just what is wanted.
TEST_F(TablesTest, GrowthRuleAndValuesKept) {
  struct Case {
    int wanted, current, size;
  };
  for (Case c : {Case{10, 100, 100}, Case{101, 100, 150}, Case{400, 100, 400}, Case{5, 1, 5}, Case{7, 0, 7}}) {
    SCOPED_TRACE(c.wanted);
    reset_tables();
    std::string err;
    // The size allocated here must equal the current size handed to fxincp below, which is checked
    // against the store.
    allrcm('p', c.current, err);
    for (int k = 1; k <= c.current; ++k) pvinc4.rcmem(k) = float(k);
    fxincp(c.wanted, pvinc4.DRCMEM, "DRCMEM", err);
    ASSERT_EQ(err, "");
    EXPECT_EQ(pvinc4.DRCMEM, c.size);
    ASSERT_EQ(pvinc4.rcmem.size(), c.size);
    for (int k = 1; k <= c.current; ++k) EXPECT_EQ(pvinc4.rcmem(k), float(k));
  }
}

TEST_F(TablesTest, NewPositionsTakeThePresetOfTheStore) {
  // With init set, added positions get this value instead of zero. An integer store takes it cut
  // towards zero, so -3.7 becomes -3 and not -4.
  fxincf.init = 1;
  fxincf.value = -3.7f;
  std::string err;
  allicm('p', 2, err);
  pvinc4.icmem(1) = 11;
  pvinc4.icmem(2) = 12;
  fxincp(3, 2, "DICMEM  ", err);  // trailing blanks do not matter
  ASSERT_EQ(err, "");
  ASSERT_EQ(pvinc4.icmem.size(), 3);
  EXPECT_EQ(pvinc4.icmem(2), 12);
  EXPECT_EQ(pvinc4.icmem(3), -3);
}

TEST_F(TablesTest, EachNameSelectsItsOwnStore) {
  std::string err;
  allel('p', 2, err);
  allrcm('p', 2, err);
  allrcmps('p', 2, err);
  allicmps('p', 2, err);
  allssm('p', 2, err);
  pvinc3.stel(2) = "ELEMENT2    ";
  pvinc6.ssmp(1) = 9;
  // Each store holds 2, so one and a half times is 3 and the wanted 4 decides. DRCMEMPS begins
  // with DRCMEM, yet rcmem must stay at 2: the whole name selects the store.
  fxincp(4, 2, "DRCMEMPS", err);
  fxincp(4, 2, "MMEL", err);
  fxincp(4, 2, "DSSMP", err);
  fxincp(4, 2, "DICMEMPS", err);
  ASSERT_EQ(err, "");
  EXPECT_EQ(psimmod2.rcmemps.size(), 4);
  EXPECT_EQ(psimmod2.icmemps.size(), 4);
  EXPECT_EQ(pvinc4.rcmem.size(), 2);
  EXPECT_EQ(pvinc3.MMEL, 4);
  EXPECT_EQ(pvinc3.stel(2), "ELEMENT2    ");
  // Added element names are twelve blanks, the full width of a name, not empty strings.
  EXPECT_EQ(pvinc3.stel(4), std::string(12, ' '));
  EXPECT_EQ(pvinc6.ssmp(1), 9);
  EXPECT_EQ(pvinc6.ssmp(4), 0);
}

TEST_F(TablesTest, UnknownNameAndWrongCurrentSizeAreInternalErrors) {
  struct Case {
    const char* name;
    int current;
    const char* err;
  };
  std::string e0;
  allrcm('p', 5, e0);
  allssm('p', 5, e0);
  // Names are matched with their case, and the current size must be exact: 4 against a store of 5
  // is refused, and so is 6.
  for (Case c : {Case{"drcmem", 5, "E-Unexpected DNAME 'drcmem'"}, Case{"DRCMEM", 4, "E-curval/DRCMEM problem"},
                 Case{"DSSMP", 6, "E-curval/DSSMP problem"}}) {
    SCOPED_TRACE(c.name);
    std::string err;
    std::string out = krtest::capture([&] { fxincp(20, c.current, c.name, err); });
    EXPECT_EQ(err, c.err);
    EXPECT_TRUE(has(out, "A fatal error has occurred"));
    EXPECT_TRUE(has(out, "(ERROR RETURN FROM ROUTINE: FXINCP)"));
  }
  // The refused calls asked for 20, so a size of 5 shows that the checks come before the store is
  // touched.
  EXPECT_EQ(pvinc4.rcmem.size(), 5);
}

TEST_F(TablesTest, FailedGrowthKeepsTheOldStore) {
  std::string err;
  allicm('p', 4, err);
  for (int k = 1; k <= 4; ++k) pvinc4.icmem(k) = 10 * k;
  // The cap is set only after the first allocation has succeeded. A thousand 4-byte integers need
  // 4000 bytes, far above 100, so the growth must fail.
  memcap.limit_bytes = 100;
  std::string out = krtest::capture([&] { fxincp(1000, 4, "DICMEM", err); });
  EXPECT_EQ(err, "E-Insufficient memory");
  EXPECT_TRUE(has(out, "(ERROR RETURN FROM ROUTINE: ALLICM)"));
  EXPECT_TRUE(has(out, "(ERROR RETURN FROM ROUTINE: FXINCP)"));
  // The size word, the allocated flag and the array must still agree after the failure, since
  // later calls compare the current size with the size word.
  EXPECT_EQ(pvinc4.DICMEM, 4);
  EXPECT_TRUE(pvinc4.icm_allocated);
  ASSERT_EQ(pvinc4.icmem.size(), 4);
  for (int k = 1; k <= 4; ++k) EXPECT_EQ(pvinc4.icmem(k), 10 * k);
}

// Making the element store of many names gives way to a stop asked for from
// outside, as the long loops over names do: allocated afresh, the store is
// left freed; grown, the old store is put back with its names.
TEST_F(TablesTest, AStopEndsTheMakingOfALargeElementStore) {
  const int n = 10000;
  std::string err;
  allel('p', 3, err);
  pvinc3.stel(2) = "ELEMENT2    ";
  ASSERT_EQ(err, "");
  // The handler has to be in place before the signal is raised, as the default action of SIGINT
  // ends the process.
  services::catch_stop_signals();
  // raise returns only after the handler has run, so the stop is already pending when fxincp
  // starts.
  ASSERT_EQ(std::raise(SIGINT), 0);
  std::string out = krtest::capture([&] { fxincp(n, 3, "MMEL", err); });
  EXPECT_EQ(err, "E-Interrupted by signal SIGINT") << out;
  EXPECT_TRUE(has(out, "(ERROR RETURN FROM ROUTINE: ALLEL )")) << out;
  EXPECT_TRUE(has(out, "(ERROR RETURN FROM ROUTINE: FXINCP)")) << out;
  EXPECT_EQ(pvinc3.MMEL, 3);
  EXPECT_TRUE(pvinc3.allocated);
  ASSERT_EQ(pvinc3.stel.size(), 3);
  EXPECT_EQ(pvinc3.stel(2), "ELEMENT2    ");

  err.clear();
  // The stop is still pending after the first call, so this allocation ends the same way. No old
  // store is put back here, and the size is 0.
  allel('d', n, err);
  EXPECT_EQ(err, "E-Interrupted by signal SIGINT");
  EXPECT_FALSE(pvinc3.allocated);
  EXPECT_EQ(pvinc3.stel.size(), 0);
  // Both the handler and the pending stop are undone. A stop left pending would end the growth
  // below too.
  std::signal(SIGINT, SIG_DFL);
  services::reset_stop_signal();

  // Without a stop the same growth keeps the names and blanks the rest.
  err.clear();
  allel('p', 3, err);
  pvinc3.stel(2) = "ELEMENT2    ";
  fxincp(n, 3, "MMEL", err);
  ASSERT_EQ(err, "");
  ASSERT_EQ(pvinc3.stel.size(), n);
  EXPECT_EQ(pvinc3.stel(2), "ELEMENT2    ");
  EXPECT_EQ(pvinc3.stel(n), std::string(12, ' '));
}
