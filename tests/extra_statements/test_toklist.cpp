// The token list: records of each kind, decoding, constructs walked back,
// and the same list on a direct-access file.
#include <string>
#include <tuple>
#include <vector>

#include "extra_statements/checker.h"
#include "extra_statements/toklist.h"
#include "xs_fixture.h"

namespace {

using namespace extra_statements;
using xstest::XsTest;

// Checks how tokens become four-character records and how they are read back. Tests append tokens
// one after another, moving a running count on by the records each one used, then walk the list
// with fbnxpt token by token or with fbnxt2 as whole constructs. Both readers give back the
// position where the next call has to start. Positions count from 1; unit 0 keeps the list in
// memory, and another unit puts it on a file.
class TokenList : public XsTest {
 protected:
  TokenArray tk;
  int last = 0;
  // Appends one token to the list in memory.
  void add(const char* kind, int ival, const std::string& text = "") {
    std::string err;
    int n = 0;
    fbttk(0, 100, "MMREC", tk, last + 1, kind, ival, text, n, err);
    // A failed ASSERT leaves only this helper, not the test that called it, so last stays put and
    // the test goes on with a shorter list.
    ASSERT_EQ(err, "");
    last += n;
  }
  std::vector<std::string> records() const {
    std::vector<std::string> r;
    for (int k = 1; k <= last; ++k) r.push_back(tk(k));
    return r;
  }
};

// A record is a kind letter and three characters. A longer number ends its first record with '*'
// and puts its last three digits in the next: 12345 becomes "S12*" and "345 ". Text instead opens
// each further record with '*', so the nine characters of "Long name" fill three records.
TEST_F(TokenList, RecordsOfEachToken) {
  struct Case {
    const char* kind;
    int ival;
    std::string text;
    std::vector<std::string> recs;
  };
  const std::vector<Case> cases = {
      {"st", 7, "", {"S7  "}},
      {"st", 12345, "", {"S12*", "345 "}},
      {"st", -42, "", {"S-42"}},
      {"el", -4242, "", {"E-4*", "242 "}},
      {"rv", 0, "", {"C0  "}},
      {"ar", 1, "", {"A1  "}}, {"vv", 2, "", {"V2  "}}, {"ln", 3, "", {"F3  "}}, {"in", 4, "", {"I4  "}},
      {"jn", 5, "", {"J5  "}}, {"os", -1, "", {"o-1 "}}, {"i*", 6, "", {"i6  "}}, {"j*", 7, "", {"j7  "}},
      {"ex", 8, "", {"e8  "}}, {"df", 9, "", {"d9  "}}, {"mp", 10, "", {"m10 "}}, {"np", 11, "", {"n11 "}},
      {"hd", 0, "ABCD", {"HABC", "*D  "}},
      {"lg", 0, "Long name", {"LLon", "*g n", "*ame"}},
      {"rc", 0, "ab", {"Rab "}}, {"fn", 0, "f", {"ff  "}},
      {"op", 0, "SUM", {"OSUM"}},
      {"op", 0, "BWRIT", {"XBWR"}},
      {"op", 0, "(", {"O(  "}},
      {"$p", 0, "ignored", {"p   "}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.kind) + " " + std::to_string(c.ival) + " " + c.text);
    tk = TokenArray();
    last = 0;
    add(c.kind, c.ival, c.text);
    EXPECT_EQ(records(), c.recs);
  }
}

// 12345 needs two records, so starting at 10 with a capacity of 10 it would run into record 11.
// The 129 characters would take 43 records, well inside the capacity of 100, so that refusal comes
// from the text's length.
TEST_F(TokenList, RefusalsAndCounting) {
  struct Case {
    const char* kind;
    int ival;
    std::string text;
    int pos, cap;
    const char* capname;
    std::string err;
  };
  const std::vector<Case> cases = {
      {"st", 1234567, "", 1, 10, "MMREC", "E-TKINT too large"},
      {"hd", 0, std::string(129, 'x'), 1, 100, "MMREC", "E-TKCHA2 too short"},
      {"zz", 1, "", 1, 10, "MMREC", "E-Unexpected TKTPE"},
      {"st", 1, "", 0, 10, "MMREC", "E-Impossible starting position"},
      {"st", 1, "", 12, 10, "MMREC", "E-Impossible starting position"},
      {"st", 12345, "", 10, 10, "MMREC", "E-Parameter value problem"},
      {"st", 1, "", 1, 10, "OTHER", "E-Routine should not be called"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.err);
    std::string err;
    int n = 0;
    tk = TokenArray();
    krtest::capture([&] { fbttk(0, c.cap, c.capname, tk, c.pos, c.kind, c.ival, c.text, n, err); });
    EXPECT_EQ(err, c.err);
  }
  // Counting stores nothing.
  std::string err;
  int n = 0;
  tk = TokenArray();
  // Ten characters at three to a record make four records, the last holding a single character.
  fbttk0(0, 10, "MMREC", tk, 1, "lg", 0, "ten chars!", n, true, err);
  EXPECT_EQ(n, 4);
  EXPECT_EQ(tk.size(), 0);
  EXPECT_EQ(err, "");
  // One more record than fits at the last place: refused with the capacity's name.
  const std::string out = krtest::capture([&] { fbttk1(0, 3, "MMREC", tk, 3, "hd", 0, "ABCD", n, err); });
  EXPECT_EQ(err, "E-Parameter value problem");
  EXPECT_TRUE(krtest::has(out, "(Parameter problem with 'MMREC'.)")) << out;
}

// An index with an offset is written as two records, "J3  " and "o-1 ", but comes back as one "in"
// token with value 3 and offset -1. An operator stored as "XBWR" comes back under its full name,
// BWRIT.
TEST_F(TokenList, WalkedBackTokenByToken) {
  int n = 0;
  std::string err;
  add("op", 0, "BWRIT");
  add("st", 12345);
  add("st", -42);
  add("hd", 0, "ABCD");
  fbtio(0, 100, "MMREC", tk, last + 1, false, 3, -1, n, err);
  last += n;
  EXPECT_EQ(n, 2);
  EXPECT_EQ(tk(last - 1), "J3  ");
  EXPECT_EQ(tk(last), "o-1 ");
  fbtio(0, 100, "MMREC", tk, last + 1, true, 4, 0, n, err);
  last += n;
  add("op", 0, "SUM");
  add("$p", 0);
  struct Want {
    std::string kind;
    int value, offset;
    std::string text;
  };
  // Text comes back in whole records of three characters, so "ABCD" gains two trailing blanks and
  // "$p" returns three.
  const std::vector<Want> want = {{"op", 0, 0, "BWRIT"}, {"st", 12345, 0, ""}, {"st", -42, 0, ""},
                                  {"hd", 0, 0, "ABCD  "}, {"in", 3, -1, ""},   {"i*", 4, 0, ""},
                                  {"op", 0, 0, "SUM"},    {"$p", 0, 0, "   "}};
  int pos = 1;
  for (const auto& w : want) {
    SCOPED_TRACE(w.kind);
    int next = 0, value = 0, offset = 0, tlen = 0;
    std::string kind, text;
    fbnxpt(0, tk, pos, last, next, kind, value, offset, text, tlen, 132, err);
    ASSERT_EQ(err, "");
    EXPECT_EQ(kind, w.kind);
    EXPECT_EQ(value, w.value);
    EXPECT_EQ(offset, w.offset);
    if (!w.text.empty()) {
      EXPECT_EQ(text, w.text);
    }
    pos = next;
  }
  // Ending one past the last record shows that the eight tokens together used up the whole list.
  EXPECT_EQ(pos, last + 1);
}

// A '*' closing a number promises another record, so "S12*" alone fails. "J" needs an "o" record
// next, so it fails both before "S" and at the end of the list. For text, three records need nine
// characters against a limit of 6, and two need six against 5, each with its own error.
TEST_F(TokenList, DamagedListsAreInternalErrors) {
  struct Case {
    std::vector<std::string> recs;
    int maxtext;
    std::string err;
  };
  const std::vector<Case> cases = {
      {{"Z1  "}, 132, "E-Unexpected next token"},
      {{"XQQQ"}, 132, "E-Unexpected operator"},
      {{"J3  ", "S1  "}, 132, "E-Expected offset"},
      {{"J3  "}, 132, "E-Expected offset"},
      {{"S12*"}, 132, "E-MAXPOS too small"},
      {{"HABC", "*DEF", "*GHI"}, 6, "E-No room for continuation"},
      {{"HABC", "*DEF"}, 5, "E-CHAR not long enough"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.err);
    tk = TokenArray(c.recs.size());
    for (std::size_t k = 0; k < c.recs.size(); ++k) tk(long(k) + 1) = c.recs[k];
    int next = 0, value = 0, offset = 0, tlen = 0;
    std::string kind, text, err;
    krtest::capture(
        [&] { fbnxpt(0, tk, 1, int(c.recs.size()), next, kind, value, offset, text, tlen, c.maxtext, err); });
    EXPECT_EQ(err, c.err);
  }
}

// Adds small tables for fbnxt2 to consult: three sets of sizes 3, 2 and 4, the third not fixed,
// and the argument counts of the coefficients. The ranges tested below follow from these numbers.
class Constructs : public TokenList {
 protected:
  void SetUp() override {
    TokenList::SetUp();
    stsize = kr::Vec1<int>(3, 0);
    stsize(1) = 3;
    stsize(2) = 2;
    stsize(3) = 4;
    stelst = kr::Vec1<char>(3, 'f');
    stelst(3) = 'r';
    stnm = kr::Vec1<std::string>(3, "");
    stnm(1) = "COM";
    stnm(2) = "REG";
    stnm(3) = "RD";
    csnind = kr::Vec1<int>(2, 2);
    vcnind = kr::Vec1<int>(1, 1);
    t = ConstructTables{3, &stsize, &stelst, &stnm, &csnind, &vcnind};
  }
  kr::Vec1<int> stsize, csnind, vcnind;
  kr::Vec1<char> stelst;
  kr::Vec1<std::string> stnm;
  ConstructTables t;
  std::vector<int> mpnum, mpoff;
};

TEST_F(Constructs, QuantifiersArgumentListsAndItems) {
  std::string err;
  int n = 0;
  add("op", 0, "ALL");
  add("i*", 2);
  add("st", 1);
  add("op", 0, "BCOND");
  add("rv", 1);  // two arguments: a mapped index and an element of REG
  add("mp", 5);
  add("in", 2);
  add("el", 2);
  add("st", 2);
  add("$p", 0);
  fbtio(0, 100, "MMREC", tk, last + 1, false, 1, 2, n, err);
  last += n;
  add("st", 1);
  add("el", 3);
  add("st", 1);
  add("op", 0, ";");
  int pos = 1;
  Construct c;
  fbnxt2(0, tk, last, pos, c, mpnum, mpoff, 10, "MMMP", t, err);
  ASSERT_EQ(err, "");
  EXPECT_EQ(c.kind, "op");
  // The quantified index 2 comes back negated, and cond is 1 because a BCOND follows. That
  // operator is noticed but not consumed, so the next call returns it.
  EXPECT_EQ(c.value, -2);
  EXPECT_EQ(c.set, 1);
  EXPECT_EQ(c.cond, 1);
  fbnxt2(0, tk, last, pos, c, mpnum, mpoff, 10, "MMMP", t, err);  // BCOND itself
  EXPECT_EQ(c.text, "BCOND");
  fbnxt2(0, tk, last, pos, c, mpnum, mpoff, 10, "MMMP", t, err);
  ASSERT_EQ(err, "");
  EXPECT_EQ(c.kind, "rv");
  EXPECT_EQ(c.nargs, 2);
  // One letter for each argument: 'i' for the index, 'e' for the element. argnmp counts the maps
  // applied to each, here one and none, while the map numbers themselves collect in mpnum.
  EXPECT_EQ(std::string(c.argtype.begin(), c.argtype.end()), "ie");
  EXPECT_EQ(c.argnum, (std::vector<int>{2, 2}));
  EXPECT_EQ(c.argnmp, (std::vector<int>{1, 0}));
  EXPECT_EQ(mpnum, std::vector<int>{5});
  fbnxt2(0, tk, last, pos, c, mpnum, mpoff, 10, "MMMP", t, err);
  ASSERT_EQ(err, "");
  EXPECT_EQ(c.kind, "$p");
  EXPECT_EQ(c.argoff, std::vector<int>{2});
  EXPECT_EQ(c.set, 1);
  fbnxt2(0, tk, last, pos, c, mpnum, mpoff, 10, "MMMP", t, err);
  ASSERT_EQ(err, "");
  // An element standing alone with its set is reported as "ie". Element 3 is the largest that set
  // 1 allows.
  EXPECT_EQ(c.kind, "ie");
  EXPECT_EQ(c.argtype, std::vector<char>{'e'});
  EXPECT_EQ(c.elset, std::vector<int>{1});
  fbnxt2(0, tk, last, pos, c, mpnum, mpoff, 10, "MMMP", t, err);
  EXPECT_EQ(c.kind, "op");
  EXPECT_EQ(pos, last + 1);
}

// Set 4 is out of range because there are three sets, and element 3 because set 2 has size 2. The
// room for maps is 1 here, so the second map of the "rv" -1 row does not fit.
TEST_F(Constructs, RefusedConstructs) {
  struct Tok {
    const char* kind;
    int ival;
    const char* text;
  };
  struct Case {
    std::vector<Tok> toks;
    std::string err;
  };
  const std::vector<Case> cases = {
      {{{"op", 0, "ALL"}, {"st", 1, ""}}, "E-Index expected"},
      {{{"op", 0, "ALL"}, {"in", 1, ""}, {"in", 1, ""}}, "E-Set expected"},
      {{{"i*", 1, ""}}, "E-Index pointers not expected here"},
      {{{"vv", 1, ""}, {"st", 1, ""}}, "E-Unexpected TKTP1: st"},
      {{{"el", 1, ""}, {"in", 1, ""}}, "E-Expect set following element"},
      {{{"el", 1, ""}, {"st", 4, ""}}, "E-ELSTN out of range"},
      {{{"el", 1, ""}, {"st", 3, ""}}, "E-STELST not fixed"},
      {{{"el", 3, ""}, {"st", 2, ""}}, "E-IEINT(INDREC) out of range"},
      {{{"$p", 0, ""}, {"in", 1, ""}, {"in", 1, ""}}, "E-Expect set for $POS"},
      {{{"rv", 0, ""}, {"mp", 1, ""}, {"mp", 2, ""}, {"in", 1, ""}}, ""},  // no arguments: the maps are not read
      {{{"rv", -1, ""}, {"mp", 1, ""}, {"mp", 2, ""}, {"in", 1, ""}}, "E-Parameter value problem"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.err);
    tk = TokenArray();
    last = 0;
    for (const auto& k : c.toks) add(k.kind, k.ival, k.text);
    mpnum.clear();
    mpoff.clear();
    std::string err;
    int pos = 1;
    Construct con;
    krtest::capture([&] { fbnxt2(0, tk, last, pos, con, mpnum, mpoff, 1, "MMMP", t, err); });
    EXPECT_EQ(err, c.err);
  }
}

// With a real unit the records go to the file, and the capacity of 0 passed here does not stop the
// writes. 12345 takes records 1 and 2 and the header 3 and 4, so the operator starts at 5.
TEST_F(TokenList, ListOnADirectAccessFile) {
  krtest::TempDir dir;
  std::string err;
  const int unit = direct_file("tokens.tmp", 4);
  int n = 0, pos = 1;
  for (auto [kind, ival, text] : std::vector<std::tuple<const char*, int, const char*>>{
           {"st", 12345, ""}, {"hd", 0, "ABCD"}, {"op", 0, "EWRIT"}}) {
    fbttk1(unit, 0, "MMREC", tk, pos, kind, ival, text, n, err);
    pos += n;
  }
  ASSERT_EQ(err, "");
  EXPECT_EQ(tk.size(), 0);  // nothing in memory
  int next = 0, value = 0, offset = 0, tlen = 0;
  std::string kind, text;
  fbnxpt(unit, tk, 1, pos - 1, next, kind, value, offset, text, tlen, 132, err);
  EXPECT_EQ(value, 12345);
  fbnxpt(unit, tk, next, pos - 1, next, kind, value, offset, text, tlen, 132, err);
  EXPECT_EQ(text, "ABCD  ");
  fbnxpt(unit, tk, next, pos - 1, next, kind, value, offset, text, tlen, 132, err);
  EXPECT_EQ(text, "EWRIT");
  EXPECT_EQ(err, "");
}

}  // namespace
