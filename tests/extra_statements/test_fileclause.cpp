// FROM FILE / TO FILE clauses with HEADER and LONGNAME, token by token.
#include <string>
#include <vector>

#include "extra_statements/fileclause.h"
#include "extra_statements/tokens.h"
#include "xs_fixture.h"

namespace {

using namespace extra_statements;

// The four files cover old and new files in both Header Array and text form, so each refusal about
// direction or form has a file that causes it. Their numbers are 1 input, 2 output, 3 textout and
// 4 textin.
class FileClauses : public xstest::XsTest {
 protected:
  void SetUp() override {
    XsTest::SetUp();
    names = kr::Vec1<std::string>(4, "");
    status = kr::Vec1<std::string>(4, "");
    kinds = kr::Vec1<char>(4, 'h');
    const char* n[] = {"input", "output", "textout", "textin"};
    const char* s[] = {"old", "new", "new", "old"};
    const char k[] = {'h', 'h', 't', 't'};
    for (int i = 1; i <= 4; ++i) {
      names(i) = kr::pad(n[i - 1], 20);
      status(i) = s[i - 1];
      kinds(i) = k[i - 1];
    }
    // The table holds the addresses of the three vectors, not copies, so they are members and live
    // as long as it does.
    files = FileTable{4, 4, &names, &status, &kinds};
  }

  // A syntax error stops the clause and sets mismatch; a semantic error is only reported and
  // reading goes on. The two counts are taken from the printed headings.
  struct Outcome {
    FileClause fc;
    std::string out;
    std::string err;
    std::string next;  // text of the token that ended the clause unused ("" when none)
    bool mismatch = false;
    int syntax = 0, semantic = 0;
  };

  // Feeds the tokens of the text to the clause until it is complete or a
  // token does not fit.
  Outcome run(char type, bool harequired, const std::string& text) {
    Outcome o;
    use({text});
    o.out = krtest::capture([&] {
      // The bound stops a clause that never reports completion from looping for ever; the longest
      // accepted text here has eight tokens.
      for (int guard = 0; guard < 20; ++guard) {
        Token t;
        fbsnt2(t, ctx, o.err);
        int complete = 0, mismatch = 0, used = 0;
        // The progress of the clause is kept in o.fc between calls, so the same object must be
        // passed for every token. The token's kind goes along with its text because a quoted word
        // is not accepted as a keyword.
        fbsloc(type, o.fc, std::string_view(t.text).substr(0, std::size_t(t.len)), t.kind, ctx, harequired,
               complete, mismatch, used, files, o.err);
        if (!o.err.empty()) return;
        if (mismatch == 1) {
          o.mismatch = true;
          return;
        }
        if (complete == 1) {
          // An optional part can only be ruled out by reading one token too many. With used 0 that
          // token still belongs to whatever follows the clause, so the caller must not drop it.
          if (used == 0) o.next = t.text;
          return;
        }
      }
    });
    o.syntax = krtest::count_of(o.out, "%% Syntax error");
    o.semantic = krtest::count_of(o.out, "%% Semantic error");
    return o;
  }

  kr::Vec1<std::string> names, status;
  kr::Vec1<char> kinds;
  FileTable files;
};

// Where a clause ends depends on its type. A 'w' clause with a header but no LONGNAME ends at ";",
// which is handed back, while one with a long name ends on the quoted text itself. An 'r' clause
// ends on its header. Type 'S' ends after the file name and hands back "header" unread, although
// the file is a Header Array file. The terminal has file number -1.
TEST_F(FileClauses, AcceptedClauses) {
  struct Case {
    char type;
    bool ha;
    std::string text;
    int fileno;
    std::string header, longname, next;
  };
  const std::vector<Case> cases = {
      {'r', true, "from file INPUT header \"COMM\" ;", 1, "COMM", "", ""},
      {'w', false, "to terminal ;", -1, "", "", ""},
      {'w', false, "TO FILE output HEADER \"abc\" LONGNAME \"Some data\" ;", 2, "abc", "Some data", ""},
      {'w', false, "to file output header \"ab\" ;", 2, "ab", "", ";"},
      {'w', false, "to file textout ;", 3, "", "", ";"},
      {'w', false, "to file output header \"ABCD\" longname \"\" ;", 2, "ABCD", " % Blank long name %", ""},
      {'S', true, "to file output header \"ABCD\"", 2, "", "", "header"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    const Outcome o = run(c.type, c.ha, c.text);
    EXPECT_EQ(o.err, "");
    EXPECT_EQ(o.out, "");
    EXPECT_FALSE(o.mismatch);
    EXPECT_EQ(o.fc.fileno, c.fileno);
    // Header and long name are held blank-padded to 4 and 70 characters, so the expected texts are
    // padded before they are compared.
    EXPECT_EQ(o.fc.header, kr::pad(c.header, 4));
    EXPECT_EQ(o.fc.longname, kr::pad(c.longname, 70));
    EXPECT_EQ(o.next, c.next);
  }
}

// Rows with syntax errors stop at the first token that does not fit. Rows with semantic errors run
// on to the end of the clause and may report more than once: textout is new, so it cannot be read
// from, and it is a text file where a Header Array file is required, which makes two. A header
// that is too long is stored cut, "ABCDE" as "ABCD".
TEST_F(FileClauses, RefusedClauses) {
  struct Case {
    char type;
    bool ha;
    std::string text;
    int syntax, semantic;
    std::vector<std::string> messages;
    std::string header = "";
  };
  // This is 71 characters, one more than a long name may have.
  const std::string long70(71, 'L');
  const std::vector<Case> cases = {
      {'r', true, "from terminal", 2, 0, {" Header Array file required here.", " Expecting 'FILE' or 'TERMINAL'."}},
      {'r', true, "to file input", 1, 0, {" Expecting 'FROM'."}},
      {'w', false, "to disk", 1, 0, {" Expecting 'FILE' or 'TERMINAL'."}},
      {'w', false, "to file \"x\"", 1, 0, {" Expecting a logical file name."}},
      {'r', true, "from file input header comm", 1, 0, {" Expecting a header."}},
      {'w', false, "to file output header \"ab\" longname ab", 1, 0, {" Expecting a long name."}},
      {'r', true, "from file nofile header \"ab\" ;", 0, 1, {" Unknown logical file."}, "ab"},
      {'r', true, "from file output header \"ab\" ;", 0, 1, {" Wrong file type to read from."}, "ab"},
      {'w', false, "to file input header \"ab\" ;", 0, 1, {" Wrong file type to write to."}, "ab"},
      {'r', true, "from file textin ;", 0, 1, {" Header Array file expected."}},
      {'r', true, "from file textout ;", 0, 2,
       {" Wrong file type to read from.", " Header Array file expected."}},
      {'w', false, "to file textout header \"ab\" ;", 0, 1,
       {" Header specified but file is not Header Array file."}, "ab"},
      {'w', false, "to file output ;", 0, 1, {" Header not specified but file is Header Array file."}},
      {'w', false, "to file output header \"ABCDE\" ;", 0, 1, {" Headers must not have more than 4 characters."},
       "ABCD"},
      {'w', false, "to file output header \"  \" ;", 0, 1, {" Headers must contain an nonblank character."}},
      {'w', false, "to file output header \"\" ;", 0, 1, {" Headers must contain an nonblank character."}},
      {'w', false, "to file output header \"xxab\" ;", 0, 1,
       {" Headers beginning with XX are reserved for system use."}, "xxab"},
      {'w', false, "to file output header \"ab\" longname \"" + long70 + "\" ;", 0, 1,
       {" Long names must not have more than 70 characters."}, "ab"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    const Outcome o = run(c.type, c.ha, c.text);
    EXPECT_EQ(o.err, "");
    EXPECT_EQ(o.syntax, c.syntax) << o.out;
    EXPECT_EQ(o.semantic, c.semantic) << o.out;
    EXPECT_EQ(o.mismatch, c.syntax > 0);
    for (const auto& m : c.messages) EXPECT_TRUE(krtest::has(o.out, "\n " + m)) << o.out;
    // Only these rows are sure to have read the whole clause, so only here is the stored header
    // compared.
    if (c.semantic > 0) {
      EXPECT_EQ(o.fc.header, kr::pad(c.header, 4));
    }
  }
}

// The text has an unknown file and a header that is both too long and reserved, yet nothing is
// printed. The values are stored as usual: file number 0 and the header cut to four characters.
TEST_F(FileClauses, WithoutSemanticChecksOnlySyntaxCounts) {
  pflgl.semchk = false;
  const Outcome o = run('w', false, "to file nofile header \"xxabc\" longname \"x\" ;");
  EXPECT_EQ(o.out, "");
  EXPECT_EQ(o.err, "");
  EXPECT_EQ(o.fc.fileno, 0);
  EXPECT_EQ(o.fc.header, "xxab");
}

TEST_F(FileClauses, InternalErrors) {
  use({"to"});
  std::string err;
  FileClause fc;
  int complete = 0, mismatch = 0, used = 0;
  krtest::capture([&] { fbsloc('x', fc, "to", 'n', ctx, false, complete, mismatch, used, files, err); });
  EXPECT_EQ(err, "E-Unexpected type");
  // err is not emptied by the call, so the first message must be removed before the second check.
  err.clear();
  fc.state = 8;
  krtest::capture([&] { fbsloc('w', fc, "to", 'n', ctx, false, complete, mismatch, used, files, err); });
  EXPECT_EQ(err, "E-Unexpected substate");
}

TEST_F(FileClauses, KeywordTest) {
  use({"x"});
  fbsdi.pos = 1;
  std::string err;
  int mismatch = -1;
  fbsxw("Header", 'n', ctx, "HEADER", mismatch, err);
  EXPECT_EQ(mismatch, 0);
  // The first pair shows that a longer word starting with the keyword does not match, the second
  // that the right word in quotes does not either.
  for (auto [text, kind] : std::vector<std::pair<const char*, char>>{{"HEADERS", 'n'}, {"HEADER", 'q'}}) {
    const std::string out = krtest::capture([&] { fbsxw(text, kind, ctx, "HEADER", mismatch, err); });
    EXPECT_EQ(mismatch, 1);
    EXPECT_TRUE(krtest::has(out, "\n  Expecting 'HEADER'.\n")) << out;
  }
  EXPECT_EQ(err, "");
}

}  // namespace
