// The allocation convention across the table modules: action letters,
// failure reports, recorded sizes and presets.
#include <functional>
#include <string>
#include <vector>

#include "services/alloc.h"
#include "header_array/work_arrays.h"
#include "tables/krcm.h"
#include "tables/pvinc1.h"
#include "tables/pvinc5.h"
#include "tables/stores.h"
#include "tables_fixture.h"

using namespace header_array;
using namespace services;
using namespace tables;

namespace {

// One allocation routine driven by an action letter. The name is matched against the traceback
// text, so short names keep the blank that pads them to six characters. The letters field lists
// the accepted actions; a '?' missing from it makes that letter one the routine must refuse.
struct ActionProc {
  const char* name;  // traceback name as written
  std::function<void(char, int, std::string&)> call;
  const char* letters;
};

// kralcm takes two sizes where the other routines take one, so a lambda passes n for both and the
// same loops can run over the whole list.
std::vector<ActionProc> action_procs() {
  return {
      {"ALLST ", allst, "pd"},
      {"ALLSS ", allss, "pd"},
      {"ALLEL ", allel, "pd"},
      {"ALLSSM", allssm, "pd"},
      {"ALLCOW", allcow, "pd"},
      {"FXALCP", fxalcp, "pd"},
      {"KRALCM", [](char a, int n, std::string& e) { kralcm(a, n, n, e); }, "pd"},
      {"ALLRCM", allrcm, "pd?"},
      {"ALLICM", allicm, "pd?"},
      {"ALLRCMPS", allrcmps, "pd?"},
      {"ALLICMPS", allicmps, "pd?"},
      {"ALLUCM", allucm, "pd?"},
  };
}

}  // namespace

TEST_F(TablesTest, UnexpectedLettersAreInternalErrorsAndAllocateNothing) {
  for (const auto& p : action_procs()) {
    // A capital 'P' must be refused like any unknown letter, as the actions are case sensitive.
    // With the next line ALLST is tried with "Px?" and ALLRCM with "Px".
    std::string bad = "Px";
    if (std::string(p.letters).find('?') == std::string::npos) bad += '?';
    for (char c : bad) {
      SCOPED_TRACE(std::string(p.name) + " letter " + c);
      // The closing 'd' probe proves something only if the group was unallocated before the bad
      // letter was passed.
      reset_tables();
      std::string err;
      std::string out = krtest::capture([&] { p.call(c, 5, err); });
      EXPECT_EQ(err, "E-Unexpected ACTION");
      EXPECT_TRUE(has(out, "A fatal error has occurred while running this program."));
      EXPECT_TRUE(has(out, "(ERROR RETURN FROM ROUTINE: " + std::string(p.name) + ")"));
      // Nothing was allocated: a "d" now finds the group unallocated.
      std::string err2;
      krtest::capture([&] { p.call('d', 5, err2); });
      EXPECT_EQ(err2, "E-Deallocation error");
    }
  }
}

// A second 'p' on a group already allocated must fail with the same error text as a real shortage
// of memory, and must leave the first allocation in place.
TEST_F(TablesTest, AllocatingTwiceAndFreeingTheUnallocatedFail) {
  for (const auto& p : action_procs()) {
    SCOPED_TRACE(p.name);
    reset_tables();
    // Each procedure a run of its own: a run says the report once.
    services::forget_allocation_report();
    std::string err;
    p.call('p', 4, err);
    ASSERT_EQ(err, "");
    std::string out = krtest::capture([&] { p.call('p', 4, err); });
    EXPECT_EQ(err, "E-Insufficient memory");
    EXPECT_TRUE(has(out, "Unable to allocate sufficient memory."));
    EXPECT_TRUE(has(out, "(IOSTAT value is"));
    EXPECT_TRUE(has(out, "(ERROR RETURN FROM ROUTINE: " + std::string(p.name) + ")"));
    // The group allocated first is still there: "d" frees and allocates it.
    std::string err2;
    p.call('d', 6, err2);
    EXPECT_EQ(err2, "");
  }
}

// These routines take a size and no action letter, so there is no way to ask for a reallocation:
// the first call allocates and the second must fail.
TEST_F(TablesTest, SizeFormProceduresAllocateOnlyOnce) {
  const std::vector<std::pair<const char*, std::function<void(int, std::string&)>>> procs = {
      {"ALLFL ", allfl},   {"ALLWR ", allwr},   {"ALLTR ", alltr},   {"ALLIG ", allig},
      {"ALLRIG", allrig},  {"ALLSH ", allsh},   {"ALLMLI", allmli},  {"ALLCS ", allcs},
      {"ALLCSS", allcss},  {"ALCSVR", alcsvr},  {"ALLRD ", allrd},   {"ALLVC ", allvc},
      {"ALLVCS", allvcs},  {"ALLCMV", allcmv},  {"ALLEQ ", alleq},   {"ALLEQS", alleqs},
      {"ALLCVC", allcvc},  {"ALLCVS", allcvs},  {"ALLBVC", allbvc},  {"ALLBVS", allbvs},
      {"ALL_SMVLST", all_smvlst},
      {"ALLOIR", [](int n, std::string& e) { alloir(n, n, n, n, e); }},
      {"KRAIW ", kraiw},   {"KRARW ", krarw},   {"KRACW ", kracw},
  };
  // Nothing is reset between turns, so each routine listed must own a group that no earlier entry
  // has allocated.
  for (const auto& [name, call] : procs) {
    SCOPED_TRACE(name);
    std::string err;
    call(3, err);
    ASSERT_EQ(err, "");
    std::string out = krtest::capture([&] { call(3, err); });
    EXPECT_EQ(err, "E-Insufficient memory");
    // The memory report is given once in a run and is not renewed in this loop, so only the
    // traceback line is checked for each routine.
    EXPECT_TRUE(has(out, "(ERROR RETURN FROM ROUTINE: " + std::string(name) + ")"));
  }
}

// Each work array is freed once with success and once more with an error. Unlike the 'd' action of
// the table groups, these routines free without allocating again, which is why the second call
// finds nothing.
TEST_F(TablesTest, WorkArraysCannotBeFreedTwiceTableGroupsCan) {
  const std::vector<std::pair<const char*, std::function<void(std::string&)>>> frees = {
      {"KRDIW ", krdiw}, {"KRDRW ", krdrw}, {"KRDCW ", krdcw}};
  std::string e0;
  kraiw(2, e0);
  krarw(2, e0);
  kracw(2, e0);
  ASSERT_EQ(e0, "");
  for (const auto& [name, call] : frees) {
    SCOPED_TRACE(name);
    std::string err;
    call(err);
    EXPECT_EQ(err, "");
    std::string out = krtest::capture([&] { call(err); });
    EXPECT_EQ(err, "E-Deallocation error");
    EXPECT_TRUE(has(out, "Error deallocating memory."));
    EXPECT_TRUE(has(out, "(ERROR RETURN FROM ROUTINE: " + std::string(name) + ")"));
  }
}

TEST_F(TablesTest, AllocationRefusedByTheBoundIsReportedAndRecorded) {
  // The bound stays in force for the whole test: a request for 1000 values exceeds it, and the
  // later one for 10 fits.
  memcap.limit_bytes = 1000;
  std::string err;
  std::string out = krtest::capture([&] { allrcm('p', 1000, err); });
  EXPECT_EQ(err, "E-Insufficient memory");
  EXPECT_TRUE(has(out, "Unable to allocate sufficient memory."));
  EXPECT_TRUE(has(out, "(IOSTAT value is 12.)"));
  EXPECT_TRUE(has(out, "(ERROR RETURN FROM ROUTINE: ALLRCM)"));
  // The size is recorded even though the request failed, so DRCMEM alone does not tell whether the
  // store exists; rcm_allocated does.
  EXPECT_EQ(pvinc4.DRCMEM, 1000);  // the size of the failed request
  EXPECT_FALSE(pvinc4.rcm_allocated);
  // After the failure the group is not allocated, so "p" may try again.
  err.clear();
  allrcm('p', 10, err);
  EXPECT_EQ(err, "");
  EXPECT_EQ(pvinc4.rcmem.size(), 10);
}

TEST_F(TablesTest, SetAndElementTablesHaveAtLeastOneEntry) {
  struct Case {
    int n;
    long ext;
  };
  // Counts of 0 and -3 are both raised to one entry, while 4 is kept as it is.
  for (Case c : {Case{0, 1}, Case{-3, 1}, Case{4, 4}}) {
    SCOPED_TRACE(c.n);
    reset_tables();
    std::string err;
    allst('p', c.n, err);
    allel('p', c.n, err);
    allss('p', c.n, err);
    ASSERT_EQ(err, "");
    EXPECT_EQ(pvinc5.MMNST, c.ext);
    EXPECT_EQ(pvinc5.ssz.size(), c.ext);
    EXPECT_EQ(pvinc3.MMEL, c.ext);
    ASSERT_EQ(pvinc3.stel.size(), c.ext);
    EXPECT_EQ(pvinc3.stel(1), std::string(12, ' '));
    for (int v : pvinc5.ssz) EXPECT_EQ(v, -1);
    // Other tables follow the size as given: empty for 0 or less.
    EXPECT_EQ(pvinc5.MMNSS, c.n);
    EXPECT_EQ(pvinc5.ssios.size(), c.n < 0 ? 0 : c.n);
    // ssmpst holds one entry more than the count, with negative counts taken as 0: a count of 4
    // gives 5 entries, and -3 gives 1, although MMNSS still records -3.
    EXPECT_EQ(pvinc5.ssmpst.size(), (c.n < 0 ? 0 : c.n) + 1);
  }
}

TEST_F(TablesTest, SubsetPresetsCoverOnlyTheFirstNEntries) {
  std::string err;
  allss('p', 3, err);
  ASSERT_EQ(err, "");
  for (int k = 1; k <= 3; ++k) {
    EXPECT_EQ(pvinc5.ssios(k), -9653);
    EXPECT_EQ(pvinc5.ssmpst(k), -9653);
  }
  // With a count of 3, ssmpst has a fourth entry that the preset does not reach, so code must not
  // rely on finding the preset value there.
  EXPECT_NE(pvinc5.ssmpst(4), -9653);
}

TEST_F(TablesTest, FreeAndAllocateAgainLosesValues) {
  std::string err;
  allst('p', 3, err);
  pvinc5.ssz(2) = 7;
  // The size is unchanged, yet 'd' still frees, allocates and presets again: the 7 stored in entry
  // 2 comes back as -1.
  allst('d', 3, err);
  ASSERT_EQ(err, "");
  EXPECT_EQ(pvinc5.ssz(2), -1);
  allst('d', 6, err);
  EXPECT_EQ(pvinc5.ssz.size(), 6);
  for (int v : pvinc5.ssz) EXPECT_EQ(v, -1);
}

TEST_F(TablesTest, TablesWithOneEntryMoreThanTheirCapacity) {
  std::string err;
  allcs(4, err);
  allvc(0, err);
  allrd(2, err);
  ASSERT_EQ(err, "");
  // A count of 4 gives ucwkst 5 entries, while csdim keeps exactly 4 rows.
  EXPECT_EQ(pvinc1.ucwkst.size(), 5);
  EXPECT_EQ(pvinc1.csdim.extent(1), 4);
  EXPECT_EQ(pvinc1.csdim.extent(2), 7);
  // Even a count of 0 leaves one entry in vcnind and vcwkst, whereas vcstnp, sized by the count
  // itself, is empty.
  EXPECT_EQ(pvinc1.vcnind.size(), 1);
  EXPECT_EQ(pvinc1.vcwkst.size(), 1);
  EXPECT_EQ(pvinc1.vcstnp.size(), 0);
  EXPECT_EQ(pvinc1.rddrls(1), 0);
  EXPECT_EQ(pvinc1.rddrls(2), 0);
}

// A negative count is no error here. The recorded number stays negative while the array is empty,
// so MMNWR and MMNFL cannot be read as array sizes without a check.
TEST_F(TablesTest, NegativeSizeAllocatesEmptyAndRecordsTheNumber) {
  std::string err;
  allwr(-2, err);
  allfl(-1, err);
  ASSERT_EQ(err, "");
  EXPECT_EQ(pvinc5.MMNWR, -2);
  EXPECT_EQ(pvinc5.wrfln.size(), 0);
  EXPECT_EQ(pvinc5.MMNFL, -1);
  EXPECT_EQ(pvinc5.afn.size(), 0);
}

TEST_F(TablesTest, FileTablesHaveNineNamesAndZeroCounters) {
  std::string err;
  allfl(2, err);
  ASSERT_EQ(err, "");
  EXPECT_EQ(pvinc5.afn.extent(2), 9);
  // Indices start at 1, so this is the last name of the last file; each name has a fixed width of
  // 512 characters.
  EXPECT_EQ(pvinc5.afn(2, 9).size(), 512u);
  EXPECT_EQ(pvinc5.flrls(1), 0);
  EXPECT_EQ(pvinc5.flrls(2), 0);
}

TEST_F(TablesTest, ValueStoresKeepOrReallocateOnQuestionMark) {
  // With init set, newly allocated stores are filled from value: the real store gets 2.9 and the
  // integer store gets 2.
  fxincf.init = 1;
  fxincf.value = 2.9f;
  std::string err;
  allicm('p', 3, err);
  allrcm('p', 3, err);
  ASSERT_EQ(err, "");
  EXPECT_EQ(pvinc4.icmem(1), 2);
  EXPECT_FLOAT_EQ(pvinc4.rcmem(3), 2.9f);
  pvinc4.icmem(2) = 42;
  allicm('?', 3, err);  // equal: kept
  allicm('?', 1, err);  // smaller: kept
  EXPECT_EQ(pvinc4.icmem(2), 42);
  EXPECT_EQ(pvinc4.icmem.size(), 3);
  // The preset changes before the growth, so -2 in every entry shows that the larger store was
  // filled anew and that the 42 was not carried over.
  fxincf.value = -2.9f;
  allicm('?', 4, err);  // larger: reallocated and preset
  ASSERT_EQ(err, "");
  ASSERT_EQ(pvinc4.icmem.size(), 4);
  for (int v : pvinc4.icmem) EXPECT_EQ(v, -2);
  EXPECT_EQ(pvinc4.DICMEM, 4);
  // "?" on an unallocated store allocates it.
  allucm('?', 2, err);
  EXPECT_EQ(pvinc7.ucmem.size(), 2);
}

TEST_F(TablesTest, IntegerPresetIsTruncatedTowardZero) {
  struct Case {
    float value;
    int want;
  };
  // Truncation takes -2.9 to -2, where rounding down would give -3. 3.0e9 does not fit a 32-bit
  // integer and is held at the largest one, 2147483647.
  for (Case c : {Case{2.9f, 2}, Case{-2.9f, -2}, Case{0.5f, 0}, Case{3.0e9f, 2147483647}}) {
    SCOPED_TRACE(c.value);
    reset_tables();
    fxincf.init = 1;
    fxincf.value = c.value;
    std::string err;
    allicmps('p', 2, err);
    ASSERT_EQ(err, "");
    EXPECT_EQ(psimmod2.icmemps(2), c.want);
  }
  // Without initialisation the stores start at zero.
  reset_tables();
  // The value alone has no effect: reset_tables has left init off, so the 5 is ignored and the
  // store holds zero.
  fxincf.value = 5.0f;
  std::string err;
  allrcmps('p', 2, err);
  EXPECT_EQ(psimmod2.rcmemps(1), 0.0f);
}

// Unlike the other groups' 'd', which loses the contents, allsmv copies the old values into the
// larger store: growing from 2 to 5 entries keeps 1.5 and 2.5 at their places.
TEST_F(TablesTest, StatementValueStoreGrowsKeepingItsValues) {
  std::string err;
  allsmv('p', 2, err);
  ASSERT_EQ(err, "");
  fxsmvl.stmval(1) = 1.5f;
  fxsmvl.stmval(2) = 2.5f;
  fxsmvl.used = 2;
  allsmv('d', 5, err);
  ASSERT_EQ(err, "");
  EXPECT_EQ(fxsmvl.size, 5);
  ASSERT_EQ(fxsmvl.stmval.size(), 5);
  EXPECT_EQ(fxsmvl.stmval(1), 1.5f);
  EXPECT_EQ(fxsmvl.stmval(2), 2.5f);
  // Not larger than the allocated size: everything stays, even with a used
  // count above the size asked for.
  fxsmvl.used = 5;
  allsmv('d', 3, err);
  // Here 9 is larger than the 5 in place, so it is the letter that leaves the store alone. This
  // routine passes over an unknown letter silently, where those in action_procs report it.
  allsmv('x', 9, err);
  EXPECT_EQ(err, "");
  EXPECT_EQ(fxsmvl.stmval.size(), 5);
  // A failed growth keeps the store as it was.
  memcap.limit_bytes = 64;
  std::string out = krtest::capture([&] { allsmv('d', 1000, err); });
  EXPECT_EQ(err, "E-Insufficient memory");
  // The size still describes the store that exists, in contrast to DRCMEM, which takes the size of
  // a failed request.
  EXPECT_EQ(fxsmvl.size, 5);
  EXPECT_EQ(fxsmvl.stmval(2), 2.5f);
}

// For fxalcp the shapes are what is checked: a count of 2 gives cpint 11 by 2, and each cpchar
// entry is 63 characters wide.
TEST_F(TablesTest, StatementIndexAndComplementarityTables) {
  std::string err;
  all_smvlst(3, err);
  fxalcp('p', 2, err);
  ASSERT_EQ(err, "");
  for (int v : smvlst0.smvlst) EXPECT_EQ(v, -1);
  EXPECT_EQ(pvcomp.cpint.extent(1), 11);
  EXPECT_EQ(pvcomp.cpint.extent(2), 2);
  EXPECT_EQ(pvcomp.cpreal.extent(1), 2);
  EXPECT_EQ(pvcomp.cpchar(2).size(), 63u);
}

TEST_F(TablesTest, CommandFileStoreIsSizedTwice) {
  std::string err;
  kralcm('p', 1, 1, err);
  ASSERT_EQ(err, "");
  // Zero statements and zero characters are a valid size: 'd' leaves an empty store that still
  // counts as allocated, so the next 'd' can enlarge it.
  kralcm('d', 0, 0, err);
  ASSERT_EQ(err, "");
  EXPECT_EQ(krcm.MMCM, 0);
  EXPECT_EQ(krcm.cmst.size(), 0);
  // The two sizes differ on purpose: cmen follows the first, cmch the second, and swapping them
  // would show.
  kralcm('d', 3, 40, err);
  EXPECT_EQ(krcm.cmen.size(), 3);
  EXPECT_EQ(krcm.cmch.size(), 40);
  EXPECT_EQ(krcm.MMCMCH, 40);
  kracw(3, err);
  ASSERT_EQ(krcwk.cwork.size(), 3);
  EXPECT_EQ(krcwk.cwork(3).size(), 1024u);
}

// A count near the 4-byte limit (a damaged Auxiliary Statement file may give
// one) makes a byte figure of many gigabytes, worked out in 64 bits and
// refused by the bound, never an overflow.
TEST_F(TablesTest, ByteFiguresOfHugeCountsAreRefusedWithoutOverflow) {
  const std::vector<std::pair<const char*, std::function<void(int, std::string&)>>> procs = {
      {"ALLRD ", allrd}, {"ALLVC ", allvc}, {"ALLEQ ", alleq}, {"ALLBVC", allbvc}};
  for (const auto& [name, call] : procs) {
    SCOPED_TRACE(name);
    reset_tables();
    memcap.limit_bytes = 1000000;
    std::string err;
    // At four bytes an entry this count needs 7932215296 bytes. Cut to a signed 32-bit number that
    // would be -657719296, which would slip under the bound of 1000000 instead of being refused.
    std::string out = krtest::capture([&] { call(1983053824, err); });
    EXPECT_EQ(err, "E-Insufficient memory");
    EXPECT_TRUE(has(out, "(ERROR RETURN FROM ROUTINE: " + std::string(name) + ")"));
  }
}
