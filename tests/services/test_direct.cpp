/*
 * Checks opening, filling, reading back and replacing direct-access files through opdpfn and
 * opdir, with the records themselves moved by fio::write_direct and fio::read_direct. An opening
 * answers in three places: ok is 1 or 0, err takes a text when the arguments are wrong, and
 * captured terminal lines tell the rest. A file that is missing, held or refused by the system
 * therefore gives ok 0 with err still empty. Tests that compare the bytes on disk close the unit
 * first.
 */
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <string>
#include <vector>

#include "kr_test.h"
#include "other_run.h"
#include "services/direct.h"
#include "services/fio.h"
#include "services/settings.h"

using krtest::RunTest;
namespace fio = services::fio;
using services::opdir;
using services::opdpfn;

namespace {

class DirectTest : public RunTest {
 protected:
  // The tests use bare file names, and the one that changes folder returns to dir.path(), so this
  // folder has to stay the working directory while a test runs.
  krtest::TempDir dir;
};

using krtest::has;

// The lines of a failed opening's I/O status and the system's reason.
std::string status_lines(int status) {
  // The reason comes from strerror, so this fits only statuses that are errno values such as
  // ENOENT, not the library's own such as 1009.
  return "      (IOSTAT value is " + std::to_string(status) + ".)\n  \n  %% The I/O library gives this explanation:\n " +
         std::strerror(status) + "\n";
}

}  // namespace

TEST_F(DirectTest, RecordLengthFromCharactersIntegersAndReals) {
  struct Case {
    const char* form;
    int chars, ints, reals, recl;
  };
  // Unformatted length is chars + 4 * (ints + reals): 0 + 4 * (2 + 3) = 20, and 4 + 4 * (1 + 1) =
  // 12. Formatted length is chars alone, so the 5 integers and 5 reals of the last case add
  // nothing.
  const Case cases[] = {{"unformatted", 12, 0, 0, 12}, {"unformatted", 0, 2, 3, 20},
                        {"UNFORMATTED", 4, 1, 1, 12},  {"formatted", 12, 5, 5, 12}};
  // Nothing is closed inside the loop, so each case takes the next unit, 51 to 54, and a file
  // named after it.
  int unit = 51;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.recl);
    std::string err, name = "f" + std::to_string(unit) + ".dat";
    int ok = 0;
    std::string out = krtest::capture([&] { opdpfn(unit, name, "new", c.form, c.chars, c.ints, c.reals, ok, err); });
    ASSERT_EQ(ok, 1);
    EXPECT_EQ(err, "");
    EXPECT_EQ(out, " (Opened new file '" + name + "'.)\n");
    EXPECT_EQ(fio::recl_of(unit), c.recl);
    ++unit;
  }
}

TEST_F(DirectTest, RecordsAreWrittenAndReadAtTheirPositions) {
  services::krsefo(0);
  std::string err;
  int ok = 0;
  opdpfn(51, "el.dat", "new", "unformatted", 12, 0, 0, ok, err);
  opdpfn(52, "num.dat", "new", "unformatted", 0, 2, 3, ok, err);
  ASSERT_EQ(ok, 1);
  const std::vector<std::string> elements = {"agriculture ", "mining      ", "services    "};
  // Written from the last record to the first, so the right contents can only come from placing
  // each record by its number, not by the order of writing.
  for (long k = 3; k >= 1; --k) {
    const std::string& e = elements[std::size_t(k - 1)];
    ASSERT_EQ(fio::write_direct(51, k, {e.begin(), e.end()}), 0);
    // Two integers and three reals of 4 bytes each fill the 20-byte record exactly.
    fio::RecWriter w;
    w.i32(int(k));
    w.i32(-int(k));
    // Multiples of 0.25 are exact in a float, so the values read back can be compared for
    // equality: k = 3 gives 0.75, 1.0 and 1.25.
    for (int i = 0; i < 3; ++i) w.f32(0.25f * float(k + i));
    ASSERT_EQ(fio::write_direct(52, k, w.b), 0);
  }
  std::vector<unsigned char> b;
  ASSERT_EQ(fio::read_direct(51, 2, b), 0);
  EXPECT_EQ(std::string(b.begin(), b.end()), "mining      ");
  ASSERT_EQ(fio::read_direct(52, 3, b), 0);
  fio::RecReader r(b);
  EXPECT_EQ(r.i32(), 3);
  EXPECT_EQ(r.i32(), -3);
  EXPECT_EQ(r.f32(), 0.75f);
  EXPECT_EQ(r.f32(), 1.0f);
  EXPECT_EQ(r.f32(), 1.25f);
  EXPECT_EQ(r.remaining(), 0u);
  fio::close(51);
  fio::close(52);
  // The file is the bare records end to end, with no length marks between them: 3 * 12 = 36 bytes
  // here and 3 * 20 = 60 in the other file.
  EXPECT_EQ(krtest::read_file("el.dat"), elements[0] + elements[1] + elements[2]);
  EXPECT_EQ(krtest::read_file("num.dat").size(), 60u);

  // Opened again as old, the records are still there.
  opdpfn(51, "el.dat", "old", "unformatted", 12, 0, 0, ok, err);
  ASSERT_EQ(ok, 1);
  ASSERT_EQ(fio::read_direct(51, 3, b), 0);
  EXPECT_EQ(std::string(b.begin(), b.end()), "services    ");
}

TEST_F(DirectTest, FormattedRecordsArePaddedWithBlanks) {
  std::string err;
  int ok = 0;
  krtest::capture([&] { opdpfn(51, "t.dat", "new", "formatted", 8, 0, 0, ok, err); });
  ASSERT_EQ(ok, 1);
  const std::string s = "abc";
  // Record 1 is skipped on purpose. It stays as 8 zero bytes, while the 3 characters of record 2
  // are filled with 5 blanks to the record length.
  ASSERT_EQ(fio::write_direct(51, 2, {s.begin(), s.end()}), 0);
  fio::close(51);
  EXPECT_EQ(krtest::read_file("t.dat"), std::string(8, '\0') + "abc     ");
}

TEST_F(DirectTest, NewReplacesAnExistingFileAndSaysSo) {
  krtest::write_file("old.dat", "previous contents");
  std::string err;
  int ok = 0;
  std::string out = krtest::capture([&] { opdpfn(51, "old.dat", "new", "unformatted", 12, 0, 0, ok, err); });
  EXPECT_EQ(ok, 1);
  EXPECT_EQ(out, "  \n   (Existing file 'old.dat' has been deleted.)\n (Opened new file 'old.dat'.)\n");
  fio::close(51);
  // Opening writes no record, so the replaced file stays empty until the first write.
  EXPECT_EQ(krtest::read_file("old.dat"), "");
}

// A new file is held as the run's outputs are, until it is deleted; an
// existing version that another run holds is refused and left as it is.
TEST_F(DirectTest, NewFilesAreHeldAndOnesHeldElsewhereLeftAlone) {
  std::string err;
  int ok = 0;
  krtest::capture([&] { opdpfn(51, "mine.dat", "new", "unformatted", 12, 0, 0, ok, err); });
  ASSERT_EQ(ok, 1);
  EXPECT_FALSE(krtest::free_for_others("mine.dat"));
  fio::close(51);
  // Closing the unit does not give up the hold on the file; close_all does.
  EXPECT_FALSE(krtest::free_for_others("mine.dat"));
  fio::close_all();
  EXPECT_TRUE(krtest::free_for_others("mine.dat"));

  krtest::write_file("theirs.dat", "the other run's");
  krtest::OtherRun other("theirs.dat");
  ASSERT_TRUE(other.holds());
  // ok is still 1 from the first opening, so the 0 checked below must be set by this call.
  std::string out = krtest::capture([&] { opdpfn(51, "theirs.dat", "new", "unformatted", 12, 0, 0, ok, err); });
  EXPECT_EQ(ok, 0);
  EXPECT_EQ(err, "");
  EXPECT_TRUE(has(out, "      (IOSTAT value is 1009.)\n")) << out;
  EXPECT_TRUE(has(out, " File is locked by another process\n")) << out;
  EXPECT_TRUE(has(out, "  **UNABLE TO OPEN FILE 'theirs.dat'.\n")) << out;
  EXPECT_FALSE(has(out, "has been deleted")) << out;
  EXPECT_FALSE(fio::connected(51));
  EXPECT_EQ(krtest::read_file("theirs.dat"), "the other run's");
}

TEST_F(DirectTest, MissingOldFileIsExplainedNotAnError) {
  std::string err;
  // Starts at a value that is neither outcome, so the 0 below shows that opdpfn sets ok on failure
  // too.
  int ok = 7;
  std::string out = krtest::capture([&] { opdpfn(51, "none.dat", "old", "unformatted", 12, 0, 0, ok, err); });
  EXPECT_EQ(ok, 0);
  EXPECT_EQ(err, "");
  EXPECT_TRUE(has(out, status_lines(ENOENT))) << out;
  EXPECT_TRUE(has(out, "  **UNABLE TO OPEN FILE 'none.dat'.\n"));
  EXPECT_TRUE(has(out, "  This may be because this file does not exist, or\n"
                       "   because this is not a legal file name, or\n"
                       "    for one of several other reasons.\n"));
  EXPECT_FALSE(fio::connected(51));
  EXPECT_FALSE(fio::exists("none.dat"));
}

// A new file that the system will not create (here in a folder already
// removed; a read-only one alike) is explained with the system's reason
// before the lines naming the file.
TEST_F(DirectTest, ANewFileTheSystemRefusesGivesItsReason) {
  ASSERT_EQ(mkdir("gone", 0700), 0);
  ASSERT_EQ(chdir("gone"), 0);
  // The process stays in the folder after its removal, and creating a file there fails with
  // ENOENT.
  ASSERT_EQ(rmdir("../gone"), 0);
  std::string err;
  int ok = 7;
  const std::string out = krtest::capture([&] { opdpfn(51, "run.el2", "new", "unformatted", 12, 0, 0, ok, err); });
  // Goes back before anything else uses a relative name, which would otherwise be looked up in the
  // removed folder.
  ASSERT_EQ(chdir(dir.path().c_str()), 0);
  EXPECT_EQ(ok, 0);
  EXPECT_EQ(err, "");
  EXPECT_TRUE(has(out, status_lines(ENOENT))) << out;
  EXPECT_LT(out.find("explanation"), out.find("  **UNABLE TO OPEN FILE 'run.el2'.\n")) << out;
  EXPECT_FALSE(fio::connected(51));
}

TEST_F(DirectTest, WrongWordsAreErrors) {
  struct Case {
    bool outer;  // through opdpfn, else opdir
    const char* status;
    const char* form;
    int chars;
    const char* err;
  };
  // A trailing blank is enough to refuse a status, as "old " shows. With no integers or reals the
  // record length is chars itself, so 0 and -4 reach the length check of opdir.
  const Case cases[] = {
      {true, "unknown", "unformatted", 12, "E-UNEXPECTED STATUS OR TYPE"},
      {true, "old ", "unformatted", 12, "E-UNEXPECTED STATUS OR TYPE"},
      {true, "new", "header", 12, "E-UNEXPECTED STATUS OR TYPE"},
      {false, "scratch", "formatted", 12, "E-Unexpected STATUS or FORM"},
      {false, "NEW", "binary", 12, "E-Unexpected STATUS or FORM"},
      {false, "new", "formatted", 0, "E-Unexpected record length"},
      {false, "new", "formatted", -4, "E-Unexpected record length"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.status) + "/" + c.form);
    std::string err;
    int ok = 5;
    std::string out = krtest::capture([&] {
      if (c.outer)
        opdpfn(51, "x.dat", c.status, c.form, c.chars, 0, 0, ok, err);
      else
        opdir(51, "x.dat", c.status, c.form, c.chars, 0, 0, ok, err);
    });
    EXPECT_EQ(err, c.err);
    EXPECT_EQ(ok, 0);
    // The traceback names the routine that was called, which tells the two checks apart along with
    // the differing error texts.
    EXPECT_TRUE(has(out, c.outer ? "(ERROR RETURN FROM ROUTINE: OPDPFN)" : "(ERROR RETURN FROM ROUTINE: OPDIR)"));
    // Wrong arguments must be refused without leaving a file behind, even where the status is a
    // valid "new".
    EXPECT_FALSE(fio::exists("x.dat"));
  }
}
