/*
 * Writes creation information at the front of files with wrcref and reads it back with rcrepw, for
 * Header Array, unformatted and formatted files; print files are only written. Most checks go
 * through two helpers: make() writes the information to a new file and reopens it, and read() runs
 * the reader and keeps its error text and what it showed. Other files are built record by record,
 * to cover an older layout, missing information and information cut short. Where the reader leaves
 * the file is checked as well, since the caller goes on reading from there.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "header_array/ha_find.h"
#include "kr_test.h"
#include "lifecycle_test.h"
#include "lifecycle/creation.h"
#include "services/fio.h"
#include "services/kr_types.h"

using krtest::capture;
using krtest::lines;
using services::fio::Form;

namespace {

class Creation : public lctest::LifecycleTest {
 protected:
  krtest::TempDir dir;

  static void open(int unit, const std::string& name, Form form, const char* status) {
    services::fio::OpenSpec spec;
    spec.name = name;
    spec.form = form;
    spec.status = status;
    // An ASSERT needs a function that returns void, and when it fails it leaves only this helper;
    // the test that called it runs on.
    ASSERT_EQ(services::fio::open(unit, spec), 0) << name;
  }
  // Writes a file with its creation information and reopens it at its start.
  static void make(int unit, const std::string& name, Form form, const char* type) {
    open(unit, name, form, "new");
    std::string err;
    lifecycle::wrcref(unit, "LEDORA run of Monday", type, err);
    ASSERT_EQ(err, "");
    // Closing and opening again as "old" makes the reader start from the beginning of what was
    // really stored.
    services::fio::close(unit);
    open(unit, name, form, "old");
  }
  struct Read {
    std::string err;
    std::string out;
  };
  // The reader's error is returned rather than asserted, because several tests expect one. With
  // echo at 0 the captured text should be empty.
  static Read read(int unit, const char* type, int echo = 1) {
    Read r;
    r.out = capture([&] { lifecycle::rcrepw(unit, type, echo, 0, r.err); });
    return r;
  }
};

using krtest::has;

}  // namespace

TEST_F(Creation, HeaderArrayFileBeginsWithItsCreationArrays) {
  make(60, "a.har", Form::unformatted, "header");
  std::vector<std::string> list(3);
  int count = 0;
  std::string err;
  // There is room for three headers although two are expected, so a stray third one would change
  // the count.
  header_array::lsthd2(60, 0, 3, "MMHEAD", list, count, err);
  ASSERT_EQ(count, 2);
  EXPECT_EQ(list[0], "XXCR");
  EXPECT_EQ(list[1], "XXCD");
  struct Want {
    const char* header;
    int strings;
  };
  // Both arrays hold strings of 70 characters: two in XXCR, one in XXCD.
  for (const Want& w : {Want{"XXCR", 2}, Want{"XXCD", 1}}) {
    std::string type, long_name;
    int d1 = 0, d2 = 0, found = 0;
    header_array::fndarr(60, w.header, type, d1, d2, long_name, found, err);
    EXPECT_EQ(found, 1);
    EXPECT_EQ(type, "1C");
    EXPECT_EQ(d1, w.strings);
    EXPECT_EQ(d2, 70);
    EXPECT_EQ(long_name, kr::pad("CREATION INFORMATION", 70));
  }
  EXPECT_EQ(err, "");
}

TEST_F(Creation, ReadBackAndShownForEachType) {
  struct Case {
    const char* type;
    Form form;
    bool dated;
  };
  // The type is given once in capitals to show that its case does not matter.
  const Case cases[] = {
      {"header", Form::unformatted, true},
      {"UNFORMATTED", Form::unformatted, true},
      {"formatted", Form::formatted, false},  // the date is not written on formatted files
  };
  int unit = 60;
  for (const Case& c : cases) {
    const std::string name = std::string("f_") + c.type;
    make(unit, name, c.form, c.type);
    Read r = read(unit, c.type);
    EXPECT_EQ(r.err, "") << c.type;
    auto out = lines(r.out);
    ASSERT_EQ(out.size(), 6u) << r.out;
    EXPECT_EQ(has(out[1], "This file was created at "), c.dated) << out[1];
    EXPECT_TRUE(has(out[1], " by the program")) << out[1];
    EXPECT_TRUE(has(out[2], "!    LEDORA run of Monday")) << out[2];
    EXPECT_TRUE(has(out[3], "!  which accesses some of the routines in the KORIMAT software release")) << out[3];
    EXPECT_TRUE(has(out[4], "<KORIMAT  Release")) << out[4];
    // The file just read stays open, so the next type gets a unit of its own.
    ++unit;
  }
}

TEST_F(Creation, UnformattedFilesOfOtherShapes) {
  // The older form: four blanks and two texts, no date.
  open(60, "old.bin", Form::unformatted, "new");
  services::fio::RecWriter crei, body, data;
  crei.text("CREI");
  // The record after "CREI" is 4 + 70 + 70 = 144 bytes. Four blanks stand where a date would be,
  // which is why the output below has nothing between "created" and "by the program".
  body.text("    ");
  body.text("OLD PROGRAM", 70);
  body.text("OLD RELEASE", 70);
  services::fio::write_record(60, crei.b);
  services::fio::write_record(60, body.b);
  data.text("DATA");
  services::fio::write_record(60, data.b);
  services::fio::rewind(60);
  Read r = read(60, "unformatted");
  EXPECT_EQ(r.err, "");
  EXPECT_TRUE(has(r.out, "This file was created   by the program")) << r.out;
  EXPECT_TRUE(has(r.out, "OLD PROGRAM"));
  // Left after the creation information.
  std::vector<unsigned char> rec;
  // The reader must take exactly the two creation records and stop, so the next record read is the
  // file's own data.
  ASSERT_EQ(services::fio::read_record(60, rec), 0);
  EXPECT_EQ(std::string(rec.begin(), rec.end()), "DATA");

  // A Header Array file opened as a plain unformatted file.
  make(61, "h.har", Form::unformatted, "header");
  // The reader is told "unformatted" although the file was written as "header". It must recognise
  // the creation arrays itself.
  r = read(61, "unformatted");
  EXPECT_EQ(r.err, "");
  EXPECT_TRUE(has(r.out, "LEDORA run of Monday")) << r.out;

  // Another first record, and an empty file: no information, no error.
  open(62, "other.bin", Form::unformatted, "new");
  services::fio::write_record(62, data.b);
  services::fio::rewind(62);
  open(63, "empty.bin", Form::unformatted, "new");
  for (int u : {62, 63}) {
    r = read(u, "unformatted");
    EXPECT_EQ(r.err, "");
    EXPECT_TRUE(has(r.out, "(There is no CREATION information on this file.)")) << r.out;
  }
  // Looking at the first record must not use it up: the data record is still there to be read, so
  // a caller can go on as if nothing had been tried.
  ASSERT_EQ(services::fio::read_record(62, rec), 0) << "left at the start";

  // "CREI" followed by a record too short for two texts.
  open(64, "short.bin", Form::unformatted, "new");
  services::fio::write_record(64, crei.b);
  // The second record is 4 bytes long instead of 144. Since "CREI" has already announced the
  // information, this is an error and not a file without information.
  services::fio::write_record(64, data.b);
  services::fio::rewind(64);
  r = read(64, "unformatted");
  EXPECT_EQ(r.err, "E--ERROR READING CREATION INFORMATION");
  EXPECT_TRUE(has(r.out, "**ERROR reading Creation Information from this file.")) << r.out;
  EXPECT_TRUE(has(r.out, "(FILE TYPE IS 'unformatted'.)")) << r.out;
}

TEST_F(Creation, NoInformationAndEchoOff) {
  // A Header Array file without XXCR: said when echoed, nothing read otherwise.
  open(60, "plain.har", Form::unformatted, "new");
  services::fio::RecWriter h;
  h.text("ABCD");
  services::fio::write_record(60, h.b);
  services::fio::rewind(60);
  Read r = read(60, "header");
  EXPECT_EQ(r.err, "");
  EXPECT_EQ(lines(r.out), (std::vector<std::string>{"  ", "  !  (There is no CREATION information on this file.)",
                                                    "  "}));
  r = read(60, "header", 0);
  EXPECT_EQ(r.out, "");
  EXPECT_EQ(r.err, "");

  make(61, "f.txt", Form::formatted, "formatted");
  r = read(61, "formatted", 0);
  EXPECT_EQ(r.out, "");
  std::string line;
  // -1 is the end of the file. Nothing was written after the information, so reaching the end
  // shows that the reader passed over it even with the echo off.
  ASSERT_EQ(services::fio::read_line(61, line), -1) << "positioned after the information";

  // A formatted "CREI" without its texts.
  open(62, "cut.txt", Form::formatted, "new");
  // The marker line stands alone, so the end of the file comes where the texts are due. As with
  // the short record, that is an error.
  services::fio::write_line(62, "CREI");
  services::fio::rewind(62);
  r = read(62, "formatted");
  EXPECT_EQ(r.err, "E--ERROR READING CREATION INFORMATION");
}

TEST_F(Creation, PrintFilesAndTypes) {
  open(60, "p.prn", Form::formatted, "new");
  std::string err;
  lifecycle::wrcref(60, "DECOMP", "print", err);
  EXPECT_EQ(err, "");
  // The file has to be closed before it is read back by name, so that all its lines have reached
  // it.
  services::fio::close(60);
  const std::string text = krtest::read_file("p.prn");
  EXPECT_TRUE(has(text, " ! This file was created at ")) << text;
  EXPECT_TRUE(has(text, "\n !  DECOMP\n")) << text;
  EXPECT_TRUE(has(text, "the KORIMAT software release")) << text;

  struct Case {
    const char* routine;
    const char* type;
    const char* err;
  };
  // Print files can be written but not read back, and that has its own message. A type must match
  // in full: "headers" and "head" are both refused. Unit 60 is closed by now, so these errors have
  // to come from the type alone.
  const Case cases[] = {
      {"rcrepw", "print", "E-Print file creation read error"},
      {"rcrepw", "headers", "E-UNEXPECTED FILE TYPE"},
      {"wrcref", "head", "E-UNEXPECTED FILE TYPE"},
  };
  for (const Case& c : cases) {
    std::string e;
    capture([&] {
      if (std::string(c.routine) == "rcrepw") lifecycle::rcrepw(60, c.type, 1, 0, e);
      else lifecycle::wrcref(60, "X", c.type, e);
    });
    EXPECT_EQ(e, c.err) << c.routine << " " << c.type;
  }
}
