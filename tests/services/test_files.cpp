#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "kr_test.h"
#include "services/errors.h"
#include "services/files.h"
#include "services/fio.h"
#include "services/output.h"
#include "services/settings.h"
#include "services/units.h"

using krtest::RunTest;
namespace fio = services::fio;
using services::clfile;
using services::clseq;
using services::krbsp;
using services::krrew;
using services::krwndf;
using services::posfil;

namespace {

const char* const kNotice = "A fatal error has occurred while running this program.";

using krtest::has;

class FilesTest : public RunTest {
 protected:
  krtest::TempDir dir;

  // Takes a unit from the table with a description and opens a new file on it.
  int open_new(const std::string& name, fio::Form form = fio::Form::unformatted, const char* desc = "WKUN  ") {
    std::string err, d = desc;
    int unit = 0;
    services::kruni2("new", unit, d, err);
    fio::OpenSpec spec;
    spec.name = name;
    spec.form = form;
    spec.status = "new";
    EXPECT_EQ(fio::open(unit, spec), 0);
    return unit;
  }
  void write_records(int unit, const std::vector<std::string>& recs) {
    for (const std::string& r : recs) ASSERT_EQ(fio::write_record(unit, {r.begin(), r.end()}), 0);
  }
  std::string next_record(int unit) {
    std::vector<unsigned char> b;
    return fio::read_record(unit, b) == 0 ? std::string(b.begin(), b.end()) : "<none>";
  }
  std::string mark(int unit) {
    std::string m(1, ' '), err;
    services::kruni2("tempc?", unit, m, err);
    return m;
  }
};

}  // namespace

TEST_F(FilesTest, CloseKeepsOrDeletes) {
  int keep = open_new("keep.bin");
  int gone = open_new("gone.bin");
  std::string err;
  clfile(keep, "keep", err);
  clseq(gone, "delete  ", err);
  EXPECT_EQ(err, "");
  EXPECT_TRUE(fio::exists("keep.bin"));
  EXPECT_FALSE(fio::exists("gone.bin"));
  EXPECT_FALSE(fio::connected(keep));
  EXPECT_FALSE(fio::connected(gone));
  // Closing does not release the unit.
  int next = 0;
  services::krunit("new", next, err);
  EXPECT_EQ(next, gone + 1);
}

TEST_F(FilesTest, TemporaryCopyIsDeletedWhateverTheStatus) {
  int unit = open_new("copy.tmg");
  std::string err, d(6, ' ');
  int u = unit;
  services::kruni2("tempcopy", u, d, err);
  clfile(unit, "keep", err);
  EXPECT_EQ(err, "");
  EXPECT_FALSE(fio::exists("copy.tmg"));
  EXPECT_EQ(mark(unit), "n");

  // The same during the end of a run, through clseq.
  unit = open_new("copy2.tmg");
  u = unit;
  services::kruni2("tempcopy", u, d, err);
  services::krsstp(1);
  clseq(unit, "keep", err);
  EXPECT_EQ(err, "");
  EXPECT_FALSE(fio::exists("copy2.tmg"));
}

TEST_F(FilesTest, StatusMustBeLowerCaseKeepOrDelete) {
  int unit = open_new("k.bin");
  std::string err;
  std::string out = krtest::capture([&] { clfile(unit, "Keep", err); });
  EXPECT_EQ(err, "E-Unexpected status");
  EXPECT_TRUE(has(out, kNotice));
  EXPECT_TRUE(has(out, "  Status must be lowercase 'keep' or 'delete'\n"));
  EXPECT_TRUE(has(out, "(ERROR RETURN FROM ROUTINE: CLFILE)"));
  EXPECT_TRUE(fio::connected(unit));

  // With an error already set the file is closed and kept.
  err = "E-Earlier failure";
  out = krtest::capture([&] { clfile(unit, "Keep", err); });
  EXPECT_EQ(err, "E-Earlier failure");
  EXPECT_EQ(out, "  (In subroutine CLFILE,\n   status set to 'keep' for file in fatal error situation.)\n");
  EXPECT_FALSE(fio::connected(unit));
  EXPECT_TRUE(fio::exists("k.bin"));
}

TEST_F(FilesTest, ClosingAUnitWithoutAFile) {
  std::string err;
  std::string out = krtest::capture([&] { clfile(61, "keep", err); });
  EXPECT_EQ(err, "E-No file connected to unit");
  EXPECT_TRUE(has(out, "(ERROR RETURN FROM ROUTINE: CLFILE)"));

  err.clear();
  out = krtest::capture([&] { clseq(61, "keep", err); });
  EXPECT_EQ(err, "E-No file connected to unit");
  EXPECT_TRUE(has(out, "(ERROR RETURN FROM ROUTINE: CLSEQ)"));

  // During the end of a failed run: only the bracketed note, err unchanged.
  for (bool stopping : {false, true}) {
    SCOPED_TRACE(stopping);
    services::krsstp(stopping ? 1 : 0);
    err = stopping ? "" : "E-Earlier failure";
    out = krtest::capture([&] { clseq(61, "keep", err); });
    EXPECT_EQ(err, stopping ? "" : "E-Earlier failure");
    EXPECT_EQ(out, "  [KRFLATUN. %% There is no file connected to unit     61]\n");
  }
}

TEST_F(FilesTest, CloseRewindsAndClosesEvenWithAnErrorPending) {
  int unit = open_new("p.bin");
  write_records(unit, {"abc"});
  std::string err = "E-Earlier failure";
  std::string out = krtest::capture([&] { clseq(unit, "delete", err); });
  EXPECT_EQ(out, "");
  EXPECT_EQ(err, "E-Earlier failure");
  EXPECT_FALSE(fio::exists("p.bin"));
}

TEST_F(FilesTest, RewindReportsOnlyWithoutAPendingError) {
  std::string err;
  std::string out = krtest::capture([&] { krrew(62, err); });
  EXPECT_EQ(err, "E-ERROR REWINDING FILE");
  EXPECT_TRUE(has(out, "    ** ERROR rewinding file attached to unit number     62.\n"));
  EXPECT_TRUE(has(out, "       (IOSTAT value is   1001.)\n"));
  EXPECT_TRUE(has(out, "(ERROR RETURN FROM ROUTINE: KRREW)"));

  err = "E-Pending";
  out = krtest::capture([&] { krrew(62, err); });
  EXPECT_EQ(out, "");
  EXPECT_EQ(err, "E-Pending");
}

TEST_F(FilesTest, BackspaceMovesBackRecords) {
  int unit = open_new("b.bin");
  write_records(unit, {"r1", "r2", "r3"});
  std::string err;
  krbsp(unit, 0, err);
  krbsp(unit, -3, err);
  EXPECT_EQ(next_record(unit), "<none>");
  krbsp(unit, 1, err);  // back over the end only
  krbsp(unit, 2, err);
  EXPECT_EQ(err, "");
  EXPECT_EQ(next_record(unit), "r2");

  // A failure is reported whatever err held.
  err = "E-Pending";
  std::string out = krtest::capture([&] { krbsp(63, 1, err); });
  EXPECT_EQ(err, "E-ERROR backspacing file");
  EXPECT_TRUE(has(out, "   ** ERROR backspacing file attached to unit number 63.\n"));
  EXPECT_TRUE(has(out, "      (IOSTAT value is 1001.)\n"));
  EXPECT_TRUE(has(out, "(ERROR RETURN FROM ROUTINE: KRBSP)"));
}

TEST_F(FilesTest, EndfileMarksTheEnd) {
  int unit = open_new("e.bin");
  write_records(unit, {"r1", "r2"});
  std::string err;
  krrew(unit, err);
  next_record(unit);
  krwndf(unit, err);
  EXPECT_EQ(err, "");
  krrew(unit, err);
  EXPECT_EQ(next_record(unit), "r1");
  EXPECT_EQ(next_record(unit), "<none>");

  std::string out = krtest::capture([&] { krwndf(64, err); });
  EXPECT_EQ(err, "E-ENDFILE error");
  EXPECT_TRUE(has(out, "(ERROR RETURN FROM ROUTINE: KRWNDF)"));
}

TEST_F(FilesTest, PositionAfterANamedRecord) {
  int unit = open_new("h.bin", fio::Form::unformatted, "AXSUN ");
  write_records(unit, {"HEAD one", "BCBC", "stmt 1", "DATA", "stmt 2", "xBCBC"});
  std::string err, buf(4, ' ');
  krrew(unit, err);
  posfil(unit, "DATA", buf, err);
  EXPECT_EQ(err, "");
  EXPECT_EQ(buf, "DATA");
  EXPECT_EQ(next_record(unit), "stmt 2");

  // Found only before the current position: after the wrap to the start.
  posfil(unit, "BCBC", buf, err);
  EXPECT_EQ(err, "");
  EXPECT_EQ(next_record(unit), "stmt 1");
  // The first four bytes decide; the rest of the record is skipped.
  posfil(unit, "HEAD", buf, err);
  EXPECT_EQ(next_record(unit), "BCBC");
  EXPECT_EQ(err, "");
}

TEST_F(FilesTest, SearchForAMissingRecordFails) {
  int unit = open_new("m.bin", fio::Form::unformatted, "AXSUN ");
  write_records(unit, {"HEAD", "BCBC"});
  std::string err, buf(4, ' ');
  std::string out = krtest::capture([&] { posfil(unit, "VARS", buf, err); });
  EXPECT_EQ(err, "E--TYPE: 5");
  EXPECT_TRUE(has(out, "  ?? while searching unit number 51,\n   unable to find header 'VARS'.\n   [Unit is AXSUN ]\n"));
  EXPECT_TRUE(has(out, "(ERROR RETURN FROM ROUTINE: POSFIL)"));
}

TEST_F(FilesTest, SearchRefusesUnequalLengthsAndShortRecords) {
  int unit = open_new("s.bin");
  write_records(unit, {"HEAD", "ab", "BCBC"});
  std::string err, buf(3, ' ');
  krtest::capture([&] { posfil(unit, "BCBC", buf, err); });
  EXPECT_EQ(err, "E--TYPE: 1  POSITION: 110");

  err.clear();
  buf.assign(4, ' ');
  std::string out = krtest::capture([&] {
    std::string e;
    krrew(unit, e);
    posfil(unit, "BCBC", buf, err);
  });
  EXPECT_EQ(err, "E-Read error");
  EXPECT_TRUE(has(out, " Header is: BCBC\n"));
  EXPECT_TRUE(has(out, "(ERROR RETURN FROM ROUTINE: POSFIL)"));
}

// The terminal lines written by f. Standard output alone is flushed
// around it (a capture that flushes every stream would write out, and lose,
// what the units under test hold).
std::string terminal_of(const std::function<void()>& f) {
  std::fflush(stdout);
  std::FILE* to = std::tmpfile();
  const int saved = ::dup(1);
  ::dup2(::fileno(to), 1);
  f();
  std::fflush(stdout);
  ::dup2(saved, 1);
  ::close(saved);
  std::string out;
  std::rewind(to);
  for (int ch; (ch = std::fgetc(to)) != EOF;) out.push_back(char(ch));
  std::fclose(to);
  return out;
}

// The descriptors the process has open on the file of the name.
std::vector<int> descriptors_of(const std::string& name) {
  const std::string path = std::filesystem::canonical(name).string();
  std::vector<int> fds;
  for (const auto& e : std::filesystem::directory_iterator("/proc/self/fd")) {
    std::error_code ec;
    if (std::filesystem::read_symlink(e.path(), ec).string() == path) fds.push_back(std::stoi(e.path().filename()));
  }
  return fds;
}

// The one ending of an output: whether the file got every byte, the first
// failure reported once, and the note of what became of the file. A text
// unit on /dev/full loses every line it is given: the first loss is kept by
// the unit whether or not its writer reported it. A close that fails after
// every byte was written out (its descriptor closed behind it here) leaves
// the file not whole too. Passed over, a failure is reported to nobody.
TEST_F(FilesTest, FinishOutputTellsWhetherTheFileGotEveryByte) {
  using services::Failures;
  struct Case {
    const char* what;
    const char* name;        // the file written
    bool lose;               // a line of it refused on the way (written out at once)
    bool writer_reported;    // its writer reported that refusal
    bool error_pending;      // the run has failed already
    bool del;                // the file is deleted at its end
    bool whole;              // the ending's verdict
    const char* report;      // a line of the ending's report ("" none)
    const char* error;       // the error it gives
    const char* note;        // the note the ending gives ("" none)
    bool close_fails = false;
    Failures failures = Failures::reported;
  };
  const char* const write_error = "E-WRITE ERROR";
  const Case cases[] = {
      {"a file written whole", "whole.txt", false, false, false, false, true, "", "", "(Display file is 'whole.txt'.)"},
      {"a line lost on the way, reported at the end", "/dev/full", true, false, false, false, false,
       "** ERROR during write to unit number", write_error, "Retained (possibly incomplete) file '/dev/full'"},
      {"a loss its writer reported", "/dev/full", true, true, false, false, false, "", "",
       "Retained (possibly incomplete) file '/dev/full'"},
      {"what the unit holds refused at the end", "/dev/full", false, false, false, false, false,
       "** ERROR during write to unit number", write_error, "Retained (possibly incomplete) file '/dev/full'"},
      {"an error pending: nothing reported", "/dev/full", false, false, true, false, false, "", "",
       "Retained (possibly incomplete) file '/dev/full'"},
      {"a file deleted", "gone.txt", false, false, false, true, true, "", "", ""},
      {"a device to be deleted stays", "/dev/full", true, true, false, true, true, "", "",
       "Retained (possibly incomplete) file '/dev/full'"},
      {"a close that fails after a whole write-out", "closing.txt", false, false, false, false, false,
       "** ERROR closing file attached to unit number", "E-Error closing unit",
       "Retained (possibly incomplete) file 'closing.txt'", true},
      {"a close that fails, passed over", "closing2.txt", false, false, false, false, false, "", "",
       "Retained (possibly incomplete) file 'closing2.txt'", true, Failures::passed_over},
      {"a line lost on the way, passed over", "/dev/full", true, false, false, false, false, "", "",
       "Retained (possibly incomplete) file '/dev/full'", false, Failures::passed_over},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::string err, desc = "OUTUN ";
    int unit = 0;
    services::kruni2("new", unit, desc, err);
    fio::OpenSpec spec;
    spec.name = c.name;
    spec.status = std::string(c.name) == "/dev/full" ? "old" : "new";
    spec.append = spec.status == "old";
    ASSERT_EQ(fio::open(unit, spec), 0);
    ASSERT_EQ(fio::write_line(unit, "a line"), 0);
    if (c.lose) {
      const int rc = fio::flush(unit);
      ASSERT_NE(rc, 0);
      if (c.writer_reported) {
        std::string reported;
        krtest::capture([&] { services::krwerr(unit, rc, reported); });
      }
    }
    if (c.error_pending) err = "E-Something else";
    // Every byte written out; then the descriptor goes behind the unit's
    // back, once the capture has its own (so that none takes its number).
    std::vector<int> fds;
    if (c.close_fails) {
      ASSERT_EQ(fio::flush(unit), 0);
      fds = descriptors_of(c.name);
      ASSERT_FALSE(fds.empty());
    }
    bool whole = false;
    const std::string out = terminal_of([&] {
      for (int fd : fds) ::close(fd);
      whole = services::finish_output(unit, c.del, {"Display file is", services::kRetained}, "TEST", err, c.failures);
    });
    EXPECT_EQ(whole, c.whole);
    EXPECT_FALSE(fio::connected(unit));
    if (*c.report) {
      EXPECT_TRUE(has(out, c.report)) << out;
      EXPECT_EQ(err, c.error);
      EXPECT_TRUE(has(out, "(ERROR RETURN FROM ROUTINE: TEST)")) << out;
    } else {
      EXPECT_FALSE(has(out, "** ERROR")) << out;
      EXPECT_FALSE(has(out, "ERROR RETURN FROM ROUTINE")) << out;
      EXPECT_EQ(err, c.error_pending ? "E-Something else" : "");
    }
    if (*c.note) {
      EXPECT_TRUE(has(out, c.note)) << out;
    } else {
      EXPECT_FALSE(has(out, "Retained")) << out;
      EXPECT_FALSE(has(out, "Display file is")) << out;
    }
    if (c.del && std::string(c.name) != "/dev/full") {
      EXPECT_FALSE(fio::exists(c.name));
    }
    services::krunit("end", unit, err);
  }
}
