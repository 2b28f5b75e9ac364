// The tokeniser of extra statements, the two error reports and the stubs.
#include <string>
#include <vector>

#include "extra_statements/checker.h"
#include "extra_statements/tokens.h"
#include "xs_fixture.h"

namespace {

using namespace extra_statements;
using xstest::XsTest;

// Feeds short texts to the tokeniser fbsnt2 and to the two error reports, fbsse2 for syntax and
// fbsme2 for semantics. use() puts the statements in place as Command file text, and tokens are
// then taken one after another until the kind is f (end) or, in the error loop, e. A lexical error
// is printed, marks the statement as not valid and lets reading go on, while an internal fault
// comes back in err. Because those marks are shared state, the error loop resets them before each
// row.
class Tokens : public XsTest {};

// "kind:text" of every token but the end.
std::string shape(const std::vector<Token>& ts) {
  std::string s;
  for (const auto& t : ts) {
    if (t.kind == 'f') break;
    if (!s.empty()) s += " ";
    s += std::string(1, t.kind) + ":" + t.text;
  }
  return s;
}

TEST_F(Tokens, ClassifiesEveryKindOfToken) {
  struct Case {
    std::string text;
    std::string tokens;
  };
  // A blank ends an operator, so x<=y gives LE but x< =y gives LT and =. A reserved word counts
  // only as a whole word: summary is a name. There is no exponent form, so 1.5E3 splits into 1.5
  // and the name E3, while 123abc is one name. An empty pair of quotes gives a single blank, hence
  // the two blanks after q: in the expected text.
  const std::vector<Case> cases = {
      {"x<=y", "n:x o:LE n:y"},
      {"x< =y", "n:x o:LT o:= n:y"},
      {"a<>b", "n:a o:NE n:b"},
      {"a>b a>=b", "n:a o:GT n:b n:a o:GE n:b"},
      {"sum Sum SUM summary if", "o:SUM o:SUM o:SUM n:summary o:IF"},
      {"and Not prod maxs MINS lt le gt ge eq ne or", "o:AND o:NOT o:PROD o:MAXS o:MINS o:LT o:LE o:GT o:GE o:EQ "
                                                      "o:NE o:OR"},
      {"product sums", "n:product n:sums"},
      {"123 123abc 12.5 .5 5.", "d:123 n:123abc r:12.5 r:.5 r:5."},
      {"1.5E3", "r:1.5 n:E3"},
      {"$pos $POS", "$:$POS $:$POS"},
      {"\"a b\" \"\" #some info#", "q:a b q:  i:some info"},
      {"(c,d)[e]{f}+-*/^:&=;", "o:( n:c o:, n:d o:) o:[ n:e o:] o:{ n:f o:} o:+ o:- o:* o:/ o:^ o:: o:& o:= o:;"},
      {"\tx\t y", "n:x n:y"},
      {"_a@b9 @", "n:_a@b9 n:@"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    use({c.text});
    std::string err;
    std::vector<Token> ts;
    const std::string out = krtest::capture([&] { ts = all_tokens(err); });
    EXPECT_EQ(err, "");
    EXPECT_EQ(out, "");
    EXPECT_EQ(shape(ts), c.tokens);
    EXPECT_EQ(ts.back().kind, 'f');
    EXPECT_TRUE(fbsdl.valid);
  }
}

TEST_F(Tokens, PositionsAndLengths) {
  use({"ab <= \"xyz\" \"\"", "q"}, 1);
  std::string err;
  const auto ts = all_tokens(err);
  ASSERT_EQ(ts.size(), 5u);
  EXPECT_EQ(ts[0].pos, 1);
  EXPECT_EQ(ts[0].len, 2);
  EXPECT_EQ(ts[1].pos, 4);
  EXPECT_EQ(ts[1].len, 2);
  // The position is that of the opening quote, column 7, but the length 3 leaves both quotes out.
  EXPECT_EQ(ts[2].pos, 7);
  EXPECT_EQ(ts[2].len, 3);
  EXPECT_EQ(ts[3].len, 1);  // the empty pair
  EXPECT_EQ(ts[3].text, " ");
  // The end token stays at the statement's end: the next statement is not read.
  Token t;
  fbsnt2(t, ctx, err);
  EXPECT_EQ(t.kind, 'f');
  EXPECT_EQ(t.pos, cm.cmen(1));
}

TEST_F(Tokens, LexicalErrorsAreSyntaxErrorsWithAMarker) {
  struct Case {
    std::string text;
    int at;               // 1-based column of the "?"
    std::string message;  // line after the report
    std::string before;   // tokens before the error
  };
  const std::string long_name(81, 'n');
  const std::string long_quote = "\"" + std::string(81, 'q') + "\"";
  // Columns are counted in the row's own text. In 1.2.3 the second point is at 4. A ! inside
  // quotes is part of the text, so only the one at 9 is refused. The long quote starts at 1 and
  // its 81st inner character is at 82, before the closing quote is reached. A missing # or quote
  // is reported at the last character.
  const std::vector<Case> cases = {
      {"x ! comment", 3, " FENRO-like comments are not allowed in \"extra\" statements.", "n:x"},
      {"a \"b!c\" !", 9, " FENRO-like comments are not allowed in \"extra\" statements.", "n:a q:b!c"},
      {"y #no end", 9, " Expected '#'.", "n:y"},
      {"\"open", 5, " Expected '\"'.", ""},
      {"$x", 2, " Unexpected word.", ""},
      {"1.2.3", 4, " Two decimal points.", ""},
      {"a ~", 3, " Unexpected character '~'.", "n:a"},
      {long_name + " z", 81, " Names and numbers must not have more than 80 characters.", ""},
      {"1" + std::string(90, '2'), 91, " Names and numbers must not have more than 80 characters.", ""},
      {long_quote, 82, " Expected '\"'.", ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    reset_checker_state();
    pflgl.semchk = true;
    // The statement under test is the second one, so the report must give number 2 and count
    // characters from that statement's start, not from the start of the whole text.
    use({"first ;", c.text}, 2);
    std::string err;
    std::vector<Token> ts;
    const std::string out = krtest::capture([&] {
      for (int k = 0; k < 20; ++k) {
        Token t;
        fbsnt2(t, ctx, err);
        ts.push_back(t);
        if (t.kind == 'e' || t.kind == 'f') break;
      }
    });
    EXPECT_EQ(err, "");
    ASSERT_EQ(ts.back().kind, 'e');
    ts.pop_back();
    EXPECT_EQ(shape(ts), c.before);
    const auto ls = krtest::lines(out);
    ASSERT_GE(ls.size(), 6u) << out;
    // Columns beyond 76 skip the comparison of the echoed text and marker; this applies to the
    // rows at 81, 82 and 91. For column 3 the marker line is two blanks of margin, two more blanks
    // and the ?.
    const int col = c.at > 76 ? -1 : c.at;
    if (col > 0) {
      EXPECT_EQ(ls[1], "  " + std::string(kr::rtrim(c.text)));
      EXPECT_EQ(ls[2], "  " + std::string(std::size_t(col - 1), ' ') + "?");
    }
    EXPECT_EQ(ls[3], "  %% Syntax error in Command file statement number 2 near");
    EXPECT_EQ(ls[4], "       character number " + std::to_string(c.at) + ".");
    EXPECT_EQ(ls[5], " " + c.message);  // the formatter's leading blank
    EXPECT_FALSE(fbsdl.valid);
    EXPECT_FALSE(pflgl.noerr);
  }
}

TEST_F(Tokens, UnexpectedCharacterGivesItsCode) {
  use({"a ~"});
  std::string err;
  const std::string out = krtest::capture([&] { all_tokens(err); });
  EXPECT_TRUE(krtest::has(out, "\n  Unexpected character '~'.\n    [ICHAR value is 126.]\n")) << out;
}

TEST_F(Tokens, ReadingGoesOnAfterAnError) {
  use({"1.2.3 x"});
  std::string err;
  std::vector<Token> ts;
  krtest::capture([&] { ts = all_tokens(err); });
  // The error token carries a blank text and reading resumes right after the second point, so the
  // 3 comes out as an integer of its own.
  EXPECT_EQ(shape(ts), "e:  d:3 n:x");
}

TEST_F(Tokens, SaveAndRestoreTheReadingPosition) {
  use({"a b c"});
  std::string err;
  Token t;
  fbsnt2(t, ctx, err);
  // Saves the place just after a, so the restore gives b once more. One save serves one restore,
  // and a second restore is an internal error.
  fbssrp();
  fbsnt2(t, ctx, err);
  EXPECT_EQ(t.text, "b");
  fbsnt2(t, ctx, err);
  EXPECT_EQ(t.text, "c");
  fbsrrp(err);
  fbsnt2(t, ctx, err);
  EXPECT_EQ(t.text, "b");
  EXPECT_EQ(err, "");
  // Nothing saved any more.
  const std::string out = krtest::capture([&] { fbsrrp(err); });
  EXPECT_EQ(err, "E-values not stored");
  EXPECT_TRUE(krtest::has(out, "internal program error")) << out;
}

TEST_F(Tokens, SemanticReportAndTwoErrorsInOneStatement) {
  use({"xset a ;", "xset b c ;"}, 2);
  std::string err;
  std::string out = krtest::capture([&] {
    // Offset 5 from the start of xset b c ; is b and offset 7 is c, so with the margin of two the
    // markers stand after 7 and 9 blanks. Each report takes five lines, which puts the second
    // marker at index 7.
    fbsme2(0, cm.cmst(2) + 5, ctx, err);
    fbsse2(0, cm.cmst(2) + 7, ctx, err);
  });
  EXPECT_EQ(err, "");
  auto ls = krtest::lines(out);
  ASSERT_EQ(ls.size(), 10u) << out;
  EXPECT_EQ(ls[2], "       ?");
  EXPECT_EQ(ls[3], "  %% Semantic error in Command file statement number 2 near");
  EXPECT_EQ(ls[7], "         ?");
  EXPECT_EQ(ls[8], "  %% Syntax error in Command file statement number 2 near");
  EXPECT_FALSE(fbsdl.valid);
  // With SEMCHK off, a call that reports a semantic error is itself treated as an internal fault.
  pflgl.semchk = false;
  out = krtest::capture([&] { fbsme2(0, cm.cmst(2), ctx, err); });
  EXPECT_EQ(err, "E-Cannot be semantic error if SEMCHK is FALSE");
  EXPECT_TRUE(krtest::has(out, "internal program error")) << out;
}

TEST_F(Tokens, LineModeEntryPointsRefuseToBeCalled) {
  using Stub = void (*)(std::string&);
  const std::vector<std::pair<const char*, Stub>> stubs = {
      {"FBCDFA", fbcdfa}, {"FBCDSC", fbcdsc}, {"FBSAOR", fbsaor}, {"FBSCVI", fbscvi}, {"FBSEL", fbsel},
      {"FBSESC", fbsesc}, {"FBSGNL", fbsgnl}, {"FBSGNT", fbsgnt}, {"FBSGSC", fbsgsc}, {"FBSME", fbsme},
      {"FBSSE", fbsse},   {"FBSSNM", fbssnm}, {"FBTTK9", fbttk9}, {"FBINCP", fbincp}, {"FBTMO", fbtmo},
  };
  for (const auto& [name, stub] : stubs) {
    SCOPED_TRACE(name);
    std::string err;
    const std::string out = krtest::capture([&] { stub(err); });
    EXPECT_EQ(err, "E-Routine should not be called");
    EXPECT_TRUE(krtest::has(out, std::string(" Subroutine '") + name + "' should not be called in this setting."))
        << out;
  }
  // The reports outside the Command file reach the stubs.
  use({"a"});
  ctx.cmf = false;
  std::string err;
  krtest::capture([&] { fbsse2(0, 1, ctx, err); });
  EXPECT_EQ(err, "E-Routine should not be called");
  // Cleared so that the second check cannot pass on the text left by the first.
  err.clear();
  Token t;
  krtest::capture([&] { fbsnt2(t, ctx, err); });
  EXPECT_EQ(err, "E-Routine should not be called");
}

}  // namespace
