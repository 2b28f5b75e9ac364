// Quantifiers: the look-ahead, one quantifier read and checked, and the
// activation of its index.
#include <string>
#include <vector>

#include "extra_statements/quantifiers.h"
#include "xs_fixture.h"

namespace {

using namespace extra_statements;

// Checks the two stages of reading a quantifier: fbsiq looks ahead and answers whether one starts
// here, and fbsgq reads one, looks up its set, numbers and activates its index and adds its tokens
// to tl. The tables are members, so index numbers, active indices and tokens build up over several
// reads within a test. Input faults appear as printed reports; err is for a full table or a bad
// argument.
class Quantifiers : public xstest::XsTest {
 protected:
  void SetUp() override {
    XsTest::SetUp();
    // Set numbers are positions in this table, so COM is set 1 and REG is set 2. The names are
    // blank-padded to 12 characters.
    names = kr::Vec1<std::string>(2, "");
    names(1) = kr::pad("COM", 12);
    names(2) = kr::pad("REG", 12);
    sets = NameTable{2, 2, &names};
    indices.capacity = 5;
    active.capacity = 3;
    tl.capacity = 50;
  }
  struct Result {
    Quantifier q;
    int eoi = 0, errflag = 0;
    std::string out, err;
  };
  // Starts a new text but leaves indices, active and tl as the previous read left them. A test
  // that wants a fresh statement must set the counts back itself.
  Result read(const std::string& text, const char* code = "wr") {
    use({text});
    Result r;
    r.out = krtest::capture([&] { fbsgq(code, r.eoi, r.errflag, r.q, indices, active, sets, tl, ctx, r.err); });
    return r;
  }
  kr::Vec1<std::string> names;
  NameTable sets;
  IndexTable indices;
  ActiveIndices active;
  TokenList tl;
};

TEST_F(Quantifiers, LookAhead) {
  struct Case {
    const char* text;
    int n, emet, isq;
  };
  // With 3 as first argument "(All, c, COM)" counts as a quantifier and "(all c" does not, so the
  // comma after the word matters there. Case does not matter, and another word such as "each"
  // gives 0.
  for (const auto& c : std::vector<Case>{{"(all, c, COM)", 2, 0, 1},
                                         {"(All, c, COM)", 3, 0, 1},
                                         {"(all c", 3, 0, 0},
                                         {"(each, c", 2, 0, 0},
                                         {"(", 2, 0, 0},
                                         {"~", 1, 1, 0},
                                         {"VFA(c)", 1, 0, 0}}) {
    SCOPED_TRACE(c.text);
    use({c.text});
    // Starting from -1, which is no valid answer, proves that both results are written even when
    // they are 0.
    int emet = -1, isq = -1;
    std::string err;
    krtest::capture([&] { fbsiq(c.n, emet, isq, ctx, err); });
    EXPECT_EQ(err, "");
    EXPECT_EQ(emet, c.emet);
    EXPECT_EQ(isq, c.isq);
  }
  // The argument may be 1 to 3 in the cases above; 4 is a caller's mistake and comes back in err,
  // not as a report on the text.
  use({"(all"});
  int emet = 0, isq = 0;
  std::string err;
  krtest::capture([&] { fbsiq(4, emet, isq, ctx, err); });
  EXPECT_EQ(err, "E-Unexpected value of NMCHRQ");
}

TEST_F(Quantifiers, OneQuantifierWithItsTokens) {
  const Result r = read("(ALL, c, com) VFA");
  EXPECT_EQ(r.err, "");
  EXPECT_EQ(r.out, "");
  EXPECT_EQ(r.q.index, "c");
  EXPECT_EQ(r.q.setno, 1);
  EXPECT_EQ(r.q.indexno, 1);
  EXPECT_EQ(r.q.cond, 0);
  // One quantifier makes three tokens of four characters: the operator, the index by number and
  // the set by number. "com" is found as set 1 although the table has "COM".
  ASSERT_EQ(tl.count, 3);
  EXPECT_EQ(tl.tk(1), "OALL");
  EXPECT_EQ(tl.tk(2), "I1  ");
  EXPECT_EQ(tl.tk(3), "S1  ");
  EXPECT_EQ(active.count, 1);
  EXPECT_EQ(active.set(1), 1);
  // A second statement: the same name keeps its number, a new one gets the next.
  active.count = 0;
  const Result r2 = read("(all, r, REG) (all, c, COM)");
  EXPECT_EQ(r2.q.indexno, 2);
  int eoi = 0, errflag = 0;
  Quantifier q;
  std::string err;
  // There is no use() before this call, so it goes on in the same text behind the first
  // quantifier. "c" was numbered 1 by the first read and "r" 2, hence the index count stays at 2.
  fbsgq("wr", eoi, errflag, q, indices, active, sets, tl, ctx, err);
  EXPECT_EQ(q.indexno, 1);
  EXPECT_EQ(indices.count, 2);
}

TEST_F(Quantifiers, RefusedQuantifiers) {
  struct Case {
    std::string text;
    int errflag, eoi, syntax, semantic;
    std::string message;
  };
  // errflag is 1 where the form itself breaks and 0 where the quantifier could be read but its
  // content is refused, as with an unknown set or an overlong index name. eoi is 1 only for the
  // text that ends before its ')'.
  const std::vector<Case> cases = {
      {"(all c, COM)", 1, 0, 1, 0, " Expecting ',' as part of a quantifier."},
      {"all, c, COM)", 1, 0, 1, 0, " Expecting '(' as part of a quantifier."},
      {"(every, c, COM)", 1, 0, 1, 0, " Expecting 'ALL' as part of a quantifier."},
      {"(all, 5, COM)", 1, 0, 1, 0, " Expecting 'index name' as part of a quantifier."},
      {"(all, c COM)", 1, 0, 1, 0, " Expecting ',' as part of a quantifier."},
      {"(all, c, \"x\")", 1, 0, 1, 0, " Expecting 'set name' as part of a quantifier."},
      {"(all, c, COM", 1, 1, 1, 0, " Expecting ')' as part of a quantifier."},
      {"(all, c, COM ~", 1, 0, 1, 0, " Expecting ')' as part of a quantifier."},  // one report only
      {"(all, c, COM: x", 0, 0, 0, 1, " Conditionals not allowed here."},
      {"(all, c, NONE)", 0, 0, 0, 1, " Unknown set."},
      {"(all, _c, COM)", 0, 0, 1, 0, " Index names must begin with a letter."},
      {"(all, abcdefghijklm, COM)", 0, 0, 1, 0, " Indices are limited to 12 characters."},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    // Every case needs clean error flags and empty active and token lists, or an earlier refusal
    // would spoil the counts below. The index table is not emptied, and the check after the loop
    // relies on that.
    reset_checker_state();
    pflgl.semchk = true;
    active.count = 0;
    tl.count = 0;
    const Result r = read(c.text);
    EXPECT_EQ(r.err, "");
    EXPECT_EQ(r.errflag, c.errflag);
    EXPECT_EQ(r.eoi, c.eoi);
    EXPECT_EQ(krtest::count_of(r.out, "%% Syntax error"), c.syntax) << r.out;
    EXPECT_EQ(krtest::count_of(r.out, "%% Semantic error"), c.semantic) << r.out;
    EXPECT_TRUE(krtest::has(r.out, "\n " + c.message + "\n")) << r.out;
    EXPECT_EQ(tl.count, 0);  // no tokens once an error has been reported
  }
  // The last case gave a name of 13 characters; it is still entered, cut to its first 12.
  EXPECT_EQ(indices.names(indices.count), "abcdefghijkl");
}

TEST_F(Quantifiers, ConditionFlagAndRepeatedIndex) {
  const Result r = read("(all, c, COM: x");
  EXPECT_EQ(r.q.cond, 1);
  const Result r2 = read("(all, C, REG)");  // "c" is still active: same statement
  EXPECT_TRUE(krtest::has(r2.out, "\n  Index is already active.\n")) << r2.out;
  // "C" and "c" are the same index. The repeat is reported but entered all the same, so the count
  // goes from 1 to 2.
  EXPECT_EQ(active.count, 2);
  // The active list is full.
  active.count = 3;
  // The capacity is 3 and the count was set to 3, so a fourth active index does not fit. This ends
  // in err, unlike the refusals of bad text.
  const Result r3 = read("(all, z, REG)");
  EXPECT_EQ(r3.err, "E-Parameter value problem");
  EXPECT_TRUE(krtest::has(r3.out, "(Parameter problem with 'MMINSK'.)")) << r3.out;
}

}  // namespace
