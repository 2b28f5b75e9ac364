// Statement access over a filled statement store.
#include <string>
#include <vector>

#include "cmf_fixture.h"
#include "command_file/access.h"
#include "kr_test.h"
#include "services/words.h"

namespace {

using cftest::has_line;

using namespace command_file;
using tables::krcm_t;
using cftest::fill_store;

// Each test gets its own cm, so statements marked as processed in one test cannot be missing in
// another.
class Access : public krtest::RunTest {
 protected:
  tables::krcm_t cm;
};

// cmgnck compares whole words and ignores case: the key "file" passes over "files x ;", takes
// statement 2, and on the next call takes statement 4, which is written "FILE". A statement once
// taken is not offered again, so the third call gives 0.
TEST_F(Access, TakesStatementsByLeadingWordsOnce) {
  fill_store(cm, {"files x ;", "file a = x.har ;", "check-on-read sets = no ;", "FILE b = y.har ;",
                  "check-on-read exact = yes ;", "exogenous x ;"});
  std::string err;
  int n = -1;
  cmgnck("file", n, cm, err);
  EXPECT_EQ(n, 2);
  // The start position of a taken statement is made negative; the sign is the mark that it has
  // been processed.
  EXPECT_LT(cm.cmst(2), 0);
  cmgnck("file", n, cm, err);
  EXPECT_EQ(n, 4);
  cmgnck("file", n, cm, err);
  EXPECT_EQ(n, 0);  // "files" is another word
  // A longer key is more selective: statement 3 also begins with "check-on-read", but its second
  // word is "sets", so the search goes on to 5 and leaves 3 for the shorter key below.
  cmgnck("check-on-read exact =", n, cm, err);
  EXPECT_EQ(n, 5);
  cmgnck("check-on-read", n, cm, err);
  EXPECT_EQ(n, 3);
  cmgnck("exogenous x ; more", n, cm, err);
  EXPECT_EQ(n, 0);  // a statement with fewer words does not match
  cmgnck("", n, cm, err);
  EXPECT_EQ(n, 1);  // no words: the first unprocessed statement
  EXPECT_EQ(err, "");
  // Processed statements keep their magnitude.
  EXPECT_EQ(cm_statement(cm, 2), "file a = x.har ;");
}

// cmgnwc skips k words from position start and returns the next one, with end set to the position
// just after it.
TEST_F(Access, WordsOfAStatement) {
  fill_store(cm, {"exo x ;", "x ;", "file input = base.har ;", "file \"a b.har\" = c ;"});
  std::string err;
  struct Case { int n, start, k; const char* word; int end; };
  // In statement 3, "input" fills characters 6 to 10, so end is 11, and that value can be passed
  // as the next start. Skipping 3 words from character 1 gives "base.har" (14 to 21) and end 22.
  // For the closing ";" at 23, end is 24, one past the statement. In statement 4 the quoted name
  // counts as one word in spite of its blank, and keeps its quotes.
  const std::vector<Case> cases = {
      {3, 1, 0, "file", 5}, {3, 5, 0, "input", 11}, {3, 1, 3, "base.har", 22}, {3, 22, 0, ";", 24},
      {4, 1, 1, "\"a b.har\"", 15}, {4, 15, 1, "c", 19}};
  for (const auto& c : cases) {
    std::string word;
    int end = 0;
    cmgnwc(word, c.n, c.start, end, c.k, cm, err);
    EXPECT_EQ(word, c.word);
    EXPECT_EQ(end, c.end);
  }
  // The size of the string on entry decides the form of the result: this one of six characters
  // stays six long, while the empty strings above received the whole word.
  std::string field(6, '#');
  int end = 0;
  cmgnwc(field, 3, 1, end, 3, cm, err);
  EXPECT_EQ(field, "base.h");  // a fixed field is cut
  EXPECT_EQ(err, "");
  std::string word;
  // Statement 3 has five words, so skipping 5 asks for a sixth.
  krtest::capture([&] { cmgnwc(word, 3, 1, end, 5, cm, err); });
  EXPECT_EQ(err, "E-Word not found");
}

TEST_F(Access, LeadingWordsAreTheWordsCountedOneByOne) {
  // As many words as asked, each the one the word counter gives at its
  // number: blanks alone separate words, quotes and tabulations do not.
  const std::vector<std::string> lines = {"",        "   ",         "one",        "  one two",   "one two ",
                                          "a\tb  c", "\"a b\" c ;", "x  y   z  ", "file a = b ;"};
  for (const std::string& line : lines) {
    // The longest of these lines has five words, so a count of 6 asks every line for more than it
    // holds, and 0 must give an empty list.
    for (std::size_t count = 0; count <= 6; ++count) {
      SCOPED_TRACE("'" + line + "' " + std::to_string(count));
      std::vector<std::string_view> expected;
      for (int k = 1; k <= int(count); ++k) {
        int found = 0, f = 0, l = 0;
        std::string err;
        services::cmsubw(line, k, found, f, l, err);
        // The word counter reports 0 when the line has no k-th word, and the expected list ends
        // there.
        if (found == 0) break;
        // f and l are the 1-based first and last characters of the word, both included, hence the
        // shift by one and the length l - f + 1.
        expected.push_back(std::string_view(line).substr(std::size_t(f - 1), std::size_t(l - f + 1)));
      }
      EXPECT_EQ(leading_words(line, count), expected);
    }
  }
  fill_store(cm, {"file a = x.har ;", "exo x ;"});
  const std::vector<std::string_view> all = {"file", "a", "=", "x.har", ";"};
  // Asking for nine words of a five-word statement gives the five, without an error.
  EXPECT_EQ(leading_words(cm_statement_view(cm, 1), 9), all);
  EXPECT_EQ(cm_statement_view(cm, 2), "exo x ;");
}

TEST_F(Access, ValuesOfSingleStatements) {
  struct Case {
    const char* stmt;
    const char* key;
    char kind;
    int valword;
    const char* err;
    std::vector<const char*> lines;
  };
  // valword is the number of the value's word, one more than the words in the key: "subintervals
  // =" has two words, so its value is word 3. An integer must be plain digits, since both -5 and
  // 5.0 are refused, while a real may use a "d" exponent. With "log file = ;" word 4 is the ";"
  // itself, which counts as a missing value. For -5 the "?" follows 17 blanks: two of margin and
  // 15 for the characters before number 16.
  const std::vector<Case> cases = {
      {"subintervals = 5 ;", "subintervals =", 'i', 3, "", {}},
      {"subintervals = -5 ;", "subintervals =", 'i', 3, "E-Expected integer in Command file statement",
       {"  subintervals = -5 ;", "                 ?", "  %% Semantic error in Command file statement number 1 near",
        "       character number 16.", " Expected integer after \"subintervals =\"."}},
      {"subintervals = 5.0 ;", "subintervals =", 'i', 3, "E-Expected integer in Command file statement", {}},
      {"accuracy criterion = 1.5d-3 ;", "accuracy criterion =", 'r', 4, "", {}},
      {"accuracy criterion = 1.2.3 ;", "accuracy criterion =", 'r', 4, "E-Expected real number in Command file statement",
       {" Expected real number after \"accuracy criterion =\"."}},
      {"log file = ;", "log file =", 'c', 4, "E-Expected word in Command file statement",
       {" Expected word after \"log file =\"."}},
      {"subintervals = 5 6 ;", "subintervals =", 'i', 3, "E-Error in Command file statement",
       {"  Expected ';' but found '6'."}},
      {"subintervals = 5 ;", "subintervals =", 'x', 3, "E-Unexpected EXVAL", {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.stmt);
    fill_store(cm, {c.stmt});
    std::string err, cval(10, '#');
    int found = 0, ival = 0;
    float rval = 0.0f;
    std::string out = krtest::capture([&] { cmpsc(c.key, c.kind, c.valword, found, cval, ival, rval, cm, err); });
    EXPECT_EQ(err, c.err) << out;
    // found tells that the statement is present, so it is 1 even when its value is refused or the
    // kind is unknown.
    EXPECT_EQ(found, 1);
    for (const char* l : c.lines) EXPECT_TRUE(has_line(out, l)) << l << "\n" << out;
    // The value is compared only where no error is expected; nothing is checked about ival or rval
    // after a refusal.
    if (std::string(c.err).empty() && c.kind == 'i') {
      EXPECT_EQ(ival, 5);
    }
    if (std::string(c.err).empty() && c.kind == 'r') {
      EXPECT_FLOAT_EQ(rval, 1.5e-3f);
    }
  }
}

TEST_F(Access, AbsentAndRepeatedStatements) {
  fill_store(cm, {"log file = a.log ;", "exogenous x ;", "log file = b.log ;"});
  std::string err, cval(8, '#');
  int found = 9, ival = 0;
  float rval = 0.0f;
  // An absent statement is no error: found becomes 0, the text is blanked over its full width, and
  // both numbers become -1, so the starting values 9 and '#' must all be overwritten.
  cmpsc("log only =", 'c', 4, found, cval, ival, rval, cm, err);
  EXPECT_EQ(found, 0);
  EXPECT_EQ(cval, std::string(8, ' '));
  EXPECT_EQ(ival, -1);
  EXPECT_EQ(rval, -1.0f);
  // Repetition is an error, yet the value of the first statement is still delivered, padded with
  // blanks to the eight characters of cval. The message points at the second one, statement 3.
  std::string out = krtest::capture([&] { cmpsc("log file =", 'c', 4, found, cval, ival, rval, cm, err); });
  EXPECT_EQ(err, "E-Repeated command not allowed here");
  EXPECT_EQ(cval, "a.log   ");
  EXPECT_TRUE(has_line(out, "  log file = b.log ;")) << out;
  EXPECT_TRUE(has_line(out, "  ?"));
  EXPECT_TRUE(has_line(out, "  %% Semantic error in Command file statement number 3 near"));
  EXPECT_TRUE(has_line(out, " %% Found more than one command beginning with"));
  EXPECT_TRUE(has_line(out, "  'log file ='"));
}

TEST_F(Access, LetterAndYesNoStatements) {
  fill_store(cm, {"assertions = YES ;", "duplicate headers = maybe ;", "CPU = yes ;", "NAS = NO ;", "NWT = no ;"});
  std::string err;
  int found = 0;
  char letter = '?';
  // The option is judged by its first letter in lower case, so "YES" gives 'y' from the permitted
  // letters "ynw".
  cmpsoc("assertions =", 3, "ynw", found, letter, cm, err);
  EXPECT_EQ(letter, 'y');
  // The "m" of "maybe" is not among "dkwi". Its word number is 4 because the key here has three
  // words, against two for "assertions =".
  std::string out = krtest::capture([&] { cmpsoc("duplicate headers =", 4, "dkwi", found, letter, cm, err); });
  EXPECT_EQ(err, "E-Unexpected option maybe in Command file statement");
  EXPECT_TRUE(has_line(out, "  %% Unexpected word number 4 \"maybe\" in Command file")) << out;
  EXPECT_TRUE(has_line(out, "     statement beginning \"duplicate headers =\"."));
  EXPECT_TRUE(has_line(out, "  [Please check the allowed options for this statement in KRD-3.]"));

  err.clear();
  int flag = 7;
  out = krtest::capture([&] {
    // The key is given without "=", unlike those of cmpsc and cmpsoc. The flag becomes 1 for yes
    // and 0 for no, and the text for that answer is shown in brackets.
    cmpyn("CPU", flag, "Reporting CPU times", "Not reporting CPU times", cm, err);
  });
  EXPECT_EQ(flag, 1);
  EXPECT_TRUE(has_line(out, "  (Reporting CPU times.)")) << out;
  // With no text for the negative case, one is made from the positive text: "Not " is put in front
  // and its first letter becomes small.
  out = krtest::capture([&] { cmpyn("NAS", flag, "Will check assertions", "", cm, err); });
  EXPECT_EQ(flag, 0);
  EXPECT_TRUE(has_line(out, "  (Not will check assertions.)")) << out;
  out = krtest::capture([&] { cmpyn("NWT", flag, "x", "Will not use Newton's method", cm, err); });
  EXPECT_TRUE(has_line(out, "  (Will not use Newton's method.)")) << out;
  flag = 7;
  // When the statement is absent the flag keeps its value, here 7, so a caller can set a default
  // beforehand; nothing is printed either.
  out = krtest::capture([&] { cmpyn("NEQ", flag, "Not doing equations", "", cm, err); });
  EXPECT_EQ(flag, 7);
  EXPECT_EQ(out, "");
  EXPECT_EQ(err, "");
}

TEST_F(Access, PointsAtAFaultyCharacter) {
  std::string long_stmt = "identifier =";
  while (long_stmt.size() < 198) long_stmt += " w" + std::to_string(long_stmt.size() % 10);
  // Cutting at 198 and adding " ;" gives exactly 200 characters, long enough that cmsep can show
  // just a part of the statement.
  long_stmt.resize(198);
  long_stmt += " ;";
  ASSERT_EQ(long_stmt.size(), 200u);
  fill_store(cm, {"exogenous x ;", "swap a = b ;", "file input = base.har ;", long_stmt});
  std::string err;
  const int s3 = cm.cmst(3), s4 = cm.cmst(4), e4 = cm.cmen(4);
  struct Case { int n, pos; std::string shown; int col; int charno; };
  // Positions are counted in the whole store, so s3 + 11 is character 12 of statement 3. At most
  // 76 characters are shown. For character 100 of the long statement the part starts at character
  // 63, which puts the "?" in column 100 - 63 + 1 = 38. Near either end the part stops at the
  // statement's edge: character 199 lies in the part 125 to 200, column 75. cmen is the last
  // character, so a position two beyond it is brought back to 23.
  const std::vector<Case> cases = {
      {3, s3 + 11, "file input = base.har ;", 12, 12},
      {3, cm.cmen(3) + 2, "file input = base.har ;", 23, 23},  // just past the end
      {4, s4 + 99, long_stmt.substr(62, 76), 38, 100},
      {4, s4 + 4, long_stmt.substr(0, 76), 5, 5},
      {4, e4 - 1, long_stmt.substr(124, 76), 75, 199},
  };
  for (const auto& c : cases) {
    std::string out = krtest::capture([&] { cmsep("sm", c.n, c.pos, cm, err); });
    auto ls = krtest::lines(out);
    SCOPED_TRACE(out);
    ASSERT_GE(ls.size(), 5u);
    EXPECT_EQ(ls[1], "  " + std::string(kr::rtrim(c.shown)));
    // Statement and marker are both indented by two blanks, which keeps the "?" under its
    // character.
    EXPECT_EQ(ls[2], "  " + std::string(std::size_t(c.col - 1), ' ') + "?");
    EXPECT_EQ(ls[3], "  %% Semantic error in Command file statement number " + std::to_string(c.n) + " near");
    EXPECT_EQ(ls[4], "       character number " + std::to_string(c.charno) + ".");
  }
  EXPECT_EQ(err, "");
  std::string out = krtest::capture([&] { cmsep("sy", 3, s3, cm, err); });
  EXPECT_TRUE(has_line(out, "  %% Syntax error in Command file statement number 3 near"));
  // A position before the statement's first character is an error, whereas the table above shows
  // one slightly past the end being accepted.
  out = krtest::capture([&] { cmsep("sm", 3, s3 - 1, cm, err); });
  EXPECT_EQ(err, "E-CMCHPS is out of range");
  err.clear();
  krtest::capture([&] { cmsep("xx", 3, s3, cm, err); });
  EXPECT_EQ(err, "E-Unexpected TYPE");
}

TEST_F(Access, CommandFileNameInFileNames) {
  struct Case { const char* cmf; const char* name; const char* result; const char* err; };
  // The root keeps the directory and the case of ".cmf" does not matter, nor does that of the
  // replacement string. Quotes and trailing blanks are removed from the name. An incomplete "<cmf"
  // is left as ordinary text. A file called just ".cmf" has an empty root and is treated like one
  // with another ending.
  const std::vector<Case> cases = {
      {"c:\\runs\\base.cmf", "<cmf>-out.har", "c:\\runs\\base-out.har", ""},
      {"run.CMF", "\"<CMF>.sl4\"  ", "run.sl4", ""},
      {"run.cmf", "\"plain name.har\"", "plain name.har", ""},
      {"run.cmf", "a<b>c<cmf", "a<b>c<cmf", ""},
      {"run.txt", "plain.har", "plain.har", ""},
      {"run.txt", "<cmf>.har", "<cmf>.har", "E-<cmf> replacement not allowed here"},
      {".cmf", "<cmf>x", "<cmf>x", "E-<cmf> replacement not allowed here"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    int repok = 0;
    std::string root;
    // cmf_root raises no error itself; it records in repok whether replacement is possible, and
    // krreps objects only when the name really contains the string. That is why "plain.har" passes
    // with "run.txt".
    cmf_root(c.cmf, repok, root);
    std::string name = c.name, err;
    std::string out = krtest::capture([&] { krreps("cmf", repok, root, name, err); });
    EXPECT_EQ(err, c.err);
    EXPECT_EQ(kr::rtrim(name), c.result);
    if (!std::string(c.err).empty()) {
      EXPECT_TRUE(has_line(out, "  %% You are not allowed to use \"<cmf>\" as a replacement string in your")) << out;
      EXPECT_TRUE(has_line(out, "   Command file since its name does not end with \".cmf\""));
    }
  }
}

}  // namespace
