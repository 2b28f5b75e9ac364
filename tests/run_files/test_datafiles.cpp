// Naming, opening and creating the logical data files.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>

#include "rf_fixture.h"
#include "services/errors.h"
#include "services/fio.h"
#include "tables/pvinc5.h"

namespace {

using rftest::Lfile;
using krtest::has;

class DataFiles : public rftest::RunFilesTest {};

std::string afn(int i, int j) { return std::string(kr::rtrim(tables::pvinc5.afn(i, j))); }

TEST_F(DataFiles, InputCheckedOutputCreatedAndBothReported) {
  make_har("base.har", {"ABCD"});
  files({{"BASEDATA", "old"}, {"VIEWS", "new"}});
  cmf({"file basedata = base.har ;", "file VIEWS = out.har ;"});
  report();
  run_files::DataFilePlan plan;
  plan.writes_done = 1;
  plan.progid = "test program";
  std::string err;
  oadf(plan, err);
  ASSERT_EQ(err, "");
  auto& t = tables::pvinc5;
  EXPECT_EQ(t.afs(1, 1), 'k');
  EXPECT_EQ(t.afs(2, 1), 'd');
  EXPECT_EQ(afn(1, 1), "base.har");
  // The new file holds its creation information and nothing else.
  const auto heads = headers_of("out.har");
  ASSERT_FALSE(heads.empty());
  EXPECT_EQ(heads[0].substr(0, 2), "XX");
  // Nothing stays open on the two data units.
  EXPECT_FALSE(services::fio::connected(run_files::dfunits.rdun));
  EXPECT_FALSE(services::fio::connected(run_files::dfunits.wrun));
  EXPECT_EQ(run_files::dfunits.lfnord, 0);
  EXPECT_EQ(report_text(),
            "Lfile 1 =     HA   input   BASEDATA\n"
            "File 1 = base.har\n"
            "Lfile 2 =     HA   output  VIEWS\n"
            "File 2 = out.har\n"
            "Number of IOU files = 2\n");
}

TEST_F(DataFiles, StatementErrors) {
  struct Case {
    std::vector<std::string> statements;
    std::string error, message;
  };
  const std::vector<Case> cases = {
      {{"file xyz = a.har ;"}, "E-Unknown logical file name", "Unknown logical file name 'xyz'."},
      {{"file BASEDATA = base.har ;", "file basedata = base.har ;"},
       "E-Original file name specified twice",
       "has been specified twice on the Command file."},
      {{}, "E-One data file not named", "\"file BASEDATA = <file_name> ;\""},
      // Longer than the 512 characters of a data file's name.
      {{"file BASEDATA = " + std::string(513, 'b') + " ;"}, "E-File name too long",
       "The file name given for logical file 'BASEDATA' is too long.\n   (It can have at most 512 characters.)"},
  };
  for (const auto& c : cases) {
    SetUp();
    make_har("base.har", {"ABCD"});
    files({{"BASEDATA", "old"}});
    cmf(c.statements);
    run_files::DataFilePlan plan;
    std::string err;
    const std::string out = oadf(plan, err);
    EXPECT_EQ(err, c.error);
    EXPECT_TRUE(has(out, c.message)) << out;
    TearDown();
  }
}

// One file given for an input and an output, however it is spelled, is
// refused before the output is created, so the input stays as it was.
TEST_F(DataFiles, InputAndOutputMustNotBeOneFile) {
  const std::vector<std::string> spellings = {"base.har", "./base.har", "ABS", "link.har"};
  for (const auto& s : spellings) {
    for (bool output_first : {false, true}) {
      SetUp();
      make_har("base.har", {"ABCD"});
      ASSERT_EQ(::symlink("base.har", "link.har"), 0);
      const std::string before = krtest::read_file("base.har");
      const std::string name = s == "ABS" ? dir() + "/base.har" : s;
      if (output_first) {
        files({{"VIEWS", "new"}, {"BASEDATA", "old"}});
      } else {
        files({{"BASEDATA", "old"}, {"VIEWS", "new"}});
      }
      cmf({"file BASEDATA = base.har ;", "file VIEWS = " + name + " ;"});
      run_files::DataFilePlan plan;
      plan.writes_done = 1;
      std::string err;
      const std::string out = oadf(plan, err);
      EXPECT_EQ(err, "E-File name conflict") << s;
      EXPECT_TRUE(has(out, "an existing file and the other for a new file.")) << out;
      EXPECT_EQ(krtest::read_file("base.har"), before) << s;
      TearDown();
    }
  }
}

// Two outputs given one file would be written into one another: refused
// before either is created, however the name is spelled.
TEST_F(DataFiles, TwoOutputsMustNotBeOneFile) {
  for (const std::string second : {"out.har", "OLD", "old.har"}) {
    SetUp();
    make_har("old.har", {"ABCD"});
    const std::string name = second == "OLD" ? dir() + "/old.har" : second;
    const std::string first = second == "out.har" ? "out.har" : "old.har";
    files({{"BASEDATA", "old"}, {"VIEWS", "new"}, {"CHECKS", "new"}});
    cmf({"file BASEDATA = base.har ;", "file VIEWS = " + first + " ;", "file CHECKS = " + name + " ;"});
    make_har("base.har", {"ABCD"});
    run_files::DataFilePlan plan;
    plan.writes_done = 1;
    std::string err;
    const std::string out = oadf(plan, err);
    EXPECT_EQ(err, "E-File name conflict") << second;
    EXPECT_TRUE(has(out, "logical names 'VIEWS' and 'CHECKS'.")) << out;
    EXPECT_TRUE(has(out, "new files and each needs a file of its own.")) << out;
    // Neither output was created (an existing file of that name stays).
    EXPECT_FALSE(services::fio::exists("out.har")) << second;
    EXPECT_EQ(headers_of("old.har"), std::vector<std::string>{"ABCD"}) << second;
    TearDown();
  }
}

TEST_F(DataFiles, TwoInputsMayShareAFile) {
  make_har("base.har", {"ABCD"});
  files({{"A", "old"}, {"B", "old"}});
  cmf({"file a = base.har ;", "file b = ./base.har ;"});
  run_files::DataFilePlan plan;
  std::string err;
  oadf(plan, err);
  EXPECT_EQ(err, "");
  EXPECT_EQ(tables::pvinc5.afs(1, 1), 'k');
  EXPECT_EQ(tables::pvinc5.afs(2, 1), 'k');
}

TEST_F(DataFiles, UpdatedOnlyFileNeedsNoNameAndNewFileWaitsForWrites) {
  files({{"HOLD", "wuv"}, {"VIEWS", "new"}});
  cmf({"file hold = h.har ;", "file views = out.har ;"});
  run_files::DataFilePlan plan;  // no WRITE statements in this run
  std::string err;
  const std::string out = oadf(plan, err);
  ASSERT_EQ(err, "");
  EXPECT_TRUE(has(out, "For information only. Logical file 'HOLD' is only to hold updated")) << out;
  EXPECT_EQ(afn(1, 1), "");
  EXPECT_EQ(afn(2, 1), "out.har");
  EXPECT_EQ(tables::pvinc5.afs(2, 1), ' ');
  EXPECT_FALSE(services::fio::exists("out.har"));
}

TEST_F(DataFiles, TextFilesRecordLengthAndBanner) {
  files({{"TXT", "new", 't'}, {"GMS", "new", 'g'}});
  tables::pvinc5.flrls(1) = 10;
  cmf({"file txt = out.txt ;", "file gms = out.gms ;"});
  run_files::DataFilePlan plan;
  plan.writes_done = 1;
  plan.progid = "test program";
  std::string err;
  oadf(plan, err);
  ASSERT_EQ(err, "");
  // Ten values a record: 16 characters each and one more.
  EXPECT_EQ(tables::pvinc5.flrls(1), 161);
  const std::string g = krtest::read_file("out.gms");
  EXPECT_EQ(g.rfind("*\n* In what follows, any part of a line beginning with !\n"
                    "* is treated as a comment.\n* [This is the KORIMAT comment style.]\n*\n \n"
                    "$offeolcom\n$eolcom !\n \n",
                    0),
            0u)
      << g;
}

// A text input with a record width that is not there: the opener gives the
// system's reason once, then the refusal of the data files.
TEST_F(DataFiles, AnAbsentTextInputWithARecordWidthGivesItsReasonOnce) {
  files({{"TXT", "old", 't'}});
  tables::pvinc5.flrls(1) = 10;
  cmf({"file txt = nosuch.txt ;"});
  run_files::DataFilePlan plan;
  std::string err;
  const std::string out = oadf(plan, err);
  EXPECT_TRUE(services::iserr(err)) << out;
  auto count = [&](const std::string& text) {
    std::size_t n = 0;
    for (std::size_t at = out.find(text); at != std::string::npos; at = out.find(text, at + 1)) ++n;
    return n;
  };
  EXPECT_EQ(count("(IOSTAT value is 2.)"), 1u) << out;
  EXPECT_EQ(count("No such file or directory"), 1u) << out;
  EXPECT_EQ(count("**UNABLE TO OPEN FILE 'nosuch.txt'."), 1u) << out;
  EXPECT_LT(out.find("(IOSTAT value is 2.)"), out.find("**UNABLE TO OPEN FILE")) << out;
}

TEST_F(DataFiles, RecordLengthBeyondFourBytesIsRefused) {
  files({{"TXT", "new", 't'}});
  tables::pvinc5.flrls(1) = 200000000;
  cmf({"file txt = out.txt ;"});
  run_files::DataFilePlan plan;
  plan.writes_done = 1;
  std::string err;
  oadf(plan, err);
  EXPECT_EQ(err, "E-Record length too large");
  EXPECT_FALSE(services::fio::exists("out.txt"));
}

TEST_F(DataFiles, NoFilesGiveOnlyTheCount) {
  files({});
  report();
  run_files::DataFilePlan plan;
  std::string err;
  oadf(plan, err);
  EXPECT_EQ(err, "");
  EXPECT_EQ(report_text(), "Number of IOU files = 0\n");
}

}  // namespace

namespace {

// Names typed at the terminal (no Command file).
TEST_F(DataFiles, NamesAskedAtTheTerminal) {
  make_har("base.har", {"ABCD"});
  files({{"TDATA", "old", 't'}, {"BASE", "old", 'h'}});
  report();
  krtest::write_file("typed.txt", "\nbase.har\n");
  ASSERT_NE(std::freopen("typed.txt", "r", stdin), nullptr);
  run_files::DataFilePlan plan;
  std::string err;
  const std::string out = oadf(plan, err);
  std::freopen("/dev/null", "r", stdin);
  std::clearerr(stdin);
  ASSERT_EQ(err, "");
  // A carriage return makes the terminal the text file: no name, no letter,
  // no Report entry.
  EXPECT_TRUE(has(out, "  ORIGINAL DATA FILE WITH LOGICAL NAME 'TDATA'\n  " + std::string(44, '-') + "\n")) << out;
  EXPECT_EQ(afn(1, 1), "");
  EXPECT_EQ(tables::pvinc5.afs(1, 1), ' ');
  EXPECT_EQ(afn(2, 1), "base.har");
  EXPECT_EQ(tables::pvinc5.afs(2, 1), 'k');
  EXPECT_EQ(report_text(), "Lfile 1 =     HA   input   BASE\nFile 1 = base.har\nNumber of IOU files = 1\n");
}

// A text file's name typed at the terminal is taken whole (a long path
// too) and the file created; a name that is the run's input file is refused
// before the input could be replaced, a file of a record length (asked
// through the general asking routine) too.
TEST_F(DataFiles, TypedTextFileNames) {
  const std::string deep = std::string(150, 'd') + "/" + std::string(100, 's') + ".txt";
  struct Case {
    std::string typed, error;
    int values = 0;  // a record of this many values (0: no record length)
  };
  const std::vector<Case> cases = {{"sum.txt", ""},
                                   {deep, ""},
                                   {"base.har", "E-File name conflict"},
                                   {"sum.txt", "", 10},
                                   {"./base.har", "E-File name conflict", 10}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.typed.substr(0, 20) + " " + std::to_string(c.values));
    SetUp();
    std::filesystem::create_directory(std::string(150, 'd'));
    make_har("base.har", {"ABCD"});
    const std::string before = krtest::read_file("base.har");
    files({{"BASE", "old", 'h'}, {"SUMMARY", "new", 't'}});
    tables::pvinc5.flrls(2) = c.values;
    krtest::write_file("typed.txt", "base.har\n" + c.typed + "\n");
    ASSERT_NE(std::freopen("typed.txt", "r", stdin), nullptr);
    run_files::DataFilePlan plan;
    plan.writes_done = 1;
    std::string err;
    const std::string out = oadf(plan, err);
    std::freopen("/dev/null", "r", stdin);
    std::clearerr(stdin);
    EXPECT_EQ(err, c.error) << out;
    EXPECT_EQ(krtest::read_file("base.har"), before);
    if (c.error.empty()) {
      EXPECT_EQ(afn(2, 1), c.typed);
      EXPECT_EQ(tables::pvinc5.afs(2, 1), 'd');
      EXPECT_TRUE(has(krtest::read_file(c.typed), "by the program")) << "no creation information";
    }
    TearDown();
  }
}

}  // namespace
