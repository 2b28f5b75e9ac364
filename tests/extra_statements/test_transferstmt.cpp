// xtransfer statements: the checker with its refusals and conflicts, and the
// TRANSFER record on the EXS work file, byte for byte.
#include <string>
#include <vector>

#include "extra_statements/transferstmt.h"
#include "tables/pvinc1.h"
#include "tables/pvinc5.h"
#include "xs_fixture.h"

namespace {

using namespace extra_statements;
using krtest::framed;
using xstest::i4;

// Runs xtransfer statements through the checker fbstr, and table rows through the writer fbcdtr.
// Both work on the global tables in pvinc5, which the fixture sets up before each test with five
// logical files: A and T are old, the others new, and T and TN are not Header Array files. An
// accepted statement adds a row and raises NUMTR; a refused one leaves the count alone. The writer
// takes a row number and puts that row on a work file.
class Transfers : public xstest::XsTest {
 protected:
  void SetUp() override {
    XsTest::SetUp();
    std::string err;
    auto& t = tables::pvinc5;
    tables::allfl(5, err);
    tables::alltr(3, err);
    tables::allwr(2, err);
    tables::allrd(2, err);
    const char* names[] = {"A", "B", "T", "N", "TN"};
    const char* types[] = {"old", "new", "old", "new", "new"};
    const char forms[] = {'h', 'h', 't', 'h', 't'};
    t.NUMFL = 5;
    for (int i = 1; i <= 5; ++i) {
      t.fllnam(i) = kr::pad(names[i - 1], 20);
      t.fltyp(i) = types[i - 1];
      t.flfm(i) = forms[i - 1];
    }
  }

  struct Outcome : xstest::Checked {
    int eot = 0, trno = 0;
    std::string err;
  };

  Outcome check(const std::string& text) {
    Outcome o;
    // Only the base part is assigned. The lambda has already filled eot, trno and err in the same
    // object, and this assignment leaves them as they are.
    static_cast<xstest::Checked&>(o) = check_statement(text, [&] { fbstr(o.eot, o.trno, ctx, o.err); });
    return o;
  }

  std::string written(int j, std::string& err) {
    return exs_bytes([&](int unit) { fbcdtr(unit, j, false, err); });
  }
};

// A target of -1 means the updated version of file 1: the source number, negated. UNREAD and
// UNWRITTEN are stored as the headers " % r" and " % w", and a quoted " % r" is stored just like
// UNREAD. Short headers are padded to four characters and keep their case.
TEST_F(Transfers, AcceptedStatements) {
  struct Case {
    std::string text;
    std::string header;
    int from, to;
  };
  const std::vector<Case> cases = {
      {"xtransfer \"ABCD\" from file A to file B ;", "ABCD", 1, 2},
      {"xtransfer unread from file a to updated file ;", " % r", 1, -1},
      {"xtransfer UNWRITTEN FROM FILE A TO FILE N ;", " % w", 1, 4},
      {"xtransfer \"ab\" From File a To File b ;", "ab  ", 1, 2},
      {"xtransfer \" % r\" from file A to file B ;", " % r", 1, 2},
      {"xtransfer \"hd\" from file A to updated file ;", "hd  ", 1, -1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    auto& t = tables::pvinc5;
    t.NUMTR = 0;
    const Outcome o = check(c.text);
    EXPECT_EQ(o.err, "");
    EXPECT_EQ(o.out, "");
    EXPECT_EQ(o.trno, 1);
    EXPECT_EQ(t.NUMTR, 1);
    EXPECT_EQ(t.trhd(1), c.header);
    EXPECT_EQ(t.trfln1(1), c.from);
    EXPECT_EQ(t.trfln2(1), c.to);
  }
}

// Semantic checks go on after a first problem: TN as the source is reported both as not a Header
// Array file and as not old, and Z and Y count as two unknown files. The statement without its ';'
// is the one row that sets eot.
TEST_F(Transfers, RefusedStatements) {
  struct Case {
    std::string text;
    int syntax, semantic, eot;
    std::vector<std::string> messages;
  };
  const std::vector<Case> cases = {
      {"xtransfer unwritten from file A to updated file ;", 0, 1, 0,
       {" \"Transfer Unwritten from File xx to Updated File\" is not allowed.",
        "  Use \"Transfer Unread (etc)\" instead."}},
      {"xtransfer \"ABCDE\" from file A to file B ;", 0, 1, 0, {" Headers are limited to 4 characters."}},
      {"xtransfer \"\" from file A to file B ;", 0, 1, 0, {" Headers must contain an nonblank character."}},
      {"xtransfer \"  \" from file A to file B ;", 0, 1, 0, {" Headers must contain an nonblank character."}},
      {"xtransfer \"h\" from file B to file N ;", 0, 1, 0, {" Old file required here."}},
      {"xtransfer \"h\" from file A to file A ;", 0, 1, 0, {" New file required here."}},
      {"xtransfer \"h\" from file T to file B ;", 0, 1, 0,
       {" Transfer statements only apply to Header Array files.", "  Logical file \"T\" is not a Header Array file."}},
      {"xtransfer \"h\" from file TN to file B ;", 0, 2, 0,
       {"  Logical file \"TN\" is not a Header Array file.", " Old file required here."}},
      {"xtransfer \"h\" from file Z to file Y ;", 0, 2, 0, {" Unknown logical file."}},
      {"xtransfer \"h\" from files A to file B ;", 1, 0, 0, {" Expecting 'FILE'."}},
      {"xtransfer \"h\" of file A to file B ;", 1, 0, 0, {" Expecting 'FROM'."}},
      {"xtransfer \"h\" from file A into file B ;", 1, 0, 0, {" Expecting 'TO'."}},
      {"xtransfer \"h\" from file A to update file ;", 1, 0, 0, {}},
      {"xtransfer \"h\" from file A to updated files ;", 1, 0, 0, {" Expecting 'FILE'."}},
      {"xtransfer 12 from file A to file B ;", 1, 0, 0, {" Expecting header or \"UNREAD\" or \"UNWRITTEN\"."}},
      {"xtransfer everything from file A to file B ;", 1, 0, 0, {" Expecting header or \"UNREAD\" or \"UNWRITTEN\"."}},
      {"xtransfer \"h\" from file \"A\" to file B ;", 1, 0, 0, {" Expecting logical name of file original data is on."}},
      {"xtransfer \"h\" from file A to file \"B\" ;", 1, 0, 0,
       {" Expecting logical name of file data is to be transferred to."}},
      {"xtransfer \"h\" from file A to file B", 1, 0, 1, {" Expecting ';'."}},
      {"xtransfer \"h\" from file A to file B C ;", 1, 0, 0, {" Expecting ';'."}},
      {"xtransfer \"h\" from file A to updated file B ;", 1, 0, 0, {" Expecting ';'."}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    auto& t = tables::pvinc5;
    t.NUMTR = 0;
    const Outcome o = check(c.text);
    EXPECT_EQ(o.err, "");
    xstest::expect_reports(o, c.syntax, c.semantic, c.messages);
    EXPECT_EQ(o.eot, c.eot);
    EXPECT_EQ(o.trno, 0);
    EXPECT_EQ(t.NUMTR, 0);
  }
  // The header goes into the row after the last counted one before the statement is known to be
  // good. NUMTR was not raised, so that row does not count and a later statement can overwrite it.
  EXPECT_EQ(tables::pvinc5.trhd(1), "h   ");
}

// A clash depends on the target file and the header, compared without regard to case, so "abcd"
// meets the earlier ABCD on B. The write of WRIT is to file 4, which is N. The read of RD01 is
// from file 1, so it clashes with a transfer to the updated version of A.
TEST_F(Transfers, ConflictsWithEarlierWritesTransfersAndReads) {
  auto& t = tables::pvinc5;
  auto& rd = tables::pvinc1;
  t.NUMWR = 1;
  t.wrfln(1) = 4;
  t.wrhd(1) = "WRIT";
  rd.NUMRD = 1;
  rd.rdfln(1) = 1;
  rd.rdhd(1) = "RD01";
  Outcome o = check("xtransfer \"ABCD\" from file A to file B ;");
  ASSERT_EQ(o.trno, 1);
  struct Case {
    std::string text;
    std::string message;
  };
  const std::vector<Case> cases = {
      {"xtransfer \"abcd\" from file A to file B ;", " A previous TRANSFER statement writes to the"},
      {"xtransfer \"writ\" from file A to file N ;", " A previous WRITE statement writes to the"},
      {"xtransfer \"rd01\" from file A to updated file ;", " A previous READ statement means is a write to the"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    o = check(c.text);
    EXPECT_EQ(o.semantic, 1) << o.out;
    EXPECT_TRUE(krtest::has(o.out, c.message)) << o.out;
    EXPECT_EQ(o.trno, 0);
    EXPECT_EQ(t.NUMTR, 1);
  }
  // The same header to another file is no conflict.
  o = check("xtransfer \"rd01\" from file A to file B ;");
  // The refused statements used up no rows, so this one gets row 2.
  EXPECT_EQ(o.trno, 2);
}

TEST_F(Transfers, AFullTableIsAParameterProblem) {
  // The fixture made room for three transfers, so a count of 3 leaves none. The problem comes back
  // in err, which statements refused for their content leave empty.
  tables::pvinc5.NUMTR = 3;
  const Outcome o = check("xtransfer \"ABCD\" from file A to file B ;");
  EXPECT_EQ(o.err, "E-Parameter value problem");
  EXPECT_TRUE(krtest::has(o.out, "(Parameter problem with 'MMNTR'.)")) << o.out;
  EXPECT_EQ(tables::pvinc5.NUMTR, 3);
}

// Each transfer is two records: four blanks and "tr", then four blanks, the header and the two
// file numbers. The writer does not repeat the checker's tests: a transfer from 2 to 5 would be
// refused in a statement, as B is a new file, yet it is written here.
TEST_F(Transfers, Records) {
  struct Case {
    const char* header;
    int from, to;
  };
  const std::vector<Case> cases = {{"ABCD", 2, 5}, {" % r", 3, -3}, {" % w", 1, 4}, {"ab", 1, 2}};
  auto& t = tables::pvinc5;
  t.NUMTR = 1;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.header);
    t.trhd(1) = kr::pad(c.header, 4);
    t.trfln1(1) = c.from;
    t.trfln2(1) = c.to;
    std::string err;
    EXPECT_EQ(written(1, err), framed("    tr") + framed("    " + kr::pad(c.header, 4) + i4(c.from) + i4(c.to)));
    EXPECT_EQ(err, "");
  }
}

TEST_F(Transfers, WriteFailureAndTheCodeWritingBranch) {
  tables::pvinc5.NUMTR = 1;
  std::string err;
  // This test opens no file on unit 77, so the write fails and the message names the routine.
  std::string out = krtest::capture([&] { fbcdtr(77, 1, false, err); });
  EXPECT_EQ(err, "E-WRITE ERROR");
  EXPECT_TRUE(krtest::has(out, "(ERROR RETURN FROM ROUTINE: FBCDTR)")) << out;
  err.clear();
  // The unit is just as unusable here, but the error is a different one: with true the call itself
  // is refused.
  out = krtest::capture([&] { fbcdtr(77, 1, true, err); });
  EXPECT_EQ(err, "E-Routine should not be called");
}

}  // namespace
