#include <csignal>
#include <string>
#include <vector>

#include "input_support.h"
#include "kr_test.h"
#include "services/fio.h"
#include "services/input.h"
#include "services/kr_types.h"
#include "services/settings.h"
#include "services/stop_signals.h"

using inputtest::InputTest;
using inputtest::StdinFrom;
using inputtest::use_stored_input;
using namespace services;

namespace {

struct Got {
  std::string line;
  int done = -1;
  std::string err;
  std::string out;
};

// One call of krinc2 into a line of `len` characters, with its terminal output.
Got read_one(int unit, std::size_t len = 20) {
  Got g;
  g.line.assign(len, ' ');
  g.out = krtest::capture([&] { krinc2(unit, g.line, g.done, g.err); });
  return g;
}

using krtest::has;

}  // namespace

// Lines of a Stored-input file as the caller receives them, one call each.
TEST_F(InputTest, StoredInputLinesAsDelivered) {
  struct Case {
    const char* what;
    std::string file;
    std::vector<std::string> want;  // trimmed lines, in order
  };
  const Case cases[] = {
      {"comment lines skipped, blank line is one blank", "! note\n!\n   \nabc\n", {" ", "abc"}},
      {"doubled ! is one !, blank before comment kept", "a!!b ! x\n", {"a!b "}},
      {"tabulation characters become blanks", "a\tb\t\n", {"a b"}},
      {"lines written with CRLF", "one two\r\n\r\nthree\r\n", {"one two", " ", "three"}},
      {"final Control-Z accepted on its own line", "x\n\x1a", {"x", " "}},
      {"final Control-Z accepted at the end of a line", "abc\x1a\n", {"abc"}},
      {"blank lines after an accepted Control-Z", "a\x1a\n  \n", {"a", " "}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    krtest::reset_run_state();
    use_stored_input(c.file);
    for (const std::string& want : c.want) {
      Got g = read_one(0);
      EXPECT_EQ(g.err, "");
      EXPECT_EQ(g.done, 1);
      EXPECT_EQ(std::string(kr::rtrim(g.line)), std::string(kr::rtrim(want)));
      EXPECT_EQ(g.line.find('\r'), std::string::npos);
    }
    // A complete Stored-input file that runs out ends the run.
    Got end = read_one(0);
    EXPECT_EQ(end.err, "E--END OF FILE DURING READ");
    EXPECT_TRUE(has(end.out, "the Stored-input file on unit number 51."));
  }
}

TEST_F(InputTest, LineCutOrPaddedToCallersLength) {
  use_stored_input("abcdef\nab\n");
  Got g = read_one(0, 3);
  EXPECT_EQ(g.line, "abc");
  g = read_one(0, 5);
  EXPECT_EQ(g.line, "ab   ");
}

// A caller that gives no room for the answer would lose it without a word:
// refused as an internal error before anything is read, in terminal and in
// file mode, so the line is still there for a caller with room.
TEST_F(InputTest, NoRoomForTheAnswerIsAnInternalError) {
  use_stored_input("kept.txt\n");
  const int file = inputtest::open_text("data.txt", "first\n");
  for (int unit : {0, file}) {
    SCOPED_TRACE(unit);
    Got g = read_one(unit, 0);
    EXPECT_EQ(g.err, "E-No room for the answer line");
    EXPECT_EQ(g.done, 0);
    EXPECT_TRUE(has(g.out, "A fatal error has occurred while running this program.")) << g.out;
    EXPECT_TRUE(has(g.out, "KRINC2")) << g.out;
    g = read_one(unit, 10);
    EXPECT_EQ(g.err, "");
    EXPECT_EQ(std::string(kr::rtrim(g.line)), unit == 0 ? "kept.txt" : "first");
  }
  std::string empty, err;
  const std::string out = krtest::capture([&] { krincs(empty, err); });
  EXPECT_EQ(err, "E-No room for the answer line");
  EXPECT_TRUE(has(out, "KRINCS")) << out;
}

TEST_F(InputTest, ControlCharactersAreReported) {
  struct Case {
    const char* what;
    std::string file;
    std::vector<std::string> pieces;  // expected in the report
  };
  const Case cases[] = {
      {"bell character", "ab\x07" "c\n",
       {"Found a Control Character in the Stored-input file", "at character position 3 in line 1",
        "[The offending character has ICHAR value 7.]"}},
      {"delete character", "\x7f\n", {"[The offending character has ICHAR value 127.]"}},
      {"carriage return inside a line", "a\rb\n", {"[The offending character has ICHAR value 13.]"}},
      {"Control-Z inside a line", "a\x1a" "b\n",
       {"Found a Control-Z character in the Stored-input file", "at character position 2 in line 1",
        "[Having such a character before the end of the file will"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    krtest::reset_run_state();
    use_stored_input(c.file);
    Got g = read_one(0);
    EXPECT_EQ(g.err, "E-Control character in Stored-input file/terminal input");
    EXPECT_EQ(g.done, 0);
    for (const std::string& p : c.pieces) EXPECT_TRUE(has(g.out, p)) << g.out;
  }
}

TEST_F(InputTest, TextAfterAnAcceptedControlZIsRefused) {
  use_stored_input("first\nsecond\x1a\n\nthird\n");
  EXPECT_EQ(read_one(0).done, 1);
  EXPECT_EQ(read_one(0).done, 1);  // Control-Z at the end of line 2 accepted
  EXPECT_EQ(read_one(0).done, 1);  // a blank line is still fine
  Got g = read_one(0);
  EXPECT_EQ(g.err, "E-Control character in Stored-input file/terminal input");
  // The report names where the Control-Z was, not the line just read.
  EXPECT_TRUE(has(g.out, "at character position 7 in line 2.")) << g.out;
}

TEST_F(InputTest, AnswersAreEchoedAndStored) {
  int sif = inputtest::open_text("stored.sif", "");
  krssif(1, sif);
  use_stored_input("a\tb ! why\n! only a comment\nc\n");
  Got g = read_one(0);
  EXPECT_EQ(std::string(kr::rtrim(g.line)), "a b");
  EXPECT_TRUE(has(g.out, "\n a b ! why\n")) << g.out;
  g = read_one(0);
  EXPECT_EQ(std::string(kr::rtrim(g.line)), "c");
  fio::flush(sif);
  EXPECT_EQ(krtest::read_file("stored.sif"), "a b ! why\n! only a comment\nc\n");
}

TEST_F(InputTest, LongAnswerIsStoredAsOneLine) {
  int sif = inputtest::open_text("stored.sif", "");
  krssif(1, sif);
  const std::string answer = "a/long/path/" + std::string(90, 'd') + " and more words " + std::string(70, 'e');
  use_stored_input(answer + "\nnext\n");
  EXPECT_EQ(read_one(0, 300).err, "");
  EXPECT_EQ(read_one(0).err, "");
  fio::flush(sif);
  EXPECT_EQ(krtest::read_file("stored.sif"), answer + "\nnext\n");
}

TEST_F(InputTest, AnswerLengthLimitAtTerminal) {
  const std::string ok500(500, 'x');
  const std::string bad501(501, 'x');
  use_stored_input(ok500 + "\n" + bad501 + "\n" + std::string(300, 'y') + " !" + std::string(250, 'z') + "\n");
  Got g = read_one(0, 510);
  EXPECT_EQ(g.err, "");
  EXPECT_EQ(g.line.substr(0, 500), ok500);
  g = read_one(0, 510);
  EXPECT_EQ(g.err, "E-Terminal input too long");
  EXPECT_TRUE(has(g.out, "input line has at least 501 non-comment characters.")) << g.out;
  // A long comment may run past the read length: only the comment is lost.
  krtest::reset_run_state();
  use_stored_input(std::string(300, 'y') + " !" + std::string(250, 'z') + "\n");
  g = read_one(0, 510);
  EXPECT_EQ(g.err, "");
  EXPECT_EQ(std::string(kr::rtrim(g.line)), std::string(300, 'y'));
}

// A zero byte is refused where it stands, in a comment past the 512
// characters read too, without reading on; text without end is refused at
// its first character past them; a comment without end is passed over.
TEST_F(InputTest, ZeroBytesAndLinesWithoutEndOfStoredInput) {
  use_stored_input(std::string(std::size_t(1) << 22, '\0'));
  Got g = read_one(0, 510);
  EXPECT_EQ(g.err, "E-Control character in Stored-input file/terminal input");
  EXPECT_TRUE(has(g.out, "at character position 1 in line 1")) << g.out;
  EXPECT_TRUE(has(g.out, "[The offending character has ICHAR value 0.]")) << g.out;

  krtest::reset_run_state();
  use_stored_input("x ! " + std::string(600, 'c') + std::string(1, '\0') + "more\n");
  g = read_one(0, 510);
  EXPECT_EQ(g.err, "E-Control character in Stored-input file/terminal input");
  EXPECT_TRUE(has(g.out, "at character position 605 in line 1")) << g.out;

  krtest::reset_run_state();
  use_stored_input(std::string(std::size_t(1) << 22, 'w') + "\n");
  g = read_one(0, 510);
  EXPECT_EQ(g.err, "E-Terminal input too long");
  EXPECT_TRUE(has(g.out, "input line has at least 513 non-comment characters.")) << g.out;

  krtest::reset_run_state();
  use_stored_input("answer ! " + std::string(std::size_t(1) << 22, 'c') + "\nnext\n");
  g = read_one(0, 510);
  EXPECT_EQ(g.err, "");
  EXPECT_EQ(std::string(kr::rtrim(g.line)), "answer");
  g = read_one(0, 510);
  EXPECT_EQ(std::string(kr::rtrim(g.line)), "next");
}

TEST_F(InputTest, TextBeyondTheReadLengthIsNotLostSilently) {
  // Blanks up to the read length, then text: cutting at 512 would hide it.
  const std::string record = "12" + std::string(520, ' ') + "34";
  use_stored_input(record + "\n");
  Got g = read_one(0, 510);
  EXPECT_EQ(g.err, "E-Terminal input too long");
  // Refused at its first character of text past the 512 read, the rest of
  // the line unread: it has at least the text up to there.
  EXPECT_TRUE(has(g.out, "input line has at least 523 non-comment characters.")) << g.out;

  krtest::reset_run_state();
  int unit = inputtest::open_text("data.txt", record + "\n" + "5\n");
  g = read_one(unit, 510);
  EXPECT_EQ(g.done, 0);
  EXPECT_EQ(g.err, "");
  EXPECT_TRUE(has(g.out, "Line too long: only the first 512 characters of a line can be read.")) << g.out;
  EXPECT_TRUE(has(g.out, "Error reading from file.")) << g.out;

  krsrec(0);
  krtest::write_file("data2.txt", record + "\n");
  int unit2 = inputtest::open_text("data2.txt", record + "\n");
  g = read_one(unit2, 510);
  EXPECT_EQ(g.err, "E-Unexpected input in non-recovery mode");
}

// Blanks, tabs and a comment past the 512 characters read are no text: the
// line is the answer before them, from a Stored-input file as from a text
// data file; text after them is refused as above.
TEST_F(InputTest, BlanksAndACommentPastTheReadLengthAreNoText) {
  const std::vector<std::string> lines = {"sets.har" + std::string(520, ' ') + "! a comment",
                                          "sets.har" + std::string(510, ' ') + "\t\t ! a comment",
                                          "sets.har" + std::string(520, ' ') + "!"};
  for (const std::string& l : lines) {
    SCOPED_TRACE(l.substr(l.size() - 12));
    krtest::reset_run_state();
    use_stored_input(l + "\nnext\n");
    Got g = read_one(0, 510);
    EXPECT_EQ(g.err, "") << g.out;
    EXPECT_EQ(std::string(kr::rtrim(g.line)), "sets.har");
    EXPECT_EQ(std::string(kr::rtrim(read_one(0, 510).line)), "next");

    krtest::reset_run_state();
    krsrec(0);
    const int unit = inputtest::open_text("data.txt", "1 2" + l.substr(8) + "\n3\n");
    g = read_one(unit, 510);
    EXPECT_EQ(g.err, "") << g.out;
    EXPECT_EQ(g.done, 1);
    EXPECT_EQ(std::string(kr::rtrim(g.line)), "1 2");
    EXPECT_EQ(std::string(kr::rtrim(read_one(unit, 510).line)), "3");
  }
}

TEST_F(InputTest, FileModeReadsPlainLines) {
  const std::string long510(510, 'w');
  int unit = inputtest::open_text("data.txt", "!c\n1 2\t3 ! x\r\n" + long510 + "\nctl\x07\n");
  Got g = read_one(unit);
  EXPECT_EQ(std::string(kr::rtrim(g.line)), "1 2\t3");  // tabs kept in file mode
  EXPECT_EQ(g.out, "");                                   // no prompt, no echo
  g = read_one(unit, 510);
  EXPECT_EQ(g.line, long510);  // delivered whole
  g = read_one(unit);
  EXPECT_EQ(g.err, "");  // no control-character check on files
  EXPECT_EQ(g.line.substr(0, 4), "ctl\x07");
  // End of file: nothing delivered, no error in recovery mode...
  g = read_one(unit);
  EXPECT_EQ(g.done, 0);
  EXPECT_EQ(g.err, "");
  EXPECT_TRUE(has(g.out, "Error reading from file."));
  // ...an error in a batch run.
  krsrec(0);
  g = read_one(unit);
  EXPECT_EQ(g.err, "E-Unexpected input in non-recovery mode");
}

TEST_F(InputTest, TerminalReadsStandardInput) {
  krtest::write_file("typed.txt", "! comment\r\nyes\r\n");
  StdinFrom in("typed.txt");
  Got g = read_one(0);
  EXPECT_EQ(g.err, "");
  EXPECT_EQ(std::string(kr::rtrim(g.line)), "yes");
  // Prompt spacing before each read, then the echo of every line read.
  EXPECT_EQ(g.out, "  \n  \n ! comment\n  \n  \n yes\n");
  g = read_one(0);
  EXPECT_EQ(g.err, "E--END OF FILE DURING READ");
  EXPECT_TRUE(has(g.out, "a read statement from default input unit *.")) << g.out;
  EXPECT_TRUE(has(g.out, "Control Character") == false);
}

TEST_F(InputTest, TerminalThatKeepsFailingEndsTheRun) {
  // Reading a directory fails on every attempt.
  StdinFrom in(".");
  Got g = read_one(0);
  EXPECT_EQ(g.err, "E-Repeated errors reading input");
  EXPECT_TRUE(has(g.out, "Please input it again."));
  krtest::reset_run_state();
  krsrec(0);
  g = read_one(0);
  EXPECT_EQ(g.err, "E-Unexpected input in non-recovery mode");
  EXPECT_FALSE(has(g.out, "Please input it again."));
}

TEST_F(InputTest, IncompleteStoredInputHandsOverToTerminal) {
  struct Case {
    const char* what;
    std::string file;
  };
  const Case cases[] = {{"last line ended", "first\n"}, {"last line without its line end", "first"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    krtest::reset_run_state();
    int log = inputtest::open_text("run.log", "");
    std::string err;
    krslog(1, log, 'l', err);
    int sti = use_stored_input(c.file, 'a', "part.sti");
    krtest::write_file("typed.txt", "second\nthird ! why\n");
    StdinFrom in("typed.txt");

    Got g = read_one(0);
    EXPECT_EQ(std::string(kr::rtrim(g.line)), "first");
    g = read_one(0);
    EXPECT_EQ(g.err, "");
    EXPECT_EQ(std::string(kr::rtrim(g.line)), "second");
    // The log-only setting became "terminal and log", so prompts are seen.
    EXPECT_EQ(krrun.at(19), 'b');
    EXPECT_TRUE(has(g.out, "(Finished reading incomplete Stored-input file 'part.sti'.)")) << g.out;
    EXPECT_TRUE(has(g.out, "Please respond to the previous prompt and to all that follow.")) << g.out;
    EXPECT_TRUE(has(g.out, "Your answers will be added to this Stored-input file.")) << g.out;
    g = read_one(0);
    EXPECT_EQ(std::string(kr::rtrim(g.line)), "third");

    char mode = '?';
    int unit = 0, sif = 0, sifunit = 0;
    krsti(mode, unit, err);
    krsif(sif, sifunit, err);
    EXPECT_EQ(mode, 'n');
    EXPECT_EQ(sif, 1);
    EXPECT_EQ(sifunit, sti);
    fio::flush(sti);
    EXPECT_EQ(krtest::read_file("part.sti"), "first\nsecond\nthird ! why\n");
  }
}

TEST_F(InputTest, LinesAreCountedPerSource) {
  use_stored_input("a\n", 'a');
  krtest::write_file("typed.txt", "b\n");
  StdinFrom in("typed.txt");
  read_one(0);
  read_one(0);
  char ch = ' ';
  int i1 = 0, i2 = 0, terminal = 0, stored = 0;
  std::string err;
  krstil('L', 'n', ch, i1, i2, terminal, err);
  krstil('L', 'u', ch, i1, i2, stored, err);
  EXPECT_EQ(terminal, 1);
  EXPECT_EQ(stored, 2);  // the attempt that met the end counts
}

TEST(CommentRemoval, Table) {
  struct Case {
    std::string in, out;
    int newlen;
  };
  const Case cases[] = {
      {"a!!b ! x", "a!b     ", 4}, {"! note", "      ", 0}, {"!", " ", 0},       {"abc", "abc", 3},
      {"ab!", "ab ", 2},           {"a!!", "a! ", 2},      {"a!!!b", "a!   ", 2}, {"x !! y!!z", "x ! y!z  ", 7},
      {"", "", 0},
  };
  for (const Case& c : cases) {
    std::string line = c.in, err;
    int n = -1;
    krisex(line, n, err);
    EXPECT_EQ(line, c.out) << c.in;
    EXPECT_EQ(n, c.newlen) << c.in;
    EXPECT_EQ(err, "");
  }
}

TEST(ControlCharacterFilter, Table) {
  struct Case {
    std::string in, replace, allowed, out;
    int found, pos;
  };
  const Case cases[] = {
      {"a\tb", "\t", " ", "a b", 0, 0},
      {"a\tb\x01" "c\x02", "\t", " ", "a b c ", 1, 4},
      {"\x7f" "x", "\t", " ", " x", 1, 1},
      {"a\x01", "", "\x01", "a\x01", 0, 0},
      {"\xe9t\xe9", "\t", " ", "\xe9t\xe9", 0, 0},  // bytes above 127 are text
  };
  for (const Case& c : cases) {
    std::string out(c.in.size() + 2, '#'), err;
    int found = -1, pos = -1;
    krrmcc(c.in, c.replace, c.allowed, out, found, pos, err);
    EXPECT_EQ(out, c.out + "  ");
    EXPECT_EQ(found, c.found);
    EXPECT_EQ(pos, c.pos);
  }
}

TEST_F(InputTest, ControlCharacterFilterNeedsRoom) {
  std::string out(2, ' '), err;
  int found = 0, pos = 0;
  krtest::capture([&] { krrmcc("abc", "", "", out, found, pos, err); });
  EXPECT_EQ(err, "E-OUTSTR not long enough");
}

TEST_F(InputTest, EndOfSequentialFile) {
  std::string err;
  int ok = -1;
  // Empty file.
  int u = inputtest::open_text("empty.txt", "");
  endseq(u, "formatted", ok, err);
  EXPECT_EQ(ok, 1);
  // Formatted file: the next line goes after the last one.
  u = inputtest::open_text("lines.txt", "a\nb\n");
  std::string first;
  fio::read_line(u, first);
  endseq(u, "FORMATTED", ok, err);
  EXPECT_EQ(ok, 1);
  EXPECT_EQ(err, "");
  fio::write_line(u, "c");
  fio::flush(u);
  EXPECT_EQ(krtest::read_file("lines.txt"), "a\nb\nc\n");
  // Unformatted ("header" is read the same way).
  int w = 0;
  krunit("new", w, err);
  fio::OpenSpec spec;
  spec.name = "recs.bin";
  spec.form = fio::Form::unformatted;
  ASSERT_EQ(fio::open(w, spec), 0);
  fio::write_record(w, {1, 2, 3});
  fio::write_record(w, {4});
  fio::rewind(w);
  endseq(w, "header", ok, err);
  EXPECT_EQ(ok, 1);
  fio::write_record(w, {5, 6});
  fio::rewind(w);
  std::vector<unsigned char> rec;
  fio::skip_record(w);
  fio::skip_record(w);
  ASSERT_EQ(fio::read_record(w, rec), 0);
  EXPECT_EQ(rec, (std::vector<unsigned char>{5, 6}));
  EXPECT_EQ(fio::read_record(w, rec), -1);
}

TEST_F(InputTest, EndOfSequentialFileFailures) {
  std::string err;
  int ok = -1;
  int u = inputtest::open_text("lines.txt", "a\n");
  krtest::capture([&] { endseq(u, "text", ok, err); });
  EXPECT_EQ(err, "E-UNEXPECTED FILE TYPE");
  EXPECT_EQ(ok, 0);
  // A damaged record: its length marker runs past the end of the file.
  err.clear();
  int w = 0;
  krunit("new", w, err);
  krtest::write_file("bad.bin", std::string("\x10\0\0\0ab", 6));
  fio::OpenSpec spec;
  spec.name = "bad.bin";
  spec.form = fio::Form::unformatted;
  ASSERT_EQ(fio::open(w, spec), 0);
  std::string out = krtest::capture([&] { endseq(w, "unformatted", ok, err); });
  EXPECT_EQ(err, "E-Read error");
  EXPECT_EQ(ok, 0);
  EXPECT_TRUE(has(out, "**STOP since error during read from unit number")) << out;

  // A stop asked for from outside while a long line is counted ends the
  // count as an interruption, not as a failed read.
  err.clear();
  u = inputtest::open_text("long.txt", "a\n" + std::string(std::size_t(1) << 20, ' ') + "\nb\n");
  services::catch_stop_signals();
  ASSERT_EQ(std::raise(SIGTERM), 0);
  out = krtest::capture([&] { endseq(u, "formatted", ok, err); });
  services::reset_stop_signal();
  for (int sig : {SIGINT, SIGTERM, SIGHUP, SIGPIPE, SIGXFSZ}) std::signal(sig, SIG_DFL);
  EXPECT_EQ(err, "E-Interrupted by signal SIGTERM");
  EXPECT_EQ(ok, 0);
  EXPECT_FALSE(has(out, "**STOP since error during read")) << out;
}
