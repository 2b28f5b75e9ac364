// The look ahead at the data files' names (check_data_names), made before
// any file of a run is created: it refuses what the naming of the files
// would refuse, with the same error, while every file is still as it was;
// otherwise it writes nothing and leaves the naming to go as it goes alone.
#include <gtest/gtest.h>

#include <filesystem>
#include <map>

#include "rf_fixture.h"
#include "run_files/datafiles.h"
#include "tables/pvinc5.h"

namespace {

namespace fs = std::filesystem;
using rftest::Lfile;

// Every file of the directory with its bytes.
std::map<std::string, std::string> files_here() {
  std::map<std::string, std::string> m;
  for (const auto& e : fs::directory_iterator("."))
    if (e.is_regular_file()) m[e.path().filename().string()] = krtest::read_file(e.path().string());
  return m;
}

class NamesAhead : public rftest::RunFilesTest {
 protected:
  std::string ahead(const run_files::DataFilePlan& plan, std::string& err) {
    return krtest::capture([&] { run_files::check_data_names(plan, err); });
  }
  // A fresh case: the model's files and the Command file's statements, an
  // input and an earlier run's output, the Command file itself; a text file
  // of the model holds records too long to be written.
  void start(const std::vector<Lfile>& rows, const std::vector<std::string>& statements) {
    SetUp();
    make_har("base.har", {"ABCD"});
    make_har("notes.har", {"NOTE"});
    krtest::write_file("out.har", "an earlier output");
    files(rows);
    for (int i = 1; i <= tables::pvinc5.NUMFL; ++i)
      if (tables::pvinc5.flfm(i) == 't' && tables::pvinc5.fltyp(i) == "old") tables::pvinc5.flrls(i) = 200000000;
    cmf(statements);
    krtest::write_file("run.cmf", "the Command file");
  }
};

// Command files the naming takes: the look ahead writes nothing and leaves
// no name set and no statement taken; the naming after it writes what it
// writes alone (the line about a file of updated values alone once) and
// names the files alike.
TEST_F(NamesAhead, LeavesTheNamingAsItWas) {
  struct Case {
    const char* what;
    std::vector<Lfile> rows;
    std::vector<std::string> statements;
  };
  const std::vector<Case> cases = {
      {"an input, an output and a text output",
       {{"BASEDATA", "old"}, {"VIEWS", "new"}, {"SUM", "new", 't'}},
       {"file basedata = base.har ;", "file views = out.har ;", "file sum = sum.txt ;"}},
      {"a file of updated values alone", {{"HOLD", "wuv"}, {"VIEWS", "new"}},
       {"file hold = h.har ;", "file views = out.har ;"}},
      {"a file no statement uses", {{"XIN", "old", 'h', 0}, {"VIEWS", "new"}},
       {"file xin = nothere.har ;", "file views = out.har ;"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    run_files::DataFilePlan plan;
    plan.writes_done = 1;
    plan.progid = "test program";
    std::string alone_err;
    start(c.rows, c.statements);
    const std::string alone = oadf(plan, alone_err);
    ASSERT_EQ(alone_err, "") << alone;
    std::vector<std::string> names;
    for (int i = 1; i <= tables::pvinc5.NUMFL; ++i) names.push_back(tables::pvinc5.afn(i, 1));

    start(c.rows, c.statements);
    const auto before = files_here();
    std::string err;
    EXPECT_EQ(ahead(plan, err), "");
    ASSERT_EQ(err, "");
    EXPECT_EQ(files_here(), before);
    for (int i = 1; i <= tables::pvinc5.NUMFL; ++i) EXPECT_EQ(kr::rtrim(tables::pvinc5.afn(i, 1)), "") << i;
    EXPECT_EQ(oadf(plan, err), alone);
    EXPECT_EQ(err, "");
    for (int i = 1; i <= tables::pvinc5.NUMFL; ++i) EXPECT_EQ(tables::pvinc5.afn(i, 1), names[std::size_t(i - 1)]);
  }
}

// A mistake the naming finds only when it comes to the file, after it has
// created the outputs before that file (or, for a file no statement uses,
// after it has created the output named like it): the look ahead refuses it
// with the naming's error, and every file is as it was.
TEST_F(NamesAhead, RefusesWhatTheNamingRefusesBeforeAnythingIsMade) {
  struct Case {
    const char* what;
    std::vector<Lfile> rows;
    std::vector<std::string> statements;
    std::string display;  // the Display file's name
    std::string error, message;
  };
  const std::vector<Case> cases = {
      {"a file left unnamed", {{"BASEDATA", "old"}, {"VIEWS", "new"}, {"MORE", "new"}},
       {"file basedata = base.har ;", "file views = out.har ;"}, "", "E-One data file not named",
       "No name has been given to data file with logical name 'MORE'."},
      {"an unknown logical name", {{"VIEWS", "new"}}, {"file views = out.har ;", "file xyz = a.har ;"}, "",
       "E-Unknown logical file name", "Unknown logical file name 'xyz'."},
      {"an input after an output, one file", {{"VIEWS", "new"}, {"XIN", "old"}},
       {"file views = notes.har ;", "file xin = ./notes.har ;"}, "", "E-File name conflict",
       "logical names 'VIEWS' and 'XIN'."},
      {"two outputs, one file", {{"VIEWS", "new"}, {"CHECKS", "new"}},
       {"file views = notes.har ;", "file checks = notes.har ;"}, "", "E-File name conflict",
       "new files and each needs a file of its own."},
      {"two outputs, one new name spelt two ways", {{"VIEWS", "new"}, {"CHECKS", "new"}},
       {"file views = new.har ;", "file checks = ./new.har ;"}, "", "E-File name conflict",
       "new files and each needs a file of its own."},
      {"an output named like the Display file not made yet, spelt another way",
       {{"VIEWS", "new"}, {"CHECKS", "new"}}, {"file views = out.har ;", "file checks = ./new.dis ;"}, "new.dis",
       "E-Display file is same as for another file", "The name of the output file with logical name 'CHECKS'"},
      {"an input no statement uses, named like an output", {{"XIN", "old", 'h', 0}, {"VIEWS", "new"}},
       {"file xin = notes.har ;", "file views = notes.har ;"}, "", "E-File name conflict",
       "logical names 'VIEWS' and 'XIN'."},
      {"an output named like the Command file", {{"VIEWS", "new"}}, {"file views = run.cmf ;"}, "",
       "E-Data file is same as for another file", "The name of the Data file 'run.cmf'"},
      {"an output named like the Display file", {{"VIEWS", "new"}, {"CHECKS", "new"}},
       {"file views = out.har ;", "file checks = notes.har ;"}, "notes.har",
       "E-Display file is same as for another file", "The name of the output file with logical name 'CHECKS'"},
      {"an input named like the Display file", {{"VIEWS", "new"}, {"XIN", "old"}},
       {"file views = out.har ;", "file xin = base.har ;"}, "base.har", "E-Display file is same as for another file",
       "The name of the original file with logical name 'XIN'"},
      {"an input that is not there, after an output", {{"VIEWS", "new"}, {"XIN", "old"}},
       {"file views = out.har ;", "file xin = missing.har ;"}, "", "E-File not opened",
       "**UNABLE TO OPEN FILE 'missing.har'."},
      {"a text input whose records would be too long", {{"VIEWS", "new"}, {"TXT", "old", 't'}},
       {"file views = out.har ;", "file txt = in.txt ;"}, "", "E-Record length too large",
       "The records of text file 'TXT' would be too long."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    run_files::DataFilePlan plan;
    plan.writes_done = 1;
    plan.display = c.display;
    // The naming alone ends with the same error.
    std::string alone_err;
    start(c.rows, c.statements);
    const std::string alone = oadf(plan, alone_err);
    EXPECT_EQ(alone_err, c.error) << alone;

    start(c.rows, c.statements);
    const auto before = files_here();
    std::string err;
    const std::string out = ahead(plan, err);
    EXPECT_EQ(err, c.error) << out;
    EXPECT_TRUE(krtest::has(out, c.message)) << out;
    EXPECT_EQ(files_here(), before);
  }
}

}  // namespace
