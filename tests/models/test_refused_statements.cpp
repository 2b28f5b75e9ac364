// ledora run as a real process on its example with a statement of the
// Command file refused: which later extra statements are reported after an
// extra statement is refused, and a "log file" statement under a log that
// the command line names; beside them, the -log road that works on the
// example.
#include <gtest/gtest.h>

#include <regex>
#include <set>
#include <string>
#include <vector>

#include "example_dir.h"
#include "kr_test.h"
#include "run_process.h"

namespace modeltest {
namespace {

using drvtest::has_line;
using drvtest::Outcome;

class RefusedStatements : public ExampleDir {
 protected:
  void SetUp() override {
    ExampleDir::SetUp();
    example("ledora");
  }
  // The example's Command file with the lines added at its end; the
  // example's own has eight statements, so the first added is number 9.
  void add(const std::string& lines) {
    krtest::write_file(dir.file("run.cmf"), krtest::read_file(dir.file("run.cmf")) + lines);
  }
};

// The numbers of the statements reported with a syntax or semantic error.
std::set<int> reported(const Outcome& r) {
  static const std::regex report("^ *%% (Syntax|Semantic) error in Command file statement number ([0-9]+) near");
  std::set<int> numbers;
  std::smatch m;
  for (const auto& l : r.lines)
    if (std::regex_search(l, m, report)) numbers.insert(std::stoi(m[2]));
  return numbers;
}

// Once an extra statement is refused, a later xset is still checked (its
// own mistakes are reported) but makes no set: a later statement that uses
// that set is refused "Unknown set.", although it is right as written. Later
// xfile statements still make their files. Every mistake is reported and the
// run stops at the end of the checking, before any data file is made.
TEST_F(RefusedStatements, ExtraStatementsAfterARefusedOne) {
  struct Case {
    const char* what;
    std::string lines;
    std::set<int> numbers;  // the statements reported
  };
  const std::vector<Case> cases = {
      {"an xset and its subset after a refused xdisplay",
       "xdisplay GDPEXPP ;\n"
       "xset FLOWS # Trade flows # (exports, imports) ;\n"
       "xsubset FLOWS is subset of GDPEXPITEM ;\n",
       {9, 11}},
      {"the refused xdisplay after them",
       "xset FLOWS # Trade flows # (exports, imports) ;\n"
       "xsubset FLOWS is subset of GDPEXPITEM ;\n"
       "xdisplay GDPEXPP ;\n",
       {11}},
      {"a file, a write to it and sets after a refused xdisplay",
       "xdisplay GDPEXPP ;\n"
       "xfile (new) XTRA \"extra.har\" ;\n"
       "xwrite VKB to file XTRA header \"XVKB\" ;\n"
       "xset FLOWS (exports, imports) ;\n"
       "xset DOMEST = GDPEXPITEM - FLOWS ;\n"
       "xset PAIR (a, b, A) ;\n"
       "xdisplay (all,r,REG)(all,p,FLOWS) GDPEXP(r,p) ;\n",
       {9, 13, 14, 15}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    example("ledora");
    add(c.lines);
    const Outcome r = run("ledora", {"-cmf", "run.cmf"});
    EXPECT_EQ(r.code, 1) << r.out;
    EXPECT_EQ(reported(r), c.numbers) << r.out;
    EXPECT_TRUE(has_line(r.lines, "  %% Stopping because errors have been found in")) << r.out;
    EXPECT_FALSE(std::filesystem::exists(dir.file("extra.har")));
    EXPECT_FALSE(std::filesystem::exists(dir.file("run-views.har")));
  }
}

// The statements of the first case are right as written: without the
// refused xdisplay the run makes the set and its subset relation.
TEST_F(RefusedStatements, TheSameStatementsWithoutTheRefusedOne) {
  add("xdisplay GDPEXP ;\n"
      "xset FLOWS # Trade flows # (exports, imports) ;\n"
      "xsubset FLOWS is subset of GDPEXPITEM ;\n");
  const Outcome r = run("ledora", {"-cmf", "run.cmf"});
  EXPECT_EQ(r.code, 0) << r.out;
  EXPECT_TRUE(reported(r).empty()) << r.out;
  EXPECT_TRUE(has_line(r.lines, " 'FLOWS' as a subset of 'GDPEXPITEM'")) << r.out;
}

// The example's Command file has "log file = yes;": with -log on the command
// line the statement is refused, and the line after the refusal names it.
TEST_F(RefusedStatements, LogStatementUnderTheLogOfTheCommandLine) {
  const Outcome r = run("ledora", {"-cmf", "run.cmf", "-log", "x.log"});
  EXPECT_EQ(r.code, 1) << r.out;
  const std::vector<std::string> both = {
      "  %% LOG file command invalid since a log file is already open..",
      "   \"log file = yes ;\" is refused: the log named on the command line is in use."};
  std::size_t k = 0;
  while (k < r.lines.size() && r.lines[k] != both[0]) ++k;
  ASSERT_LT(k + 1, r.lines.size()) << r.out;
  EXPECT_EQ(r.lines[k + 1], both[1]) << r.out;
  EXPECT_TRUE(has_line(r.lines, "   (E-Log command invalid)")) << r.out;
  // The log of the command line holds them too; the statement's is not made.
  const std::vector<std::string> log = krtest::lines(krtest::read_file(dir.file("x.log")));
  for (const auto& l : both) EXPECT_TRUE(has_line(log, l)) << l;
  EXPECT_FALSE(std::filesystem::exists(dir.file("run.log")));
}

// -log on a copy of the example's Command file without its log statement:
// %cmf names the log after the Command file.
TEST_F(RefusedStatements, LogOfTheCommandLineOnACommandFileWithoutLogStatement) {
  std::string plain;
  for (const auto& l : krtest::lines(krtest::read_file(dir.file("run.cmf"))))
    if (l.rfind("log file", 0) != 0) plain += l + "\n";
  krtest::write_file(dir.file("plain.cmf"), plain);
  const Outcome r = run("ledora", {"-cmf", "plain.cmf", "-log", "%cmf"});
  EXPECT_EQ(r.code, 0) << r.out;
  EXPECT_TRUE(has_line(r.lines, " (Output has also been written to log file 'plain.log'.)")) << r.out;
  const std::string log = krtest::read_file(dir.file("plain.log"));
  EXPECT_TRUE(krtest::has(log, "(The program has completed without error.)")) << log;
  EXPECT_FALSE(std::filesystem::exists(dir.file("run.log")));
}

}  // namespace
}  // namespace modeltest
