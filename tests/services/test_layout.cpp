#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "kr_test.h"
#include "other_run.h"
#include "services/fio.h"
#include "services/layout.h"
#include "services/settings.h"
#include "services/units.h"

using krtest::capture;
using krtest::framed;
using krtest::le32;
using krtest::read_file;
using krtest::write_file;

namespace {

// Sets or clears an environment variable for the life of the object.
class EnvVar {
 public:
  EnvVar(const char* name, const char* value) : name_(name) {
    if (const char* old = std::getenv(name)) old_ = old;
    if (value) setenv(name, value, 1);
    else unsetenv(name);
  }
  ~EnvVar() {
    if (old_) setenv(name_, old_->c_str(), 1);
    else unsetenv(name_);
  }

 private:
  const char* name_;
  std::optional<std::string> old_;
};


std::string data(int len, int seed) {
  std::string s(std::size_t(len), '\0');
  for (int i = 0; i < len; ++i) s[std::size_t(i)] = char((i * 7 + seed) & 0xff);
  return s;
}

std::string bytes(std::initializer_list<int> b) {
  std::string s;
  for (int c : b) s.push_back(char(c));
  return s;
}

// Records of 4, 63, 64, 16383 and 16384 bytes: the marker sizes of the
// variable-marker layout change at 63/64 and 16383/16384.
struct Rec {
  int len;
  std::string lead;   // leading marker in the variable-marker layout
  std::string trail;  // trailing marker (written backwards)
};
const Rec kRecs[] = {
    {4, bytes({0x10}), bytes({0x14})},                          // T = 5
    {63, bytes({0xfc}), bytes({0x01, 0x01})},                   // T = 64: two bytes
    {64, bytes({0x01, 0x01}), bytes({0x01, 0x09})},             // T = 66
    {16383, bytes({0xfd, 0xff}), bytes({0x01, 0x00, 0x06})},    // T = 16385
    {16384, bytes({0x02, 0x00, 0x01}), bytes({0x01, 0x00, 0x0e})},  // T = 16387
};

std::string fixed_file() {
  std::string f;
  int seed = 1;
  for (const Rec& r : kRecs) f += framed(r.len == 4 ? std::string("XXCR") : data(r.len, seed++));
  return f;
}

std::string variable_file() {
  std::string f(1, char(253));
  int seed = 1;
  for (const Rec& r : kRecs) f += r.lead + (r.len == 4 ? std::string("XXCR") : data(r.len, seed++)) + r.trail;
  return f;
}

struct Outcome {
  int done = -1, result = -1;
  std::string err;
  std::string out;  // terminal output
};

Outcome run(const std::string& in, const std::string& inname, const std::string& out, const std::string& outname,
            int quiet = 1) {
  Outcome o;
  o.out = capture([&] { services::krtclf(in, inname, out, outname, quiet, o.done, o.result, o.err); });
  return o;
}

class Layout : public krtest::RunTest {
 protected:
  void SetUp() override {
    krtest::RunTest::SetUp();
    std::string err;
    services::krscmp(err);
    services::krruni.word(services::kRuniStartDay) = 5;
  }
  krtest::TempDir dir;
};

}  // namespace

TEST_F(Layout, ConversionBothWaysIsByteExact) {
  write_file("a.har", fixed_file());
  Outcome o = run("fuj", "a.har", "lah", "a.lah");
  EXPECT_EQ(o.err, "");
  EXPECT_EQ(o.done, 1);
  EXPECT_EQ(o.result, 1);
  EXPECT_EQ(read_file("a.lah"), variable_file());

  o = run("lah", "a.lah", "fuj", "b.har");
  EXPECT_EQ(o.result, 1);
  EXPECT_EQ(read_file("b.har"), fixed_file());

  o = run("lah", "a.lah", "lah", "c.lah");  // same layout: a plain copy
  EXPECT_EQ(o.result, 1);
  EXPECT_EQ(read_file("c.lah"), variable_file());
  // Both units taken for the conversions are free again.
  for (int u = services::kFirstUnit; u < services::kFirstUnit + 4; ++u)
    EXPECT_EQ(services::krunits.inuse[std::size_t(u - 50)], 0);
}

// Records longer than the copy's pieces and than a run of the record layer,
// and many records that cross its runs, come back byte for byte after a
// conversion both ways; the variable-marker copy has a 3-byte marker for the
// longest record.
TEST_F(Layout, LongRecordsConvertInPieces) {
  std::string fixed = framed("XXCR") + framed(data(1300000, 3)) + framed("");
  for (int k = 0; k < 300; ++k) fixed += framed(data(20000 + k % 3, k));
  write_file("long.har", fixed);
  Outcome o = run("fuj", "long.har", "lah", "long.lah");
  ASSERT_EQ(o.err, "");
  EXPECT_EQ(o.result, 1);
  const std::string var = read_file("long.lah");
  // The mark, "XXCR" framed, then 4 * 1300000 + 2 = 0x4f5882 in three bytes.
  EXPECT_EQ(var.substr(0, 10), bytes({253, 0x10}) + "XXCR" + bytes({0x14, 0x82, 0x58, 0x4f}));
  o = run("lah", "long.lah", "fuj", "back.har");
  EXPECT_EQ(o.result, 1);
  EXPECT_EQ(read_file("back.har"), fixed);
}

TEST_F(Layout, TestsTellTheLayoutOfTheFirstRecord) {
  write_file("fixed.har", fixed_file());
  write_file("var.har", variable_file());
  write_file("empty.har", "");
  write_file("other.dat", framed("LONGER RECORD"));
  write_file("nomark.dat", variable_file().substr(1));
  struct Case {
    const char* code;
    const char* file;
    int result;
  };
  const Case cases[] = {
      {"fuq", "fixed.har", 1}, {"laq", "fixed.har", 0}, {"laq", "var.har", 1},   {"fuq", "var.har", 0},
      {"fuq", "empty.har", 0}, {"laq", "empty.har", 0}, {"fuq", "other.dat", 0}, {"laq", "nomark.dat", 0},
      {"fuq", "missing.har", 0},
  };
  for (const Case& c : cases) {
    Outcome o = run(c.code, c.file, " ", " ");
    EXPECT_EQ(o.err, "") << c.code << " " << c.file;
    EXPECT_EQ(o.done, 1) << c.code << " " << c.file;
    EXPECT_EQ(o.result, c.result) << c.code << " " << c.file;
    EXPECT_EQ(o.out, "") << "quiet test writes nothing";
  }
  EXPECT_EQ(read_file("fixed.har"), fixed_file()) << "a test never changes its input";
}

// A test of a file that has not changed gives its answer again (without
// reading the file); a file changed since, outside the layer or through it,
// is read again. The reason is shown again when the test is not quiet.
TEST_F(Layout, TestsOfChangedFilesReadThemAgain) {
  const std::string four = framed("XXCR") + framed("abcdefgh"), five = framed("XXCRX") + framed("abcdefg");
  ASSERT_EQ(four.size(), five.size());
  write_file("t.har", four);
  EXPECT_EQ(run("fuq", "t.har", " ", " ").result, 1);
  EXPECT_EQ(run("fuq", "t.har", " ", " ").result, 1);
  EXPECT_EQ(run("laq", "t.har", " ", " ").result, 0);
  write_file("t.har", variable_file());
  EXPECT_EQ(run("laq", "t.har", " ", " ").result, 1);
  EXPECT_EQ(run("fuq", "t.har", " ", " ").result, 0);
  write_file("t.har", four);
  EXPECT_EQ(run("fuq", "t.har", " ", " ").result, 1);

  // Rewritten through the layer to the same size.
  services::fio::OpenSpec spec;
  spec.name = "t.har";
  spec.form = services::fio::Form::unformatted;
  spec.status = "old";
  ASSERT_EQ(services::fio::open(51, spec), 0);
  ASSERT_EQ(services::fio::write_bytes(51, reinterpret_cast<const unsigned char*>(five.data()), five.size()), 0);
  ASSERT_EQ(services::fio::close(51), 0);
  EXPECT_EQ(run("fuq", "t.har", " ", " ").result, 0);
  for (int k = 0; k < 2; ++k) {
    Outcome o = run("fuq", "t.har", " ", " ", 0);
    EXPECT_EQ(o.result, 0);
    EXPECT_NE(o.out.find(" This is not a fixed-marker file."), std::string::npos) << o.out;
  }
}

TEST_F(Layout, ReasonShownWhenNotQuiet) {
  write_file("nomark.dat", "\x10XXCR\x14");
  Outcome o = run("lah", "nomark.dat", "fuj", "out.har", 0);
  EXPECT_EQ(o.result, 0);
  EXPECT_NE(o.out.find(" This is not a variable-marker file."), std::string::npos) << o.out;
  EXPECT_FALSE(std::filesystem::exists("out.har"));

  o = run("fuq", "missing.har", " ", " ", 0);
  EXPECT_NE(o.out.find("Unable to open old file"), std::string::npos) << o.out;
}

// Damaged inputs stop the conversion part-way: no error, result 0, and the
// partial copy is gone.
TEST_F(Layout, DamagedInputsAreNotOfTheLayoutAndLeaveNoCopy) {
  const std::string good = framed("XXCR");
  const std::string vgood = std::string(1, char(253)) + bytes({0x10}) + "XXCR" + bytes({0x14});
  struct Case {
    const char* what;
    const char* in;
    const char* out;
    std::string bytes;
  };
  const Case cases[] = {
      {"length beyond the end of the file", "fuj", "lah", good + le32(1000000000) + "abcd"},
      {"negative length", "fuj", "lah", good + le32(-8) + "abcdefgh" + le32(-8)},
      {"trailing length differs", "fuj", "lah", good + le32(3) + "abc" + le32(4)},
      {"file ends inside a length", "fuj", "lah", good + bytes({3, 0})},
      {"file ends inside a trailing length", "fuj", "lah", good + le32(3) + "abc" + bytes({3})},
      {"trailing count byte wrong", "lah", "fuj", vgood + bytes({0x0c}) + "abc" + bytes({0x11})},
      {"trailing value wrong", "lah", "fuj", vgood + bytes({0x0c}) + "abc" + bytes({0x14})},
      {"file ends inside a leading marker", "lah", "fuj", vgood + bytes({0x02, 0x00})},
      {"length beyond the end (variable)", "lah", "fuj", vgood + bytes({0x03, 0xff, 0xff, 0xff}) + "ab"},
  };
  for (const Case& c : cases) {
    write_file("in.dat", c.bytes);
    write_file("out.dat", "old contents");
    Outcome o = run(c.in, "in.dat", c.out, "out.dat");
    EXPECT_EQ(o.err, "") << c.what;
    EXPECT_EQ(o.done, 1) << c.what;
    EXPECT_EQ(o.result, 0) << c.what;
    EXPECT_FALSE(std::filesystem::exists("out.dat")) << c.what;
    EXPECT_EQ(read_file("in.dat"), c.bytes) << c.what;
  }
}

TEST_F(Layout, ArgumentErrors) {
  write_file("a.har", fixed_file());
  struct Case {
    const char* in;
    const char* out;
    const char* outname;
    const char* err;
  };
  const Case cases[] = {
      {"xyz", "fuj", "b.har", "E-Unexpected RDFLTP"},
      {"lah", "abc", "b.har", "E-Unexpected WRFLTP"},
      {"laq", "fuj", "b.har", "E-Unexpected WRFLTP"},
      {"fuj", "lah", "a.har", "E-Conversion output is the input file"},
  };
  for (const Case& c : cases) {
    Outcome o = run(c.in, "a.har", c.out, c.outname);
    EXPECT_EQ(o.err, c.err);
    EXPECT_EQ(o.done, 0);
    EXPECT_NE(o.out.find("(ERROR RETURN FROM ROUTINE: KRTCLF)"), std::string::npos);
  }
  EXPECT_EQ(read_file("a.har"), fixed_file());
}

TEST_F(Layout, MarkersOfTheVariableLayout) {
  namespace fio = services::fio;
  auto open_unit = [](const char* status, bool append = false) {
    fio::OpenSpec spec;
    spec.name = "m.dat";
    spec.form = fio::Form::unformatted;
    spec.status = status;
    spec.append = append;
    return fio::open(61, spec);
  };
  services::ByteStream s;
  s.unit = 61;
  ASSERT_EQ(open_unit("replace"), 0);
  std::string err;
  int extra = -1;
  services::wr_lse(s, "s", 4194304, extra, err);  // four bytes
  EXPECT_EQ(extra, 3);
  services::wr_lse(s, "e", 64, extra, err);
  EXPECT_EQ(extra, 1);
  fio::close(61);
  EXPECT_EQ(err, "");
  // 4 * 4194304 + 3 = 0x01000003; 4 * 64 + 1 = 0x0101 reversed.
  EXPECT_EQ(read_file("m.dat"), bytes({0x03, 0x00, 0x00, 0x01, 0x01, 0x01}));

  ASSERT_EQ(open_unit("old"), 0);
  long long len = 0;
  int eof = -1, shortm = -1;
  services::get_rl(s, len, extra, eof, shortm, err);
  EXPECT_EQ(len, 4194304);
  EXPECT_EQ(extra, 3);
  EXPECT_EQ(eof, 0);
  fio::close(61);

  ASSERT_EQ(open_unit("old", true), 0);
  capture([&] { services::wr_lse(s, "x", 5, extra, err); });
  EXPECT_EQ(err, "E-Unexpected ACTION");
  fio::close(61);
}

TEST_F(Layout, TemporaryNames) {
  EnvVar t("TEMP", nullptr), t2("TMPDIR", nullptr);
  std::string name, err;
  services::krlahtmn(".tmg", name, err);
  EXPECT_EQ(err, "");
  EXPECT_EQ(name, "./g0050001.tmg");
  EXPECT_FALSE(std::filesystem::exists(name)) << "the probe is deleted again";

  write_file("g0050001.tmg", "");
  services::krlahtmn(".tmg", name, err);
  EXPECT_EQ(name, "./g0050002.tmg");

  std::filesystem::create_directory("tmp");
  EnvVar t3("TEMP", (dir.path() + "/tmp").c_str());
  services::krlahtmn(".tmg", name, err);
  EXPECT_EQ(name, dir.path() + "/tmp/g0050001.tmg");

  services::krruni.word(services::kRuniStartDay) = 0;
  capture([&] { services::krlahtmn(".tmg", name, err); });
  EXPECT_EQ(err, "E-Unexpected DAYNO");
}

TEST_F(Layout, TemporaryNameCounterStopsAtFourDigits) {
  std::filesystem::create_directory("t");
  EnvVar t("TEMP", "t");
  for (int n = 1; n <= 9999; ++n) {
    char nm[32];
    std::snprintf(nm, sizeof nm, "t/g005%04d.tmg", n);
    write_file(nm, "");
  }
  std::string name, err;
  capture([&] { services::krlahtmn(".tmg", name, err); });
  EXPECT_EQ(err, "E-Cannot find new temporary file name");
  EXPECT_FALSE(std::filesystem::exists("t/g00510000.tmg"));
}

TEST_F(Layout, HookConvertsForeignFilesIntoTemporaryCopies) {
  EnvVar t("TEMP", nullptr), t2("TMPDIR", nullptr);
  write_file("v.har", variable_file());
  write_file("f.har", fixed_file());
  int converted = -1;
  std::string newname, err;
  std::string out = capture([&] { services::krcvbf("v.har", converted, newname, err); });
  EXPECT_EQ(err, "");
  EXPECT_EQ(converted, 1);
  EXPECT_EQ(newname, "./g0050001.tmg");
  EXPECT_EQ(read_file(newname), fixed_file());
  EXPECT_EQ(read_file("v.har"), variable_file());
  // Reported with "Y" (the start-up setting).
  EXPECT_NE(out.find("[Converted variable-marker file"), std::string::npos) << out;
  EXPECT_NE(out.find("\"v.har\""), std::string::npos) << out;
  EXPECT_NE(out.find("\"./g0050001.tmg\""), std::string::npos) << out;

  // Silent with "y"; nothing done with "n", nor for a file in the own layout.
  services::krsclf(1, 0);
  out = capture([&] { services::krcvbf("v.har", converted, newname, err); });
  EXPECT_EQ(converted, 1);
  EXPECT_EQ(newname, "./g0050002.tmg");
  EXPECT_EQ(out, "");
  services::krcvbf("f.har", converted, newname, err);
  EXPECT_EQ(converted, 0);
  EXPECT_EQ(newname, "f.har");
  services::krsclf(0, 0);
  services::krcvbf("v.har", converted, newname, err);
  EXPECT_EQ(converted, 0);
  EXPECT_EQ(newname, "v.har");
  EXPECT_EQ(err, "");

  // A build code of no known family: the hook does nothing, the test fails.
  services::krsclf(1, 1);
  services::krrun.at(27) = '?';
  services::krcvbf("v.har", converted, newname, err);
  EXPECT_EQ(converted, 0);
  EXPECT_EQ(err, "");
  int code = 0;
  capture([&] { services::krlahtbf("v.har", code, err); });
  EXPECT_EQ(err, "E-Unexpected CMPILE");
}

TEST_F(Layout, OpeningTestGivesFailureCode) {
  write_file("v.har", variable_file());
  write_file("f.har", fixed_file());
  std::string err;
  int code = 0;
  services::krlahtbf("v.har", code, err);
  EXPECT_EQ(code, services::kVariableMarkerFile);
  code = 0;
  services::krlahtbf("f.har", code, err);
  EXPECT_EQ(code, 0);
  services::krstlf(0);
  services::krlahtbf("v.har", code, err);
  EXPECT_EQ(code, 0);
  EXPECT_EQ(err, "");
}

// The copy is written into the file that claimed its name, and a copy that
// cannot be finished gives that file back: a file of the variable layout cut
// inside its last record leaves no temporary file behind.
TEST_F(Layout, UnfinishedCopyLeavesNoTemporaryFile) {
  EnvVar t("TEMP", nullptr), t2("TMPDIR", nullptr);
  const std::string whole = variable_file();
  write_file("cut.har", whole.substr(0, whole.size() - 1));
  int converted = -1;
  std::string newname, err;
  capture([&] { services::krcvbf("cut.har", converted, newname, err); });
  EXPECT_EQ(err, "");
  EXPECT_EQ(converted, 0);
  EXPECT_EQ(newname, "cut.har");
  EXPECT_FALSE(std::filesystem::exists("g0050001.tmg"));
  // The next copy claims the first free name and holds its own file.
  write_file("v.har", whole);
  capture([&] { services::krcvbf("v.har", converted, newname, err); });
  EXPECT_EQ(converted, 1);
  EXPECT_EQ(newname, "./g0050001.tmg");
  EXPECT_EQ(read_file(newname), fixed_file());
}

// A data file of the other layout whose records go on shorter than any of a
// Header Array file (records of length 0, as a hole after a file in that
// layout reads, or records of 3 bytes) is refused at the first one with the
// damaged-file lines, claiming no temporary file, however many follow; the
// converter of any unformatted file copies such records as they are.
TEST_F(Layout, ADataFileOfRecordsShorterThanAnyOfTheFormatIsDamaged) {
  EnvVar t("TEMP", nullptr), t2("TMPDIR", nullptr);
  std::string zero_records;
  for (int k = 0; k < 100000; ++k) zero_records += bytes({0x00, 0x04});
  struct Case {
    const char* what;
    std::string after;  // after the records of variable_file()
  };
  const Case cases[] = {
      {"records of length 0", zero_records},
      {"a record of 3 bytes", bytes({0x0c}) + "abc" + bytes({0x10}) + bytes({0x10}) + "XXCR" + bytes({0x14})},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    write_file("v.har", variable_file() + c.after);
    int converted = -1;
    std::string newname, err;
    const std::string out = capture([&] { services::krcvbf("v.har", converted, newname, err); });
    EXPECT_EQ(err, "E-Record shorter than the format allows");
    EXPECT_NE(out.find(" %% The data on this file are not as expected: the file is damaged,"), std::string::npos)
        << out;
    EXPECT_NE(out.find("(File at fault is 'v.har'.)"), std::string::npos) << out;
    EXPECT_NE(converted, 1);
    EXPECT_FALSE(std::filesystem::exists("g0050001.tmg"));
    const Outcome o = run("lah", "v.har", "fuj", "copy.har");
    EXPECT_EQ(o.err, "");
    EXPECT_EQ(o.result, 1);
    std::filesystem::remove("copy.har");
  }
}

// An input of the other layout that another program rewrites while it is
// being copied (at the file layer's look after a read, its times put back)
// gives no copy: the conversion stops with the lines naming the changed
// input and "E-Data file changed during the run", and claims no temporary
// file. Left alone, the same input is copied whole.
TEST_F(Layout, AnInputRewrittenWhileItIsCopiedGivesNoCopy) {
  EnvVar t("TEMP", nullptr), t2("TMPDIR", nullptr);
  write_file("v.har", variable_file());
  int converted = -1;
  std::string newname, err, out;
  {
    krtest::OtherRunAt other_run("check", [](int met, std::string_view name) {
      if (met != 1 || name != "v.har") return;
      struct stat before {};
      ASSERT_EQ(stat("v.har", &before), 0);
      std::string other = variable_file();
      other[other.size() / 2] = char(other[other.size() / 2] ^ 1);
      write_file("v.har", other);
      const struct timespec times[2] = {before.st_atim, before.st_mtim};
      ASSERT_EQ(utimensat(AT_FDCWD, "v.har", times, 0), 0);
    });
    out = capture([&] { services::krcvbf("v.har", converted, newname, err); });
    EXPECT_GE(krtest::OtherRunAt::met, 1);
  }
  EXPECT_EQ(err, "E-Data file changed during the run");
  EXPECT_NE(out.find("%% Data file 'v.har' has been changed or replaced since"), std::string::npos) << out;
  EXPECT_NE(out.find("this run first opened it: another program has written it meanwhile."), std::string::npos) << out;
  EXPECT_NE(converted, 1);
  EXPECT_FALSE(std::filesystem::exists("g0050001.tmg"));

  write_file("v.har", variable_file());
  err.clear();
  capture([&] { services::krcvbf("v.har", converted, newname, err); });
  EXPECT_EQ(err, "");
  EXPECT_EQ(converted, 1);
  EXPECT_EQ(read_file(newname), fixed_file());
}
