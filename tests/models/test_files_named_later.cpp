// The files named before the run's inputs are known (the log of -log, -lon
// or -los or of the options screen, the SIF and the Report file of the
// options screen) and the files the run writes in place, both programs run
// as real processes on a copy of their example:
// - a run that stops before every file of the run is named (a Command file
//   with a misspelt statement, with a statement that takes the next line
//   into itself, or refused once its names are looked at; answers that
//   name a file that is not there) makes none of them over an existing
//   file: every file of the directory keeps its bytes, and the run says
//   which temporary file holds the lines;
// - a log that a device refuses to take is named in both lines of its
//   failure; a SIF or Report file that cannot be written whole is not left
//   behind without a word;
// - a pipe that no program reads is not written to, and nothing claims that
//   it received the run's lines;
// - a device or a pipe named as the file to delete at the end is kept.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "answers.h"
#include "cmf_edit.h"
#include "example_dir.h"
#include "kr_test.h"
#include "run_checks.h"
#include "run_process.h"

namespace modeltest {
namespace {

namespace fs = std::filesystem;
using drvtest::has_flat;
using drvtest::has_line;
using drvtest::Outcome;

struct Program {
  const char* name;
  const std::vector<std::string>& answers;
  std::size_t sets;  // the answer that names SETS
};
const Program kPrograms[] = {{"ledora", kLedoraAnswers, 1}, {"decomp", kDecompAnswers, 0}};

class FilesNamedLater : public ExampleDir {
 protected:
  // The program's answers after its options screen, SETS answered with a
  // file that is not there when `stop`.
  static std::string answers(const Program& p, bool stop) {
    std::vector<std::string> a = p.answers;
    if (stop) a[p.sets] = "missing.har";
    return joined(a);
  }
  // The example with bad.cmf: its Command file without its log statement
  // and with a misspelt statement.
  void example_with_bad_cmf(const Program& p) {
    example(p.name);
    const CmfEdit bad = then(replaced("log file", ""), added("xdisplya GDPEXP ;\n"));
    krtest::write_file("bad.cmf", bad(krtest::read_file("run.cmf")));
  }
  std::string temporary(const char* suffix) const { return dir.file("tmp") + "/krxx1" + suffix; }

  // Which file is named for later; refused_log: a log that a file the run
  // names later refuses as the same file, given up (its lines are on the
  // terminal, and the end names no log).
  enum class Kind { log, sif, report, refused_log };
  // The program run with the arguments and typed lines, expected to stop
  // with an error with every file of the folder kept, `name` not made, and
  // the end naming the temporary file that holds the lines of the file
  // named for later instead (the log's holding the verdict, the Report
  // file's its status), or no log for a log given up. The outcome.
  Outcome run_refused(const Program& p, const std::vector<std::string>& args, const std::string& typed,
                      const std::string& name, Kind kind) {
    const auto before = files();
    const Outcome r = run(p.name, args, typed);
    EXPECT_EQ(r.code, 1) << r.out;
    EXPECT_TRUE(has_line(r.lines, drvtest::kFail)) << r.out;
    expect_kept(before, files());
    EXPECT_FALSE(krtest::has(r.out, "(Opened new file '" + name + "'.)")) << r.out;
    switch (kind) {
      case Kind::log:
        EXPECT_TRUE(has_flat(r.out, " (Output has also been written to log file '" + temporary(".log") + "'.)"))
            << r.out;
        EXPECT_TRUE(krtest::has(krtest::read_file(temporary(".log")), drvtest::kFail));
        break;
      case Kind::sif:
        EXPECT_TRUE(has_flat(r.out, " (Inputs are stored on file '" + temporary(".sif") + "'.)")) << r.out;
        break;
      case Kind::report:
        EXPECT_TRUE(has_flat(r.out, " (Report has been written to file '" + temporary(".rpt") + "'.)")) << r.out;
        EXPECT_TRUE(krtest::has(krtest::read_file(temporary(".rpt")), "\nStatus = error\n"));
        break;
      case Kind::refused_log:
        EXPECT_FALSE(krtest::has(r.out, "written to log file")) << r.out;
        break;
    }
    return r;
  }
};

// A log, SIF or Report file named for later with the name of a file that
// the run has not named yet when it stops: a file the Command file names,
// when a misspelt statement stops the reading of the Command file (on the
// command line, in a Stored-input file, at the terminal), or the file the
// answers name after one that is not there. The file keeps its bytes, and
// the run names the temporary file that holds the lines instead.
TEST_F(FilesNamedLater, ARunThatStopsEarlyReplacesNoFileWithAFileNamedForLater) {
  struct Case {
    const char* what;
    bool cmf;                       // a Command file road, else answers that stop the run
    std::vector<std::string> args;  // "@" the name of the file named for later
    std::string screen;             // the options screen of a.sti (the Stored-input road)
    std::string typed;              // the options screen at the terminal (the terminal road)
    Kind kind;
  };
  const std::vector<Case> cases = {
      {"-log", true, {"-cmf", "bad.cmf", "-log", "@"}, "", "", Kind::log},
      {"-lon", true, {"-cmf", "bad.cmf", "-lon", "@"}, "", "", Kind::log},
      {"-los", true, {"-cmf", "bad.cmf", "-los", "@"}, "", "", Kind::log},
      {"log of a Stored-input file", true, {"-sti", "a.sti"}, "log\nb\n@\ncmf\nbad.cmf\n", "", Kind::log},
      {"sif of a Stored-input file", true, {"-sti", "a.sti"}, "sif\n@\ncmf\nbad.cmf\n", "", Kind::sif},
      {"rpt of a Stored-input file", true, {"-sti", "a.sti"}, "rpt\n@\ncmf\nbad.cmf\n", "", Kind::report},
      {"log at the terminal", true, {}, "", "log\n@\ncmf\nb\nbad.cmf\n", Kind::log},
      {"sif at the terminal", true, {}, "", "sif\n@\ncmf\nbad.cmf\n", Kind::sif},
      {"rpt at the terminal", true, {}, "", "rpt\n@\ncmf\nbad.cmf\n", Kind::report},
      {"-log, answers", false, {"-sti", "a.sti", "-log", "@"}, "\n", "", Kind::log},
      {"sif, answers", false, {"-sti", "a.sti"}, "sif\n@\n\n", "", Kind::sif},
      {"rpt, answers", false, {"-sti", "a.sti"}, "rpt\n@\n\n", "", Kind::report},
      {"rpt, typed answers", false, {}, "", "rpt\n@\n\n", Kind::report},
  };
  for (const Program& p : kPrograms) {
    for (const Case& c : cases) {
      SCOPED_TRACE(std::string(p.name) + ": " + c.what);
      example_with_bad_cmf(p);
      // A file the run would have named after the point where it stops.
      const std::string name = c.cmf ? "sets.har" : "basedata.har";
      if (!c.screen.empty()) krtest::write_file("a.sti", with(c.screen, name) + (c.cmf ? "" : answers(p, true)));
      std::string typed = "/dev/null";
      if (!c.typed.empty()) {
        krtest::write_file(dir.file("tmp") + "/typed", with(c.typed, name) + (c.cmf ? "" : answers(p, true) + "n\n"));
        typed = dir.file("tmp") + "/typed";
      }
      std::vector<std::string> args;
      for (const std::string& a : c.args) args.push_back(with(a, name));
      run_refused(p, args, typed, name, c.kind);
      // What the temporary files hold.
      switch (c.kind) {
        case Kind::log: {
          // The log's lines, also those of a run that writes only to it.
          const std::string log = krtest::read_file(temporary(".log"));
          if (c.cmf) {
            EXPECT_TRUE(has_flat(log, " (To see the error(s), look at the LOG file '" + temporary(".log") + "'.)"))
                << log;
            EXPECT_TRUE(krtest::has(log, "   (E-Error in command file input)")) << log;
          }
          break;
        }
        case Kind::sif:
          EXPECT_TRUE(krtest::has(krtest::read_file(temporary(".sif")), c.cmf ? "bad.cmf" : "missing.har"));
          break;
        case Kind::report:
          EXPECT_TRUE(krtest::has(krtest::read_file(temporary(".rpt")), "[Result]\n"));
          break;
        case Kind::refused_log:
          break;
      }
    }
  }
}

// A statement without its ";" takes the next line into itself, so the name
// that line gives is never entered as a file of the run; the run refuses
// the Command file later (the data file not named, the Display file not
// named, the extra statement refused). A log, SIF or Report file named for
// later with that name (an input, an earlier run's output, the Display
// file), on each road, is not made over it: every file of the folder keeps
// its bytes, and the run names the temporary file that holds the lines.
// The statements and the roads are taken in turn, each statement on three
// roads with each of the three names.
TEST_F(FilesNamedLater, AStatementThatTakesTheNextLineMakesNoFileNamedForLaterOverItsName) {
  struct Road {
    const char* what;
    std::vector<std::string> args;  // "@" the name, "%" the Command file
    std::string statement;          // a log statement added to the Command file
    std::string screen;             // the options screen of a.sti
    std::string typed;              // the options screen at the terminal
    Kind kind;
  };
  const std::vector<Road> roads = {
      {"-log", {"-cmf", "%", "-log", "@"}, "", "", "", Kind::log},
      {"-lon", {"-cmf", "%", "-lon", "@"}, "", "", "", Kind::log},
      {"-los", {"-cmf", "%", "-los", "@"}, "", "", "", Kind::log},
      {"log file =", {"-cmf", "%"}, "log file = @ ;\n", "", "", Kind::log},
      {"log only =", {"-cmf", "%"}, "log only = @ ;\n", "", "", Kind::log},
      {"log of a Stored-input file", {"-sti", "a.sti"}, "", "log\nb\n@\ncmf\n%\n", "", Kind::log},
      {"sif of a Stored-input file", {"-sti", "a.sti"}, "", "sif\n@\ncmf\n%\n", "", Kind::sif},
      {"rpt of a Stored-input file", {"-sti", "a.sti"}, "", "rpt\n@\ncmf\n%\n", "", Kind::report},
      {"log at the terminal", {}, "", "", "log\n@\ncmf\nb\n%\n", Kind::log},
      {"sif at the terminal", {}, "", "", "sif\n@\ncmf\n%\n", Kind::sif},
      {"rpt at the terminal", {}, "", "", "rpt\n@\ncmf\n%\n", Kind::report},
  };
  // The statement without its ";" ("$" the program's coefficient).
  const std::vector<std::string> statements = {
      "identifier = abc",           "verbal description = abc", "steps = 2 4 6",
      "exogenous x",                "subtotal x = a",           "swap a = b",
      "xpostsim (begin)",           "xfile (new) XTR6 \"y.har\"", "xset NEWS (a1, a2)",
      "xwrite $ to terminal",       "xdisplay $",               "xsubset REG is subset of REG",
  };
  struct Own {
    const char* coefficient;
    std::vector<std::string> files;  // the file statements
    const char* output;              // an output, there from an earlier run
    const char* extra;               // the program's own extra statements
  };
  const std::map<std::string, Own> own = {
      {"ledora",
       {"VKB",
        {"file SETS = sets.har ;", "file BASEDATA = basedata.har ;", "file VIEWS = i-views.har ;",
         "file CHECKS = i-checks.har ;", "file SUMMARY = i-summary.txt ;"},
        "i-views.har",
        ""}},
      {"decomp",
       {"WELFARE",
        {"file SETS = sets.har ;", "file BASEDATA = basedata.har ;", "file UPDDATA = updated.har ;",
         "file DECOMP = decomposition.har ;", "file WELFOUT = i-welfare.har ;"},
        "i-welfare.har",
        "xdisplay WELFARE ;\n"}},
  };
  for (const Program& p : kPrograms) {
    const Own& o = own.at(p.name);
    for (std::size_t k = 0; k < statements.size(); ++k) {
      std::string statement = statements[k];
      if (const std::size_t at = statement.find('$'); at != std::string::npos) statement.replace(at, 1, o.coefficient);
      for (std::size_t j = 0; j < 3; ++j) {
        const Road& road = roads[(3 * k + j) % roads.size()];
        // The line taken into the statement: the input SETS, an output, the
        // Display file. A Command file whose own name gives no Display file
        // is refused for the last.
        const std::size_t taken = (k + j) % 3;
        const std::string name = taken == 0 ? "sets.har" : taken == 1 ? o.output : "i.dis";
        const std::string cmf = taken == 2 ? "r.txt" : "r.cmf";
        SCOPED_TRACE(std::string(p.name) + ": " + statement + " takes " + name + ", " + road.what);
        example(p.name, [](const fs::path& f) { return f.extension() == ".har" && f.stem() != "run"; });
        std::string text = statement + "\n";
        std::vector<std::string> lines = o.files;
        lines.push_back("display file = i.dis ;");
        for (const std::string& l : lines)
          if (krtest::has(l, " = " + name + " ;")) text += l + "\n";
        for (const std::string& l : lines)
          if (!krtest::has(l, " = " + name + " ;")) text += l + "\n";
        krtest::write_file(cmf, text + o.extra + with(road.statement, name));
        for (const std::string f : {o.output, "i.dis"}) krtest::write_file(f, "an earlier run's output\n");
        auto filled = [&](const std::string& s) {
          std::string t = with(s, name);
          for (std::size_t at = t.find('%'); at != std::string::npos; at = t.find('%')) t.replace(at, 1, cmf);
          return t;
        };
        if (!road.screen.empty()) krtest::write_file("a.sti", filled(road.screen));
        std::string typed = "/dev/null";
        if (!road.typed.empty()) {
          typed = dir.file("tmp") + "/typed";
          krtest::write_file(typed, filled(road.typed));
        }
        std::vector<std::string> args;
        for (const std::string& a : road.args) args.push_back(filled(a));
        run_refused(p, args, typed, name, road.kind);
        if (road.kind == Kind::sif) {
          EXPECT_TRUE(krtest::has(krtest::read_file(temporary(".sif")), "\n" + cmf + "\n"));
        }
      }
    }
  }
}

// The same for a statement refused once the files' names are looked at: a
// repeated "display file" or "log file" statement, with -log of the name
// the repeat gives; a name made of <cmf> that is too long, after "log file
// = yes ;" has named the log after the Command file, where an earlier log
// is; a "start with" statement, among the last the run takes, refused under
// the log of -log. So too for what the naming of the non-data files takes:
// a CVL file of the name of -log, once and repeated; under the log of -log,
// a CVL file that cannot be made, a "cvl system_coefficients" statement of
// neither yes nor no, a repeated "range test initial values" statement, and
// an accurate run left out that a run without a simulation cannot leave
// out. The file keeps its bytes, and no file is made; the log's lines are
// in the temporary log the run names.
TEST_F(FilesNamedLater, ALaterRefusalOfTheCommandFileMakesNoFileNamedForLater) {
  const std::string deep = std::string(60, 'd') + "/" + std::string(60, 'e') + "/" + std::string(60, 'f') + "/" +
                           std::string(60, 'g') + "/" + std::string(60, 'h');
  struct Case {
    const char* what;
    std::string added;  // at the end of the example's Command file, in place of its log statement
    bool deep;          // the Command file in `deep`, its first <cmf> name made too long
    std::vector<std::string> args;
    const char* kept;   // the file that must keep its bytes
    const char* error;
    Kind kind = Kind::log;
  };
  const std::vector<Case> cases = {
      {"a repeated display file statement", "display file = i.dis ;", false, {"-cmf", "run.cmf", "-log", "i.dis"},
       "i.dis", "   (E-Repeated command not allowed here)"},
      {"a repeated log file statement", "log file = i.dis ;\nlog file = i.dis ;", false,
       {"-cmf", "run.cmf", "-log", "i.dis"}, "i.dis", "   (E-Repeated command not allowed here)"},
      {"a name of <cmf> too long", "log file = yes ;", true, {"-cmf", deep + "/run.cmf"}, "",
       "   (E-File name too long)"},
      {"a start with statement not known", "start with ABC = 10 ;", false, {"-cmf", "run.cmf", "-log", "x.log"},
       "x.log", "   (E-Unexpected \"start with\" statement)"},
      {"a CVL file of the name of -log", "CVL file = c.cvl ;", false, {"-cmf", "run.cmf", "-log", "c.cvl"}, "c.cvl",
       "   (E-Log file is same as for another file)", Kind::refused_log},
      {"a CVL file of the name of -lon", "CVL file = c.cvl ;", false, {"-cmf", "run.cmf", "-lon", "c.cvl"}, "c.cvl",
       "   (E-Log file is same as for another file)"},
      {"a repeated CVL file statement", "CVL file = c.cvl ;\nCVL file = c.cvl ;", false,
       {"-cmf", "run.cmf", "-log", "c.cvl"}, "c.cvl", "   (E-Repeated command not allowed here)"},
      {"a CVL file that cannot be made", "CVL file = none/c.cvl ;", false, {"-cmf", "run.cmf", "-log", "x.log"},
       "x.log", "   (E-Unable to open CVL file)"},
      {"a cvl system_coefficients statement of neither yes nor no",
       "CVL file = c.cvl ;\ncvl system_coefficients = maybe ;", false, {"-cmf", "run.cmf", "-log", "x.log"}, "x.log",
       "   (E-Unexpected option maybe in Command file statement)"},
      {"a repeated range test initial values statement",
       "range test initial values = no ;\nrange test initial values = warn ;", false,
       {"-cmf", "run.cmf", "-log", "x.log"}, "x.log", "   (E-Repeated command not allowed here)"},
      {"no accurate run without a simulation", "complementarity do_acc_run = no ;", false,
       {"-cmf", "run.cmf", "-log", "x.log"}, "x.log", "   (E-Problem setting up not to do accurate run)"},
  };
  for (const Program& p : kPrograms) {
    for (const Case& c : cases) {
      SCOPED_TRACE(std::string(p.name) + ": " + c.what);
      example(p.name);
      std::string cmf = replaced("log file", "")(krtest::read_file("run.cmf")) + c.added + "\n";
      std::string kept = c.kept;
      if (c.deep) {
        const std::size_t at = cmf.find("<cmf>-");
        ASSERT_NE(at, std::string::npos);
        cmf.insert(at + 5, std::string(240, 'x'));
        fs::create_directories(deep);
        kept = deep + "/run.log";
      }
      krtest::write_file(c.deep ? deep + "/run.cmf" : "run.cmf", cmf);
      krtest::write_file(kept, "an earlier run's output\n");
      const Outcome r = run_refused(p, c.args, "/dev/null", kept, c.kind);
      EXPECT_EQ(krtest::read_file(kept), "an earlier run's output\n");
      EXPECT_FALSE(fs::exists(deep + "/run.dis"));
      const std::string lines = c.kind == Kind::refused_log ? r.out : krtest::read_file(temporary(".log"));
      EXPECT_TRUE(krtest::has(lines, c.error)) << lines;
    }
  }
}

// A log, SIF or Report file on a device that refuses every write (a link to
// /dev/full): the log's failure names the log, where it fails and at the
// end, and the run stops before its passes; a SIF or Report file that could
// not be written whole is announced as such (a device is never removed),
// and the inputs stay on the temporary file, which the end names.
TEST_F(FilesNamedLater, AFileNamedForLaterOnAFullDeviceIsNamedAsIncomplete) {
  struct Case {
    const char* what;
    std::vector<std::string> args;  // after "-sti a.sti"
    std::string screen;
    std::vector<std::string> expected;  // "@" the temporary SIF
  };
  const std::vector<Case> cases = {
      {"the log",
       {"-log", "full.txt"},
       "\n",
       {" (Output can no longer be written to log file 'full.txt'.)",
        " (Output has only partly been written to log file 'full.txt'.)"}},
      {"the SIF",
       {},
       "sif\nfull.txt\n\n",
       {" (%%Information. Retained (possibly incomplete) file 'full.txt'.)", " (Inputs are stored on file '@'.)"}},
      {"the Report file", {}, "rpt\nfull.txt\n\n", {" (%%Information. Retained (possibly incomplete) file 'full.txt'.)"}},
  };
  for (const Program& p : kPrograms) {
    for (const Case& c : cases) {
      SCOPED_TRACE(std::string(p.name) + ": " + c.what);
      example(p.name);
      fs::create_symlink("/dev/full", "full.txt");
      krtest::write_file("a.sti", c.screen + answers(p, false));
      std::vector<std::string> args = {"-sti", "a.sti"};
      args.insert(args.end(), c.args.begin(), c.args.end());
      const Outcome r = run(p.name, args);
      EXPECT_EQ(r.code, 1) << r.out;
      EXPECT_TRUE(has_line(r.lines, drvtest::kFail)) << r.out;
      for (const std::string& l : c.expected) {
        EXPECT_TRUE(says(r.out, with(l, temporary(".sif")))) << l << "\n" << r.out;
      }
      EXPECT_FALSE(krtest::has(r.out, "--->  Beginning the preliminary pass")) << r.out;
      EXPECT_TRUE(fs::is_symlink(fs::symlink_status("full.txt")));
      // The refused write is reported once, where it happened, and that
      // report names the file, before the run's error path.
      const std::size_t report = r.out.find("** ERROR during write to unit number");
      ASSERT_NE(report, std::string::npos) << r.out;
      EXPECT_EQ(r.out.find("** ERROR during write to unit number", report + 1), std::string::npos) << r.out;
      EXPECT_LT(r.out.find("'full.txt'.)", report), r.out.find("(ERROR RETURN FROM ROUTINE:", report)) << r.out;
    }
  }
}

// A pipe that no program reads, named as the log or the SIF: the run does
// not write into it (its lines would reach nobody) and never says that the
// pipe received them; the log's lines were on the terminal, the SIF's stay
// on its temporary file, which the end names. The pipe stays a pipe.
TEST_F(FilesNamedLater, APipeWithoutAReaderIsNotWrittenTo) {
  struct Case {
    const char* what;
    std::vector<std::string> args;  // after "-sti a.sti"
    std::string screen;
    int code;
    std::vector<std::string> expected;  // "@" the temporary SIF
  };
  const std::vector<Case> cases = {
      {"the log", {"-log", "p.log"}, "\n", 1, {"   (E-Unable to open log file)"}},
      {"the SIF", {}, "sif\np.log\n\n", 0, {" (Inputs are stored on file '@'.)"}},
  };
  for (const Program& p : kPrograms) {
    for (const Case& c : cases) {
      SCOPED_TRACE(std::string(p.name) + ": " + c.what);
      example(p.name);
      ASSERT_EQ(::mkfifo("p.log", 0644), 0);
      krtest::write_file("a.sti", c.screen + answers(p, false));
      std::vector<std::string> args = {"-sti", "a.sti"};
      args.insert(args.end(), c.args.begin(), c.args.end());
      const Outcome r = run(p.name, args);
      EXPECT_EQ(r.code, c.code) << r.out;
      EXPECT_TRUE(has_line(r.lines, "  **UNABLE TO OPEN NEW FILE 'p.log'.")) << r.out;
      EXPECT_TRUE(has_line(r.lines, "  This is the name of a pipe that no program is reading: what")) << r.out;
      for (const std::string& l : c.expected) {
        EXPECT_TRUE(says(r.out, with(l, temporary(".sif")))) << l << "\n" << r.out;
      }
      EXPECT_FALSE(krtest::has(r.out, "written to log file 'p.log'")) << r.out;
      EXPECT_FALSE(krtest::has(r.out, "(Opened new file 'p.log'.)")) << r.out;
      EXPECT_TRUE(fs::is_fifo(fs::symlink_status("p.log")));
    }
  }
}

// A pipe or a device (a link to /dev/null) named on the options screen as
// the file to delete when the run ends well, or when it ends with an error:
// the run says it deletes it, and the name stays what it was.
TEST_F(FilesNamedLater, ADeviceOrPipeNamedAsTheFileToDeleteIsKept) {
  struct Case {
    const char* option;
    bool stop;  // the run ends with an error
    const char* says;
  };
  const Case cases[] = {{"dro", false, " (Ran ok so deleting specified file)"},
                        {"dre", true, " (Ran with error so deleting specified file)"}};
  for (const Program& p : kPrograms) {
    for (const Case& c : cases) {
      for (bool pipe : {true, false}) {
        SCOPED_TRACE(std::string(p.name) + ": " + c.option + (pipe ? " a pipe" : " a device"));
        example(p.name);
        if (pipe)
          ASSERT_EQ(::mkfifo("node", 0644), 0);
        else
          fs::create_symlink("/dev/null", "node");
        krtest::write_file("a.sti", std::string(c.option) + "\nnode\n\n" + answers(p, c.stop));
        const Outcome r = run(p.name, {"-sti", "a.sti"});
        EXPECT_EQ(r.code, c.stop ? 1 : 0) << r.out;
        EXPECT_TRUE(has_line(r.lines, c.says)) << r.out;
        if (pipe) {
          EXPECT_TRUE(fs::is_fifo(fs::symlink_status("node")));
        } else {
          EXPECT_TRUE(fs::is_symlink(fs::symlink_status("node")) && fs::is_character_file(fs::status("node")));
        }
      }
    }
  }
}

#ifdef KR_FAULTS
// In the fault-injection build: each flush of a run that stores its inputs
// on y.sif and writes a Report file r.rpt (both named on the options screen)
// failed in turn. Neither is left behind without a word: it is not there,
// or it is whole (the inputs stored so far, named at the end; a Report file
// with its status lines), or it is announced as possibly incomplete.
TEST_F(FilesNamedLater, AFailedFlushLeavesNoSifOrReportFileIncompleteWithoutAWord) {
  for (const Program& p : kPrograms) {
    const std::string prog = std::string(KR_MODELS_DIR) + "/" + p.name + "/" + p.name;
    auto run_with = [&](const std::string& fault) {
      example(p.name);
      krtest::write_file("a.sti", "sif\ny.sif\nrpt\nr.rpt\n\n" + answers(p, false));
      return drvtest::run("/usr/bin/env",
                          {"KR_FAULT=" + fault, "KR_FAULT_OUT=" + dir.file("counts"), prog, "-sti", "a.sti", "-log",
                           "x.log"},
                          dir.file("tmp"));
    };
    ASSERT_EQ(run_with("count").code, 0);
    const std::string stored = krtest::read_file("y.sif");
    int flushes = 0;
    for (const std::string& l : krtest::lines(krtest::read_file("counts")))
      if (l.rfind("flush ", 0) == 0) flushes = std::stoi(l.substr(6));
    ASSERT_GT(flushes, 0);
    for (int n = 1; n <= flushes; ++n) {
      SCOPED_TRACE(std::string(p.name) + ": flush " + std::to_string(n));
      const Outcome r = run_with("flush:" + std::to_string(n));
      auto announced = [&](const char* file) {
        return has_line(r.lines, " (%%Information. Retained (possibly incomplete) file '" + std::string(file) + "'.)");
      };
      if (fs::exists("y.sif")) {
        const std::string sif = krtest::read_file("y.sif");
        EXPECT_TRUE(announced("y.sif") ||
                    (stored.rfind(sif, 0) == 0 && has_line(r.lines, " (Inputs are stored on file 'y.sif'.)")))
            << sif << "\n" << r.out;
      }
      if (fs::exists("r.rpt")) {
        const std::string report = krtest::read_file("r.rpt");
        EXPECT_TRUE(announced("r.rpt") || krtest::has(report, "\nStatus = ")) << report << "\n" << r.out;
      }
    }
  }
}
#endif

// A name given as the log that is a folder: refused as it is named, with
// the lines of an existing file that cannot be deleted, and then what it is.
TEST_F(FilesNamedLater, AFolderGivenAsTheLogIsExplainedAsAFileThatCannotBeDeleted) {
  for (const Program& p : kPrograms) {
    SCOPED_TRACE(p.name);
    example(p.name);
    fs::create_directories("folder/inner");
    krtest::write_file("a.sti", "\n" + answers(p, false));
    const Outcome r = run(p.name, {"-sti", "a.sti", "-log", "folder"});
    EXPECT_EQ(r.code, 1) << r.out;
    const auto at = std::find(r.lines.begin(), r.lines.end(), "  **UNABLE TO OPEN NEW FILE 'folder'.");
    ASSERT_LT(at + 7, r.lines.end()) << r.out;
    EXPECT_EQ(at[1], "  It seems that the existing version of this file") << r.out;
    EXPECT_EQ(at[6], "   user and you are not able to delete it.") << r.out;
    EXPECT_EQ(at[7], "  This is the name of a folder, not of a file.") << r.out;
    EXPECT_TRUE(fs::is_directory("folder/inner"));
  }
}

}  // namespace
}  // namespace modeltest
