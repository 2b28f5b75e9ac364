// xwrite and xdisplay statements: the checker's accepted forms with their
// token lists, and its refusals.
#include <string>
#include <vector>

#include "extra_statements/writestmt.h"
#include "rwd_model.h"
#include "tables/pvinc5.h"

namespace {

using namespace extra_statements;
using Tokens = std::vector<std::string>;

// Feeds single xwrite and xdisplay statements to fbsrwd and compares its tokens, results and error
// reports with what is expected. check chooses the statement kind, runs the checker under
// check_statement and returns the results in one Outcome. The token list, the table of writes,
// ndisp and pflgl.noerr live outside the Outcome and carry over from one check to the next within
// a test. The order of statements therefore matters, as later expectations count on earlier
// writes.
class WriteChecker : public xstest::RwdModel {
 protected:
  struct Outcome : xstest::Checked {
    int eoi = 0;
    RwdResult r;
    std::string err;
  };
  Outcome check(const std::string& text) {
    Outcome o;
    const std::string kind = text.rfind("xdisplay", 0) == 0 ? "ds" : "wr";
    // Drops the quantifier indices of the previous statement, which would otherwise still be
    // active in this one.
    active.count = 0;
    // Only the base part of o is assigned. The lambda has by then filled eoi, r and err in the
    // same object, and this assignment leaves them as they are.
    static_cast<xstest::Checked&>(o) =
        check_statement(text, [&] { fbsrwd(kind, o.eoi, ctx, indices, active, tl, ndisp, o.r, o.err); });
    return o;
  }
  int ndisp = 0;
};

TEST_F(WriteChecker, AcceptedStatementsAndTheirTokens) {
  struct Case {
    std::string text;
    Tokens tokens;
    int objno;
    char wtype;
    int fileno;
    std::string header;
  };
  // An argument gives its index, or its element followed by its set: in X(c,"eu") c becomes "in 1"
  // and "eu" becomes "el 1", "st 2". A whole object has an "ar" token instead, and a display has
  // no "ln" token because it names no file.
  const std::vector<Case> cases = {
      {"xwrite X to file OUT header \"AB1\" longname \"the x\" ;",
       {"op BWRIT", "op rv", "op in", "ar 1", "ln 1", "hd AB1", "lg the x", "op EWRIT"}, 1, 'a', 1, "AB1 "},
      {"xwrite (set) com to file out header \"COM\" ;",
       {"op BWRIT", "op st", "op in", "ar -1", "ln 1", "hd COM", "lg", "op EWRIT"}, -1, 'a', 1, "COM "},
      {"xwrite (allsets) to file OUT2 ;", {"op BWRIT", "ar -1", "ln 4", "hd xXaS", "lg", "op EWRIT"}, 0, '?', 4,
       "xXaS"},
      {"xwrite (all,c,COM) X(c,\"eu\") to terminal ;",
       {"op BWRIT", "op ALL", "in 1", "st 1", "op rv", "op in", "rv 1", "in 1", "el 1", "st 2", "op EALL", "ln -1",
        "op EWRIT"},
       1, 's', -1, "    "},
      {"xwrite X(\"mfg\",\"eu\") to file TXT ;",
       {"op BWRIT", "op rv", "op in", "rv 1", "el 2", "st 1", "el 1", "st 2", "ln 2", "op EWRIT"}, 1, 's', 2,
       "    "},
      {"xwrite (BY_ELEMENTS, PostSim) MAP to file OUT header \"MP\" ;",
       {"op BWRIT", "op rv", "op el", "ar 2", "ln 1", "hd MP", "lg", "op EWRIT"}, 2, 'a', 1, "MP  "},
      {"xdisplay X #the x# ;", {"op BDISP", "ar 1", "op EDISP"}, 1, 'a', 0, "    "},
      {"xdisplay (all,r,REG) (postsim) X(\"agric\",r) ;",
       {"op BDISP", "op ALL", "in 2", "st 2", "rv 1", "el 1", "st 1", "in 2", "op EALL", "op EDISP"}, 1, 's', 0,
       "    "},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    // Tokens are appended to tl and counted from 1, so a statement's tokens start one past the old
    // count: the first case adds eight, and the second starts eight further on.
    const int before = tl.count;
    const Outcome o = check(c.text);
    EXPECT_EQ(o.err, "");
    EXPECT_EQ(o.out, "");
    EXPECT_EQ(o.r.objno, c.objno);
    if (c.wtype != '?') {
      EXPECT_EQ(o.r.wtype, c.wtype);
    }
    EXPECT_EQ(o.r.fileno, c.fileno);
    EXPECT_EQ(o.r.header, c.header);
    EXPECT_EQ(o.r.first, before + 1);
    EXPECT_EQ(tokens(o.r.first, o.r.last), c.tokens);
  }
  // Six of the eight cases are xwrite, and only those enter the table of writes; the two displays
  // are counted in ndisp. The third write is the ALLSETS one, whose header xXaS comes from the
  // checker.
  EXPECT_EQ(tables::pvinc5.NUMWR, 6);
  EXPECT_EQ(ndisp, 2);
  EXPECT_EQ(tables::pvinc5.wrhd(3), "xXaS");
}

TEST_F(WriteChecker, ResultsOfPostsimAndLabels) {
  fbsdc2.block = 'y';
  Outcome o = check("xwrite v to file TXT #one# #two# ;");
  xstest::expect_reports(o, 1, 0, {" More than one lot of information given.  All but the first are ignored."});
  EXPECT_EQ(o.r.objkind, 'v');
  // No qualifier was written: the mark comes from block being 'y'.
  EXPECT_EQ(o.r.postsim, 'y');
  EXPECT_EQ(kr::rtrim(o.r.label), "one");
  fbsdc2.block = 'n';
  pflgl.noerr = true;
  o = check("xdisplay (all,c,COM) v(c) ;");
  EXPECT_EQ(o.semantic, 1);
  EXPECT_TRUE(krtest::has(o.out, " A variable must not occur here.")) << o.out;
  // A displayed variable with arguments and no quantifiers keeps its kind.
  fbsdc2.block = 'y';
  o = check("xdisplay v(\"mfg\") ;");
  EXPECT_EQ(o.out, "");
  // The object number is -1 for a variable shown with arguments; its number stands in the "vv 1"
  // token, where a coefficient has "rv 1".
  EXPECT_EQ(o.r.objno, -1);
  EXPECT_EQ(tokens(o.r.first, o.r.last), (Tokens{"op BDISP", "vv 1", "el 2", "st 1", "op EDISP"}));
}

TEST_F(WriteChecker, Refusals) {
  struct Case {
    std::string text;
    // Expected error counts. One statement may count twice, as ALLSETS to the terminal does with 2
    // syntax errors.
    int syntax, semantic;
    std::string message;
  };
  const std::vector<Case> cases = {
      {"xwrite Q to file OUT header \"Q\" ;", 0, 1, " Unknown coefficient."},
      {"xwrite (set) nope to file OUT header \"Q\" ;", 0, 1, " Unknown set."},
      {"xwrite (set) unk to file OUT header \"Q\" ;", 0, 1, " The elements of this set have not been specified."},
      {"xwrite (all,c,COM) (set) com to file OUT header \"Q\" ;", 1, 0,
       " No quantifiers are allowed when writing a set."},
      {"xwrite (set, allsets) com to file OUT header \"Q\" ;", 0, 1,
       " WRITE type [SET or ALLSETS or BY_ELEMENTS] has already been specified."},
      {"xwrite (PostSim, postsim) X to file OUT header \"Q\" ;", 0, 1,
       "Qualifier \"PostSim\" has already been specified."},
      {"xwrite (by_elements) X to file OUT header \"Q\" ;", 0, 1,
       " Only set mappings can be read/written BY_ELEMENTS."},
      {"xwrite (by_elements) UMAP to file OUT header \"Q\" ;", 0, 1, " Elements of codomain set \"UNK\" are not known."},
      {"xwrite (all,c,COM) INT3(c,\"eu\",\"mfg\") to file TXT ;", 0, 1,
       " Only simple writes are allowed from integer"},
      {"xwrite INT3(\"agric\",\"eu\",\"mfg\") to file TXT ;", 0, 1,
       "coefficients of dimension 3 or more."},
      {"xwrite NOVAL to file TXT ;", 0, 1, " statement since no values have been assigned to it."},
      {"xdisplay OFF ;", 0, 1, " statement since it is not in memory."},
      {"xdisplay BIG ;", 0, 1, " Cannot  display coefficients with more than 7 arguments."},
      {"xwrite PS to file TXT ;", 0, 1, " This coefficient \"PS\" is a Postsim one, so is"},
      {"xdisplay (postsim) PS ;", 0, 1, " This coefficient \"PS\" is a Postsim one, so is"},
          {"xwrite (allsets) to terminal ;", 2, 0, " Header Array file required here."},
      {"xwrite (all,c,COM) X(c,\"eu\") to file GMS ;", 0, 1,
       " No ALL quantifiers are allowed in WRITEs to a GAMS file."},
      {"xwrite X to file OUT header \"Q\" ", 1, 0, " End of file reached while still processing statement."},
      {"xwrite (color) X to file OUT ;", 1, 0, " Expecting a WRITE qualifier SET/ALLSETS/BY_ELEMENTS/POSTSIM."},
      {"xdisplay (post) X ;", 1, 0, " Expecting the DISPLAY qualifier POSTSIM."},
      {"xdisplay X to ;", 1, 0, " Expected information or ';'."},
      {"xwrite X to terminal , ;", 1, 0, " Expected information, ';' or 'LONGNAME'."},
      {"xwrite 3 to terminal ;", 1, 0, " Looking for a quantifier or a coefficient name."},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    const Outcome o = check(c.text);
    // Refusals show up in the error counts and the printed text; err stays empty for them.
    EXPECT_EQ(o.err, "");
    xstest::expect_reports(o, c.syntax, c.semantic, {c.message});
  }
}

TEST_F(WriteChecker, WritesToTheSameFile) {
  Outcome o = check("xwrite X to file OUT header \"H1\" ;");
  EXPECT_EQ(o.out, "");
  // The conflict check and the header check both see the earlier write.
  o = check("xwrite S0 to file OUT header \"h1\" ;");
  // Headers are compared without regard to case, so "h1" clashes with "H1".
  xstest::expect_reports(o, 0, 2, {" Header 'h1  ' has already been used on the WRITE file with"});
  pflgl.noerr = true;
  // One report per earlier write to the file.
  o = check("xwrite (allsets) to file OUT ;");
  // The two reports stand for the H1 and h1 writes, so a write refused for its header still
  // remains in the table.
  xstest::expect_reports(o, 0, 2, {" Cannot WRITE(ALLSETS) to this file since is"});
  pflgl.noerr = true;
  o = check("xwrite (allsets) to file OUT2 ;");
  EXPECT_EQ(o.out, "");
  // The ban works both ways: after ALLSETS the file takes no further write, even with an unused
  // header.
  o = check("xwrite X to file OUT2 header \"H2\" ;");
  xstest::expect_reports(o, 0, 1, {" Cannot write again to this file since is an."});
}

TEST_F(WriteChecker, SomeValuesIsAWarning) {
  const Outcome o = check("xwrite SOME to file TXT ;");
  // The warning comes back in err although the statement is accepted: no semantic error is
  // counted, noerr stays true and the write is still numbered.
  EXPECT_EQ(o.err, "W-Only some values assigned to coefficient in \"extra\" write/display");
  EXPECT_EQ(o.semantic, 0);
  EXPECT_TRUE(krtest::has(o.out, "Only some values have been assigned to coefficient")) << o.out;
  EXPECT_TRUE(pflgl.noerr);
  EXPECT_EQ(o.r.number, 1);
}

}  // namespace
