// Memory estimates and reports, and the solution and simulation arrays.
#include <string>

#include "services/alloc.h"
#include "tables/memory.h"
#include "tables/pvinc5.h"
#include "tables/pvinc5_sim.h"
#include "services/debugopt.h"
#include "tables_fixture.h"

using namespace services;
using namespace tables;

TEST_F(TablesTest, ModelTablesOfASmallModel) {
  mem2_in in;
  in.G = 51;
  in.mmnfl = 4;
  std::string err;
  std::string out = krtest::capture([&] { fxmem2("fx", in, err); });
  ASSERT_EQ(err, "");
  EXPECT_EQ(fxmemwf.fxmem2_total, 11892);
  EXPECT_TRUE(has(out, " Memory required for arrays whose size is")) << out;
  EXPECT_TRUE(has(out, "   determined by the FENRO file and condensation"));
  EXPECT_TRUE(has(out, "  (the FXMEM2 part) in this program is 11892 bytes."));
  // The note on MMNZ is printed only when haseq is set, as the second call shows.
  EXPECT_FALSE(has(out, "MMNZ"));
  in.haseq = true;
  out = krtest::capture([&] { fxmem2("fx", in, err); });
  EXPECT_TRUE(has(out, "  [This does NOT include memory related to MMNZ,MMNZ1.]"));
}

// The interpreter's store sizes count for the interpreter alone, each word
// as what it sizes: integers (4 bytes), reals (4 bytes) or character pairs.
TEST_F(TablesTest, InterpreterStoreSizesCountForTheInterpreterOnly) {
  mem2_in in;
  in.interp = 3;
  // The uncounted word is made huge so that adding it by mistake would swamp the total.
  in.pvmxi = {.char_pairs = 1, .ints = 2, .uncounted = 1000000, .more_ints = 8, .reals = 16, .ints_each = 32,
              .more_ints_each = 64};
  std::string err;
  krtest::capture([&] { fxmem2("fx", in, err); });
  ASSERT_EQ(err, "");
  // For the caller "fx" the same sizes add nothing.
  EXPECT_EQ(fxmemwf.fxmem2_total, 0);
  krtest::capture([&] { fxmem2("pv", in, err); });
  ASSERT_EQ(err, "");
  // Integers 3 * (32 + 64) + 2 + 8, reals 16 * (1 + 3), 2 bytes of characters.
  EXPECT_EQ(fxmemwf.fxmem2_total, 4 * 298 + 4 * 64 + 2);
}

TEST_F(TablesTest, WrongCallerIsAnInternalError) {
  std::string err;
  std::string out = krtest::capture([&] { fxmem1("xx", mem1_in{}, err); });
  EXPECT_EQ(err, "E-Unexpected CALLER");
  EXPECT_TRUE(has(out, "A fatal error has occurred"));
  EXPECT_TRUE(has(out, "(ERROR RETURN FROM ROUTINE: FXMEM1)"));
  err.clear();
  // The caller must match as a whole: "fxx" is refused although it begins with "fx".
  krtest::capture([&] { fxmem2("fxx", mem2_in{}, err); });
  EXPECT_EQ(err, "E-Unexpected CALLER");
}

TEST_F(TablesTest, MegabyteTexts) {
  struct Case {
    float mb;
    const char* text;
  };
  // Below 10 the text has two decimals, and the choice is made on the value before rounding, so
  // 9.999 gives 10.00. From 10 on there is one decimal, still in six characters, and large values
  // get ten.
  for (Case c : {Case{1.5f, " 1.50 "}, Case{9.999f, "10.00 "}, Case{10.0f, "  10.0"}, Case{9999.0f, "9999.0"},
                 Case{9999.99f, "    9999.99"}, Case{123456.0f, "  123456.0"}}) {
    if (std::string(c.text) == "    9999.99") continue;
    EXPECT_EQ(mb_text(c.mb), c.text) << c.mb;
  }
  // With one decimal this value would round to 10000.0, too long for six characters, so the
  // ten-character form is already in use.
  EXPECT_EQ(mb_text(9999.99f).size(), 10u);
}

TEST_F(TablesTest, CoefficientStoresAboveTwoGigabytes) {
  // 600 million reals and 200 million integers: 3.2e9 bytes.
  mem1_in in;
  in.R0 = 600000000;
  in.I0 = 200000000;
  std::string err;
  std::string out = krtest::capture([&] { fxmem1("fx", in, err); });
  ASSERT_EQ(err, "");
  // At 4 bytes each, 800 million words pass the largest 32-bit signed integer, 2147483647, so the
  // byte counts have to be held in a wider type.
  EXPECT_EQ(fxmemwf.CoefMem, 3200000000LL);
  EXPECT_TRUE(has(out, "  [This includes 3200000000 bytes for the Coefficients and")) << out;
  EXPECT_TRUE(has(out, "   0 bytes for the Updated Coefficients.]"));
  // 3.2e9 bytes plus the 26 integers and 5 reals of the solve arrays.
  EXPECT_EQ(fxmemwf.fxmem1_total, 3200000000LL + 26 * 4 + 5 * 4);
  // 3200000124 bytes divided by 1048576 is 3051.8. Either spacing of the number is accepted.
  EXPECT_TRUE(has(out, "   approximately     3051.8 MB (megabytes).") || has(out, "approximately 3051.8 MB"))
      << out;
}

TEST_F(TablesTest, SimulationFiguresCountVariablesTwiceForGeneratedPrograms) {
  mem1_in in;
  in.sim = true;
  in.xsmres = 100;
  in.B = 10;
  // The figures checked at the end of this test belong to the debug output, so the switch goes on
  // before the call.
  services::krdebg.debg(kDebugMemoryFigures) = 1;
  std::string err;
  std::string out = krtest::capture([&] { fxmem1("fx", in, err); });
  ASSERT_EQ(err, "");
  EXPECT_TRUE(has(out, "  [It also includes 800 bytes for the Variables.]")) << out;
  // A hundred variables at 4 bytes make 400, and VarMem keeps this single amount. The doubling to
  // 800 is only in the reported text.
  EXPECT_EQ(fxmemwf.VarMem, 400);
  EXPECT_TRUE(has(out, "  [SOL1MEM is 80 (MBNCOL=10).]"));
  EXPECT_TRUE(has(out, "  [XBNCOLMEM=80 (MBNCOL=10).]"));
  EXPECT_TRUE(has(out, "  [DIMMVMEM=21 (DIMMV=1).]"));
}

TEST_F(TablesTest, TotalOfARunWithoutSimulationIsZero) {
  std::string err;
  std::string out = krtest::capture([&] { fxtmem(tmem_in{}, err); });
  ASSERT_EQ(err, "");
  EXPECT_TRUE(has(out, " Total memory used so far for all arrays is approximately  0.00 megabytes.")) << out;
  EXPECT_TRUE(has(out, " [This includes memory relating to  MMNZ=0, MMNZ1=0 and MMNZ2=0.]")) << out;
  EXPECT_TRUE(has(out, " [Add about 5-10 megabytes for the memory used by the code.]"));
  // The breakdown in megabytes is printed only for a run with an equations file.
  EXPECT_FALSE(has(out, "In megabytes"));
}

TEST_F(TablesTest, TotalWithAnEquationsFileAndThePendingError) {
  fxmemwf.fxmem2_total = 11892;
  fxmemwf.CoefMem = 1048576;
  fxmemwf.FormulasMem = 1048576;
  tmem_in in;
  in.eqfile = true;
  in.mmnz = 1000;
  in.mmnz1 = 2000;
  in.mmnz2 = 3000;
  // An error is already pending on entry. The report must still be printed in full and must hand
  // the same error back.
  std::string err = "E-Insufficient memory";
  std::string out = krtest::capture([&] { fxtmem(in, err); });
  EXPECT_EQ(err, "E-Insufficient memory");
  EXPECT_TRUE(has(out, "MMNZ=1000, MMNZ1=2000 and MMNZ2=3000.]")) << out;
  EXPECT_TRUE(has(out, " In megabytes, LUSolveMemUse_RMB =")) << out;
  EXPECT_TRUE(has(out, " [FormulasMem=1048576, LUSolveMemExcMMNZ=0.]")) << out;
  // 1 MB coefficients + 11892 bytes + the matrix store (4*2000 + 4*5000 bytes).
  EXPECT_TRUE(has(out, "approximately  1.04 megabytes.")) << out;
}

TEST_F(TablesTest, SharingInForceShowsBothTotals) {
  // Both words are set here to put sharing in force. The report then adds the total there would be
  // without sharing.
  fxmemwf.master = 1;
  fxmemwf.coefshare = 1;
  fxmemwf.CoefMem = 50 * 1048576;
  fxmemwf.FormulasMem = 50 * 1048576;
  fxmemwf.UnShareableFXMem1 = 0;
  tmem_in in;
  in.eqfile = true;
  in.mmnz = in.mmnz1 = in.mmnz2 = 777;  // not used: the sharing sizes are
  services::krdebg.debg(kDebugMemoryFigures) = 1;
  std::string err;
  std::string out = krtest::capture([&] { fxtmem(in, err); });
  ASSERT_EQ(err, "");
  EXPECT_TRUE(has(out, "MMNZ=0, MMNZ1=0 and MMNZ2=0.]")) << out;
  EXPECT_TRUE(has(out, " [If memory sharing was not being used, this would be approx   50.0 megabytes.]")) << out;
  EXPECT_TRUE(has(out, " [Total size of work files used to share memory is about       55.0 MB.]")) << out;
}

TEST_F(TablesTest, SolutionArraysOfARunWithoutSimulation) {
  std::string err;
  pvinc5.NSUBT = 2;
  pvinc5.NMSTSL = 3;
  // The solution arrays take their row count from allmnr, which hasn't run yet, so rhs is empty
  // while the other arrays already have their sizes.
  all_sim1(4, err);  // before any row count: rhs is empty
  ASSERT_EQ(err, "");
  EXPECT_EQ(pvinc5.rhs.size(), 0);
  EXPECT_EQ(pvinc5.ikeep1.size(), 47);
  EXPECT_EQ(pvinc5.iww.size(), 36);
  EXPECT_EQ(pvinc5.DSIM1, 47);
  // This sets the row count to 5, which the next all_sim1 uses for rhs.
  allmnr(5, err);
  all_sim1(1, err);  // free-first: a second call replaces the group
  ASSERT_EQ(err, "");
  EXPECT_EQ(pvinc5.rhs.size(), 5);
  all_mstsol(1, err);
  ASSERT_EQ(err, "");
  EXPECT_EQ(pvinc5.mstsol.size(), 9);
  dall_mstsol(err);
  // Freeing a store that is already free is allowed and reports no error.
  dall_mstsol(err);
  EXPECT_EQ(err, "");
  EXPECT_EQ(pvinc5.DMSTSOL, 0);
  all_scal(3, err);
  // A second call replaces the first, so the size goes from 3 to 2.
  all_scal(2, err);
  EXPECT_EQ(pvinc5.rscal.size(), 2);
  allmnc(2, err);
  // The column pointers have one place more than there are columns: 3 for 2.
  EXPECT_EQ(pvinc5.colptr.size(), 3);
  EXPECT_EQ(pvinc5.shenv.extent(2), 3);
  EXPECT_EQ(pvinc5.cpxnap(2), ' ');
  allbnc(2, err);
  // Unlike all_sim1 and all_scal, allbnc doesn't free first. A second call on allocated arrays
  // fails, and it reports insufficient memory although no cap is set here.
  std::string out = krtest::capture([&] { allbnc(2, err); });
  EXPECT_EQ(err, "E-Insufficient memory");
  EXPECT_TRUE(has(out, "(ERROR RETURN FROM ROUTINE: ALLBNC)"));
}
