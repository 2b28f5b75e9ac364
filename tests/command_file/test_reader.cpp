// The Command-file reader on real files: the counting and storing passes,
// statement errors collected over the whole file, control characters, line
// ends, line lengths, comments and verbal descriptions.
#include <csignal>
#include <cstdint>
#include <string>
#include <vector>

#include "cmf_fixture.h"
#include "command_file/access.h"
#include "command_file/reader.h"
#include "kr_test.h"
#include "services/debugopt.h"
#include "services/fio.h"
#include "services/settings.h"
#include "services/stop_signals.h"
#include "lifecycle/stop.h"

namespace {

using cftest::has_line;

using cftest::read_cmf;
using tables::krcm;
using Strings = std::vector<std::string>;

class Reader : public krtest::RunTest {
 protected:
  krtest::TempDir dir;
};

TEST_F(Reader, CountsThenStoresOneLinePerStatement) {
  auto r = read_cmf("exo x ;\nfile input=base.har ;\n");
  ASSERT_EQ(r.count_err, "");
  EXPECT_EQ(r.counted_statements, 2);
  EXPECT_EQ(r.counted_chars, 36);
  EXPECT_EQ(r.count_out, "");  // the counting pass is silent
  ASSERT_EQ(r.store_err, "") << r.store_out;
  ASSERT_EQ(krcm.ncmst, 2);
  EXPECT_EQ(std::string(krcm.cmch.begin(), krcm.cmch.end()), "exogenous x ;file input = base.har ;");
  EXPECT_EQ(krcm.cmst(1), 1);
  EXPECT_EQ(krcm.cmen(1), 13);
  EXPECT_EQ(krcm.cmst(2), 14);
  EXPECT_EQ(krcm.cmen(2), 36);
  // Every line is echoed between the opening and closing lines.
  EXPECT_TRUE(has_line(r.store_out, "  --> Reading the Command file.")) << r.store_out;
  EXPECT_TRUE(has_line(r.store_out, " exo x ;"));
  EXPECT_TRUE(has_line(r.store_out, " file input=base.har ;"));
  EXPECT_TRUE(has_line(r.store_out, "  (Finished reading the command file.)"));
}

TEST_F(Reader, StatementsOverSeveralLinesWithBlanksTabsAndComments) {
  auto r = read_cmf("Exo\t\t x\n  y; ! fixed\n! a whole comment line\n\n   \t\nfile  a\t=\n \"b c.har\" ;\n"
                    "xset s = (a!!b) ;\n");
  ASSERT_EQ(r.store_err, "") << r.store_out;
  EXPECT_EQ(r.statements, (Strings{"exogenous x y ;", "file a = \"b c.har\" ;", "xset s = (a!b) ;"}));
  EXPECT_EQ(r.counted_statements, 3);
  // Comment and blank lines are echoed as well.
  EXPECT_TRUE(has_line(r.store_out, " ! a whole comment line"));
}

TEST_F(Reader, EmptyAndCommentOnlyFilesHaveNoStatements) {
  for (const char* text : {"", "! nothing here\n\n!! still a comment? no: text\n"}) {
    auto r = read_cmf(text);
    if (std::string(text).empty()) {
      EXPECT_EQ(r.store_err, "");
      EXPECT_EQ(r.counted_statements, 0);
      EXPECT_EQ(r.counted_chars, 0);
    } else {
      // "!!" stands for a literal "!", so that line is text, not a comment.
      EXPECT_EQ(r.store_err, "E-Error in command file input");
      EXPECT_TRUE(has_line(r.store_out, "  %% Unknown keyword '!'")) << r.store_out;
    }
  }
  auto r = read_cmf("! only\n!comments\n");
  EXPECT_EQ(r.store_err, "");
  EXPECT_EQ(r.counted_statements, 0);
  EXPECT_EQ(r.counted_chars, 0);
}

TEST_F(Reader, RepeatedStatementsAreAllStored) {
  auto r = read_cmf("file a = x ;\nfile a = x ;\n");
  ASSERT_EQ(r.store_err, "");
  EXPECT_EQ(r.statements, (Strings{"file a = x ;", "file a = x ;"}));
}

TEST_F(Reader, ErrorsAreCollectedOverTheWholeFile) {
  auto r = read_cmf("exogenus x ;\nex y ;\nfile input = base.har ;\ncpu = maybe ;\nnwt = y ;\nendo z\n  w\n");
  EXPECT_EQ(r.count_err, "");  // errors of the counting pass are not counted against the run
  EXPECT_EQ(r.count_out, "");
  EXPECT_EQ(r.store_err, "E-Error in command file input");
  const auto& out = r.store_out;
  auto at = [&](const std::string& s) { return out.find(s); };
  ASSERT_NE(at("  %% Unknown keyword 'exogenus'\n"), std::string::npos) << out;
  ASSERT_NE(at("  %% Ambiguous keyword 'ex'\n"), std::string::npos);
  ASSERT_NE(at("  %% Unexpected input 'maybe'\n"), std::string::npos);
  ASSERT_NE(at("  %% Last command not complete 'w'\n"), std::string::npos);
  EXPECT_LT(at("Unknown keyword"), at("Ambiguous keyword"));
  EXPECT_LT(at("Unexpected input"), at("Last command not complete"));
  EXPECT_LT(at("Last command not complete"), at(" There is at least one error in your Command file."));
  EXPECT_TRUE(has_line(out, "   (ERROR RETURN FROM ROUTINE: FXRCMF)"));
  EXPECT_TRUE(has_line(out, "   (E-Error in command file input)"));
}

TEST_F(Reader, ErrorsNameTheLogFileWhenThereIsOne) {
  krtest::write_file("run.log", "");
  services::fio::OpenSpec spec;
  spec.name = "run.log";
  ASSERT_EQ(services::fio::open(60, spec), 0);
  std::string err;
  services::krslog(1, 60, 'b', err);
  auto r = read_cmf("exogenus x ;\n");
  EXPECT_EQ(r.store_err, "E-Error in command file input");
  EXPECT_TRUE(has_line(r.store_out, " (To see the error(s), look at the LOG file 'run.log'.)")) << r.store_out;
  EXPECT_TRUE(has_line(r.store_out, " (Search for %% in this LOG file.)"));
}

TEST_F(Reader, ErrorEndsTheRunWithExitCodeOne) {
  auto r = read_cmf("exogenus x ;\n");
  ASSERT_EQ(r.store_err, "E-Error in command file input");
  services::krssil(0);
  services::krsrpt(0, 0);
  EXPECT_EXIT(lifecycle::krstop(r.store_err), testing::ExitedWithCode(1), "");
}

TEST_F(Reader, UnmatchedQuoteIsAStatementError) {
  auto r = read_cmf("file input = \"base.har ;\nexo x ;\n");
  EXPECT_EQ(r.store_err, "E-Error in command file input");
  EXPECT_TRUE(has_line(r.store_out, "  %% No matching quote for quote in position 14.")) << r.store_out;
  // The statement after the damaged one is still checked.
  r = read_cmf("file input = \"base.har ;\nexo x ;\nexogenus y ;\n");
  EXPECT_TRUE(has_line(r.store_out, "  %% Unknown keyword 'exogenus'")) << r.store_out;
}

struct ControlCase {
  const char* name;
  std::string text;
  const char* error;       // error text after the counting pass ("" = accepted)
  std::vector<const char*> lines;  // lines of the report
};

TEST_F(Reader, ControlCharacters) {
  const std::vector<ControlCase> cases = {
      {"tab", "exo\tx ;\t\n", "", {}},
      {"final control-z", "exo x ;\n\x1a", "", {}},
      {"control-z then blank lines", "exo x ;\x1a\n\n   \n", "", {}},
      {"control-z then text", "exo x ;\x1a\nexo y ;\n", "E-Control character in Command file",
       {"  %% Found a Control-Z character in the Command file", "    at character position 8 of line number 1.",
        "    Please remove this character and try again.", " [Having such a character before the end of the file will",
        "   confuse some compilers and editors.]"}},
      {"control-z then a tab line", "exo x ;\x1a\n\t\n", "E-Control character in Command file", {}},
      {"control-z inside", "exo \x1ax ;\n", "E-Control character in Command file",
       {"    at character position 5 of line number 1."}},
      {"form feed", "exo x ;\nendo\x0c y ;\n", "E-Control character in Command file",
       {"  %% Found a Control Character in the Command file", "    at character position 5 of line number 2.",
        "    [The offending character has ICHAR value 12.]"}},
      {"line-break code", "verbal description =\nab\x01" "cd ;\n", "E-Control character in Command file",
       {"    [The offending character has ICHAR value 1.]"}},
      {"delete", "exo x\x7f ;\n", "E-Control character in Command file",
       {"    [The offending character has ICHAR value 127.]"}},
      // A file of zero bytes (a hole, a file made ahead of its writing) is
      // refused at its first byte, whatever its length.
      {"zero bytes", std::string(std::size_t(1) << 22, '\0'), "E-Control character in Command file",
       {"  %% Found a Control Character in the Command file", "    at character position 1 of line number 1.",
        "    [The offending character has ICHAR value 0.]"}},
      {"a zero byte in a comment past what the reader holds",
       "exo x ;\nexo x ; ! " + std::string(600, 'c') + std::string(1, '\0') + "\n",
       "E-Control character in Command file",
       {"    at character position 611 of line number 2.", "    [The offending character has ICHAR value 0.]"}},
      {"a control-z past what the reader holds, then more text",
       "exo x ; " + std::string(504, 'y') + "\x1a" + "zz\n", "E-Control character in Command file",
       {"  %% Found a Control-Z character in the Command file", "    at character position 513 of line number 1."}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    auto r = read_cmf(c.text);
    EXPECT_EQ(r.count_err, c.error) << r.count_out;
    if (std::string(c.error).empty()) {
      EXPECT_EQ(r.store_err, "") << r.store_out;
      EXPECT_EQ(r.statements[0], "exogenous x ;");
    } else {
      // Stopped in the counting pass: nothing was echoed.
      EXPECT_EQ(r.count_out.find("Reading the Command file"), std::string::npos);
      for (const char* l : c.lines) EXPECT_TRUE(has_line(r.count_out, l)) << l << "\n" << r.count_out;
    }
  }
}

// A line refused in either pass (a control character in the counting pass,
// a line too long in the storing pass) leaves in the store the statements
// taken before it, so that the run knows what was asked: the statement the
// refused line cuts short is there begun and reads as empty, and none after
// the line is there.
TEST_F(Reader, ARefusedLineLeavesTheStatementsTakenBeforeIt) {
  struct Case {
    const char* what;
    std::string refused;  // the line refused, inside the second statement
    bool counting;        // refused in the counting pass
    const char* error;
  };
  const Case cases[] = {
      {"a control character", "  y\x1b ;", true, "E-Control character in Command file"},
      {"carriage returns", "  y ;\rexo z ;\r", true, "E-Control character in Command file"},
      {"a line too long", "  y ; " + std::string(600, 'z'), false, "E-Line too long"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    auto r = read_cmf("exo x ;\nendo w\n" + c.refused + "\nfile a = b ;\n");
    EXPECT_EQ(c.counting ? r.count_err : r.store_err, c.error);
    ASSERT_EQ(krcm.ncmst, 2);
    EXPECT_EQ(command_file::cm_statement(krcm, 1), "exogenous x ;");
    EXPECT_EQ(command_file::cm_statement(krcm, 2), "");
  }
}

TEST_F(Reader, CrlfLineEndsReadAsLf) {
  auto lf = read_cmf("exo x\n y ;\nverbal description =\nFirst line\nLast line ;\n");
  auto crlf = read_cmf("exo x\r\n y ;\r\nverbal description =\r\nFirst line\r\nLast line ;\r\n", 0, "crlf.cmf");
  ASSERT_EQ(crlf.store_err, "") << crlf.store_out;
  EXPECT_EQ(crlf.statements, lf.statements);
  EXPECT_EQ(crlf.counted_chars, lf.counted_chars);
}

TEST_F(Reader, LineLengthLimit) {
  const std::string stmt = "identifier = ";
  auto line_of = [&](std::size_t n) {
    std::string l = stmt + std::string(n - stmt.size() - 2, 'a') + " ;";
    return l;
  };
  auto r = read_cmf(line_of(500) + "\n");
  EXPECT_EQ(r.store_err, "") << r.store_out;

  r = read_cmf(line_of(501) + "\n");
  EXPECT_EQ(r.count_err, "");  // the counting pass does not check the length
  EXPECT_EQ(r.store_err, "E-Line too long");
  EXPECT_TRUE(has_line(r.store_out, "  %% This line of the Command file is too long.")) << r.store_out;
  EXPECT_TRUE(has_line(r.store_out, "   At most 500 characters are allowed in each line."));
  EXPECT_TRUE(has_line(r.store_out, "   '" + std::string(39, 'a') + " ;'."));

  // A long line whose comment starts in time is accepted.
  r = read_cmf(line_of(480) + "   ! " + std::string(600, 'c') + "\n");
  EXPECT_EQ(r.store_err, "") << r.store_out;

  // Text beyond column 512 is not dropped: the line is refused at its first
  // character of text past the 512 the reader holds, the rest unread (the
  // line shown ends there).
  r = read_cmf("exo x" + std::string(520, ' ') + "y ;\n");
  EXPECT_EQ(r.count_err, "");
  EXPECT_EQ(r.store_err, "E-Line too long");
  EXPECT_TRUE(has_line(r.store_out, "   '" + std::string(40, ' ') + "y'.")) << r.store_out;

  // A line of text without end: refused at the first character past what
  // the reader holds, after the lines before it were echoed; the file is
  // not read further, so a fault after it is not met.
  r = read_cmf("exo x ;\nendo " + std::string(std::size_t(1) << 22, 'a') + "\n\x01\n");
  EXPECT_EQ(r.count_err, "") << r.count_out;
  EXPECT_EQ(r.store_err, "E-Line too long");
  EXPECT_TRUE(has_line(r.store_out, " exo x ;")) << r.store_out;
  EXPECT_TRUE(has_line(r.store_out, "   '" + std::string(41, 'a') + "'.")) << r.store_out;

  // Blanks and a comment that run past what the reader holds are passed
  // over: the line is taken as with them cut off.
  r = read_cmf("exo x ;" + std::string(600, ' ') + "\nendo y ; ! " + std::string(std::size_t(1) << 22, 'c') + "\n");
  EXPECT_EQ(r.store_err, "") << r.store_out;
  EXPECT_EQ(r.statements, (Strings{"exogenous x ;", "endogenous y ;"}));
  // Blanks and tabs past it that a comment follows are no text either; a
  // character of text after them is.
  r = read_cmf("exo x ;" + std::string(600, ' ') + "\t! note\nendo y ;\n");
  EXPECT_EQ(r.store_err, "") << r.store_out;
  EXPECT_EQ(r.statements, (Strings{"exogenous x ;", "endogenous y ;"}));
  r = read_cmf("exo x ;" + std::string(600, ' ') + "!!\n");
  EXPECT_EQ(r.store_err, "E-Line too long");
}

TEST_F(Reader, VerbalDescriptionKeepsItsLines) {
  auto r = read_cmf("verbal description =\nFirst line\n! a comment inside\n\nLast line ;\nexo x ;\n");
  ASSERT_EQ(r.store_err, "") << r.store_out;
  EXPECT_EQ(r.statements, (Strings{"verbal description =First line\x01 \x01Last line ;", "exogenous x ;"}));
  EXPECT_EQ(r.counted_chars, int(r.statements[0].size() + r.statements[1].size()));

  r = read_cmf("verb des = my words\nnext line ;\n");
  ASSERT_EQ(r.store_err, "") << r.store_out;
  EXPECT_EQ(r.statements, Strings{"verbal description = my wordsnext line ;"});
}

TEST_F(Reader, LongVerbalLinesAreBroken) {
  // 119 characters: words of 9 letters separated by blanks.
  std::string line;
  while (line.size() < 120) line += "abcdefghi ";
  line.resize(119);
  auto r = read_cmf("verbal description =\n" + line + "\n;\n");
  ASSERT_EQ(r.store_err, "") << r.store_out;
  const std::string& s = r.statements[0];
  const std::string body = s.substr(std::string("verbal description =").size());
  // Rightmost blank within positions 50 to 79 is at 70.
  std::string expect = line;
  expect[69] = '\x01';
  EXPECT_EQ(body, expect + "\x01;");

  // Without any blank the line is still broken, keeping every character.
  r = read_cmf("verbal description =\n" + std::string(200, 'z') + " ;\n");
  ASSERT_EQ(r.store_err, "") << r.store_out;
  std::string b2 = r.statements[0].substr(std::string("verbal description =").size());
  std::size_t from = 0, longest = 0, zs = 0;
  for (std::size_t i = 0; i <= b2.size(); ++i) {
    if (i == b2.size() || b2[i] == '\x01') {
      longest = std::max(longest, i - from);
      from = i + 1;
    } else if (b2[i] == 'z') {
      ++zs;
    }
  }
  EXPECT_EQ(zs, 200u);
  EXPECT_LE(longest, 79u);
  EXPECT_EQ(r.counted_chars, int(r.statements[0].size()));
}

TEST_F(Reader, StoreTooSmallForTheFileIsAParameterProblem) {
  krtest::write_file("run.cmf", "exo x ;\nendo y ;\n");
  int unit = cftest::open_cmf("run.cmf");
  std::string err;
  krcm.reset();
  tables::kralcm('p', 1, 13, err);
  kr::Vec1<int> debg(services::kDebugSwitches, 0);
  krtest::capture([&] { command_file::fxrcmf(unit, krcm, 0, debg, err); });
  EXPECT_EQ(err, "E-Parameter value problem");
}

// A stop asked for from outside before a Command file of many empty lines is
// read: each pass (counting, storing) ends as interrupted after the first
// stretch of lines between two looks at the stop, far from the file's end,
// and without the closing line of a file read whole.
TEST_F(Reader, AStopEndsEachPassEarlyInALongFileOfEmptyLines) {
  const std::int64_t empty = 16 * services::kStopEvery;
  krtest::write_file("run.cmf", std::string(std::size_t(empty), '\n') + "exo x ;\n");
  kr::Vec1<int> debg(services::kDebugSwitches, 0);
  for (int counting : {1, 0}) {
    SCOPED_TRACE(counting ? "counting" : "storing");
    const int unit = cftest::open_cmf("run.cmf");
    std::string err;
    krcm.reset();
    tables::kralcm('p', 1, 16, err);
    services::catch_stop_signals();
    ASSERT_EQ(std::raise(SIGTERM), 0);
    const std::string out = krtest::capture([&] { command_file::fxrcmf(unit, krcm, counting, debg, err); });
    services::reset_stop_signal();
    for (int sig : {SIGINT, SIGTERM, SIGHUP, SIGPIPE, SIGXFSZ}) std::signal(sig, SIG_DFL);
    EXPECT_EQ(err, "E-Interrupted by signal SIGTERM");
    // Each empty line is one byte: the position is the count of lines read.
    std::int64_t read = 0;
    ASSERT_EQ(services::fio::tell(unit, read), 0);
    EXPECT_LE(read, 2 * services::kStopEvery);
    EXPECT_FALSE(has_line(out, "  (Finished reading the command file.)"));
    services::fio::close(unit, false);
  }
}

}  // namespace
