#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <chrono>
#include <climits>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "other_run.h"
#include "kr_test.h"
#include "services/fio.h"
#include "services/stop_signals.h"

using krtest::RunTest;
namespace fio = services::fio;

namespace {

using Bytes = std::vector<unsigned char>;

Bytes bytes(const std::string& s) { return Bytes(s.begin(), s.end()); }
std::string text(const Bytes& b) { return std::string(b.begin(), b.end()); }

using krtest::framed;
using krtest::le32;

using krtest::OtherRunAt;

class FioTest : public RunTest {
 protected:
  krtest::TempDir dir;

  void open_file(int unit, const std::string& name, fio::Form form, const std::string& status = "unknown",
                 int recl = 0) {
    fio::OpenSpec spec;
    spec.name = name;
    spec.form = form;
    spec.status = status;
    spec.recl = recl;
    ASSERT_EQ(fio::open(unit, spec), 0) << name;
  }
  std::string read_rec(int unit) {
    Bytes b;
    int rc = fio::read_record(unit, b);
    return rc == 0 ? text(b) : "<" + std::to_string(rc) + ">";
  }
  std::string read_ln(int unit) {
    std::string s;
    int rc = fio::read_line(unit, s);
    return rc == 0 ? s : "<" + std::to_string(rc) + ">";
  }
};

}  // namespace

TEST_F(FioTest, UnformattedRecordsHaveTheOwnLayout) {
  open_file(51, "r.bin", fio::Form::unformatted, "new");
  fio::RecWriter w;
  w.text("XXCR");
  w.i32(-2);
  w.f32(1.5f);
  ASSERT_EQ(fio::write_record(51, w.b), 0);
  ASSERT_EQ(fio::write_record(51, Bytes{}), 0);
  ASSERT_EQ(fio::close(51), 0);
  const std::string image = framed(std::string("XXCR") + "\xfe\xff\xff\xff" + std::string("\x00\x00\xc0\x3f", 4)) +
                            framed("");
  EXPECT_EQ(krtest::read_file("r.bin"), image);

  open_file(51, "r.bin", fio::Form::unformatted, "old");
  Bytes b;
  ASSERT_EQ(fio::read_record(51, b), 0);
  fio::RecReader r(b);
  EXPECT_EQ(r.text(4), "XXCR");
  EXPECT_EQ(r.i32(), -2);
  EXPECT_EQ(r.f32(), 1.5f);
  EXPECT_TRUE(r.ok());
  EXPECT_EQ(r.remaining(), 0u);
  // Reading past the record's end is an error, and yields nothing usable.
  EXPECT_EQ(r.i32(), 0);
  EXPECT_TRUE(r.bad);
  EXPECT_EQ(read_rec(51), "");
  EXPECT_EQ(read_rec(51), "<-1>");
}

TEST_F(FioTest, BackspaceRereadsAndWritesCutWhatFollowed) {
  open_file(51, "s.bin", fio::Form::unformatted, "new");
  for (const char* r : {"first", "second record", "third"}) ASSERT_EQ(fio::write_record(51, bytes(r)), 0);
  ASSERT_EQ(fio::backspace(51), 0);
  EXPECT_EQ(read_rec(51), "third");
  EXPECT_EQ(fio::backspace(51), 0);
  EXPECT_EQ(fio::backspace(51), 0);
  EXPECT_EQ(read_rec(51), "second record");

  // A write after a backspace replaces the record and cuts what followed.
  ASSERT_EQ(fio::backspace(51), 0);
  ASSERT_EQ(fio::write_record(51, bytes("2nd")), 0);
  ASSERT_EQ(fio::flush(51), 0);
  EXPECT_EQ(krtest::read_file("s.bin"), framed("first") + framed("2nd"));

  // A write after a rewind leaves only the new record.
  ASSERT_EQ(fio::rewind(51), 0);
  ASSERT_EQ(fio::write_record(51, bytes("only")), 0);
  ASSERT_EQ(fio::rewind(51), 0);
  EXPECT_EQ(read_rec(51), "only");
  EXPECT_EQ(read_rec(51), "<-1>");

  // Backspace at the start does nothing.
  ASSERT_EQ(fio::rewind(51), 0);
  EXPECT_EQ(fio::backspace(51), 0);
  EXPECT_EQ(read_rec(51), "only");
}

TEST_F(FioTest, ReadingPartOfARecordSkipsTheRest) {
  open_file(51, "p.bin", fio::Form::unformatted, "new");
  fio::RecWriter w;
  w.text("VARS");
  w.i32(7);
  w.text("tail text", 20);
  ASSERT_EQ(fio::write_record(51, w.b), 0);
  ASSERT_EQ(fio::write_record(51, bytes("next")), 0);
  ASSERT_EQ(fio::rewind(51), 0);
  Bytes b;
  ASSERT_EQ(fio::read_record(51, b), 0);
  fio::RecReader r(b);
  EXPECT_EQ(r.text(4), "VARS");
  EXPECT_EQ(read_rec(51), "next");
  ASSERT_EQ(fio::rewind(51), 0);
  ASSERT_EQ(fio::skip_record(51), 0);
  EXPECT_EQ(read_rec(51), "next");
}

// The listing of a file's records reads only their markers and first bytes,
// and leaves the unit where it was, reading on as before.
TEST_F(FioTest, ListingRecordsLeavesThePositionAlone) {
  krtest::write_file("l.bin", framed("XXCRabcdef") + framed("") + framed("ab") + framed("next record"));
  open_file(51, "l.bin", fio::Form::unformatted, "old");
  ASSERT_EQ(read_rec(51), "XXCRabcdef");
  std::vector<fio::RecordStart> list;
  ASSERT_EQ(fio::list_records(51, 4, list), -1);
  ASSERT_EQ(list.size(), 4u);
  const std::int64_t at[] = {0, 18, 26, 36}, next[] = {18, 26, 36, 55};
  const char* lead[] = {"XXCR", "", "ab", "next"};
  for (std::size_t k = 0; k < 4; ++k) {
    EXPECT_EQ(list[k].at, at[k]) << k;
    EXPECT_EQ(list[k].next, next[k]) << k;
    EXPECT_EQ(list[k].lead, lead[k]) << k;
  }
  EXPECT_EQ(read_rec(51), "");
  // A damaged record ends the listing with the records before it.
  krtest::write_file("m.bin", framed("good") + le32(3) + "abc" + le32(4));
  open_file(52, "m.bin", fio::Form::unformatted, "old");
  EXPECT_EQ(fio::list_records(52, 16, list), fio::kBadRecord);
  ASSERT_EQ(list.size(), 1u);
  EXPECT_EQ(list[0].lead, "good");
  krtest::write_file("e.bin", "");
  open_file(53, "e.bin", fio::Form::unformatted, "old");
  EXPECT_EQ(fio::list_records(53, 16, list), -1);
  EXPECT_TRUE(list.empty());
}

// A record read in two parts: its head into a vector and its body straight
// into the caller's memory; a record too short for both fails and the next
// record still reads.
TEST_F(FioTest, RecordReadIntoTheCallersMemory) {
  krtest::write_file("i.bin", framed("HEADbodyrest") + framed("HEADbo") + framed("last"));
  open_file(51, "i.bin", fio::Form::unformatted, "old");
  Bytes head;
  char body[5] = {};
  ASSERT_EQ(fio::read_record_into(51, 4, head, reinterpret_cast<unsigned char*>(body), 4), 0);
  EXPECT_EQ(text(head), "HEAD");
  EXPECT_EQ(std::string(body), "body");
  EXPECT_EQ(fio::read_record_into(51, 4, head, reinterpret_cast<unsigned char*>(body), 4), fio::kShortRecord);
  EXPECT_EQ(read_rec(51), "last");
  EXPECT_EQ(fio::read_record_into(51, 4, head, reinterpret_cast<unsigned char*>(body), 4), -1);
}

// Fields at and past the end of a record: an empty text is always there, a
// longer one marks the reader bad and comes back blank.
TEST_F(FioTest, RecordFieldsAtTheEnd) {
  struct Case {
    Bytes rec;
    std::size_t skip;   // bytes taken before the text
    std::size_t width;
    const char* want;
    bool bad;
  };
  const Case cases[] = {
      {{}, 0, 0, "", false},
      {bytes("abcd"), 4, 0, "", false},
      {bytes("abcd"), 2, 2, "cd", false},
      {bytes("abcd"), 2, 3, "   ", true},
      {{}, 0, 1, " ", true},
  };
  for (const Case& c : cases) {
    fio::RecReader r(c.rec);
    if (c.skip) r.text(c.skip);
    EXPECT_EQ(r.text(c.width), c.want) << c.rec.size() << " " << c.width;
    EXPECT_EQ(r.bad, c.bad) << c.rec.size() << " " << c.width;
  }
}

// The classic way to append: read to the end, backspace, write.
TEST_F(FioTest, BackspaceAfterTheEndThenWriteAppends) {
  open_file(51, "a.bin", fio::Form::unformatted, "new");
  ASSERT_EQ(fio::write_record(51, bytes("one")), 0);
  ASSERT_EQ(fio::write_record(51, bytes("two")), 0);
  ASSERT_EQ(fio::rewind(51), 0);
  EXPECT_EQ(read_rec(51), "one");
  EXPECT_EQ(read_rec(51), "two");
  EXPECT_EQ(read_rec(51), "<-1>");
  ASSERT_EQ(fio::backspace(51), 0);
  ASSERT_EQ(fio::write_record(51, bytes("three")), 0);
  ASSERT_EQ(fio::flush(51), 0);
  EXPECT_EQ(krtest::read_file("a.bin"), framed("one") + framed("two") + framed("three"));

  open_file(52, "a.txt", fio::Form::formatted, "new");
  ASSERT_EQ(fio::write_line(52, "one"), 0);
  ASSERT_EQ(fio::rewind(52), 0);
  EXPECT_EQ(read_ln(52), "one");
  EXPECT_EQ(read_ln(52), "<-1>");
  ASSERT_EQ(fio::backspace(52), 0);
  ASSERT_EQ(fio::write_line(52, "two"), 0);
  ASSERT_EQ(fio::flush(52), 0);
  EXPECT_EQ(krtest::read_file("a.txt"), "one\ntwo\n");
}

TEST_F(FioTest, EndfileCutsTheFileThere) {
  open_file(51, "e.bin", fio::Form::unformatted, "new");
  for (const char* r : {"a", "b", "c"}) ASSERT_EQ(fio::write_record(51, bytes(r)), 0);
  ASSERT_EQ(fio::rewind(51), 0);
  EXPECT_EQ(read_rec(51), "a");
  ASSERT_EQ(fio::endfile(51), 0);
  EXPECT_EQ(read_rec(51), "<-1>");
  ASSERT_EQ(fio::flush(51), 0);
  EXPECT_EQ(krtest::read_file("e.bin"), framed("a"));
  // After the end-of-file mark a backspace stays at the end of the data.
  ASSERT_EQ(fio::backspace(51), 0);
  ASSERT_EQ(fio::write_record(51, bytes("d")), 0);
  ASSERT_EQ(fio::rewind(51), 0);
  EXPECT_EQ(read_rec(51), "a");
  EXPECT_EQ(read_rec(51), "d");
}

TEST_F(FioTest, DamagedRecordsAreReported) {
  struct Case {
    const char* what;
    std::string image;
    bool backspace;  // damage met by a backspace from the end
  };
  const Case cases[] = {
      {"length beyond the file", le32(1000) + "abc" + le32(3), false},
      {"length of 2 GB and more", le32(0x80000000u) + "abcdefgh", false},
      {"trailing length differs", le32(3) + "abc" + le32(4), false},
      {"cut inside the leading length", "\x03\x00", false},
      {"cut before the trailing length", le32(3) + "abc", false},
      {"trailing length too long for backspace", framed("ab") + le32(3) + "abc" + le32(90), true},
      {"leading length differs for backspace", framed("ab") + le32(4) + "abc" + le32(3), true},
  };
  int unit = 60;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const std::string name = "d" + std::to_string(unit) + ".bin";
    krtest::write_file(name, c.image);
    fio::OpenSpec spec;
    spec.name = name;
    spec.form = fio::Form::unformatted;
    spec.status = "old";
    spec.append = c.backspace;  // a backspace starts from the end
    ASSERT_EQ(fio::open(unit, spec), 0);
    if (c.backspace) {
      EXPECT_EQ(fio::backspace(unit), fio::kBadRecord);
    } else {
      EXPECT_EQ(read_rec(unit), "<" + std::to_string(fio::kBadRecord) + ">");
      ASSERT_EQ(fio::rewind(unit), 0);
      EXPECT_EQ(fio::skip_record(unit), fio::kBadRecord);
      std::vector<fio::RecordStart> list;
      EXPECT_EQ(fio::list_records(unit, 4, list), fio::kBadRecord);
      EXPECT_TRUE(list.empty());
    }
    EXPECT_FALSE(fio::message(fio::kBadRecord).empty());
    ++unit;
  }
}

TEST_F(FioTest, FormattedLines) {
  krtest::write_file("in.txt", "first\r\nsecond\n\nlast without end");
  open_file(51, "in.txt", fio::Form::formatted, "old");
  EXPECT_EQ(read_ln(51), "first");
  EXPECT_EQ(read_ln(51), "second");
  EXPECT_EQ(read_ln(51), "");
  EXPECT_EQ(read_ln(51), "last without end");
  EXPECT_EQ(read_ln(51), "<-1>");
  // Back over the end, then over two lines.
  ASSERT_EQ(fio::backspace(51), 0);
  ASSERT_EQ(fio::backspace(51), 0);
  ASSERT_EQ(fio::backspace(51), 0);
  EXPECT_EQ(read_ln(51), "");
  // A write cuts off the rest of the file.
  ASSERT_EQ(fio::write_line(51, "new end"), 0);
  ASSERT_EQ(fio::close(51), 0);
  EXPECT_EQ(krtest::read_file("in.txt"), "first\r\nsecond\n\nnew end\n");

  fio::OpenSpec spec;
  spec.name = "in.txt";
  spec.status = "old";
  spec.append = true;
  ASSERT_EQ(fio::open(51, spec), 0);
  ASSERT_EQ(fio::write_line(51, "appended"), 0);
  ASSERT_EQ(fio::close(51), 0);
  EXPECT_EQ(krtest::read_file("in.txt"), "first\r\nsecond\n\nnew end\nappended\n");
}

// A line read within the room of its reader (limit 10 here): kept as read
// while its position, a doubled "!" counting one, is within the room; a
// comment, blanks and tabs past it passed over unkept (a comment after
// blanks past it too: blanks and a comment are no text); the first
// character of text past it, or a zero byte anywhere, stopping the read
// there, the rest of the line unread (the next read begins after that
// character).
TEST_F(FioTest, LinesReadWithinTheRoomOfTheirReader) {
  using fio::LineStop;
  struct Case {
    const char* what;
    std::string text;  // the file
    bool zero_stops;
    std::string line;  // the line kept
    LineStop stop;
    std::size_t at, length;  // where the read stopped, the text's length up to there
    char last;
    std::string next;  // what the next read of the file gives
  };
  const std::string z(1, '\0');
  const std::vector<Case> cases = {
      {"short", "short\nnext\n", true, "short", LineStop::end, 0, 0, 0, "next"},
      {"exactly at the limit", "0123456789\nnext\n", true, "0123456789", LineStop::end, 0, 0, 0, "next"},
      {"one past the limit", "0123456789XY\nnext\n", true, "0123456789", LineStop::text, 11, 11, 'X', "Y"},
      {"a comment past the limit", "0123 ! comment runs on\nnext\n", true, "0123 ! com", LineStop::end, 0, 0, 0,
       "next"},
      {"a comment right at the limit", "0123456789! note\nnext\n", true, "0123456789", LineStop::end, 0, 0, 0,
       "next"},
      {"trailing blanks past the limit", "0123456789      \nnext\n", true, "0123456789", LineStop::end, 0, 0, 0,
       "next"},
      {"blanks past the limit, then text", "0123456789   x;\nnext\n", true, "0123456789", LineStop::text, 14, 14,
       'x', ";"},
      {"blanks past the limit, then a comment", "0123456789  ! c\nnext\n", true, "0123456789", LineStop::end, 0, 0, 0,
       "next"},
      {"blanks and tabs past the limit, then a comment", "012345678 \t \t! c\nnext\n", true, "012345678 ",
       LineStop::end, 0, 0, 0, "next"},
      {"a tab past the limit, then text", "0123456789\tx;\nnext\n", true, "0123456789", LineStop::text, 12, 12, 'x',
       ";"},
      {"blanks past the limit, then a doubled comment character", "0123456789  !!x\nnext\n", true, "0123456789",
       LineStop::text, 13, 13, '!', "!x"},
      {"doubled comment characters count one", "!!!!!!!!!!!!!!!!!!!!\nnext\n", true, "!!!!!!!!!!!!!!!!!!!!",
       LineStop::end, 0, 0, 0, "next"},
      {"a doubled comment character past the limit", "012345678!!!!x\nnext\n", true, "012345678!!",
       LineStop::text, 12, 11, '!', "!x"},
      {"a zero byte", "ab" + z + "cd\nnext\n", true, "ab" + z, LineStop::zero, 3, 0, 0, "cd"},
      {"a zero byte in a comment past the limit", "0123 ! comment" + z + "x\nnext\n", true, "0123 ! com",
       LineStop::zero, 15, 0, 0, "x"},
      {"a zero byte taken as a character", "ab" + z + "cd\nnext\n", false, "ab" + z + "cd", LineStop::end, 0, 0, 0,
       "next"},
      {"CRLF", "0123456789\r\nnext\r\n", true, "0123456789", LineStop::end, 0, 0, 0, "next"},
      {"a carriage return inside", "a\rb\r\nnext\n", true, "a\rb", LineStop::end, 0, 0, 0, "next"},
      {"no line end", "last", true, "last", LineStop::end, 0, 0, 0, "<-1>"},
  };
  int unit = 60;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const std::string name = "t" + std::to_string(unit) + ".txt";
    krtest::write_file(name, c.text);
    open_file(unit, name, fio::Form::formatted, "old");
    std::string line = "was here";
    fio::LineCut cut;
    ASSERT_EQ(fio::read_text_line(unit, line, {.limit = 10, .comment = '!', .zero_stops = c.zero_stops}, cut), 0);
    EXPECT_EQ(line, c.line);
    EXPECT_EQ(cut.stop, c.stop);
    EXPECT_EQ(cut.at, c.at);
    if (c.stop == LineStop::text) {
      EXPECT_EQ(cut.text, c.length);
      EXPECT_EQ(cut.last, c.last);
    }
    EXPECT_EQ(read_ln(unit), c.next);
    ASSERT_EQ(fio::close(unit), 0);
    ++unit;
  }
  // The end of the file, and a line of any length: only the room is kept.
  krtest::write_file("long.txt", "x ! " + std::string(std::size_t(1) << 22, 'c') + "\n");
  open_file(51, "long.txt", fio::Form::formatted, "old");
  std::string line;
  fio::LineCut cut;
  ASSERT_EQ(fio::read_text_line(51, line, {.limit = 512}, cut), 0);
  EXPECT_EQ(line.size(), 512u);
  EXPECT_EQ(cut.stop, LineStop::end);
  EXPECT_EQ(fio::read_text_line(51, line, {.limit = 512}, cut), -1);
  ASSERT_EQ(fio::close(51), 0);
}

// The head of a line looked at without its rest: the next read begins where
// the head ended; passed over, the rest is not read again.
TEST_F(FioTest, TheHeadOfALineWithItsRestLeftOrPassed) {
  krtest::write_file("heads.txt", "CREIxyz\nab\nCREI\r\nlast\n");
  open_file(51, "heads.txt", fio::Form::formatted, "old");
  std::string head;
  ASSERT_EQ(fio::read_line_head(51, head, 4, fio::Rest::leave), 0);
  EXPECT_EQ(head, "CREI");
  EXPECT_EQ(read_ln(51), "xyz");
  ASSERT_EQ(fio::read_line_head(51, head, 4, fio::Rest::leave), 0);  // a shorter line, its end taken
  EXPECT_EQ(head, "ab");
  ASSERT_EQ(fio::read_line_head(51, head, 4, fio::Rest::leave), 0);
  EXPECT_EQ(head, "CREI");
  ASSERT_EQ(fio::read_line_head(51, head, 0), 0);  // the line end of CRLF
  EXPECT_EQ(head, "");
  ASSERT_EQ(fio::read_line_head(51, head, 2), 0);
  EXPECT_EQ(head, "la");
  EXPECT_EQ(fio::read_line_head(51, head, 4, fio::Rest::leave), -1);
  ASSERT_EQ(fio::close(51), 0);
}

// A stop asked for from outside ends a pass over characters not kept (a
// line of blanks, or a comment, past the room; the rest of a line after its
// head) with EINTR: a damaged line of any length keeps the run no longer
// than the signal. What is kept is read as ever.
TEST_F(FioTest, AStopEndsAPassOverWhatIsNotKept) {
  struct Case {
    const char* what;
    std::string text;
    std::function<int(std::string&)> read;
  };
  const std::string many(std::size_t(1) << 20, ' ');
  const std::vector<Case> cases = {
      {"blanks past the room", "x" + many + "\nnext\n",
       [](std::string& l) {
         fio::LineCut cut;
         return fio::read_text_line(51, l, {.limit = 10}, cut);
       }},
      {"a comment past the room", "x !" + many + "\nnext\n",
       [](std::string& l) {
         fio::LineCut cut;
         return fio::read_text_line(51, l, {.limit = 10}, cut);
       }},
      {"the rest after a head", "x" + many + "\nnext\n", [](std::string& l) { return fio::read_line_head(51, l, 4); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    krtest::write_file("stop.txt", c.text);
    services::reset_stop_signal();
    open_file(51, "stop.txt", fio::Form::formatted, "old");
    std::string line;
    EXPECT_EQ(c.read(line), 0) << "no stop: the line is read to its end";
    EXPECT_EQ(read_ln(51), "next");
    ASSERT_EQ(fio::rewind(51), 0);
    services::catch_stop_signals();
    ASSERT_EQ(std::raise(SIGTERM), 0);
    EXPECT_EQ(c.read(line), EINTR);
    EXPECT_NE(read_ln(51), "next") << "the rest of the line is left unread";
    ASSERT_EQ(fio::close(51), 0);
    services::reset_stop_signal();
    for (int sig : {SIGINT, SIGTERM, SIGHUP, SIGPIPE, SIGXFSZ}) std::signal(sig, SIG_DFL);
  }
}

// Bytes written that the system refuses (/dev/full takes none): whatever
// writes them out from the buffer fails with the refusal. An operation that
// is not a write (a read, a repositioning, a look at the content key) has
// the unit keep it: the next flush, or the close, reports it once, so that
// the end of the file is not taken for whole. A unit whose bytes all
// reached its file has nothing unwritten.
TEST_F(FioTest, RefusedBytesAreReportedByWhatWritesThemOutAndByTheEnd) {
  struct Case {
    const char* what;
    fio::Form form;
    std::function<int(int)> op;
    bool kept;      // the refusal is kept for the flush or the close
    bool by_close;  // reported by the close (else by a flush)
  };
  const auto rewind = [](int u) { return fio::rewind(u); };
  const auto flush = [](int u) { return fio::flush(u); };
  const std::vector<Case> cases = {
      {"rewind", fio::Form::formatted, rewind, true, false},
      {"rewind, then the close", fio::Form::formatted, rewind, true, true},
      {"backspace", fio::Form::formatted, [](int u) { return fio::backspace(u); }, true, false},
      {"seek", fio::Form::formatted, [](int u) { return fio::seek(u, 0); }, true, false},
      {"read", fio::Form::formatted, [](int u) {
         std::string line;
         return fio::read_line(u, line);
       }, true, false},
      {"content key", fio::Form::unformatted, [](int u) {
         fio::ContentKey key;
         return fio::content_key(u, key);
       }, true, true},
      {"unformatted rewind", fio::Form::unformatted, rewind, true, false},
      {"endfile", fio::Form::formatted, [](int u) { return fio::endfile(u); }, false, false},
      {"flush", fio::Form::formatted, flush, false, false},
      {"unformatted flush", fio::Form::unformatted, flush, false, false},
      {"close", fio::Form::formatted, [](int u) { return fio::close(u); }, false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    fio::OpenSpec spec;
    spec.name = "/dev/full";
    spec.form = c.form;
    spec.status = "old";
    if (fio::open(51, spec) != 0) GTEST_SKIP() << "no /dev/full";
    ASSERT_EQ(c.form == fio::Form::formatted ? fio::write_line(51, "held") : fio::write_record(51, bytes("held")), 0);
    EXPECT_TRUE(fio::unwritten(51));
    EXPECT_EQ(c.op(51), ENOSPC);
    if (!fio::connected(51)) continue;
    EXPECT_EQ(fio::unwritten(51), c.kept);
    const int later = c.by_close ? fio::close(51) : fio::flush(51);
    EXPECT_EQ(later, c.kept ? ENOSPC : 0);
    if (!fio::connected(51)) continue;
    EXPECT_FALSE(fio::unwritten(51));
    EXPECT_EQ(fio::close(51), 0);
  }
  open_file(51, "out.txt", fio::Form::formatted, "new");
  ASSERT_EQ(fio::write_line(51, "line"), 0);
  EXPECT_TRUE(fio::unwritten(51));
  ASSERT_EQ(fio::flush(51), 0);
  EXPECT_FALSE(fio::unwritten(51));
  EXPECT_EQ(fio::close(51), 0);
}

TEST_F(FioTest, OpeningStatusesAndConnections) {
  fio::OpenSpec spec;
  spec.name = "missing.txt";
  spec.status = "old";
  EXPECT_EQ(fio::open(51, spec), ENOENT);
  EXPECT_FALSE(fio::connected(51));

  krtest::write_file("there.txt", "keep me\n");
  spec.name = "there.txt";
  spec.status = "new";
  EXPECT_EQ(fio::open(51, spec), EEXIST);
  EXPECT_EQ(krtest::read_file("there.txt"), "keep me\n");

  // "new" never follows a link, even one that points nowhere.
  ASSERT_EQ(symlink("nowhere.txt", "link.txt"), 0);
  spec.name = "link.txt";
  EXPECT_EQ(fio::open(51, spec), EEXIST);
  EXPECT_FALSE(fio::exists("nowhere.txt"));

  spec.name = "there.txt";
  spec.status = "unknown";
  ASSERT_EQ(fio::open(51, spec), 0);
  EXPECT_EQ(fio::open(51, spec), fio::kAlreadyConnected);
  EXPECT_EQ(fio::open(0, spec), fio::kBadUnit);
  EXPECT_EQ(fio::open(300, spec), fio::kBadUnit);
  EXPECT_EQ(fio::unit_of("./there.txt"), 51);
  EXPECT_EQ(fio::unit_of(dir.file("there.txt")), 51);
  std::string name;
  ASSERT_TRUE(fio::name_of(51, name));
  EXPECT_EQ(name, "there.txt");
  EXPECT_EQ(read_ln(51), "keep me");

  // Operations that do not suit the file's form.
  Bytes b;
  EXPECT_EQ(fio::read_record(51, b), fio::kWrongAccess);
  EXPECT_EQ(fio::write_record(51, b), fio::kWrongAccess);
  EXPECT_EQ(fio::read_direct(51, 1, b), fio::kWrongAccess);

  spec.status = "replace";
  ASSERT_EQ(fio::open(52, spec), 0);
  EXPECT_EQ(krtest::read_file("there.txt"), "");

  EXPECT_EQ(fio::close(51, true), 0);
  EXPECT_FALSE(fio::exists("there.txt"));
  EXPECT_EQ(fio::close(51), fio::kNotConnected);
  EXPECT_EQ(fio::write_line(51, "x"), fio::kNotConnected);
  EXPECT_EQ(fio::rewind(51), fio::kNotConnected);
  EXPECT_EQ(fio::backspace(51), fio::kNotConnected);
  EXPECT_EQ(fio::endfile(51), fio::kNotConnected);
}

TEST_F(FioTest, DirectAccessRecordsLieAtFixedPositions) {
  for (int recl : {12, 20}) {
    SCOPED_TRACE(recl);
    const std::string name = "d" + std::to_string(recl) + ".dat";
    open_file(51, name, fio::Form::direct, "new", recl);
    fio::RecWriter third, first;
    third.text("third", std::size_t(recl));
    first.i32(11);
    first.f32(-0.5f);
    ASSERT_EQ(fio::write_direct(51, 3, third.b), 0);
    ASSERT_EQ(fio::write_direct(51, 1, first.b), 0);  // short: filled with zero bytes
    Bytes b;
    ASSERT_EQ(fio::read_direct(51, 3, b), 0);
    EXPECT_EQ(text(b), "third" + std::string(std::size_t(recl) - 5, ' '));
    ASSERT_EQ(fio::read_direct(51, 1, b), 0);
    ASSERT_EQ(b.size(), std::size_t(recl));
    fio::RecReader r(b);
    EXPECT_EQ(r.i32(), 11);
    EXPECT_EQ(r.f32(), -0.5f);
    EXPECT_EQ(b[8], 0);
    // Record 2 was never written but lies inside the file.
    ASSERT_EQ(fio::read_direct(51, 2, b), 0);
    EXPECT_EQ(b, Bytes(std::size_t(recl), 0));
    EXPECT_EQ(fio::read_direct(51, 4, b), fio::kNoSuchRecord);
    EXPECT_EQ(fio::read_direct(51, 0, b), fio::kNoSuchRecord);
    EXPECT_EQ(fio::read_direct(51, LONG_MAX, b), fio::kNoSuchRecord);
    EXPECT_EQ(fio::write_direct(51, LONG_MAX, first.b), fio::kNoSuchRecord);
    EXPECT_EQ(fio::write_direct(51, 1, Bytes(std::size_t(recl) + 1, 1)), fio::kRecordTooLong);
    EXPECT_EQ(fio::write_line(51, "x"), fio::kWrongAccess);
    EXPECT_EQ(fio::backspace(51), fio::kWrongAccess);
    EXPECT_EQ(fio::recl_of(51), recl);
    ASSERT_EQ(fio::close(51), 0);
    EXPECT_EQ(krtest::read_file(name).size(), std::size_t(3 * recl));
    // A file that ends inside a record does not hold that record.
    krtest::write_file(name, krtest::read_file(name) + std::string(std::size_t(recl) - 1, 'x'));
    open_file(51, name, fio::Form::direct, "old", recl);
    EXPECT_EQ(fio::read_direct(51, 4, b), fio::kNoSuchRecord);
    ASSERT_EQ(fio::read_direct(51, 3, b), 0);
    EXPECT_EQ(text(b), "third" + std::string(std::size_t(recl) - 5, ' '));
    ASSERT_EQ(fio::close(51), 0);
  }
}

// An opening with a lock connects the file only once it holds the lock of
// the file the name leads to: a file another run deleted (or deleted and
// made anew) between the opening and the lock is let go and the name opened
// again; a file this opening made, when another run has made its own in its
// place, is that run's; a name that keeps leading elsewhere is given up.
TEST_F(FioTest, LockedOpeningsFollowTheNameToTheFileLocked) {
  struct Case {
    const char* what;
    const char* status;
    int acts;           // the first lock points at which the other run acts
    const char* made;   // what it leaves under the name ("": nothing)
    int rc;
    int points;         // lock points met (0: more than one)
  };
  const Case cases[] = {
      {"an old file replaced", "old", 1, "theirs", 0, 2},
      {"an old file deleted", "old", 1, "", ENOENT, 1},
      {"a new file deleted", "new", 1, "", 0, 2},
      {"a new file replaced", "new", 1, "theirs", fio::kLockedElsewhere, 1},
      {"a name replaced every time", "old", 1000, "theirs", fio::kLockedElsewhere, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::filesystem::remove("f.txt");
    if (std::string(c.status) == "old") krtest::write_file("f.txt", "first\n");
    OtherRunAt other("lock", [&](int n, std::string_view) {
      if (n > c.acts) return;
      std::filesystem::remove("f.txt");
      if (*c.made) krtest::write_file("f.txt", std::string(c.made) + "\n");
    });
    fio::OpenSpec spec;
    spec.name = "f.txt";
    spec.status = c.status;
    spec.lock = fio::Lock::exclusive;
    EXPECT_EQ(fio::open(51, spec), c.rc);
    EXPECT_EQ(fio::connected(51), c.rc == 0);
    if (c.points > 0) {
      EXPECT_EQ(OtherRunAt::met, c.points);
    } else {
      EXPECT_GT(OtherRunAt::met, 1);
    }
    const bool old = std::string(c.status) == "old";
    if (c.rc == 0 && old) {
      EXPECT_EQ(read_ln(51), c.made);
    }
    if (c.rc == 0 && !old) {
      EXPECT_EQ(fio::write_line(51, "mine"), 0);
      EXPECT_EQ(fio::close(51), 0);
      EXPECT_EQ(krtest::read_file("f.txt"), "mine\n");
    }
    fio::close(51);
    if (c.rc != 0) {
      EXPECT_EQ(fio::exists("f.txt") ? krtest::read_file("f.txt") : "", *c.made ? std::string(c.made) + "\n" : "");
    }
  }
}

// A file deleted on closing goes only while its name leads to it: one that
// another run deleted and made anew meanwhile is left as it is.
TEST_F(FioTest, DeleteOnCloseLeavesAnotherFileOfTheName) {
  krtest::write_file("f.txt", "mine\n");
  open_file(51, "f.txt", fio::Form::formatted, "old");
  OtherRunAt other("remove", [](int, std::string_view) {
    std::filesystem::remove("f.txt");
    krtest::write_file("f.txt", "theirs\n");
  });
  EXPECT_EQ(fio::close(51, true), ENOENT);
  EXPECT_FALSE(fio::connected(51));
  EXPECT_EQ(krtest::read_file("f.txt"), "theirs\n");
}

TEST_F(FioTest, DeleteOnCloseRemovesTheFileThatWasOpened) {
  ASSERT_EQ(mkdir("other", 0700), 0);
  krtest::write_file("other/w.tmp", "not ours");
  open_file(51, "w.tmp", fio::Form::formatted, "new");
  ASSERT_EQ(chdir("other"), 0);
  EXPECT_EQ(fio::close(51, true), 0);
  EXPECT_EQ(krtest::read_file("w.tmp"), "not ours");
  ASSERT_EQ(chdir(".."), 0);
  EXPECT_FALSE(fio::exists("w.tmp"));

  // Deleting a link removes the link, not what it points to.
  krtest::write_file("target.txt", "kept");
  ASSERT_EQ(symlink("target.txt", "link.txt"), 0);
  open_file(51, "link.txt", fio::Form::formatted, "old");
  EXPECT_EQ(fio::close(51, true), 0);
  EXPECT_EQ(krtest::read_file("target.txt"), "kept");
  EXPECT_FALSE(fio::exists("link.txt"));
}

// The end of a run without memory discards its work files, each as a close
// with deletion deletes: the file the unit opened goes, whatever folder is
// current; a link to it goes, never what it points to; a pipe written in
// place is kept, also through a link; a name that leads to another file
// since the opening (another file, another file's second name, a link to
// another file, a folder, a pipe) or to nothing is left as it is, ENOENT.
// The unit is free after it either way.
TEST_F(FioTest, DiscardDeletesOnlyTheRegularFileTheUnitOpened) {
  // What a name is after the discard: "" for nothing, "-> target" for a
  // link, "<folder>", "<pipe>", else the file's bytes.
  const auto look = [](const std::string& name) -> std::string {
    struct stat st {};
    if (lstat(name.c_str(), &st) != 0) return "";
    if (S_ISLNK(st.st_mode)) return "-> " + std::filesystem::read_symlink(name).string();
    if (S_ISDIR(st.st_mode)) return "<folder>";
    if (S_ISFIFO(st.st_mode)) return "<pipe>";
    return krtest::read_file(name);
  };
  int reader = -1;  // the reader of a pipe, which its writing in place needs
  const auto make_pipe = [&] {
    ASSERT_EQ(mkfifo("pipe", 0600), 0);
    reader = ::open("pipe", O_RDONLY | O_NONBLOCK);
    ASSERT_GE(reader, 0);
  };
  const auto replaced = [](const std::function<void()>& by) {
    return [by] {
      ASSERT_EQ(unlink("f.txt"), 0);
      by();
    };
  };
  struct Case {
    const char* what;
    std::function<void()> before;     // what the folder holds before the opening
    const char* name;                 // the name opened
    const char* status;
    bool append;
    std::function<void()> meanwhile;  // done between the opening and the discard
    int rc;
    std::vector<std::pair<std::string, std::string>> left;  // names and what each is after it
  };
  const auto none = [] {};
  const auto two_files = [] {
    krtest::write_file("f.txt", "mine");
    krtest::write_file("g.txt", "other's");
  };
  const std::vector<Case> cases = {
      {"the file it made", none, "w.tmp", "new", false, none, 0, {{"w.tmp", ""}}},
      {"the file it made, another folder current",
       [] {
         ASSERT_EQ(mkdir("other", 0700), 0);
         krtest::write_file("other/w.tmp", "not ours");
       },
       "w.tmp", "new", false, [] { ASSERT_EQ(chdir("other"), 0); }, 0, {{"w.tmp", ""}, {"other/w.tmp", "not ours"}}},
      {"an old file", two_files, "f.txt", "old", false, none, 0, {{"f.txt", ""}, {"g.txt", "other's"}}},
      {"a link to a file",
       [] {
         krtest::write_file("target.txt", "kept");
         ASSERT_EQ(symlink("target.txt", "link.txt"), 0);
       },
       "link.txt", "old", false, none, 0, {{"link.txt", ""}, {"target.txt", "kept"}}},
      {"a pipe written in place", make_pipe, "pipe", "old", true, none, 0, {{"pipe", "<pipe>"}}},
      {"a link to a pipe written in place",
       [&] {
         make_pipe();
         ASSERT_EQ(symlink("pipe", "p.link"), 0);
       },
       "p.link", "old", true, none, 0, {{"p.link", "-> pipe"}, {"pipe", "<pipe>"}}},
      {"a file replaced by another", two_files, "f.txt", "old", false,
       replaced([] { krtest::write_file("f.txt", "theirs"); }), ENOENT, {{"f.txt", "theirs"}, {"g.txt", "other's"}}},
      {"a file replaced by another file's second name", two_files, "f.txt", "old", false,
       replaced([] { ASSERT_EQ(link("g.txt", "f.txt"), 0); }), ENOENT, {{"f.txt", "other's"}, {"g.txt", "other's"}}},
      {"a file replaced by a link to another", two_files, "f.txt", "old", false,
       replaced([] { ASSERT_EQ(symlink("g.txt", "f.txt"), 0); }), ENOENT, {{"f.txt", "-> g.txt"}, {"g.txt", "other's"}}},
      {"a file replaced by a folder", two_files, "f.txt", "old", false,
       replaced([] { ASSERT_EQ(mkdir("f.txt", 0700), 0); }), ENOENT, {{"f.txt", "<folder>"}}},
      {"a file replaced by a pipe", two_files, "f.txt", "old", false,
       replaced([] { ASSERT_EQ(mkfifo("f.txt", 0600), 0); }), ENOENT, {{"f.txt", "<pipe>"}}},
      {"a file moved away", two_files, "f.txt", "old", false,
       [] { ASSERT_EQ(rename("f.txt", "moved.txt"), 0); }, ENOENT, {{"f.txt", ""}, {"moved.txt", "mine"}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    for (const auto& e : std::filesystem::directory_iterator(dir.path())) std::filesystem::remove_all(e.path());
    ASSERT_NO_FATAL_FAILURE(c.before());
    fio::OpenSpec spec;
    spec.name = c.name;
    spec.status = c.status;
    spec.append = c.append;
    ASSERT_EQ(fio::open(51, spec), 0);
    ASSERT_NO_FATAL_FAILURE(c.meanwhile());
    EXPECT_EQ(fio::discard(51), c.rc);
    ASSERT_EQ(chdir(dir.path().c_str()), 0);
    EXPECT_FALSE(fio::connected(51));
    EXPECT_EQ(fio::discard(51), fio::kNotConnected);
    for (const auto& [name, what] : c.left) EXPECT_EQ(look(name), what) << name;
    if (reader >= 0) ::close(reader);
    reader = -1;
  }
  EXPECT_EQ(fio::discard(0), fio::kNotConnected);
}

// A file deleted on closing is gone by its name at once, small or large (the
// last descriptor of a large one is closed aside), a new file of the name can
// be made straight away, and no descriptor of the process stays open.
TEST_F(FioTest, DeletedFilesAreGoneAtOnceAndLeaveNoDescriptor) {
  auto descriptors = [] {
    std::size_t n = 0;
    for (const auto& e : std::filesystem::directory_iterator("/proc/self/fd")) n += e.is_symlink() ? 1 : 0;
    return n;
  };
  for (const std::size_t size : {std::size_t(100), std::size_t(3) << 20}) {
    const std::size_t before = descriptors();
    krtest::write_file("old.har", std::string(size, 'x'));
    open_file(51, "old.har", fio::Form::unformatted, "old");
    EXPECT_EQ(fio::close(51, true), 0) << size;
    EXPECT_FALSE(fio::exists("old.har")) << size;
    open_file(52, "old.har", fio::Form::unformatted, "new");
    ASSERT_EQ(fio::write_record(52, bytes("new")), 0);
    EXPECT_EQ(fio::close(52), 0);
    EXPECT_EQ(krtest::read_file("old.har"), framed("new")) << size;
    for (int wait = 0; wait < 500 && descriptors() != before; ++wait)
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    EXPECT_EQ(descriptors(), before) << size;
  }
}

// The content key of a file: the same for the file on two units and after
// it is closed and opened again unchanged; another for another file of the
// same bytes, after a write through the layer that leaves the size as it
// was, and after a change made outside the layer.
TEST_F(FioTest, ContentKeysTellChangedFilesApart) {
  krtest::write_file("k.bin", framed("abcd"));
  krtest::write_file("twin.bin", framed("abcd"));
  auto key_of = [&](const std::string& name) {
    open_file(55, name, fio::Form::unformatted, "old");
    fio::ContentKey k;
    EXPECT_EQ(fio::content_key(55, k), 0);
    EXPECT_EQ(fio::close(55), 0);
    return k;
  };
  const fio::ContentKey first = key_of("k.bin");
  open_file(51, "k.bin", fio::Form::unformatted, "old");
  fio::ContentKey open_key;
  ASSERT_EQ(fio::content_key(51, open_key), 0);
  EXPECT_EQ(open_key, first);
  EXPECT_EQ(key_of("k.bin"), first);
  EXPECT_FALSE(key_of("twin.bin") == first);

  // Rewritten through the layer on the unit, to the same size; the key of
  // the unit changes as soon as the record is written.
  ASSERT_EQ(fio::write_record(51, bytes("wxyz")), 0);
  fio::ContentKey written;
  ASSERT_EQ(fio::content_key(51, written), 0);
  EXPECT_FALSE(written == first);
  ASSERT_EQ(fio::close(51), 0);
  const fio::ContentKey after = key_of("k.bin");
  EXPECT_FALSE(after == first);
  EXPECT_EQ(after, key_of("k.bin"));

  krtest::write_file("k.bin", framed("abcd") + framed(""));
  EXPECT_FALSE(key_of("k.bin") == after);
  EXPECT_EQ(fio::content_key(51, written), fio::kNotConnected);

  // By name: the key of the file as opened, while no unit may write to it.
  fio::ContentKey by_name;
  ASSERT_EQ(fio::content_key_of("k.bin", by_name), 0);
  EXPECT_EQ(by_name, key_of("k.bin"));
  open_file(53, "k.bin", fio::Form::unformatted, "old");
  EXPECT_EQ(fio::content_key_of("k.bin", by_name), EBUSY);
  EXPECT_EQ(fio::close(53), 0);
  EXPECT_EQ(fio::content_key_of("missing.bin", by_name), ENOENT);
}

// A watched input is looked at after each read of its bytes (at the hold
// point "check", where another program acts here, after what was read):
// rewritten in place, even to its size and with its times put back, it
// fails the read, and every read, look at its size or content key after it,
// with nothing given; so does a name linked to it or a change of its
// permissions, alone or in the same moment as such a rewrite (what moved
// the time of its inode's last change cannot be told). A unit not watched
// reads on whatever happens.
TEST_F(FioTest, AWatchedInputFailsEveryReadOnceAnotherProgramChangedIt) {
  // Records of 40 KiB: past what a run of reads takes at first.
  const std::string rec(40 << 10, 'a');
  const std::string image = framed(rec) + framed(rec) + framed(rec);
  const std::string other = framed(rec) + framed(std::string(40 << 10, 'b')) + framed(rec);
  auto rewrite = [&] {
    struct stat before {};
    ASSERT_EQ(stat("in.bin", &before), 0);
    krtest::write_file("in.bin", other);
    const struct timespec times[2] = {before.st_atim, before.st_mtim};
    ASSERT_EQ(utimensat(AT_FDCWD, "in.bin", times, 0), 0);
  };
  struct Case {
    const char* what;
    std::function<void()> change;
    bool watched;
    bool fails;
  };
  const std::vector<Case> cases = {
      {"rewritten in place, times put back", rewrite, true, true},
      {"another name linked", [] { ASSERT_EQ(link("in.bin", "link.bin"), 0); }, true, true},
      {"made read-only", [] { ASSERT_EQ(chmod("in.bin", 0444), 0); }, true, true},
      {"rewritten in place, times put back, made read-only",
       [&] {
         rewrite();
         ASSERT_EQ(chmod("in.bin", 0444), 0);
       },
       true, true},
      {"rewritten, not watched", rewrite, false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    krtest::write_file("in.bin", image);
    open_file(51, "in.bin", fio::Form::unformatted, "old");
    fio::InputNote note;
    ASSERT_EQ(fio::content_key(51, note.key), 0);
    if (c.watched) {
      ASSERT_EQ(fio::watch(51, note), 0);
    }
    EXPECT_EQ(fio::unchanged(51), 0);
    EXPECT_TRUE(read_rec(51) == rec);
    {
      OtherRunAt other_run("check", [&](int met, std::string_view name) {
        EXPECT_EQ(name, "in.bin");
        if (met == 1) c.change();
      });
      if (!c.watched) c.change();
      Bytes b;
      const int st = fio::read_record(51, b);
      EXPECT_EQ(OtherRunAt::met >= 1, c.watched);
      if (c.fails) {
        EXPECT_EQ(st, fio::kChangedMeanwhile);
        EXPECT_EQ(read_rec(51), "<" + std::to_string(fio::kChangedMeanwhile) + ">");
        std::int64_t size = 0;
        EXPECT_EQ(fio::size_of(51, size), fio::kChangedMeanwhile);
        fio::ContentKey key;
        EXPECT_EQ(fio::content_key(51, key), fio::kChangedMeanwhile);
        EXPECT_EQ(fio::unchanged(51), fio::kChangedMeanwhile);
        EXPECT_EQ(fio::message(fio::kChangedMeanwhile), "File has been changed by another program while it was read");
      } else {
        // (Not watched, what is read is partly of each file.)
        EXPECT_EQ(st, 0);
        if (c.watched) {
          EXPECT_TRUE(text(b) == rec);
          EXPECT_TRUE(read_rec(51) == rec);
        }
        EXPECT_EQ(fio::unchanged(51), 0);
      }
    }
    EXPECT_EQ(fio::close(51), 0);
    std::filesystem::remove("link.bin");
    chmod("in.bin", 0644);
  }

  // Cut short by another program before a read of the records that follow:
  // the read that meets the end early is the change, not a damaged record.
  krtest::write_file("in.bin", image);
  open_file(51, "in.bin", fio::Form::unformatted, "old");
  fio::InputNote note;
  ASSERT_EQ(fio::content_key(51, note.key), 0);
  ASSERT_EQ(fio::watch(51, note), 0);
  ASSERT_EQ(truncate("in.bin", std::int64_t(image.size()) / 2), 0);
  std::vector<Bytes> bodies(3, Bytes(rec.size()));
  const std::vector<fio::PlannedRecord> plan = {
      {0, bodies[0].data(), rec.size()}, {0, bodies[1].data(), rec.size()}, {0, bodies[2].data(), rec.size()}};
  Bytes heads;
  EXPECT_EQ(fio::read_planned(51, plan, heads), fio::kChangedMeanwhile);
  EXPECT_EQ(fio::close(51), 0);
}

// A backspace over lines of a formatted file goes back to the start of the
// line just read, whatever the lines' lengths (empty ones, and ones longer
// than the blocks in which the bytes before are searched), and again to the
// one before it; at the first line it goes to the start of the file.
TEST_F(FioTest, BackspaceOverLinesOfEveryLength) {
  const std::vector<std::string> lines = {"first", "", std::string(5000, 'x'), "a", std::string(4095, 'y'),
                                          std::string(4096, 'z') + "\r", "", "last"};
  std::string text;
  for (const std::string& l : lines) text += l + "\n";
  krtest::write_file("b.txt", text);
  open_file(51, "b.txt", fio::Form::formatted, "old");
  auto trimmed = [](std::string l) { return !l.empty() && l.back() == '\r' ? l.substr(0, l.size() - 1) : l; };
  for (std::size_t k = 1; k <= lines.size(); ++k) {
    ASSERT_EQ(fio::rewind(51), 0);
    for (std::size_t j = 0; j < k; ++j) ASSERT_EQ(read_ln(51), trimmed(lines[j])) << k;
    ASSERT_EQ(fio::backspace(51), 0);
    EXPECT_EQ(read_ln(51), trimmed(lines[k - 1])) << k;
    ASSERT_EQ(fio::backspace(51), 0);
    ASSERT_EQ(fio::backspace(51), 0);
    EXPECT_EQ(read_ln(51), trimmed(lines[k >= 2 ? k - 2 : 0])) << k;
  }
}

namespace {
// In a process bounded to 128 MiB more address space than it has, the reads
// of a record of 1 GiB (a file with a hole for its body) that need memory
// for it: each must give ENOMEM, the status of a failed allocation, not
// throw. Bit k of the result is set when read k did otherwise.
int reads_without_memory() {
  constexpr std::uint32_t kLen = std::uint32_t(1) << 30;
  if (!krtest::write_hollow_record("big.bin", kLen)) return krtest::kChecksNotSetUp;
  fio::OpenSpec spec;
  spec.name = "big.bin";
  spec.form = fio::Form::unformatted;
  spec.status = "old";
  if (fio::open(51, spec) != 0) return krtest::kChecksNotSetUp;
  if (!krtest::bound_address_space(128L << 20)) return krtest::kChecksNotSetUp;
  Bytes rec, heads;
  std::size_t length = 0;
  unsigned char none = 0;
  const fio::PlannedRecord plan[] = {{kLen, &none, 0}};
  const std::function<int()> reads[] = {
      [&] { return fio::read_record(51, rec); },
      [&] { return fio::read_lead(51, SIZE_MAX, rec, &length); },
      [&] { return fio::read_record_into(51, kLen, rec, nullptr, 0); },
      [&] { return fio::read_planned(51, plan, heads); },
  };
  int found = 0;
  for (std::size_t k = 0; k < std::size(reads); ++k) {
    int st = 0;
    try {
      if (fio::rewind(51) != 0) return krtest::kChecksNotSetUp;
      st = reads[k]();
    } catch (...) {
      st = -2;
    }
    if (st != ENOMEM) found |= 1 << k;
  }
  return found;
}
}  // namespace

TEST_F(FioTest, AReadWithoutMemoryForItsRecordGivesTheStatusOfAFailedAllocation) {
#if defined(__SANITIZE_ADDRESS__)
  GTEST_SKIP() << "no bound on the address space under the sanitizer";
#endif
  krtest::expect_fresh_checks_pass(reads_without_memory,
                                   "reads (bit per read: whole, lead, into, planned) that did not give ENOMEM");
}
