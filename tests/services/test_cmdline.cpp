/*
 * Checks how a command line is split into keys, file names, lists and extra words, and which lines
 * are refused. A line goes to krpcmlt, mostly through parse, and the result is read from the
 * shared record krbas1, the log settings in krrun and krruni, and the Error text. krbas1 keeps its
 * contents between parses, so a test with several lines resets it in between and sets limits such
 * as mxin after the reset. The fixture puts the temporary log on unit 61 first, because "-los"
 * depends on it.
 */
#include "kr_test.h"
#include "services/cmdline.h"
#include "services/fio.h"
#include "services/settings.h"

using namespace services;

namespace {

class CommandLine : public krtest::RunTest {
 protected:
  void SetUp() override {
    krtest::RunTest::SetUp();
    // The temporary log is in use on unit 61.
    fio::OpenSpec spec;
    spec.name = "tmp.log";
    // If the open fails, SetUp ends here and the test body is not run.
    ASSERT_EQ(fio::open(61, spec), 0);
    std::string err;
    krslog(1, 61, 'b', err);
  }
  // As a member, the directory exists before SetUp opens tmp.log and is destroyed only after
  // TearDown has returned.
  krtest::TempDir dir;
  void TearDown() override {
    krtest::RunTest::TearDown();
  }
  // Parses the line for the program "FXPROG"; returns the Error text.
  std::string parse(const std::string& line, std::string* out = nullptr) {
    // The Error text starts empty on each call, but krbas1 is not reset here; that is left to the
    // caller.
    std::string err;
    std::string o = krtest::capture([&] { krpcmlt(line, "FXPROG", err); });
    if (out) *out = o;
    return err;
  }
};

}  // namespace

TEST_F(CommandLine, KeysRecordTheirFileNames) {
  struct Case {
    const char* line;
    const char* cmf;
    const char* sti;
    const char* log;
  };
  // "%cmf" takes the Command file's name with .log in place of its last suffix, so a.b.d gives
  // a.b.log; "#cmf" puts the text that follows it there instead, so run.cmf with _b.txt gives
  // run_b.txt. A name without a suffix just gains the ending. Keys are matched in either case,
  // while names keep theirs.
  const Case cases[] = {
      {"-cmf run.cmf -log run.log", "run.cmf", "", "run.log"},
      {"-cmf run.cmf -log %cmf", "run.cmf", "", "run.log"},
      {"-cmf run.cmf -log #cmf_b.txt", "run.cmf", "", "run_b.txt"},
      {"-cmf a.b.d -log %CMF", "a.b.d", "", "a.b.log"},
      {"-sti in.sti -lon %sti", "", "in.sti", "in.log"},
      {"-cmf noext -log %cmf", "noext", "", "noext.log"},
      // Only a "." in the last part of a path starts the suffix.
      {"-cmf ../x.d/run -log %cmf", "../x.d/run", "", "../x.d/run.log"},
      {"-Cmf RUN.CMF", "RUN.CMF", "", ""},
      {"-cmf \"my run.cmf\"", "my run.cmf", "", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    krbas1.reset();
    EXPECT_EQ(parse(c.line), "");
    EXPECT_EQ(krbas1.cmffn, c.cmf);
    EXPECT_EQ(krbas1.stifn, c.sti);
    EXPECT_EQ(krbas1.logfn, c.log);
    EXPECT_EQ(krbas1.clcmf, *c.cmf ? 1 : 0);
    EXPECT_EQ(krbas1.clsti, *c.sti ? 1 : 0);
  }
  EXPECT_EQ(krbas1.cmline, "-cmf \"my run.cmf\"");
}

// A name longer than the 512 characters of its field, given or made from
// the Command file's name, is refused before any file is named; one of 512
// is the name.
TEST_F(CommandLine, ANameLongerThanItsFieldIsRefused) {
  // 508 characters and a four-character suffix make exactly 512, and 509 make 513. In the
  // "#cmf.logs" case the Command file's name fits, but the name made from it has 508 + 5 = 513.
  const std::string n508(508, 'n'), n509(509, 'n');
  struct Case {
    std::string line;
    const char* what;  // "" the line is taken
  };
  const std::vector<Case> cases = {
      {"-cmf " + n508 + ".cmf -log " + n508 + ".log", ""},
      {"-sti " + n508 + ".sti", ""},
      {"-cmf " + n508 + ".cmf -log %cmf", ""},
      {"-cmf " + n509 + ".cmf", "the Command file"},
      {"-sti \"" + n509 + ".sti\"", "the Stored-input file"},
      {"-log " + n509 + ".log", "the log file"},
      {"-lon " + n509 + ".log", "the log file"},
      // "-log #cmf<ending>": the Command file's name less its suffix, then the ending.
      {"-cmf " + n508 + ".cmf -log #cmf.logs", "the log file"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line.substr(0, 20) + "... " + c.what);
    krbas1.reset();
    std::string out;
    const std::string err = parse(c.line, &out);
    if (!*c.what) {
      EXPECT_EQ(err, "") << out;
      // A name whose key was not given stays empty and is skipped; the others must have kept all
      // 512 characters.
      for (const std::string* name : {&krbas1.cmffn, &krbas1.stifn, &krbas1.logfn}) {
        if (!name->empty()) {
          EXPECT_EQ(name->size(), 512u);
        }
      }
      continue;
    }
    EXPECT_EQ(err, "E-File name too long");
    EXPECT_TRUE(krtest::has(out, std::string("  %% The file name given for ") + c.what + " is too long.\n")) << out;
    EXPECT_TRUE(krtest::has(out, "   (It can have at most 512 characters.)\n")) << out;
    EXPECT_TRUE(krtest::has(out, "   (ERROR RETURN FROM ROUTINE: KRPCML)\n")) << out;
  }
}

TEST_F(CommandLine, RefusedLinesGiveTheirErrorAndMessage) {
  std::string sixteen = "-cmf a.cmf";
  // A reset record has room for 15 extra words, so the sixteenth, -w16, is the one the message
  // names.
  for (int i = 1; i <= 16; ++i) sixteen += " -w" + std::to_string(i);
  struct Case {
    std::string line;
    std::string error;
    std::string message;  // a line of the terminal output
  };
  // Conflicting log and file keys are tried in both orders, since either may come first. An empty
  // message means that only the error and the closing routine line are checked.
  const Case cases[] = {
      {"-cmf a.cmf -sti b.sti", "E-sti and cmf both on command line",
       "  %% Both \"-sti\" and \"-cmf\" appear on the command line."},
      {"-sti b.sti -cmf a.cmf", "E-sti and cmf both on command line", ""},
      {"-log x -lon y", "E-log and lon both on command line",
       "  %% Both \"-log\" and \"-lon\" appear on the command line."},
      {"-lon y -log x", "E-log and lon both on command line", ""},
      {"-log x -log y", "E-Repeated key on command line", "  %% \"-log\" appears twice on the command line."},
      {"-lon x -los y", "E-Repeated key on command line", ""},
      {"-cmf a -cmf b", "E-Repeated key on command line", ""},
      {"-in=data.har", "E-No -in=<filename> allowed on the Command line here",
       "  %% Found -in=data.har on the Command line"},
      {"-OUT=data.har", "E-No -out=<filename> allowed on the Command line here", ""},
      {"-cmf", "E-File name missing on command line",
       "  %% Expected a file name to follow '-cmf' on the command line."},
      {sixteen, "E-Too many extra words on the Command line", "  %% Found -w16 on the Command line"},
      {"-log %cmf", "E-Need \"-cmf\" first",
       "  %% \"-log %cmf\" can only appear after \"-cmf\" part of the command line."},
      {"-cmf a -lon #sti.x", "E-Need \"-sti\" first", ""},
      {"-in=\"my file", "E-Did not find matching \" after -in=\"my",
       "  %% Processing command line. Did not find matching \" after -in=\"my."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    krbas1.reset();
    std::string out;
    EXPECT_EQ(parse(c.line, &out), c.error);
    std::vector<std::string> lines = krtest::lines(out);
    EXPECT_NE(std::find(lines.begin(), lines.end(), "   (ERROR RETURN FROM ROUTINE: KRPCML)"), lines.end());
    if (!c.message.empty()) {
      EXPECT_NE(std::find(lines.begin(), lines.end(), c.message), lines.end()) << out;
    }
  }
}

TEST_F(CommandLine, CommandFileOnlyForGeneratedPrograms) {
  std::string err, out = krtest::capture([&] { krpcmlt("-cmf a.cmf", "OTHER", err); });
  EXPECT_EQ(err, "E-\"-cmf\" not allowed here on command line");
  EXPECT_NE(out.find("  %% \"-cmf\" cannot appear on the command line with this program."), std::string::npos);
  krbas1.reset();
  err.clear();
  // The program's name is matched without regard to case, so "fxprog" is taken where "OTHER" was
  // refused.
  krtest::capture([&] { krpcmlt("-cmf a.cmf", "fxprog", err); });
  EXPECT_EQ(err, "");
}

TEST_F(CommandLine, ListsHoldWordsInLowerCaseUpToTheirMaximum) {
  // A reset record takes no -in= or -out= file, so both limits are raised before the parse. The
  // fifteen -Deb words then fill the extra-word list exactly, as the file words do not count
  // towards it.
  krbas1.mxin = 1;
  krbas1.mxout = 1;
  std::string line = "-cmf A.CMF -IN=\"My Data.har\" -out=Out.har";
  for (int i = 1; i <= 15; ++i) line += " -Deb=" + std::to_string(i);
  EXPECT_EQ(parse(line), "");
  EXPECT_EQ(krbas1.infn, std::vector<std::string>{"my data.har"});
  EXPECT_EQ(krbas1.outfn, std::vector<std::string>{"out.har"});
  ASSERT_EQ(krbas1.othwd.size(), 15u);
  EXPECT_EQ(krbas1.othwd[0], "-deb=1");
  EXPECT_EQ(krbas1.cmffn, "A.CMF");

  krbas1.reset();
  krbas1.mxin = 1;
  EXPECT_EQ(parse("-in=a -in=b"), "E-Too many -in=<filename> on the Command line");
  krbas1.reset();
  krbas1.mxothw = 0;
  std::string out;
  EXPECT_EQ(parse("-cmf a.cmf nosim", &out), "E-No extra words allowed on the Command line");
  EXPECT_NE(out.find("  %% Found unexpected word nosim on the Command line."), std::string::npos);
}

TEST_F(CommandLine, LogOnlyAndSilentSettings) {
  // "-los" takes over the temporary log on unit 61: position 19 of krrun goes from the 'b' set in
  // SetUp to 'l', and position 8 becomes 's'.
  EXPECT_EQ(parse("-los run.log"), "");
  EXPECT_EQ(krbas1.cllon, 1);
  EXPECT_EQ(krbas1.logfn, "run.log");
  EXPECT_EQ(krrun.at(19), 'l');
  EXPECT_EQ(krruni.word(kRuniLogUnit), 61);
  EXPECT_EQ(krrun.at(8), 's');

  krbas1.reset();
  std::string err;
  // The parse above left 'l' in position 19, so the setting is put back to 'b' before "-lon",
  // which must not change it.
  krslog(1, 61, 'b', err);
  EXPECT_EQ(parse("-lon run.log"), "");
  EXPECT_EQ(krrun.at(19), 'b');
  EXPECT_EQ(krrun.at(8), 'n');

  krbas1.reset();
  // The '?' shows that even a blank line sets this position.
  krrun.at(8) = '?';
  EXPECT_EQ(parse("   "), "");
  EXPECT_EQ(krrun.at(8), 'n');

  // "-los" needs the temporary log to be in use.
  krbas1.reset();
  krslog(0, 0, 'n', err);
  EXPECT_EQ(parse("-los run.log"), "E-Unexpected TLOGCH");
}

TEST_F(CommandLine, UnmatchedQuoteEndsTheLine) {
  std::string out;
  // Here an unmatched quote is reported without an error: the words before it are kept and the
  // rest is dropped. Positions count from 1, with "-cmf a.cmf" in 1 to 10, x at 12 and the quote
  // at 14.
  EXPECT_EQ(parse("-cmf a.cmf x \"yz", &out), "");
  EXPECT_EQ(krbas1.othwd, std::vector<std::string>{"x"});
  EXPECT_NE(out.find("  %% No matching quote for quote in position 14."), std::string::npos);
}

TEST_F(CommandLine, ProcessCommandLineIsTheArgumentsJoined) {
  // The test program's own arguments, whatever they are, come back joined
  // by single blanks without the program's name.
  std::string line, err;
  krcml(line, err);
  EXPECT_EQ(err, "");
  // The search covers the whole line, so it relies on no argument holding this name.
  EXPECT_EQ(line.find("test_services"), std::string::npos);
}
