#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "header_array/ha_find.h"
#include "kr_test.h"
#include "lifecycle_test.h"
#include "opener_lines.h"
#include "other_run.h"
#include "lifecycle/creation.h"
#include "services/errors.h"
#include "services/files.h"
#include "services/fio.h"
#include "services/message.h"
#include "lifecycle/openfile.h"
#include "services/settings.h"
#include "services/units.h"

using krtest::capture;
using krtest::lines;
using lifecycle::OpenFailure;
using krtest::read_file;
using krtest::write_file;

namespace {

using krtest::has;

// A socket of the file system under the name, bound; its descriptor, or -1.
int bound_socket(const char* name) {
  const int sock = ::socket(AF_UNIX, SOCK_STREAM, 0);
  sockaddr_un addr{};
  addr.sun_family = AF_UNIX;
  std::snprintf(addr.sun_path, sizeof addr.sun_path, "%s", name);
  if (sock < 0 || ::bind(sock, reinterpret_cast<sockaddr*>(&addr), sizeof addr) == 0) return sock;
  ::close(sock);
  return -1;
}

class OpenFile : public lctest::LifecycleTest {
 protected:
  void SetUp() override {
    lctest::LifecycleTest::SetUp();
    std::string err;
    services::krscmp(err);
    services::krruni.word(services::kRuniStartDay) = 40;
    services::krunit("new", unit, err);
  }
  struct Open {
    int ok = -1, recl = -1;
    std::string err, out;
  };
  Open open(const std::string& name, const char* status, const char* type, int maxrecl = 0) {
    Open o;
    o.out = capture([&] { lifecycle::opsfpn(unit, name, status, type, maxrecl, o.recl, o.ok, o.err); });
    return o;
  }
  static int warnings() {
    int n = 0;
    services::krwrn("hm", n);
    return n;
  }
  krtest::TempDir dir;
  int unit = 0;
};

// A Header Array file with its creation information, written by the opener.
void make_header_file(int unit, const std::string& name) {
  int ok = 0, recl = 0;
  std::string err;
  capture([&] {
    lifecycle::opsfpn(unit, name, "new", "header", 0, recl, ok, err);
    lifecycle::wrcref(unit, "LEDORA", "header", err);
    services::clfile(unit, "keep", err);
  });
  ASSERT_EQ(ok, 1);
  ASSERT_EQ(err, "");
}

// The same records in the variable-marker layout (record lengths below 64).
std::string to_variable_layout(const std::string& fixed) {
  std::string out(1, char(253));
  std::size_t p = 0;
  while (p + 4 <= fixed.size()) {
    const std::size_t len = std::size_t((unsigned char)fixed[p]) | (std::size_t((unsigned char)fixed[p + 1]) << 8);
    const std::string data = fixed.substr(p + 4, len);
    p += len + 8;
    if (len <= 63) {
      out += char(len * 4) + data + char((len + 1) * 4);
    } else {  // two-byte markers; T = len + 2 stays below 16384 here
      const unsigned v = unsigned(len) * 4 + 1, t = unsigned(len + 2) * 4 + 1;
      out += std::string{char(v & 0xff), char(v >> 8)} + data + std::string{char(t >> 8), char(t & 0xff)};
    }
  }
  return out;
}

using krtest::free_for_others;
using krtest::OtherRun;
using krtest::OtherRunAt;

std::size_t open_descriptors() {
  std::size_t n = 0;
  for (const auto& e : std::filesystem::directory_iterator("/proc/self/fd")) (void)e, ++n;
  return n;
}

}  // namespace

TEST_F(OpenFile, NewDeletesAnExistingFileOnceAndSaysSo) {
  write_file("out.txt", "old contents\n");
  Open o = open("out.txt", "new", "formatted");
  EXPECT_EQ(o.ok, 1);
  EXPECT_EQ(o.err, "");
  auto out = lines(o.out);
  ASSERT_GE(out.size(), 3u);
  EXPECT_EQ(out[0], "  ");
  EXPECT_EQ(out[1], "   (Existing file 'out.txt' has been deleted.)");
  EXPECT_EQ(out[2], " (Opened new file 'out.txt'.)");
  EXPECT_EQ(out.size(), 3u) << o.out;
  services::fio::write_line(unit, "new line");
  services::fio::close(unit);
  EXPECT_EQ(read_file("out.txt"), "new line\n") << "the test record is not left in the file";

  // "nwk" behaves as "new"; a missing file is simply created.
  o = open("fresh.bin", "nwk", "unformatted");
  EXPECT_EQ(o.ok, 1);
  EXPECT_FALSE(has(o.out, "has been deleted"));
  services::fio::close(unit);
  EXPECT_EQ(read_file("fresh.bin"), "");
}

TEST_F(OpenFile, FailuresAreExplainedNotErrors) {
  struct Case {
    const char* what;
    const char* name;
    const char* status;
    const char* first_line;
    const char* explanation;
    bool iostat;
    bool inquiry;  // the existence check itself failed
    const char* type = "formatted";
  };
  // A link to itself: asking whether it exists fails, which is not "absent".
  std::filesystem::create_symlink("loop", "loop");
  std::filesystem::create_directory("adir");
  const Case cases[] = {
      // An input that is not there: the look that found it absent gives
      // the system's reason, as any other failed opening gives its own.
      {"old, missing", "missing.txt", "old", " **UNABLE TO OPEN FILE 'missing.txt'.",
       "This may be because this file does not exist, or", true, false},
      {"old, no such directory", "nodir/x.txt", "old", " **UNABLE TO OPEN FILE 'nodir/x.txt'.",
       "This may be because this file does not exist, or", true, false},
      {"wro, missing", "missing.txt", "wro", " **UNABLE TO OPEN FILE 'missing.txt'.",
       "because this is not a legal file name,", false, false},
      {"new, no such directory", "nodir/x.txt", "new", " **UNABLE TO OPEN NEW FILE 'nodir/x.txt'.",
       "This may be because this is not a legal file name, or", true, false},
      {"old, inquiry fails", "loop", "old", " **UNABLE TO OPEN FILE 'loop'.",
       "This may be because this file does not exist, or", true, true},
      {"new, inquiry fails", "loop", "new", " **UNABLE TO OPEN NEW FILE 'loop'.",
       "This may be because this is not a legal file name, or", true, true},
      // The layout test of a binary file meets the directory first: the
      // opening fails with its report, as the opening itself would.
      {"old binary, a directory", "adir", "old", " **UNABLE TO OPEN FILE 'adir'.",
       "This may be because this file does not exist, or", true, false, "unformatted"},
  };
  for (const Case& c : cases) {
    Open o = open(c.name, c.status, c.type);
    EXPECT_EQ(o.ok, 0) << c.what;
    EXPECT_EQ(o.err, "") << c.what;
    EXPECT_TRUE(has(o.out, c.first_line)) << c.what << "\n" << o.out;
    EXPECT_TRUE(has(o.out, c.explanation)) << c.what << "\n" << o.out;
    EXPECT_EQ(has(o.out, "(IOSTAT value is"), c.iostat) << c.what << "\n" << o.out;
    EXPECT_EQ(has(o.out, ", an Inquire error.)"), c.inquiry) << c.what << "\n" << o.out;
    EXPECT_FALSE(services::fio::connected(unit)) << c.what;
  }

  // A folder of the name is never taken for an old version to delete: the
  // opening, and the check of a name given for later, say that the
  // existing version could not be deleted, and then that it is a folder.
  std::filesystem::create_directories("busy/inner");
  std::vector<std::string> folder = krtest::new_file_folder_lines("busy");
  folder.insert(folder.begin(), "  ");
  for (const char* type : {"unformatted", "formatted"}) {
    SCOPED_TRACE(type);
    Open o = open("busy", "new", type);
    EXPECT_EQ(o.ok, 0);
    EXPECT_EQ(lifecycle::oseq.code, OpenFailure::folder);
    EXPECT_EQ(lines(o.out), folder) << o.out;
    EXPECT_TRUE(std::filesystem::exists("busy/inner"));
  }
  int ok = -1;
  std::string err;
  const std::string out = capture([&] { lifecycle::krtnew("busy", ok, err); });
  EXPECT_EQ(ok, 0);
  EXPECT_EQ(err, "");
  EXPECT_EQ(lines(out), folder) << out;
}

// The check of a name for a file made later says why it could not be made;
// a trial that found no memory (ENOMEM) says nothing of the name: the
// allocation report, once, and the error of a lack of memory.
TEST_F(OpenFile, ANewNameWhoseTrialFoundNoMemoryIsALackOfMemory) {
  struct Case {
    int status;
    OpenFailure cause;
    const char* error;  // the Error text after the explanation
    bool named;         // the name is said as one that cannot be made
  };
  const Case cases[] = {
      {ENOMEM, OpenFailure::none, "E-Insufficient memory", false},
      {ENOMEM, OpenFailure::cannot_write, "E-Insufficient memory", false},
      {EACCES, OpenFailure::cannot_write, "", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.status) + " " + std::to_string(int(c.cause)));
    // Each case a run of its own: a run says the report once.
    services::forget_allocation_report();
    std::string err;
    const std::string out = capture([&] { lifecycle::explain_new("out/x.har", c.status, c.cause, err); });
    EXPECT_EQ(err, c.error);
    EXPECT_EQ(has(out, "UNABLE TO OPEN NEW FILE 'out/x.har'"), c.named) << out;
    const int reports = krtest::count_of(out, "  %% Unable to allocate sufficient memory. (IOSTAT value is 12.)");
    EXPECT_EQ(reports, c.named ? 0 : 1) << out;
    EXPECT_EQ(krtest::count_of(out, "(IOSTAT value is "), 1) << out;
    EXPECT_EQ(krtest::count_of(out, "(E-Insufficient memory)"), c.named ? 0 : 1) << out;
  }
}

namespace {
// In a process of its own, bounded to 128 MiB more address space than it
// has, the opening of an unformatted file whose first record holds 1 GiB
// (a hole in the file): the read of its creation information finds no
// memory for the record. Bit 0: the opening did not fail with the error of
// a lack of memory; bit 1: the allocation report was not said once; bit 2:
// the read was told as the file's fault (its read error or the opener's
// warning).
int creation_read_without_memory() {
  if (!krtest::write_hollow_record("big.bin", std::uint32_t(1) << 30)) return krtest::kChecksNotSetUp;
  int unit = 0, ok = -1, recl = 0;
  std::string err;
  services::krunit("new", unit, err);
  if (!err.empty() || !krtest::bound_address_space(128L << 20)) return krtest::kChecksNotSetUp;
  const std::string out =
      capture([&] { lifecycle::opsfpn(unit, "big.bin", "old", "unformatted", 0, recl, ok, err); });
  int found = 0;
  if (err != "E-Insufficient memory" || ok != 0) found |= 1;
  if (krtest::count_of(out, "  %% Unable to allocate sufficient memory. (IOSTAT value is 12.)") != 1 ||
      krtest::count_of(out, "(IOSTAT value is ") != 1 || krtest::count_of(out, "(E-Insufficient memory)") != 1)
    found |= 2;
  if (has(out, "ERROR reading Creation Information") || has(out, "Problem in reading the Creation Information"))
    found |= 4;
  return found;
}
}  // namespace

TEST_F(OpenFile, ACreationReadWithoutMemoryFailsTheOpeningForLackOfMemory) {
#if defined(__SANITIZE_ADDRESS__)
  GTEST_SKIP() << "no bound on the address space under the sanitizer";
#endif
  krtest::expect_fresh_checks_pass(creation_read_without_memory,
                                   "bits: not failed for lack of memory, report not once, told as the file's fault");
}

// A new file whose name is a device, a pipe or a socket: a text file is
// written into a character device or a pipe in place, anything else is
// refused with the reason; the name is never deleted, not even by a close
// that deletes or by a removal by name. The check of a name given now for
// later says the same, a text data file (opened again for each write)
// refusing a pipe too.
TEST_F(OpenFile, ANameThatIsNoRegularFileIsNeverDeleted) {
  namespace fs = std::filesystem;
  ASSERT_EQ(::mkfifo("pipe", 0644), 0);
  fs::create_symlink("/dev/null", "nul");
  const int sock = bound_socket("sock");
  ASSERT_GE(sock, 0);
  struct Case {
    const char* name;
    const char* type;
    int ok;
    OpenFailure code;  // oseq.code of a refusal
    bool reader;       // a reader has the pipe open
  };
  // A pipe is written only while a program reads it: without a reader, its
  // lines would reach nobody.
  const std::vector<Case> cases = {
      {"pipe", "formatted", 1, OpenFailure::none, true},
      {"pipe", "formatted", 0, OpenFailure::pipe_unread, false},
      {"nul", "formatted", 1, OpenFailure::none, false},
      {"pipe", "header", 0, OpenFailure::not_a_file, true},
      {"nul", "unformatted", 0, OpenFailure::not_a_file, false},
      {"sock", "formatted", 0, OpenFailure::not_a_file, false},
  };
  auto explanation = [](OpenFailure code) -> std::string {
    if (code == OpenFailure::not_a_file) return "This is the name of a device, a pipe or a socket";
    if (code == OpenFailure::pipe_unread) return "This is the name of a pipe that no program is reading";
    return "";
  };
  auto kind = [](const char* name) {
    struct stat st {};
    ::stat(name, &st);
    return st.st_mode & S_IFMT;
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.name) + " " + c.type + (c.reader ? ", read" : ""));
    const auto before = kind(c.name);
    const int reader = c.reader ? ::open(c.name, O_RDONLY | O_NONBLOCK) : -1;
    Open o = open(c.name, "new", c.type);
    EXPECT_EQ(o.ok, c.ok) << o.out;
    EXPECT_EQ(o.err, "");
    if (c.ok == 1) {
      EXPECT_TRUE(has(o.out, "(Opened new file '" + std::string(c.name) + "'.)")) << o.out;
      EXPECT_EQ(services::fio::write_line(unit, "a line"), 0);
      EXPECT_EQ(services::fio::close(unit, true), 0);
      if (reader >= 0) {
        char got[16] = {};
        EXPECT_EQ(::read(reader, got, sizeof got - 1), 7);
        EXPECT_STREQ(got, "a line\n");
      }
    } else {
      EXPECT_EQ(lifecycle::oseq.code, c.code);
      EXPECT_TRUE(has(o.out, " **UNABLE TO OPEN NEW FILE '" + std::string(c.name) + "'.")) << o.out;
      EXPECT_TRUE(has(o.out, explanation(c.code))) << o.out;
      EXPECT_FALSE(services::fio::connected(unit));
    }
    if (reader >= 0) ::close(reader);
    EXPECT_EQ(kind(c.name), before);
    EXPECT_TRUE(fs::is_symlink("nul"));
  }
  for (const char* name : {"pipe", "nul", "sock"}) EXPECT_EQ(services::fio::remove_file(name), 0) << name;
  EXPECT_EQ(kind("pipe"), S_IFIFO);
  EXPECT_EQ(kind("nul"), S_IFCHR);
  EXPECT_EQ(kind("sock"), S_IFSOCK);

  struct Probe {
    const char* name;
    lifecycle::NewFile what;
    bool can;
    OpenFailure code;
  };
  using lifecycle::NewFile;
  const std::vector<Probe> probes = {
      {"pipe", NewFile::stream, true, OpenFailure::none},
      {"pipe", NewFile::text, false, OpenFailure::pipe_reopened},
      {"pipe", NewFile::binary, false, OpenFailure::not_a_file},
      {"nul", NewFile::stream, true, OpenFailure::none},
      {"nul", NewFile::text, true, OpenFailure::none},
      {"nul", NewFile::binary, false, OpenFailure::not_a_file},
      {"sock", NewFile::stream, false, OpenFailure::not_a_file},
      {"busy", NewFile::stream, false, OpenFailure::folder},
  };
  fs::create_directory("busy");
  for (const Probe& p : probes) {
    SCOPED_TRACE(std::string(p.name) + " " + std::to_string(int(p.what)));
    int status = -1;
    OpenFailure cause = OpenFailure::cannot_open;
    EXPECT_EQ(lifecycle::can_make(p.name, p.what, status, cause), p.can);
    EXPECT_EQ(status, 0);
    EXPECT_EQ(cause, p.code);
  }
  ::close(sock);
}

// An existing file opened for reading whose name is a pipe, a socket or a
// device other than the null device is refused at once, as each type of
// file, with the reason (failure code 8): no opening is tried, so a pipe
// without a writer is not waited for. The null device opens as an empty
// file; a folder or a missing name fails as the opening finds it.
TEST_F(OpenFile, AnInputThatCannotBeReadAsAFileIsRefusedAtOnce) {
  namespace fs = std::filesystem;
  ASSERT_EQ(::mkfifo("pipe", 0644), 0);
  fs::create_symlink("/dev/zero", "zero");
  fs::create_symlink("/dev/null", "nul");
  fs::create_directory("folder");
  const int sock = bound_socket("sock");
  ASSERT_GE(sock, 0);
  struct Case {
    const char* name;
    int ok;
    OpenFailure code;
  };
  constexpr OpenFailure none = OpenFailure::none, refused = OpenFailure::input_not_a_file;
  const Case cases[] = {{"pipe", 0, refused}, {"sock", 0, refused}, {"zero", 0, refused},
                        {"nul", 1, none},     {"folder", 0, none},  {"missing", 0, none}};
  for (const char* type : {"header", "unformatted", "formatted"}) {
    for (const Case& c : cases) {
      SCOPED_TRACE(std::string(c.name) + " " + type);
      EXPECT_EQ(lifecycle::readable_as_input(c.name), c.code != refused);
      lifecycle::oseq.code = OpenFailure::cannot_open;
      const Open o = open(c.name, "old", type);
      EXPECT_EQ(o.ok, c.ok) << o.out;
      EXPECT_EQ(o.err, "");
      EXPECT_EQ(lifecycle::oseq.code, c.code);
      EXPECT_EQ(has(o.out, " **UNABLE TO OPEN EXISTING FILE '" + std::string(c.name) + "'."), c.code == refused)
          << o.out;
      EXPECT_EQ(has(o.out, " This is the name of a device, a pipe or a socket, not of a"), c.code == refused)
          << o.out;
      EXPECT_EQ(services::fio::connected(unit), c.ok == 1);
      services::fio::close(unit);
    }
  }
  EXPECT_TRUE(fs::is_fifo("pipe"));
  ::close(sock);
}

TEST_F(OpenFile, StatusAndTypeWords) {
  struct Case {
    const char* status;
    const char* type;
    const char* err;
  };
  const Case cases[] = {
      {"old", "print", "E--PRINT FILES CANNOT BE OLD FILES"},
      {"wro", "print", "E--PRINT FILES CANNOT BE OLD FILES"},
      {"old ", "formatted", "E-UNEXPECTED STATUS OR TYPE"},
      {"old", "text", "E-UNEXPECTED STATUS OR TYPE"},
      {"rep", "header", "E-UNEXPECTED STATUS OR TYPE"},
      {"OLD", "FORMATTED", ""},
      {"New", "Print", ""},
  };
  write_file("f.txt", "x\n");
  for (const Case& c : cases) {
    Open o = open("f.txt", c.status, c.type);
    EXPECT_EQ(o.err, c.err) << c.status << "/" << c.type;
    EXPECT_EQ(o.ok, c.err[0] ? 0 : 1) << c.status << "/" << c.type;
    services::fio::close(unit);
  }
  std::string err;
  int recl = 0, ok = 0;
  capture([&] { lifecycle::opseq2(unit, "f.txt", "old", "binary", 0, recl, ok, 0, err); });
  EXPECT_EQ(err, "E-Unexpected STATUS or FORM");
}

TEST_F(OpenFile, RecordWidthOfFormattedFiles) {
  struct Case {
    int maxrecl, recl, width;
  };
  for (const Case& c : {Case{50, 80, 80}, Case{500, 500, 500}, Case{5000, 5000, 999}, Case{99999, 32000, 999}}) {
    Open o = open("w.txt", "new", "formatted", c.maxrecl);
    EXPECT_EQ(o.ok, 1);
    EXPECT_EQ(o.recl, c.recl) << c.maxrecl;
    int u = unit;
    std::string err;
    services::krunit("width", u, err);
    EXPECT_EQ(u, c.width) << c.maxrecl;
    services::fio::close(unit);
  }
  Open o = open("w.bin", "new", "unformatted", 5000);
  EXPECT_EQ(o.recl, 0);
}

TEST_F(OpenFile, WroLeavesAnExistingFileOpenAtItsStart) {
  write_file("w.txt", "first\nsecond\n");
  Open o = open("w.txt", "wro", "formatted");
  EXPECT_EQ(o.ok, 1);
  EXPECT_TRUE(has(o.out, "(Opened, for writing, file 'w.txt'.)")) << o.out;
  std::string line;
  ASSERT_EQ(services::fio::read_line(unit, line), 0);
  EXPECT_EQ(line, "first");
  services::fio::rewind(unit);
  EXPECT_EQ(services::fio::write_line(unit, "replaced"), 0);
  services::fio::close(unit);
  EXPECT_EQ(read_file("w.txt"), "replaced\n");
}

TEST_F(OpenFile, ExistingHeaderArrayFileShowsItsCreation) {
  make_header_file(unit, "in.har");
  Open o = open("in.har", "old", "header");
  EXPECT_EQ(o.ok, 1);
  EXPECT_EQ(o.err, "");
  EXPECT_TRUE(has(o.out, "(Opened existing file 'in.har'.)")) << o.out;
  EXPECT_TRUE(has(o.out, "This file was created at ")) << o.out;
  EXPECT_TRUE(has(o.out, "LEDORA")) << o.out;
  std::vector<unsigned char> rec;
  ASSERT_EQ(services::fio::read_record(unit, rec), 0);
  EXPECT_EQ(std::string(rec.begin(), rec.end()), "XXCR") << "rewound";
  services::fio::close(unit);

  // Echo of opened files off: nothing said.
  services::krsefo(0);
  o = open("in.har", "old", "header");
  EXPECT_EQ(o.ok, 1);
  EXPECT_EQ(o.out, "");
}

TEST_F(OpenFile, UnreadableCreationInformationIsAWarning) {
  services::fio::OpenSpec spec;
  spec.name = "bad.bin";
  spec.form = services::fio::Form::unformatted;
  spec.status = "new";
  ASSERT_EQ(services::fio::open(99, spec), 0);
  services::fio::RecWriter crei;
  crei.text("CREI");
  services::fio::write_record(99, crei.b);
  services::fio::close(99);

  Open o = open("bad.bin", "old", "unformatted");
  EXPECT_EQ(o.ok, 0);
  EXPECT_EQ(o.err, "W-Problem reading Creation Information");
  EXPECT_EQ(warnings(), 1);
  EXPECT_TRUE(has(o.out, "  %% WARNING. Problem in reading the Creation Information from this file.")) << o.out;
  EXPECT_TRUE(has(o.out, " Despite that, continue executing the program.")) << o.out;
  EXPECT_FALSE(has(o.out, "(Is this file really a Header Array file?)"));
  EXPECT_TRUE(services::fio::connected(unit)) << "the file stays connected";
}

TEST_F(OpenFile, ForeignLayoutCopyIsConvertedReadAndDeletedOnClose) {
  // Converted copies go to the current directory.
  std::optional<std::string> temp, tmpdir;
  if (const char* v = std::getenv("TEMP")) temp = v;
  if (const char* v = std::getenv("TMPDIR")) tmpdir = v;
  unsetenv("TEMP");
  unsetenv("TMPDIR");
  struct Restore {
    std::optional<std::string>& t;
    std::optional<std::string>& d;
    ~Restore() {
      if (t) setenv("TEMP", t->c_str(), 1);
      if (d) setenv("TMPDIR", d->c_str(), 1);
    }
  } restore{temp, tmpdir};
  make_header_file(unit, "fixed.har");
  const std::string fixed = read_file("fixed.har");
  write_file("var.har", to_variable_layout(fixed));

  Open o = open("var.har", "old", "header");
  EXPECT_EQ(o.ok, 1);
  EXPECT_EQ(o.err, "");
  EXPECT_EQ(lifecycle::krcvnm.converted, 'y');
  EXPECT_EQ(lifecycle::krcvnm.opened, "./g0400001.tmg");
  EXPECT_EQ(lifecycle::krcvnm.given, "var.har");
  EXPECT_EQ(read_file("./g0400001.tmg"), fixed);
  EXPECT_TRUE(has(o.out, "[Converted variable-marker file \"var.har\"")) << o.out;
  std::string mark(1, ' '), err;
  int u = unit;
  services::kruni2("tempc?", u, mark, err);
  EXPECT_EQ(mark, "y");

  std::vector<std::string> list(2);
  int count = 0;
  header_array::lsthd2(unit, 0, 2, "MMHEAD", list, count, err);
  EXPECT_EQ(count, 2);
  EXPECT_EQ(list[0], "XXCR");

  services::clfile(unit, "keep", err);
  EXPECT_EQ(err, "");
  EXPECT_FALSE(std::filesystem::exists("g0400001.tmg")) << "the copy is deleted on close";
  EXPECT_TRUE(std::filesystem::exists("var.har"));

  // Conversion off, testing on: the opening fails and says why.
  services::krsclf(0, 0);
  o = open("var.har", "old", "header");
  EXPECT_EQ(o.ok, 0);
  EXPECT_EQ(lifecycle::oseq.code, OpenFailure::variable_marker);
  EXPECT_EQ(lifecycle::krcvnm.converted, 'n');
  EXPECT_TRUE(has(o.out, " **UNABLE TO OPEN EXISTING FILE 'var.har'.")) << o.out;
  EXPECT_TRUE(has(o.out, "This file is a variable-marker binary file. You need to convert it")) << o.out;
}

TEST_F(OpenFile, NamesLongerThan512) {
  Open o = open(std::string(513, 'a'), "old", "formatted");
  EXPECT_EQ(o.err, "E-CONVNM not long enough");
  EXPECT_TRUE(has(o.out, "A fatal error has occurred"));
}

// A new file replaces an existing one only when no other run holds it: one
// that another run made and still writes is refused before anything is
// deleted, with the explanation of a file that could not be deleted.
TEST_F(OpenFile, NewRefusesAFileAnotherRunHolds) {
  struct Case {
    const char* status;
    const char* type;
    std::string bytes;
  };
  const Case cases[] = {{"new", "formatted", "the other run's line\n"},
                        {"nwk", "formatted", "the other run's line\n"},
                        {"new", "header", krtest::framed("HEAD")},
                        {"new", "unformatted", krtest::framed("a record")},
                        {"new", "print", "a page\n"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.status) + " " + c.type);
    write_file("theirs.out", c.bytes);
    OtherRun other("theirs.out");
    ASSERT_TRUE(other.holds());
    Open o = open("theirs.out", c.status, c.type);
    EXPECT_EQ(o.ok, 0);
    EXPECT_EQ(o.err, "");
    EXPECT_EQ(lifecycle::oseq.code, OpenFailure::cannot_delete);
    EXPECT_EQ(lines(o.out),
              (std::vector<std::string>{"  ", "  **UNABLE TO OPEN NEW FILE 'theirs.out'.",
                                        "  It seems that the existing version of this file",
                                        "   may be in use in another application.",
                                        "  [If so, you will need to close the file in",
                                        "   that application before proceeding here.]",
                                        "  Alternatively, perhaps the file is owned by another",
                                        "   user and you are not able to delete it."}))
        << o.out;
    EXPECT_EQ(read_file("theirs.out"), c.bytes);
    EXPECT_FALSE(services::fio::connected(unit));
  }
  // Once the other run has ended, the file is replaced as any other.
  Open o = open("theirs.out", "new", "formatted");
  EXPECT_EQ(o.ok, 1);
  EXPECT_TRUE(has(o.out, "(Existing file 'theirs.out' has been deleted.)")) << o.out;
  services::fio::close(unit);
}

// The run holds each new file it made until its end, also after the unit is
// closed (it opens the file again to write on), and replaces its own files
// as before; a file it deletes is given up at once.
TEST_F(OpenFile, ARunHoldsTheFilesItMadeUntilItsEnd) {
  Open o = open("mine.txt", "new", "formatted");
  ASSERT_EQ(o.ok, 1);
  services::fio::write_line(unit, "first version");
  services::fio::close(unit);
  EXPECT_FALSE(free_for_others("mine.txt"));
  o = open("mine.txt", "wro", "formatted");
  ASSERT_EQ(o.ok, 1) << o.out;
  services::fio::close(unit);

  o = open("mine.txt", "new", "formatted");
  EXPECT_EQ(o.ok, 1) << o.out;
  EXPECT_TRUE(has(o.out, "(Existing file 'mine.txt' has been deleted.)")) << o.out;
  services::fio::write_line(unit, "second version");
  services::fio::close(unit);
  EXPECT_EQ(read_file("mine.txt"), "second version\n");
  EXPECT_FALSE(free_for_others("mine.txt"));

  // A file of the run deleted through the file layer keeps no descriptor.
  const std::size_t before = open_descriptors();
  o = open("gone.txt", "new", "formatted");
  ASSERT_EQ(o.ok, 1);
  services::fio::close(unit, true);
  EXPECT_EQ(open_descriptors(), before);

  // The end of the run (and the reset between runs in one process) gives
  // every lock up.
  services::fio::close_all();
  EXPECT_TRUE(free_for_others("mine.txt"));
}

// A new file deletes and makes only files whose lock it holds. The file of
// its test write is held while it is there; an existing version that another
// run deletes and makes anew (and holds) between its opening here and its
// lock is that run's: the opening is refused and the other run's file stays.
TEST_F(OpenFile, NewDeletesAndMakesOnlyFilesItHolds) {
  {
    bool held = false;
    OtherRunAt at("remove", [&](int n, std::string_view name) {
      if (n == 1) held = !free_for_others(std::string(name));
    });
    Open o = open("mine.txt", "new", "formatted");
    EXPECT_EQ(o.ok, 1) << o.out;
    EXPECT_TRUE(held);
    services::fio::close(unit);
  }
  write_file("theirs.out", "old version\n");
  std::optional<OtherRun> other;
  OtherRunAt at("lock", [&](int n, std::string_view) {
    if (n != 1) return;
    std::filesystem::remove("theirs.out");
    write_file("theirs.out", "the other run's\n");
    other.emplace("theirs.out");
  });
  Open o = open("theirs.out", "new", "formatted");
  ASSERT_TRUE(other && other->holds());
  EXPECT_EQ(o.ok, 0);
  EXPECT_EQ(o.err, "");
  EXPECT_EQ(lifecycle::oseq.code, OpenFailure::cannot_delete);
  EXPECT_TRUE(has(o.out, "**UNABLE TO OPEN NEW FILE 'theirs.out'.")) << o.out;
  EXPECT_FALSE(has(o.out, "has been deleted")) << o.out;
  EXPECT_EQ(read_file("theirs.out"), "the other run's\n");
  EXPECT_FALSE(services::fio::connected(unit));
}
