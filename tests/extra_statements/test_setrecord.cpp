// SET records on the EXS work file, byte for byte.
#include <string>
#include <vector>

#include "engine/setrec.h"
#include "extra_statements/setrecord.h"
#include "xs_fixture.h"

namespace {

using namespace extra_statements;
using krtest::framed;
using xstest::i4;

// Writes the records of one set with fbcdst and compares the file's bytes with a body put together
// by hand from the set tables and a SetStatement. A second test passes the same bytes to
// engine::set_record_parse, so writer and reader must agree on the layout. The fixture keeps its
// own small tables rather than the shared ones, and written() returns what the file holds after
// one call.
class SetRecord : public xstest::XsTest {
 protected:
  void SetUp() override {
    // All five slots start as blank, undefined sets of type 'n'; a case fills just the slot it
    // writes.
    XsTest::SetUp();
    stnm = kr::Vec1<std::string>(5, kr::pad("", 12));
    szub = kr::Vec1<int>(5, 0);
    stelst = kr::Vec1<char>(5, 'u');
    sttp = kr::Vec1<char>(5, 'n');
  }
  // The bytes of the file after the records of set k.
  std::string written(int k, char postsim, const SetStatement& s) {
    std::string err;
    const std::string bytes =
        exs_bytes([&](int unit) { fbcdst(unit, k, postsim, stnm, szub, stelst, sttp, s, false, err); });
    EXPECT_EQ(err, "");
    return bytes;
  }
  kr::Vec1<std::string> stnm;
  kr::Vec1<int> szub;
  kr::Vec1<char> stelst, sttp;
};

TEST_F(SetRecord, BodyRecordsOfEachForm) {
  struct Case {
    const char* what;
    int k;
    const char* name;
    int size;
    char type, tp, postsim;
    SetStatement s;
    std::string tail;  // items 15 to 20
  };
  SetStatement fixed;
  fixed.sizeletter = 'f';
  SetStatement complement;
  complement.sizeletter = 'C';
  complement.code1 = complement.code2 = -100;
  complement.op1 = 1;
  complement.op2 = 2;
  SetStatement ranked;
  ranked.sizeletter = 'f';
  ranked.code1 = ranked.code2 = -210;
  ranked.op1 = 1;
  ranked.op2 = 7;
  ranked.stem = "u     ";
  // The intertemporal form keeps its bounds in the operand fields: 0 to 10 is 11 elements, the
  // size given in its case. Its codes are 0, so it gets no operation letter.
  SetStatement inter;
  inter.sizeletter = 'f';
  inter.code1 = inter.code2 = 0;
  inter.op1 = 0;
  inter.op2 = 10;
  inter.stem = "t     ";
  SetStatement read;
  read.sizeletter = 'e';
  read.fileno = 2;
  read.header = "SETA";
  // The tail starts with the six-character stem and the operation letter. Only the complement
  // repeats its two operands there; the ranked set has operands 1 and 7 in the earlier items and
  // yet zeros in the tail. The last byte is the postsim letter.
  const std::vector<Case> cases = {
      {"fixed", 3, "A", 2, 'f', 'n', 'n', fixed, "      " + std::string(" ") + i4(0) + i4(0) + i4(0) + "n"},
      {"complement", 3, "M", 5, 'C', 'n', 'n', complement, "      c" + i4(1) + i4(2) + i4(0) + "n"},
      {"ranked", 3, "R", 5, 'R', 'n', 'n', ranked, "u     r" + i4(0) + i4(0) + i4(0) + "n"},
      {"intertemporal", 4, "T", 11, 'i', 'i', 'n', inter, "t      " + i4(0) + i4(0) + i4(0) + "n"},
      {"read, postsim", 5, "RD", 9, 'r', 'n', 'y', read, "       " + i4(0) + i4(0) + i4(0) + "y"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    stnm(c.k) = kr::pad(c.name, 12);
    szub(c.k) = c.size;
    stelst(c.k) = c.type;
    sttp(c.k) = c.tp;
    const SetStatement& s = c.s;
    // The statement's size letter comes before the type letter of the table. Most cases have the
    // same letter in both, but 'f' with 'R' and 'e' with 'r' would show a swap.
    const std::string body = "    " + i4(c.k) + kr::pad(c.name, 12) + i4(c.size) + std::string(1, c.tp) +
                             std::string(1, s.sizeletter) + std::string(1, c.type) + i4(s.fileno) + s.header +
                             i4(s.op1) + i4(s.op2) + i4(s.sizecoef) + i4(s.code1) + i4(s.code2) + c.tail;
    // Each set makes two records, a short marker and then the body, each in its own frame.
    EXPECT_EQ(written(c.k, c.postsim, s), framed("    st") + framed(body));
  }
}

TEST_F(SetRecord, TheSetExecutorReadsItBack) {
  stnm(2) = kr::pad("M", 12);
  szub(2) = 3;
  stelst(2) = 'C';
  SetStatement s;
  s.sizeletter = 'C';
  s.code1 = s.code2 = -100;
  s.op1 = 1;
  s.op2 = 4;
  const std::string bytes = written(2, 'y', s);
  // Skips the whole marker record and the 4 bytes that open the frame of the second, so that the
  // parser starts at the body's leading blanks.
  const std::string body = bytes.substr(framed("    st").size() + 4);
  engine::SetRecord r;
  ASSERT_TRUE(engine::set_record_parse(std::vector<unsigned char>(body.begin(), body.end()), r));
  EXPECT_EQ(r.setno, 2);
  EXPECT_EQ(r.setnm, kr::pad("M", 12));
  EXPECT_EQ(r.szst, 'C');
  EXPECT_EQ(r.iscn, -100);
  EXPECT_EQ(r.setcnd, 'c');
  // These two come from the operands repeated behind the letter 'c' or from the earlier items;
  // both places hold 1 and 4.
  EXPECT_EQ(r.set1, 1);
  EXPECT_EQ(r.set2, 4);
  EXPECT_EQ(r.postsim, 'y');
}

TEST_F(SetRecord, OperationLetters) {
  struct Case {
    int c1, c2;
    char letter;
  };
  // A letter needs both codes to agree: -100 with -110 gives a blank although each has a letter in
  // a matching pair. -110 and -112 share 'u'.
  for (const auto& c : std::vector<Case>{{-100, -100, 'c'}, {-110, -110, 'u'}, {-112, -112, 'u'},
                                         {-120, -120, 'i'}, {-130, -130, '='}, {-140, -140, 'p'},
                                         {-210, -210, 'r'}, {-100, -110, ' '}, {-1, -1, ' '}, {3, 3, ' '}})
    EXPECT_EQ(operation_letter(c.c1, c.c2), c.letter) << c.c1 << " " << c.c2;
}

TEST_F(SetRecord, FailuresAndTheCodeWritingBranch) {
  std::string err;
  SetStatement s;
  std::string out = krtest::capture([&] { fbcdst(77, 1, 'n', stnm, szub, stelst, sttp, s, false, err); });
  EXPECT_EQ(err, "E-WRITE ERROR");
  EXPECT_TRUE(krtest::has(out, "(ERROR RETURN FROM ROUTINE: FBCDST)")) << out;
  err.clear();
  // Unit 77 would again fail to write, so the different message shows that the flag is looked at
  // before the file is touched.
  out = krtest::capture([&] { fbcdst(77, 1, 'n', stnm, szub, stelst, sttp, s, true, err); });
  EXPECT_EQ(err, "E-Routine should not be called");
}

}  // namespace
