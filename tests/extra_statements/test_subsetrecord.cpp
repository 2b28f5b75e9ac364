// SUBSET records on the EXS work file, byte for byte, for xsubset relations
// and for the relations an xset statement implies.
#include <array>
#include <string>
#include <vector>

#include "extra_statements/setops.h"
#include "extra_statements/subsetrecord.h"
#include "tables/pvinc5.h"
#include "xs_fixture.h"

namespace {

using namespace extra_statements;
using krtest::framed;
using xstest::i4;
// Checks the SUBSET records that fbcdss writes to the EXS file. The fixture enters seven sets and
// five relations; written() runs fbcdss on a unit from exs_bytes and returns the bytes, which the
// tests compare with records built from selection(), name() and i4. Several tests use relation 5,
// S3 within S7, and change the letters or relations in the shared tables to reach the other
// layouts and the refusals.
std::string name(const char* s) { return kr::pad(s, 12); }

class SubsetRecords : public xstest::XsTest {
 protected:
  void SetUp() override {
    XsTest::SetUp();
    make_tables(9, 40);
    std::string err;
    tables::allss('d', 12, err);
    for (const char* s : {"S1", "S2", "S3", "S4", "S5", "S6", "S7"}) add_set(s, 'f', {});
    auto& t = tables::pvinc5;
    // Relations 1 to 5; the fifth is S3 within S7.
    const int rel[5][2] = {{1, 2}, {2, 4}, {4, 6}, {2, 1}, {3, 7}};
    // Relations are numbered from 1, so 1 to 4 put S1 in S2, S2 in S4, S4 in S6 and S2 in S1. S7
    // is reached only by relation 5, which the no chain case relies on.
    for (const auto& r : rel) {
      ++t.NUMSS;
      t.ssltsn(t.NUMSS) = r[0];
      t.ssbgsn(t.NUMSS) = r[1];
      t.sspostsim(t.NUMSS) = 'n';
    }
  }

  // The bytes written for r, and the error text.
  std::string written(const SubsetRecord& r, char postsim, std::string& err, std::string* out = nullptr) {
    return exs_bytes([&](int unit) {
      const std::string o = krtest::capture([&] { fbcdss(unit, r, postsim, false, err); });
      if (out) *out = o;
    });
  }
  static std::string selection(int q, char tp, int s, char kind) {
    return framed("    " + i4(q) + std::string(1, tp) + i4(s) + std::string(1, kind));
  }
};

TEST_F(SubsetRecords, ByElementsAndByNumbers) {
  struct Case {
    const char* what;
    char kind;
    int fileno;
    const char* header;
    char postsim;
    std::string fields;  // fields 5 to 7 of the body
  };
  // By elements, the file number and header are written as 0 and blanks even when the record holds
  // 9 and XYZW. By numbers, they are written as given, with ab filled to four characters.
  const std::vector<Case> cases = {
      {"by elements", 'e', 0, "    ", 'n', "e" + i4(0) + "    "},
      {"by elements, a file given", 'e', 9, "XYZW", 'n', "e" + i4(0) + "    "},
      {"by numbers", 'n', 2, "ABCD", 'n', "n" + i4(2) + "ABCD"},
      {"by numbers, short header", 'n', 2, "ab", 'y', "n" + i4(2) + "ab  "},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    SubsetRecord r;
    r.q = 5;
    r.kind = c.kind;
    r.fileno = c.fileno;
    r.header = c.header;
    std::string err;
    const std::string bytes = written(r, c.postsim, err);
    EXPECT_EQ(err, "");
    EXPECT_EQ(bytes, framed("    ss") + selection(5, 'n', 3, c.kind) +
                         framed("    " + i4(5) + i4(3) + i4(7) + c.fields + name("S3") + name("S7") +
                                std::string(1, c.postsim)));
  }
}

TEST_F(SubsetRecords, IntertemporalSets) {
  auto& t = tables::pvinc5;
  t.sttp(3) = t.sttp(7) = 'i';
  t.stelst(3) = t.stelst(7) = 'i';
  SubsetRecord r;
  r.q = 5;
  std::string err;
  // For intertemporal sets the body has the letter i where the others have the kind, and it leaves
  // out the file number and header.
  EXPECT_EQ(written(r, 'y', err), framed("    ss") + selection(5, 'i', 3, 'e') +
                                      framed("    " + i4(5) + i4(3) + i4(7) + "i" + name("S3") + name("S7") + "y"));
  EXPECT_EQ(err, "");
}

TEST_F(SubsetRecords, ComplementCarriesTheChainOfEarlierRelations) {
  struct Case {
    const char* what;
    int big, second;  // the complement's two operands; relation 5 is S3 within big
    std::vector<int> chain;
  };
  // The chain shows that the second operand lies within the first. For S2 within S1 relation 4 is
  // enough; for S1 within S4 it takes relation 1 (S1 in S2) and relation 2 (S2 in S4). Equal
  // operands need no relation, so the chain length is 0.
  const std::vector<Case> cases = {
      {"one relation", 1, 2, {4}},
      {"two relations", 4, 1, {1, 2}},
      {"operand equal to the big set", 1, 1, {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    auto& t = tables::pvinc5;
    t.ssbgsn(5) = c.big;
    nssbfi.nss = 4;
    SubsetRecord r;
    r.q = 5;
    r.kind = 'C';
    r.ops = {-100, -100, c.big, c.second};
    std::string chain;
    for (int q : c.chain) chain += i4(q);
    std::string err;
    const std::string bytes = written(r, 'n', err);
    EXPECT_EQ(err, "");
    const std::string big = "S" + std::to_string(c.big);
    EXPECT_EQ(bytes, framed("    ss") + selection(5, 'n', 3, 'C') +
                         framed("    " + i4(c.big) + i4(c.second) + i4(int(c.chain.size())) + chain + name("S3") +
                                name(big.c_str()) + "n"));
  }
}

TEST_F(SubsetRecords, RelationsImpliedByASetStatement) {
  // S8 = S1 - S2 (S2 lies in S1 by relation 4), then S9 = S2 UNION S4.
  auto& t = tables::pvinc5;
  add_set("S8", 'f', {});
  add_set("S9", 'f', {});
  // Taken before the implied relations are added, so it counts just the five relations that stood
  // before the statement.
  nssbfi.nss = t.NUMSS;
  std::string err;
  int relno = 0;
  implied_relations(kCodeComplement, 8, 1, 2, relno, err);
  ASSERT_EQ(err, "");
  ASSERT_EQ(relno, 6);
  SubsetRecord c;
  c.q = relno;
  c.kind = 'C';
  c.ops = {-100, -100, 1, 2};
  std::string bytes = written(c, 'n', err);
  EXPECT_EQ(err, "");
  // Relation 6 is S8 within S1. The body gives the operands 1 and 2, a chain length of 1 and
  // relation 4; the relation's own number appears only in the selection record before it.
  EXPECT_EQ(bytes, framed("    ss") + selection(6, 'n', 8, 'C') +
                       framed("    " + i4(1) + i4(2) + i4(1) + i4(4) + name("S8") + name("S1") + "n"));

  implied_relations(kCodeUnion, 9, 2, 4, relno, err);
  ASSERT_EQ(relno, 8);
  for (int q : {7, 8}) {
    SubsetRecord r;
    r.q = q;
    // A union adds one relation for each operand. The small set is read from the table, so the
    // test does not fix which operand comes first.
    const int s = t.ssltsn(q);
    const std::string sn = "S" + std::to_string(s);
    bytes = written(r, 'n', err);
    EXPECT_EQ(err, "");
    EXPECT_EQ(bytes, framed("    ss") + selection(q, 'n', s, 'e') +
                         framed("    " + i4(q) + i4(s) + i4(9) + "e" + i4(0) + "    " + name(sn.c_str()) +
                                name("S9") + "n"));
  }
}

TEST_F(SubsetRecords, RelationsThatCannotBeWrittenLeaveNothing) {
  struct Case {
    const char* what;
    char tp3, tp7, el3, el7;
    char kind;
    std::array<int, 4> ops;
    std::string err;
  };
  // In the last row the operands are 7 and 1, but relations 1 to 4 lead from S1 only to S2, S4 and
  // S6, so no chain ends at S7. Two sets that both have the type u are refused although the
  // letters are equal.
  const std::vector<Case> cases = {
      {"types differ", 'n', 'i', 'f', 'f', 'e', {0, 0, 0, 0}, "E-Subset relation between sets of different types"},
      {"type undetermined", 'u', 'u', 'f', 'f', 'e', {0, 0, 0, 0}, "E-Subset relation between sets of different types"},
      {"element letters differ", 'i', 'i', 'f', 'i', 'e', {0, 0, 0, 0}, "E-Expected ELST equal"},
      {"not a complement", 'n', 'n', 'f', 'f', 'C', {-100, -110, 7, 1}, "E-Unexpected STISECN values"},
      {"first operand not the big set", 'n', 'n', 'f', 'f', 'C', {-100, -100, 6, 1}, "E--TYPE: 1  POSITION: 765"},
      {"no chain", 'n', 'n', 'f', 'f', 'C', {-100, -100, 7, 1}, "E-Not subset"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    auto& t = tables::pvinc5;
    t.sttp(3) = c.tp3;
    t.sttp(7) = c.tp7;
    t.stelst(3) = c.el3;
    t.stelst(7) = c.el7;
    nssbfi.nss = 4;
    SubsetRecord r;
    r.q = 5;
    r.kind = c.kind;
    r.ops = c.ops;
    std::string err, out;
    // The refusal must come before the first record, so that no partial group is left on the file.
    EXPECT_EQ(written(r, 'n', err, &out), "");
    EXPECT_EQ(err.substr(0, c.err.size()), c.err);
    EXPECT_TRUE(krtest::has(out, "(ERROR RETURN FROM ROUTINE: FBCDSS)")) << out;
  }
}

TEST_F(SubsetRecords, WriteFailureAndTheCodeWritingBranch) {
  SubsetRecord r;
  r.q = 5;
  std::string err;
  std::string out = krtest::capture([&] { fbcdss(77, r, 'n', false, err); });
  EXPECT_EQ(err, "E-WRITE ERROR");
  EXPECT_TRUE(krtest::has(out, "(ERROR RETURN FROM ROUTINE: FBCDSS)")) << out;
  err.clear();
  // With the flag true fbcdss refuses with a different error, so the write failure on the same
  // unit is not what comes back.
  out = krtest::capture([&] { fbcdss(77, r, 'n', true, err); });
  EXPECT_EQ(err, "E-Routine should not be called");
}

}  // namespace
