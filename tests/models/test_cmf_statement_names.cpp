// The files a Command file names, as the register of the run's files learns
// them when the Command file has been read: each name read as the run reads
// it when it takes the statement (a quoted name with a blank is one name;
// an xfile statement's name as its checker reads it, "<cmf>" no more than
// text), and the Display file a file of the run only when the run makes one.
// Both programs run as real processes on a copy of their example after a
// clean run, so that the files of the earlier run are there to be lost.
#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "clock_mask.h"
#include "cmf_edit.h"
#include "example_dir.h"
#include "kr_test.h"
#include "run_checks.h"
#include "run_process.h"

namespace modeltest {
namespace {

namespace fs = std::filesystem;
using drvtest::has_line;
using drvtest::Outcome;

// A program and an extra statement that writes to a logical file X of its
// own ("@" stands for X).
struct Program {
  const char* name;
  const char* xwrite;
};
const Program kPrograms[] = {{"ledora", "xwrite VKB to file @ header \"XVKB\" ;\n"},
                             {"decomp", "xwrite WELFARE to file @ header \"XWEL\" ;\n"}};

// The xfile statement and its xwrite, the logical file named lname.
std::string extra_file(const Program& p, const std::string& xfile, const std::string& lname) {
  std::string write = p.xwrite;
  write.replace(write.find('@'), 1, lname);
  return xfile + "\n" + write;
}

class CmfStatementNames : public ExampleDir {
 protected:
  // The program's example with "my sets.har", a copy of its sets, and its
  // Command file changed by `edit`, after a clean run of it.
  void after_clean_run(const Program& p, const CmfEdit& edit) {
    example(p.name);
    fs::copy_file("sets.har", "my sets.har");
    krtest::write_file("run.cmf", edit(krtest::read_file("run.cmf")));
    const Outcome clean = run(p.name, {"-cmf", "run.cmf"});
    ASSERT_EQ(clean.code, 0) << clean.out;
  }
};

// What a refusal of the file of kind named `name` says: the other file of
// that name and what it is, and the error.
void expect_refusal(const Outcome& r, const std::string& kind, const std::string& name, const std::string& what) {
  EXPECT_TRUE(has_line(r.lines, "  %% The name of the " + kind + " file '" + name + "'")) << r.out;
  EXPECT_TRUE(has_line(r.lines, "   is the same file as '" + name + "', " + what)) << r.out;
  EXPECT_TRUE(has_line(r.lines, "   (E-" + kind + " file is same as for another file)")) << r.out;
  EXPECT_TRUE(has_line(r.lines, drvtest::kFail)) << r.out;
}

// A quoted name with a blank in each statement that names a file: the
// register holds the name the run uses. A log, or a Report file chosen on
// the options screen, named as that file is refused before anything is
// made, and every file keeps its bytes; a log named as the file the
// statement's words would make without their quotes is no file of the run.
TEST_F(CmfStatementNames, AQuotedNameWithABlankIsTheNameTheRunUses) {
  struct Case {
    const char* what;
    CmfEdit edit;                   // the Command file of both runs
    std::vector<std::string> args;  // the second run's
    const char* stored;             // the Stored-input file a.sti of the second run ("" none)
    const char* kind;               // the file refused ("" none: the run ends well)
    const char* name;
    const char* other;              // what the other file is
  };
  const CmfEdit no_log = replaced("log file", "");
  const std::vector<std::string> cmf = {"-cmf", "run.cmf"};
  for (const Program& p : kPrograms) {
    const CmfEdit display = then(no_log, replaced("display file", "display file = \"my run.dis\";"));
    const std::vector<Case> cases = {
        {"file: -log the input",
         then(no_log, replaced("file SETS", "file SETS = \"my sets.har\";")),
         {"-cmf", "run.cmf", "-log", "my sets.har"},
         "",
         "Log",
         "my sets.har",
         "a data file of the run."},
        {"display file: -log the Display file",
         display,
         {"-cmf", "run.cmf", "-log", "my run.dis"},
         "",
         "Log",
         "my run.dis",
         "the run's Display file."},
        {"display file: -log the name of its first word", display, {"-cmf", "run.cmf", "-log", "run.dis"}, "", "", "",
         ""},
        {"log file: the Report file of the options screen",
         replaced("log file", "log file = \"my run.log\";"),
         {"-sti", "a.sti"},
         "rpt\nmy run.log\ncmf\nrun.cmf\n",
         "Report",
         "my run.log",
         "the run's log file."},
        {"xfile: -log the output",
         then(no_log, added(extra_file(p, "xfile (new) XTRA #extra views# \"my extra.har\" ;", "XTRA"))),
         {"-cmf", "run.cmf", "-log", "my extra.har"},
         "",
         "Log",
         "my extra.har",
         "which the run writes."},
    };
    for (const Case& c : cases) {
      SCOPED_TRACE(std::string(p.name) + ": " + c.what);
      ASSERT_NO_FATAL_FAILURE(after_clean_run(p, c.edit));
      if (*c.stored) krtest::write_file("a.sti", c.stored);
      krtest::write_file("run.dis", "an earlier file\n");
      const auto before = files();
      const Outcome r = run(p.name, c.args);
      if (*c.kind) {
        EXPECT_EQ(r.code, 1) << r.out;
        expect_refusal(r, c.kind, c.name, c.other);
        EXPECT_TRUE(files() == before) << r.out;
        continue;
      }
      EXPECT_EQ(r.code, 0) << r.out;
      EXPECT_TRUE(has_line(r.lines, drvtest::kOk)) << r.out;
      EXPECT_TRUE(krtest::has(krtest::read_file("run.dis"), "This KORIMAT log file was created"));
    }
  }
}

// An xfile statement's name with "<cmf>" is the file of that name, as its
// opening takes it: not the Command file. The run writes it; a log named so
// is refused before anything is made.
TEST_F(CmfStatementNames, AnXfileNameWithCmfIsNotTheCommandFile) {
  for (const Program& p : kPrograms) {
    SCOPED_TRACE(p.name);
    ASSERT_NO_FATAL_FAILURE(
        after_clean_run(p, then(replaced("log file", ""), added(extra_file(p, "xfile (new) X \"<cmf>.cmf\" ;", "X")))));
    const std::string cmf = krtest::read_file("run.cmf");
    ASSERT_TRUE(fs::is_regular_file("<cmf>.cmf"));
    EXPECT_TRUE(krtest::read_file("<cmf>.cmf") != cmf);
    const auto before = files();
    const Outcome r = run(p.name, {"-cmf", "run.cmf", "-log", "<cmf>.cmf"});
    EXPECT_EQ(r.code, 1) << r.out;
    expect_refusal(r, "Log", "<cmf>.cmf", "which the run writes.");
    EXPECT_TRUE(files() == before) << r.out;
  }
}

// The roads that name the log, the SIF or the Report file data.har: the
// command line, the Command file's log statement, the options screen of a
// Stored-input file a.sti or of the terminal.
struct Road {
  const char* what;
  std::vector<std::string> args;
  const char* statement;  // added to the Command file
  const char* screen;     // the options screen, then the Command file run.cmf
  bool typed;             // the screen typed at the terminal, else a.sti
  // A file named for later: the line that names its temporary file "@"
  // when the run ends (a log statement's log too: it is made from the
  // temporary log as one named on the command line).
  const char* stays;
};
const std::vector<Road>& roads() {
  static const char* log = " (Output has also been written to log file '@/krxx1.log'.)";
  static const std::vector<Road> all = {
      {"-log", {"-cmf", "run.cmf", "-log", "data.har"}, "", "", false, log},
      {"-lon", {"-cmf", "run.cmf", "-lon", "data.har"}, "", "", false, log},
      {"-los", {"-cmf", "run.cmf", "-los", "data.har"}, "", "", false, log},
      {"log file", {"-cmf", "run.cmf"}, "log file = data.har ;\n", "", false, log},
      {"log only", {"-cmf", "run.cmf"}, "log only = data.har ;\n", "", false, log},
      {"log of a Stored-input file", {"-sti", "a.sti"}, "", "log\nb\ndata.har\ncmf\nrun.cmf\n", false, log},
      {"sif of a Stored-input file", {"-sti", "a.sti"}, "", "sif\ndata.har\ncmf\nrun.cmf\n", false,
       " (Inputs are stored on file '@/krxx1.sif'.)"},
      {"rpt of a Stored-input file", {"-sti", "a.sti"}, "", "rpt\ndata.har\ncmf\nrun.cmf\n", false,
       " (Report has been written to file '@/krxx1.rpt'.)"},
      {"rpt at the terminal", {}, "", "rpt\ndata.har\ncmf\nrun.cmf\n", true,
       " (Report has been written to file '@/krxx1.rpt'.)"},
  };
  return all;
}

// A run's lines: those of the terminal and those of its temporary log.
std::string all_lines(const Outcome& r, const std::string& tmp) {
  const std::string log = tmp + "/krxx1.log";
  return r.out + (fs::exists(log) ? krtest::read_file(log) : std::string());
}

class RefusedXfile : public CmfStatementNames {
 protected:
  // The program's example with data.har, a copy of its sets, and its
  // Command file without its log statement, with the xfile statement and
  // the road's statement; the road's options screen. Returns the file the
  // run's standard input is to be taken from.
  std::string prepare(const Program& p, const Road& road, const std::string& xfile) {
    example(p.name);
    fs::copy_file("sets.har", "data.har");
    krtest::write_file("run.cmf", then(replaced("log file", ""), added(xfile + "\n" + road.statement))(
                                      krtest::read_file("run.cmf")));
    std::string input = "/dev/null";
    if (road.typed) input = dir.file("tmp") + "/typed";
    if (*road.screen) krtest::write_file(road.typed ? input : dir.file("a.sti"), road.screen);
    return input;
  }
};

// An xfile statement that the checker refuses names data.har, which the run
// never reads: on each road, a log, SIF or Report file named data.har is
// refused before anything is made (or the run stops with the checker's
// refusal), and every file of the folder keeps its bytes, whatever the
// fault of the statement.
TEST_F(RefusedXfile, ARefusedXfileStatementCostsNoFile) {
  std::string long_name = "data.har";  // 100 characters, more than a token
  while (long_name.size() < 100) long_name = "./" + long_name;
  const std::vector<std::string> refused = {
      "xfile (olld) XOLD \"data.har\" ;",
      "xfile (old) XOLD \"./././././././././././././././././data.har\" ;",
      "xfile (old) XOLD \"" + long_name + "\" ;",
      "xfile (old) XOLDABCDEFGHIJKLMNOPQRSTU \"data.har\" ;",
      "xfile (old) XOLD \"other.har\" \"data.har\" ;",
      "xfile (old) XOLD #one# #two# \"data.har\" ;",
      "xfile (new, row_order) XNEW \"data.har\" ;",
      "xfile (old, gams) XOLD \"data.har\" ;",
      "xfile (old) XOLD #old data \"data.har\" ;",
  };
  for (const Program& p : kPrograms) {
    for (const Road& road : roads()) {
      for (const std::string& xfile : refused) {
        SCOPED_TRACE(std::string(p.name) + ", " + road.what + ": " + xfile);
        const std::string input = prepare(p, road, xfile);
        const auto before = files();
        const Outcome r = run(p.name, road.args, input);
        EXPECT_EQ(r.code, 1) << r.out;
        EXPECT_TRUE(has_line(r.lines, drvtest::kFail)) << r.out;
        const std::string lines = all_lines(r, dir.file("tmp"));
        EXPECT_TRUE(krtest::has(lines, " file is same as for another file)\n") ||
                    krtest::has(lines, "   (E-Errors found in \"extra\" statements on Command file)\n"))
            << lines;
        expect_kept(before, files());
      }
    }
  }
}

// An xfile statement with an information text that does not close: what
// it holds may name a file, which the run cannot know. A log, SIF or Report
// file named for later is not made over an existing file: it stays on its
// temporary file, which the end of the run names, as after a Command file
// that could not be read, and the run stops with the checker's refusal.
TEST_F(RefusedXfile, AFileNamedForLaterStaysOnItsTemporaryFileWhenAnXfileNameCannotBeRead) {
  for (const Program& p : kPrograms) {
    for (const Road& road : roads()) {
      SCOPED_TRACE(std::string(p.name) + ", " + road.what);
      const std::string input = prepare(p, road, "xfile (old) XOLD #old data ;");
      const auto before = files();
      const Outcome r = run(p.name, road.args, input);
      EXPECT_EQ(r.code, 1) << r.out;
      EXPECT_TRUE(has_line(r.lines, drvtest::kFail)) << r.out;
      EXPECT_TRUE(says(r.out, with(road.stays, dir.file("tmp")))) << r.out;
      EXPECT_TRUE(krtest::has(all_lines(r, dir.file("tmp")),
                              "   (E-Errors found in \"extra\" statements on Command file)\n"));
      expect_kept(before, files());
    }
  }
}

// A run that makes no Display file (decomp without DISPLAY statements,
// ledora with "NDS = yes ;") reads an input named as the Display file its
// Command file names: it runs as before, with the same outputs, and the
// input keeps its bytes.
TEST_F(CmfStatementNames, ARunWithoutDisplaysReadsAnInputOfTheDisplayFilesName) {
  struct Case {
    const Program& program;
    CmfEdit edit;
  };
  const Case cases[] = {{kPrograms[1], replaced("xdisplay", "")}, {kPrograms[0], added("NDS = yes ;\n")}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.program.name);
    ASSERT_NO_FATAL_FAILURE(after_clean_run(c.program, c.edit));
    ASSERT_FALSE(fs::exists("run.dis"));
    const auto clean = files();
    fs::rename("sets.har", "run.dis");
    krtest::write_file("run.cmf", replaced("file SETS", "file SETS = run.dis;")(krtest::read_file("run.cmf")));
    const Outcome r = run(c.program.name, {"-cmf", "run.cmf"});
    EXPECT_EQ(r.code, 0) << r.out;
    const auto after = files();
    EXPECT_TRUE(after.at("run.dis") == clean.at("sets.har"));
    for (const auto& [file, bytes] : clean) {
      if (file == "run.cmf" || file == "run.log" || file == "sets.har") continue;
      ASSERT_TRUE(after.count(file)) << file;
      EXPECT_TRUE(masked(after.at(file)) == masked(bytes)) << file << " differs";
    }
  }
}

// The Display file's and the log's statements read the name into 256
// characters: a longer name is refused before anything is made, never cut
// to the name of another file (a folder of 247 letters and "keep.txt" are
// the first 256 characters of each name here), and every file keeps its
// bytes; a name of exactly 256 characters names the file the run makes.
TEST_F(CmfStatementNames, ANameLongerThanItsFieldIsRefusedBeforeAnythingIsMade) {
  const std::string folder(247, 'f'), keep = folder + "/keep.txt";
  const std::string name256 = folder + "/" + std::string(8, 'n');
  struct Case {
    const char* what;
    const char* statement;  // "@" standing for the name
    std::string name;
    bool made;  // else refused
  };
  const std::vector<Case> cases = {
      {"display file", "display file = @;", keep + ".dis", false},
      {"log file", "log file = @;", keep + ".log", false},
      {"log only", "log only = @;", keep + ".log", false},
      {"display file of 256", "display file = @;", name256, true},
      {"log file of 256", "log file = @;", name256, true},
  };
  for (const Program& p : kPrograms) {
    for (const Case& c : cases) {
      SCOPED_TRACE(std::string(p.name) + ": " + c.what);
      example(p.name);
      ASSERT_EQ(run(p.name, {"-cmf", "run.cmf"}).code, 0);
      fs::create_directory(folder);
      krtest::write_file(keep, "keep\n");
      std::string statement = c.statement;
      statement.replace(statement.find('@'), 1, c.name);
      const bool display = statement.rfind("display", 0) == 0;
      // The statement in place of the Display file's (which then is
      // run.dis), the example's log left out.
      const CmfEdit edit = then(replaced("log file", ""), replaced("display file", statement));
      krtest::write_file("run.cmf", edit(krtest::read_file("run.cmf")));
      const auto before = files();
      const Outcome r = run(p.name, {"-cmf", "run.cmf"});
      EXPECT_EQ(krtest::read_file(keep), "keep\n") << r.out;
      if (c.made) {
        EXPECT_EQ(r.code, 0) << r.out;
        EXPECT_TRUE(fs::is_regular_file(c.name)) << r.out;
        continue;
      }
      EXPECT_EQ(r.code, 1) << r.out;
      const std::string whose = display ? "the Display file" : "the log file";
      EXPECT_TRUE(has_line(r.lines, "  %% The file name given for " + whose + " is too long.")) << r.out;
      EXPECT_TRUE(has_line(r.lines, "   (It can have at most 256 characters.)")) << r.out;
      EXPECT_TRUE(has_line(r.lines, "   (E-File name too long)")) << r.out;
      EXPECT_TRUE(has_line(r.lines, drvtest::kFail)) << r.out;
      EXPECT_TRUE(files() == before) << r.out;
      EXPECT_EQ(std::distance(fs::directory_iterator(folder), fs::directory_iterator()), 1) << r.out;
    }
  }
}

// A line of the Command file holds at most 500 characters, its "!" comment
// aside, and so bounds a name written on it: the data base's name alone on
// a line of 500 characters ("." and slashes before "basedata.har"), or 498
// between quotes, is read whole; one character more makes a line too long,
// refused before any file is made, after a clean run whose files keep their
// bytes.
TEST_F(CmfStatementNames, ANameIsBoundedByItsLine) {
  const auto base = [](std::size_t length) { return "." + std::string(length - 13, '/') + "basedata.har"; };
  struct Case {
    const char* what;
    std::string line;  // the line of the name in "file BASEDATA =" ... ";"
    bool read;         // else refused
  };
  const std::vector<Case> cases = {
      {"500 characters", base(500), true},
      {"500 characters and a comment", base(500) + "! the data base", true},
      {"498 between quotes", "\"" + base(498) + "\"", true},
      {"501 characters", base(501), false},
      {"499 between quotes", "\"" + base(499) + "\"", false},
  };
  for (const Program& p : kPrograms) {
    for (const Case& c : cases) {
      SCOPED_TRACE(std::string(p.name) + ": " + c.what);
      example(p.name);
      if (!c.read) {
        ASSERT_EQ(run(p.name, {"-cmf", "run.cmf"}).code, 0);
      }
      krtest::write_file("run.cmf", replaced("file BASEDATA", "file BASEDATA =\n" + c.line + "\n;")(
                                        krtest::read_file("run.cmf")));
      const auto before = files();
      const Outcome r = run(p.name, {"-cmf", "run.cmf"});
      if (c.read) {
        EXPECT_EQ(r.code, 0) << r.out;
        continue;
      }
      EXPECT_EQ(r.code, 1) << r.out;
      EXPECT_TRUE(has_line(r.lines, "  %% This line of the Command file is too long.")) << r.out;
      EXPECT_TRUE(has_line(r.lines, "   At most 500 characters are allowed in each line.")) << r.out;
      EXPECT_TRUE(has_line(r.lines, "   (E-Line too long)")) << r.out;
      EXPECT_TRUE(files() == before) << r.out;
    }
  }
}

}  // namespace
}  // namespace modeltest
