// Argument lists of the object of an extra WRITE or DISPLAY.
#include <string>
#include <vector>

#include "extra_statements/arguments.h"
#include "tables/pvinc5.h"
#include "tables/stores.h"
#include "xs_fixture.h"

namespace {

using namespace extra_statements;

// Runs the argument reader on short texts against three coefficients and one variable. A test
// first activates the indices a quantifier would supply, then calls args, and checks the returned
// list, the tokens and the printed errors.
class Arguments : public xstest::XsTest {
 protected:
  void SetUp() override {
    XsTest::SetUp();
    std::string err;
    make_tables(10, 20);
    add_set("COM", 'f', {"agric", "mfg", "svces"});  // 1
    add_set("REG", 'f', {"eu", "usa"});              // 2
    add_set("SUBC", 'f', {"agric", "mfg"});          // 3, in COM
    add_set("RD", 'r', {});                          // 4
    add_set("TIME", 'i', {});                        // 5
    tables::pvinc5.sttp(5) = 'i';
    auto& m = tables::pvinc5;
    m.NUMSS = 1;
    // Relation 1 puts SUBC inside COM; this is what lets an index over SUBC stand in a COM
    // argument.
    m.ssltsn(1) = 3;
    m.ssbgsn(1) = 1;
    m.sspostsim(1) = 'n';
    // Coefficients: 1 X(COM, REG), 2 Y(RD), 3 Z(TIME); variable 1 v(COM).
    csnind = kr::Vec1<int>(3, 0);
    csstnp = kr::Vec1<int>(3, 0);
    csstn = kr::Vec1<int>(4, 0);
    // The csstn entries are shared out in order: 1-2 to X, 3 to Y and 4 to Z, with csstnp giving
    // each start.
    csnind(1) = 2, csstnp(1) = 1, csstn(1) = 1, csstn(2) = 2;
    csnind(2) = 1, csstnp(2) = 3, csstn(3) = 4;
    csnind(3) = 1, csstnp(3) = 4, csstn(4) = 5;
    vcnind = kr::Vec1<int>(1, 1);
    vcstnp = kr::Vec1<int>(1, 1);
    vcstn = kr::Vec1<int>(1, 1);
    // Only pointers are kept here, so the vectors must stay in place as members for as long as the
    // tables are used.
    at = ArgTables{&csnind, &csstnp, &csstn, &vcnind, &vcstnp, &vcstn};
    indices.capacity = 10;
    active.capacity = 7;
    tl.capacity = 100;
  }
  // Makes the index active over the set, as a quantifier does.
  void activate(const char* name, int set) {
    int ix = 0;
    std::string err;
    fbsmix(name, ctx, ix, indices, active, err);
    // The set goes to the newest active index, so this has to follow the call that adds it.
    active.set(active.count) = set;
  }
  struct Result {
    ArgList a;
    std::string out, err;
    int syntax = 0, semantic = 0;
  };
  Result args(const std::string& text, int objno = 1, char kind = 'c') {
    // The leading X takes the place of the object's name, which the caller would have read
    // already.
    use({"X " + text});
    fbsdi.pos = cm.cmst(1);  // just after the object's name
    Result r;
    r.out = krtest::capture([&] { fbsga("wr", objno, kind, r.a, at, indices, active, tl, ctx, r.err); });
    // Errors in the text are printed and counted here, whereas r.err carries internal failures and
    // stays empty even for refused lists.
    r.syntax = krtest::count_of(r.out, "%% Syntax error");
    r.semantic = krtest::count_of(r.out, "%% Semantic error");
    return r;
  }
  kr::Vec1<int> csnind, csstnp, csstn, vcnind, vcstnp, vcstn;
  ArgTables at;
  IndexTable indices;
  ActiveIndices active;
  TokenList tl;
};

TEST_F(Arguments, WholeOrPartOfTheObject) {
  struct Case {
    const char* what;
    std::vector<std::pair<const char*, int>> quantifiers;
    std::string text;
    int objno;
    char wtype;
    int nargs;
    std::vector<std::string> tokens;
  };
  // Type 'a' means the whole object and 's' a part of it. For ("MFG", r) the element is number 2
  // of set 1, giving E2 and S1, and r is the first active index, giving I1. The "R" in the subset
  // case shows that case is ignored in index names.
  const std::vector<Case> cases = {
      {"no list", {}, "to file x ;", 1, 'a', 0, {}},
      {"declared sets", {{"c", 1}, {"r", 2}}, "(c, r) ;", 1, 'a', 2, {"I1  ", "I2  "}},
      {"proper subset", {{"s", 3}, {"r", 2}}, "(s, R) ;", 1, 's', 2, {"I1  ", "I2  "}},
      {"an element", {{"r", 2}}, "(\"MFG\", r) ;", 1, 's', 2, {"E2  ", "S1  ", "I1  "}},
      {"element of a run-time set", {}, "(\"x\")", 2, 's', 1, {"E1  ", "S6  "}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // Emptying the three lists makes index numbers start again at I1 and keeps tokens of the
    // previous case out of the comparison.
    indices.count = 0;
    active.count = 0;
    tl.count = 0;
    for (const auto& [n, s] : c.quantifiers) activate(n, s);
    const Result r = args(c.text, c.objno);
    EXPECT_EQ(r.err, "");
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(r.a.wtype, c.wtype);
    EXPECT_EQ(r.a.nargs, c.nargs);
    EXPECT_EQ(r.a.stop, 0);
    std::vector<std::string> got;
    for (int k = 1; k <= tl.count; ++k) got.push_back(tl.tk(k));
    EXPECT_EQ(got, c.tokens);
  }
  // The list was read up to its ")": the next token is the caller's.
  Token t;
  // The last case has nothing after its ")", so the reader now meets the end of the input and
  // returns kind 'f'.
  std::string err;
  fbsnt2(t, ctx, err);
  EXPECT_EQ(t.kind, 'f');
}

TEST_F(Arguments, RefusedLists) {
  struct Case {
    std::vector<std::pair<const char*, int>> quantifiers;
    std::string text;
    int objno;
    int syntax, semantic, stop, eoi;
    std::vector<std::string> messages;
  };
  // Semantic errors alone leave stop at 0, while a syntax error sets it to 1. The end-of-input
  // flag eoi is 1 just where the text breaks off after "," or "-". In "(r, r)" two errors are due:
  // the first r ranges over REG where COM is needed, and the second repeats an index.
  const std::vector<Case> cases = {
      {{{"c", 1}}, ";", 1, 0, 1, 0, 0, {" ALL index 'c' expected in one argument."}},
      {{{"c", 1}}, "(\"agric\", \"eu\") ;", 1, 0, 1, 0, 0, {" ALL index 'c' expected in one argument."}},
      {{{"c", 1}}, "(c) ;", 1, 0, 1, 0, 0, {" Expected 2 argument(s), but found 1."}},
      {{{"r", 2}}, "(r, r) ;", 1, 0, 2, 0, 0,
       {" Expected index to range over (a subset of) 'COM'.", " Repeated indices not allowed here."}},
      {{}, "(c, \"eu\") ;", 1, 0, 1, 0, 0, {" Index is not active."}},
      {{}, "(\"food\", \"eu\") ;", 1, 0, 1, 0, 0, {" Expected an element of the set 'COM'."}},
      {{}, "(\"a\",\"a\",\"a\",\"a\",\"a\",\"a\",\"a\",\"a\",\"a\") ;", 0, 0, 1, 0, 0,
       {" Number of arguments must not exceed 7."}},
      {{{"c", 1}}, "(c ;", 1, 1, 0, 1, 0, {" Expecting ',' or ')' to end an argument."}},
      {{{"c", 1}}, "(c,", 1, 1, 0, 1, 1, {" Expecting a set mapping, index or element name."}},
      // The look-ahead for an offset meets the bad character first: it is reported twice.
      {{{"c", 1}}, "(c ~", 1, 2, 0, 1, 0, {" Expecting ',' or ')' to end an argument."}},
      {{{"c", 1}}, "~", 1, 1, 1, 1, 0, {" ALL index 'c' expected in one argument."}},
      {{{"c", 1}, {"r", 2}}, "(c+1, r) ;", 1, 0, 2, 0, 0,
       {" Index offsets [that is, index+integer or index-integer] are not allowed\n   in a READ, WRITE, DISPLAY, "
        "nor on the LHS of a FORMULA(INITIAL).",
        " Index offsets only allowed for indices ranging over an intertemporal set."}},
      {{{"t", 5}}, "(t-x) ;", 3, 0, 2, 0, 0, {" Expecting an integer as part of intertemporal index."}},
      {{{"t", 5}}, "(t-", 3, 1, 1, 1, 1, {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    reset_checker_state();
    // Semantic checking is switched on again after each reset, since most cases expect semantic
    // errors.
    pflgl.semchk = true;
    indices.count = 0;
    active.count = 0;
    tl.count = 0;
    for (const auto& [n, s] : c.quantifiers) activate(n, s);
    // Object number 0 goes with a blank kind: no declared arguments are compared, yet the limit of
    // 7 still applies.
    const Result r = args(c.text, c.objno, c.objno == 0 ? ' ' : 'c');
    EXPECT_EQ(r.err, "");
    EXPECT_EQ(r.syntax, c.syntax) << r.out;
    EXPECT_EQ(r.semantic, c.semantic) << r.out;
    EXPECT_EQ(r.a.stop, c.stop);
    EXPECT_EQ(r.a.eoi, c.eoi);
    // The surrounding line breaks make the match cover whole messages, not just a part of a longer
    // line.
    for (const auto& m : c.messages) EXPECT_TRUE(krtest::has(r.out, "\n " + m + "\n")) << r.out;
  }
}

TEST_F(Arguments, NoTokensAfterAnErrorInThePass) {
  activate("r", 2);
  activate("c", 1);
  const Result r = args("(r, c) ;");  // both arguments are refused
  EXPECT_EQ(r.semantic, 2) << r.out;
  EXPECT_EQ(tl.count, 0);
  // Both flags are put back by hand because the refused list counts as an error in the pass. The
  // indices are still active, so the same two names in the right order now give two tokens.
  pflgl.noerr = true;
  fbsdl.valid = true;
  const Result r2 = args("(c, r) ;");
  EXPECT_EQ(r2.out, "");
  EXPECT_EQ(tl.count, 2);
}

TEST_F(Arguments, PostsimRelationsCountOnlyInPostsimStatements) {
  // The relation that puts SUBC in COM is now marked Postsim, so the ordinary statement below must
  // not rely on it.
  tables::pvinc5.sspostsim(1) = 'y';
  activate("s", 3);
  activate("r", 2);
  Result r = args("(s, r) ;");
  EXPECT_TRUE(krtest::has(r.out, " Expected index to range over (a subset of) 'COM'.")) << r.out;
  reset_checker_state();
  pflgl.semchk = true;
  // Once the current statement is a Postsim one the same list is accepted, and as SUBC is smaller
  // than COM the type is 's'.
  fbsdc2.current = 'y';
  r = args("(s, r) ;");
  EXPECT_EQ(r.out, "");
  EXPECT_EQ(r.a.wtype, 's');
}

TEST_F(Arguments, MisusedObjectKinds) {
  use({"(c)"});
  ArgList a;
  std::string err;
  krtest::capture([&] { fbsga("wr", 1, 'x', a, at, indices, active, tl, ctx, err); });
  EXPECT_EQ(err, "E-Unexpected WHICH");
  // Cleared so that the second message cannot be left over from the first call. A blank kind is
  // refused here because it comes with object number 1, not 0.
  err.clear();
  krtest::capture([&] { fbsga("wr", 1, ' ', a, at, indices, active, tl, ctx, err); });
  EXPECT_EQ(err, "E-Unexpected value of WHICH");
}

}  // namespace
