// Set tables read back from a BCV file: the counts against the model, the
// version, the tables, the checks of what the file says, the size upper
// bounds and the element names.
#include <string>
#include <vector>

#include "bcv_fixture.h"
#include "driver/bcvread.h"
#include "kr_test.h"
#include "services/fio.h"

namespace {

using bcvtest::Bcv;
using bcvtest::kUnit;

// The model's tables that receive what is read.
struct Tables {
  // The room (5 sets, 3 subsets, 4 map values) is larger than the file needs and must agree with
  // the limits that read() passes to fxrtb1. The -1 and '?' fills make an entry that was never
  // stored stand out.
  kr::Vec1<int> ssz{5, -1}, szub{5, -1}, stist{5, -1}, ssios{3, -1}, ssmpst{3, -1}, ssltsn{3, -1}, ssbgsn{3, -1},
      ssmp{4, -1}, elad{5, -1};
  kr::Vec1<char> stelst{5, '?'}, sttp{5, '?'};
  kr::Vec1<std::string> stnm{5}, stel{10};
  driver::BcvSetTables view() {
    return driver::BcvSetTables{ssz, szub, stelst, stist, stnm, sttp, ssios, ssmpst, ssltsn, ssbgsn, ssmp};
  }
};

class BcvReadTest : public krtest::RunTest {
 protected:
  krtest::TempDir dir;
  std::string err;
  Tables t;
  int nknown = -1;
  // fxntb1 and fxrtb1 on the file; returns the terminal output.
  std::string read(const Bcv& b) {
    // The model counts 3 and 1 match an unspoiled Bcv, so fxntb1 passes and hands its counts on to
    // fxrtb1. err is not cleared here: a test that reads again after an error must clear it first,
    // or the second step is skipped.
    b.write(dir.file("m.bcv"));
    return krtest::capture([&] {
      int numstf = 0, numssf = 0, nssmpf = 0;
      driver::fxntb1(kUnit, 3, 1, numstf, numssf, nssmpf, err);
      if (!err.empty()) return;
      auto v = t.view();
      driver::fxrtb1(kUnit, 5, numstf, 3, numssf, 4, nssmpf, v, false, nknown, err);
    });
  }
};

TEST_F(BcvReadTest, CountsOfTheFileAgainstTheModel) {
  Bcv b;
  b.write(dir.file("m.bcv"));
  int numstf = 0, numssf = 0, nssmpf = 0;
  // A file with more sets than the model fits.
  driver::fxntb1(kUnit, 2, 0, numstf, numssf, nssmpf, err);
  EXPECT_EQ(err, "");
  // The file's own counts come back, not the model's 2 and 0.
  EXPECT_EQ(numstf, 3);
  EXPECT_EQ(numssf, 1);
  EXPECT_EQ(nssmpf, 1);
  // Only the count that is short is named.
  std::string out = krtest::capture([&] { driver::fxntb1(kUnit, 4, 1, numstf, numssf, nssmpf, err); });
  EXPECT_EQ(err, "E-Incompatible BCV file");
  EXPECT_TRUE(krtest::has(out, "The BCV file you are reading is not compatible the model Auxiliary files."));
  EXPECT_TRUE(krtest::has(out, " The BCV file has 3 sets but the model has 4."));
  // The subset counts agree here (1 and 1), so no line about them may appear.
  EXPECT_FALSE(krtest::has(out, "subsets but"));
  EXPECT_TRUE(krtest::has(out, "Rerun this, creating the Equations and BCV files from scratch."));
  err.clear();
  out = krtest::capture([&] { driver::fxntb1(kUnit, 3, 2, numstf, numssf, nssmpf, err); });
  EXPECT_EQ(err, "E-Incompatible BCV file");
  EXPECT_TRUE(krtest::has(out, " The BCV file has 1 subsets but the model has 2."));
  // The subset line itself contains "sets but the model has 2", so the search text needs the 3 to
  // match a line about sets only.
  EXPECT_FALSE(krtest::has(out, "sets but the model has 3"));
}

TEST_F(BcvReadTest, TablesReadBack) {
  Bcv b;
  b.elst = {"k", "u", "k"};
  read(b);
  ASSERT_EQ(err, "");
  // REG gives 2 elements and SUB 1; the 3 of COM are left out because its letter is 'u'.
  EXPECT_EQ(nknown, 3);  // REG and SUB only
  EXPECT_EQ(t.ssz(2), 3);
  // Names are written to the file 12 characters wide, so only the leading letters are compared.
  EXPECT_EQ(t.stnm(3).substr(0, 3), "SUB");
  EXPECT_EQ(t.sttp(1), 'n');
  EXPECT_EQ(t.stelst(2), 'u');
  EXPECT_EQ(t.ssltsn(1), 3);
  EXPECT_EQ(t.ssbgsn(1), 2);
  EXPECT_EQ(t.ssmpst(1), 1);
  EXPECT_EQ(t.ssmp(1), 2);
  // No set known: no elements.
  b.elst = {"u", "u", "u"};
  err.clear();
  read(b);
  EXPECT_EQ(err, "");
  EXPECT_EQ(nknown, 0);
}

TEST_F(BcvReadTest, OnlyVersionTwoIsCurrent) {
  // Version 0 makes Bcv leave VRNO out, so a missing header is tried as well as a lower and a
  // higher number.
  for (int version : {0, 1, 3}) {
    SCOPED_TRACE(version);
    Bcv b;
    b.version = version;
    err.clear();
    const std::string out = read(b);
    EXPECT_EQ(err, "E-Not current BCV file");
    EXPECT_TRUE(krtest::has(out, "%% This BCV file cannot be used. It must have been"));
    EXPECT_TRUE(krtest::has(out, "  written by a different release of KORIMAT."));
    EXPECT_TRUE(krtest::has(out, " Rerun this program and create new Equations/BCV files."));
  }
}

// What the file says is checked before it is used as an index.
TEST_F(BcvReadTest, SetNumbersMapStartsAndMapValuesAreChecked) {
  struct Case {
    const char* what;
    void (*spoil)(Bcv&);
  };
  // Each case spoils one field of a file with 3 sets, one map value and a big set (COM) of size 3.
  // So map start 2 is one past the maps, and map value 4 is one past the elements of COM.
  const Case cases[] = {
      {"big set beyond the sets", [](Bcv& b) { b.ssbs = {9}; }},
      {"small set zero", [](Bcv& b) { b.ssls = {0}; }},
      {"map start beyond the maps", [](Bcv& b) { b.ssms = {2}; }},
      {"map value beyond the big set", [](Bcv& b) { b.ssmp = {4}; }},
      {"map value zero", [](Bcv& b) { b.ssmp = {0}; }},
      {"negative set size", [](Bcv& b) { b.ssz = {2, -3, 1}; }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Bcv b;
    c.spoil(b);
    err.clear();
    const std::string out = read(b);
    EXPECT_EQ(err, "E-Incompatible BCV file");
    EXPECT_TRUE(krtest::has(out, "The BCV file you are reading is not compatible the model Auxiliary files."));
    // The count check in fxntb1 gives the same error text, so the routine name is what shows that
    // fxrtb1 refused the file.
    EXPECT_TRUE(krtest::has(out, "(ERROR RETURN FROM ROUTINE: FXRTB1)"));
  }
}

TEST_F(BcvReadTest, SizeUpperBounds) {
  kr::Vec1<int> ssz(4, 0), szub(4, 99), szubf(4, 0);
  // Sizes and file bounds are both 1 to 4, while szub holds 99 throughout, so a bound that was
  // replaced can be told from one that was kept.
  for (int j = 1; j <= 4; ++j) ssz(j) = szubf(j) = j;
  int numst = 4;
  driver::fxszub("o", 4, numst, 4, ssz, szub, szubf, err);  // nothing new
  EXPECT_EQ(err, "");
  EXPECT_EQ(szub(1), 99);
  EXPECT_EQ(szub(4), 99);
  numst = 2;
  driver::fxszub("o", 4, numst, 4, ssz, szub, szubf, err);
  EXPECT_EQ(szub(2), 99);
  // With numst at 2, sets 3 and 4 are new: they take their bounds from szubf, sets 1 and 2 keep
  // 99, and numst rises to 4.
  EXPECT_EQ(szub(3), 3);
  EXPECT_EQ(numst, 4);
  // Unlike "o", "e" also replaces the bounds of sets already counted, so the first 99 becomes 1.
  driver::fxszub("e", 4, numst, 4, ssz, szub, szubf, err);
  EXPECT_EQ(szub(1), 1);
  // A bound of 1 is below the size 2 of the second set.
  szubf(2) = 1;
  krtest::capture([&] { driver::fxszub("e", 4, numst, 4, ssz, szub, szubf, err); });
  EXPECT_EQ(err, "E-SZUBF/SSZ problem");
  err.clear();
  // Five sets are more than the four of the file. szubf(2) is still too small, yet err names the
  // counts.
  numst = 5;
  krtest::capture([&] { driver::fxszub("e", 4, numst, 4, ssz, szub, szubf, err); });
  EXPECT_EQ(err, "E-NUMST,NUMSTF problem");
}

TEST_F(BcvReadTest, ElementNamesAndTheirAddresses) {
  Bcv b;
  read(b);
  ASSERT_EQ(err, "");
  driver::fxrtb2(kUnit, 5, 3, nknown, t.ssz, t.elad, t.stelst, 10, t.stel, false, err);
  ASSERT_EQ(err, "");
  // The two names of REG take places 1 and 2, so COM starts at 3 and its second element is at 4.
  EXPECT_EQ(t.elad(2), 3);
  EXPECT_EQ(t.stel(4).substr(0, 2), "c2");
  // An element address beyond the names read is refused.
  b.elad = {1, 5, 6};
  read(b);
  const std::string out = krtest::capture(
      [&] { driver::fxrtb2(kUnit, 5, 3, nknown, t.ssz, t.elad, t.stelst, 10, t.stel, false, err); });
  EXPECT_EQ(err, "E-Incompatible BCV file");
  EXPECT_TRUE(krtest::has(out, "(ERROR RETURN FROM ROUTINE: FXRTB2)"));
}

}  // namespace
