// A log named for later whose file cannot be made, and a Stored-input file
// whose first read fails, both programs run as real processes on a copy of
// their example:
// - a log whose opening fails (a folder that is not there, an opening the
//   system refuses) stops the run before any output with that failure said
//   once, and the temporary log, which holds every line of the run, is kept
//   and named at the end, as when its lines could not be copied;
// - so is it when a run that cannot ask again is given a log name that
//   cannot be made, or stops before its log statement is taken, a line of
//   the Command file that its reader refuses after that statement included;
// - a Stored-input file that opens but whose first read fails gives its
//   unit back, and the log named on the command line is made as usual, the
//   run failing for its read alone.
#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <regex>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "cmf_edit.h"
#include "example_dir.h"
#include "kr_test.h"
#include "run_checks.h"
#include "run_process.h"
#include "services/kr_types.h"

namespace modeltest {
namespace {

namespace fs = std::filesystem;
using drvtest::has_line;
using drvtest::Outcome;

const char* const kPrograms[] = {"ledora", "decomp"};

// A road of the log. "@" stands for the log's name in the arguments, the
// Command file's log statement and the options screen of a.sti.
struct Road {
  const char* what;
  std::vector<std::string> args;
  const char* statement;  // "" none
  const char* screen;     // "" no a.sti
};

const std::string kPass = "--->  Beginning the preliminary pass";

class LogNotMade : public ExampleDir {
 protected:
  // The example with the road's log statement and Stored-input file, the
  // log named `log`.
  void prepare(const std::string& program, const Road& r, const std::string& log) {
    example(program);
    krtest::write_file("run.cmf", replaced("log file", with(r.statement, log))(krtest::read_file("run.cmf")));
    if (*r.screen) krtest::write_file("a.sti", with(r.screen, log));
  }
  static std::vector<std::string> args(const Road& r, const std::string& log) {
    std::vector<std::string> a;
    for (const std::string& s : r.args) a.push_back(with(s, log));
    return a;
  }
  // The program run in the fault-injection build, failing `fault` ("count"
  // fails nothing and counts the operations into the file "counts").
  Outcome run_faulty(const std::string& program, const std::vector<std::string>& args, const std::string& fault,
                     const std::string& input = "/dev/null") {
    std::vector<std::string> a = {"KR_FAULT=" + fault, "KR_FAULT_OUT=" + dir.file("counts"),
                                  std::string(KR_MODELS_DIR) + "/" + program + "/" + program};
    a.insert(a.end(), args.begin(), args.end());
    return drvtest::run("/usr/bin/env", a, dir.file("tmp"), input);
  }
  // The number of operations of the kind in the run counted last.
  static int counted(const std::string& kind) {
    for (const std::string& l : krtest::lines(krtest::read_file("counts")))
      if (l.rfind(kind + " ", 0) == 0) return std::stoi(l.substr(kind.size() + 1));
    return 0;
  }
  // The files the end of the run names as holding its log: each one there,
  // holding every line the terminal showed before that naming. Returns
  // them.
  static std::vector<std::string> expect_logs_hold_the_run(const Outcome& o) {
    const std::regex named(R"(Output has (also|only partly) been written to log file '([^']+)'\.\))");
    const std::string flat = std::regex_replace(o.out, std::regex(R"(\s+)"), " ");
    std::vector<std::string> shown, logs;
    for (const std::string& l : o.lines) {
      if (l.find("been written to log file") != std::string::npos) break;
      if (!kr::rtrim(l).empty()) shown.emplace_back(kr::rtrim(l));
    }
    for (std::sregex_iterator m(flat.begin(), flat.end(), named), end; m != end; ++m) {
      const std::string file = (*m)[2].str();
      logs.push_back(file);
      if (!fs::is_regular_file(file)) {
        ADD_FAILURE() << file << " is not there\n" << o.out;
        continue;
      }
      std::set<std::string> held;
      for (const std::string& l : krtest::lines(krtest::read_file(file))) held.emplace(kr::rtrim(l));
      for (const std::string& l : shown) EXPECT_TRUE(held.count(l)) << file << " lacks: " << l;
    }
    return logs;
  }
  // The end of the run names one log, the temporary log in tmp/, holding
  // every line the terminal showed before: what it holds ("" when not).
  std::string expect_the_temporary_log_named(const Outcome& o) {
    const std::vector<std::string> logs = expect_logs_hold_the_run(o);
    if (logs.size() != 1) {
      ADD_FAILURE() << logs.size() << " logs named\n" << o.out;
      return "";
    }
    EXPECT_EQ(fs::path(logs[0]).parent_path(), fs::path(dir.file("tmp"))) << o.out;
    return krtest::read_file(logs[0]);
  }
  // The log of a failed run holds its verdict and each error text the
  // terminal showed, once ("" a log not found, already reported).
  static void expect_the_failure_held_once(const Outcome& o, const std::string& held) {
    if (held.empty()) return;
    EXPECT_TRUE(krtest::has(held, drvtest::kFail)) << held;
    for (const std::string& l : o.lines)
      if (l.rfind("   (E-", 0) == 0) {
        EXPECT_EQ(krtest::count_of(held, l), 1) << l << "\n" << held;
      }
  }
  // A run whose log could not be made: it fails before any output, and the
  // end names the temporary log as the log, which says the failure once
  // (as the terminal does when the run's lines go there too).
  void expect_kept_on_the_temporary_log(const Outcome& o) {
    EXPECT_EQ(o.code, 1) << o.out;
    EXPECT_TRUE(has_line(o.lines, drvtest::kFail)) << o.out;
    EXPECT_FALSE(krtest::has(o.out, kPass)) << o.out;
    const std::string held = expect_the_temporary_log_named(o);
    if (held.empty()) return;
    for (const char* said : {"(E-Unable to open log file)", "**UNABLE TO OPEN NEW FILE"}) {
      EXPECT_EQ(krtest::count_of(held, said), 1) << held;
      EXPECT_LE(krtest::count_of(o.out, said), 1) << o.out;
    }
  }
};

// The log of a statement in a folder that is not there: its opening fails
// when every file of the run is named, and its lines stay on the temporary
// log, named at the end; no file of the folder is made or changed. (The
// temporary log of a run whose lines also went to the terminal was once
// removed at the end, and nothing said where the run's lines were.)
TEST_F(LogNotMade, ALogInAFolderThatIsNotThereStaysOnTheTemporaryLog) {
  const Road roads[] = {
      {"log file =", {"-cmf", "run.cmf"}, "log file = @ ;", ""},
      {"log only =", {"-cmf", "run.cmf"}, "log only = @ ;", ""},
  };
  for (const char* program : kPrograms) {
    for (const Road& r : roads) {
      SCOPED_TRACE(std::string(program) + ": " + r.what);
      prepare(program, r, "nosuch/x.log");
      const auto before = files();
      const Outcome o = run(program, args(r, "nosuch/x.log"));
      expect_kept_on_the_temporary_log(o);
      expect_kept(before, files());
      EXPECT_FALSE(fs::exists("nosuch"));
    }
  }
}

// A log the run asks for and does not make, on a road that stops the run:
// a name that cannot be made (a folder that is not there, a folder in its
// place) given with -log, -lon or on the options screen of a Stored-input
// file, and the log of "log file = yes ;" when the run stops before that
// statement is taken (an output named as the Command file, as the log or as
// an Auxiliary file; the program without its Auxiliary files beside it; a
// debug options statement refused, before the file's names are entered).
// The run fails with its error text said once, and the temporary log,
// which holds every line of the run, is kept and named at the end; no file
// of the folder is made or changed. (Each road once deleted the temporary
// log, and nothing said where the run's lines were.)
TEST_F(LogNotMade, ARefusedRoadKeepsTheTemporaryLogAndNamesIt) {
  struct Program {
    const char* name;
    const char* output;  // the start of the line of an output's file statement
  };
  const Program programs[] = {{"ledora", "file VIEWS"}, {"decomp", "file WELFOUT"}};
  struct Case {
    std::string what;
    std::vector<std::string> args;
    std::string screen{};  // the options screen of a.sti ("" none)
    std::string output{};  // the output's name ("" as in the example; "aux" the Auxiliary Statement file)
    bool bare = false;     // the program without its Auxiliary files
    std::string added{};   // a statement added at the end of run.cmf ("" none)
  };
  std::vector<Case> cases;
  for (const std::string log : {"nosuch/x.log", "d"}) {
    cases.push_back({"-log " + log, {"-cmf", "run.cmf", "-log", log}, "", "", false, ""});
    cases.push_back({"-lon " + log, {"-cmf", "run.cmf", "-lon", log}, "", "", false, ""});
    cases.push_back({"-sti, -log " + log, {"-sti", "a.sti", "-log", log}, "cmf\nrun.cmf\n", "", false, ""});
    cases.push_back(
        {"the options screen's log " + log, {"-sti", "a.sti"}, with("log\nb\n@\ncmf\nrun.cmf\n", log), "", false, ""});
  }
  const std::vector<std::string> cmf = {"-cmf", "run.cmf"};
  cases.push_back({"an output named as the Command file", cmf, "", "run.cmf", false, ""});
  cases.push_back({"an output named as the log", cmf, "", "run.log", false, ""});
  cases.push_back({"an output named as an Auxiliary file", cmf, "", "aux", false, ""});
  cases.push_back({"the program without its Auxiliary files", cmf, "", "", true, ""});
  cases.push_back({"a debug options statement refused", cmf, "", "", false, "debug options = abc ;\n"});
  for (const Program& p : programs) {
    for (const Case& c : cases) {
      SCOPED_TRACE(std::string(p.name) + ": " + c.what);
      example(p.name);
      fs::create_directory("d");
      fs::create_directory("p");
      // The program in its own folder, its Auxiliary files copied beside it
      // unless the road goes without them.
      const std::string built = std::string(KR_MODELS_DIR) + "/" + p.name + "/" + p.name;
      const std::string program = dir.file("p/") + p.name;
      std::error_code linked;
      fs::create_hard_link(built, program, linked);
      if (linked) fs::copy_file(built, program);
      for (const char* suffix : {".axs", ".axt"})
        if (!c.bare) fs::copy_file(built + suffix, program + suffix);
      const std::string output = c.output == "aux" ? program + ".axs" : c.output;
      const CmfEdit named = replaced(p.output, p.output + (" = " + output + " ;"));
      if (!output.empty()) krtest::write_file("run.cmf", named(krtest::read_file("run.cmf")));
      if (!c.added.empty()) krtest::write_file("run.cmf", krtest::read_file("run.cmf") + c.added);
      if (!c.screen.empty()) krtest::write_file("a.sti", c.screen);
      const auto before = files();
      const Outcome o = drvtest::run(program, c.args, dir.file("tmp"));
      EXPECT_EQ(o.code, 1) << o.out;
      EXPECT_TRUE(has_line(o.lines, drvtest::kFail)) << o.out;
      EXPECT_FALSE(krtest::has(o.out, kPass)) << o.out;
      EXPECT_EQ(said_twice(o.lines), std::vector<std::string>{}) << o.out;
      expect_kept(before, files());
      EXPECT_TRUE(fs::is_empty("d"));
      EXPECT_FALSE(fs::exists("nosuch"));
      expect_the_failure_held_once(o, expect_the_temporary_log_named(o));
    }
  }
}

// A line of the Command file that its reader refuses (longer than 500
// characters, a control character in it, lines ended by a carriage return
// alone from there on) after "log file = yes ;" or "log only = x.log ;", in
// the folder of an earlier run: the run fails with its error text said once,
// the log the statement asked for is never made and the earlier one keeps
// its bytes, and the temporary log, which holds every line of the run, is
// kept and named at the end. A line refused before the log statement, or
// inside it (the statement never ended), asked for no log: the run ends as
// any refused run without a log, its temporary log removed and unnamed.
// (The temporary log of a line refused after the statement was once
// removed, and nothing said where the run's lines were.)
TEST_F(LogNotMade, ARefusedLineAfterTheLogStatementKeepsTheTemporaryLog) {
  enum class Refusal { long_line, control, cr_endings };
  struct Kind {
    const char* what;
    Refusal refusal;
    const char* error;
  };
  const Kind kinds[] = {
      {"a line over 500 characters", Refusal::long_line, "   (E-Line too long)"},
      {"a control character", Refusal::control, "   (E-Control character in Command file)"},
      {"lines ended by a carriage return", Refusal::cr_endings, "   (E-Control character in Command file)"},
  };
  enum class Where { after, before, inside };
  const std::pair<const char*, Where> places[] = {
      {"after the log statement", Where::after},
      {"before the log statement", Where::before},
      {"inside the log statement", Where::inside},
  };
  struct Statement {
    const char* first;   // the statement's first line
    const char* second;  // the rest, on the line after
    const char* log;     // the log it names
  };
  const Statement statements[] = {{"log file =", "yes ;", "run.log"}, {"log only =", "x.log ;", "x.log"}};
  // The example's Command file with the statement, the line at `at` refused
  // (for carriage returns: every line from there on ended by one alone).
  auto command_file = [](const std::vector<std::string>& example, const Statement& st, const Kind& k, Where w) {
    std::vector<std::string> lines;
    std::size_t at = 0;
    for (const std::string& l : example) {
      if (l.rfind("log file", 0) != 0) {
        lines.push_back(l);
        continue;
      }
      lines.push_back(st.first);
      if (w == Where::inside) at = lines.size();
      lines.push_back(st.second);
      if (w == Where::after) at = lines.size();
    }
    if (w != Where::inside && k.refusal != Refusal::cr_endings) lines.insert(lines.begin() + long(at), "");
    if (k.refusal == Refusal::long_line) lines[at] += " " + std::string(600, 'z');
    if (k.refusal == Refusal::control) lines[at] += "\033";
    std::string text;
    for (std::size_t i = 0; i < lines.size(); ++i)
      text += lines[i] + (k.refusal == Refusal::cr_endings && i >= at ? "\r" : "\n");
    return text;
  };
  for (const char* program : kPrograms) {
    for (const Statement& st : statements) {
      example(program);
      const std::vector<std::string> example_lines = krtest::lines(krtest::read_file("run.cmf"));
      // The earlier run, with its log.
      krtest::write_file("run.cmf",
                         replaced("log file", std::string(st.first) + " " + st.second)(krtest::read_file("run.cmf")));
      ASSERT_EQ(run(program, {"-cmf", "run.cmf"}).code, 0);
      ASSERT_TRUE(krtest::has(krtest::read_file(st.log), drvtest::kOk));
      for (const Kind& k : kinds) {
        for (const auto& [place, w] : places) {
          SCOPED_TRACE(std::string(program) + ", " + st.first + ": " + k.what + " " + place);
          for (const auto& e : fs::directory_iterator(dir.file("tmp"))) fs::remove(e.path());
          krtest::write_file("run.cmf", command_file(example_lines, st, k, w));
          const auto before = files();
          const Outcome o = run(program, {"-cmf", "run.cmf"});
          EXPECT_EQ(o.code, 1) << o.out;
          EXPECT_TRUE(has_line(o.lines, drvtest::kFail)) << o.out;
          EXPECT_EQ(krtest::count_of(o.out, k.error), 1) << o.out;
          EXPECT_EQ(said_twice(o.lines), std::vector<std::string>{}) << o.out;
          expect_kept(before, files());
          if (w != Where::after) {
            EXPECT_EQ(expect_logs_hold_the_run(o), std::vector<std::string>{}) << o.out;
            EXPECT_EQ(drvtest::files_in(dir.file("tmp")), 0u);
            continue;
          }
          const std::string held = expect_the_temporary_log_named(o);
          expect_the_failure_held_once(o, held);
          EXPECT_EQ(krtest::count_of(held, k.error), 1) << held;
        }
      }
    }
  }
}

#ifdef KR_FAULTS
// In the fault-injection build, after a clean run, the opening of the log
// refused by the system (the first opening whose failure the log's opening
// reports, as on a folder whose disk is full), on the roads that name the
// log before the files of the run are known: the run stops before any
// output, the earlier log keeps its bytes or its deletion is said, and the
// temporary log is kept and named at the end.
class AFailedOpeningOfTheLog : public LogNotMade, public ::testing::WithParamInterface<int> {};

TEST_P(AFailedOpeningOfTheLog, KeepsTheTemporaryLogAndNamesIt) {
  const Road roads[] = {
      {"log file =", {"-cmf", "run.cmf"}, "log file = @ ;", ""},
      {"-sti, -log", {"-sti", "a.sti", "-log", "@"}, "", "cmf\nrun.cmf\n"},
      {"the options screen's log", {"-sti", "a.sti"}, "", "log\nb\n@\ncmf\nrun.cmf\n"},
  };
  const Road& r = roads[GetParam()];
  for (const char* program : kPrograms) {
    SCOPED_TRACE(std::string(program) + ": " + r.what);
    prepare(program, r, "x.log");
    const std::vector<std::string> a = args(r, "x.log");
    ASSERT_EQ(run_faulty(program, a, "count").code, 0);
    ASSERT_EQ(run_faulty(program, a, "count").code, 0);
    const auto clean = files();
    const std::string earlier = clean.at("x.log");
    const int opens = counted("open");
    bool found = false;
    for (int n = 1; n <= opens && !found; ++n) {
      for (const auto& [file, bytes] : clean) krtest::write_file(file, bytes);
      for (const auto& e : fs::directory_iterator(dir.file("tmp"))) fs::remove(e.path());
      const Outcome o = run_faulty(program, a, "open:" + std::to_string(n));
      // The opening of the log made, not the look at its name when named.
      if (!has_line(o.lines, "  **UNABLE TO OPEN NEW FILE 'x.log'.") ||
          !has_line(o.lines, "   (ERROR RETURN FROM ROUTINE: KRCRNF)"))
        continue;
      found = true;
      SCOPED_TRACE("open:" + std::to_string(n));
      expect_kept_on_the_temporary_log(o);
      if (fs::exists("x.log")) {
        EXPECT_EQ(krtest::read_file("x.log"), earlier);
      } else {
        EXPECT_TRUE(says(o.out, "   (Existing file 'x.log' has been deleted.)")) << o.out;
      }
      std::map<std::string, std::string> others = clean, after = files();
      others.erase("x.log");
      after.erase("x.log");
      expect_kept(others, after);
    }
    EXPECT_TRUE(found);
  }
}

INSTANTIATE_TEST_SUITE_P(Roads, AFailedOpeningOfTheLog, ::testing::Range(0, 3));

// In the fault-injection build, the first read of the run, that of the
// Stored-input file's or the Command file's creation information as it is
// opened, failed, with a log named on the command line and no earlier log:
// the Stored-input file named with -sti, one typed on the options screen,
// and the Command file named with -cmf. The run fails for
// its read, said once, and the log is made, holding every line of the run.
// (Either file once stayed open on the unit it gave back, and the log's
// opening there failed "Unit is already connected to a file".)
TEST_F(LogNotMade, AFailedFirstReadOfTheFileOfInputsLeavesItsUnitForTheLog) {
  struct Case {
    const char* what;
    std::vector<std::string> args;
    const char* typed;  // the answers at the terminal
  };
  const Case cases[] = {
      {"-sti", {"-sti", "a.sti", "-log", "x.log"}, ""},
      {"the options screen's sti", {"-log", "x.log"}, "sti\nb\na.sti\n"},
      {"-cmf", {"-cmf", "run.cmf", "-log", "x.log"}, ""},
  };
  for (const char* program : kPrograms) {
    for (const Case& c : cases) {
      SCOPED_TRACE(std::string(program) + ": " + c.what);
      example(program);
      krtest::write_file("run.cmf", replaced("log file", "")(krtest::read_file("run.cmf")));
      krtest::write_file("a.sti", "cmf\nrun.cmf\n");
      krtest::write_file("typed", c.typed);
      const Outcome o = run_faulty(program, c.args, "read:1", dir.file("typed"));
      EXPECT_EQ(o.code, 1) << o.out;
      EXPECT_TRUE(has_line(o.lines, drvtest::kFail)) << o.out;
      EXPECT_EQ(krtest::count_of(o.out, "(E--ERROR READING CREATION INFORMATION)"), 1) << o.out;
      EXPECT_FALSE(krtest::has(o.out, "Unit is already connected")) << o.out;
      EXPECT_FALSE(krtest::has(o.out, "Unable to open log file")) << o.out;
      EXPECT_TRUE(says(o.out, " (Output has also been written to log file 'x.log'.)")) << o.out;
      EXPECT_EQ(expect_logs_hold_the_run(o), std::vector<std::string>{"x.log"});
      EXPECT_EQ(drvtest::files_in(dir.file("tmp")), 0u);
    }
  }
}
#endif

}  // namespace
}  // namespace modeltest
