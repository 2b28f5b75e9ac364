// The option statements of the Command file that act in a run of ledora,
// each shown by what it changes: the same run without the statement does
// not show it. The statements that matter only to a simulation are shown at
// library level in the driver's and run-files' tests.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>

#include "header_array/ha_put7.h"
#include "program_run.h"

namespace modeltest {
namespace {

namespace fs = std::filesystem;
using drvtest::has_line;
using drvtest::has_line_starting;
using drvtest::Outcome;

class LedoraSettings : public ProgramRun {
 protected:
  LedoraSettings() : ProgramRun("ledora") {}
  std::string file(const std::string& name) { return fs::exists(dir.file(name)) ? krtest::read_file(dir.file(name)) : ""; }
  // The header of basedata.har written again with the same values and the
  // labels of its one argument set, under another set name.
  void replace_labelled(const std::string& header, const std::string& set_name) {
    Arr a = get("basedata.har", header);
    const std::vector<std::string> names = read_names(dir.file("sets.har"), "H1", err);
    const std::vector<std::string> sets = {kr::pad(set_name, 12)};
    std::vector<std::string> elements;
    for (const std::string& n : names) elements.push_back(kr::pad(n, 12));
    const std::vector<int> per = {int(elements.size())}, elad = {1};
    const header_array::LabelsOut L{.flag_dim = 1, .acdim = 1, .coef_name = kr::pad(header, 12), .flag_elements = 1,
                                    .set_names = sets, .codes = "k", .per_dim = per, .elad = elad,
                                    .elements = elements};
    const std::vector<float> v(a.v.begin(), a.v.end());
    const header_array::Dims7 d{int(v.size()), 1, 1, 1, 1, 1, 1}, f{1, 1, 1, 1, 1, 1, 1};
    const std::string with = dir.file("with.har");
    int unit = 0, ok = 0;
    services::krunit("new", unit, err);
    lifecycle::opflpn(unit, with, "new", "header", ok, err);
    krtest::capture([&] { header_array::put7re(unit, kr::pad(header, 4), v, d, f, d, &L, "relabelled", 8000, 0, err); });
    services::fio::close(unit);
    services::krunit("end", unit, err);
    axtest::replace_header(dir.file("basedata.har"), kr::pad(header, 4), with);
  }
  bool file_has_line(const std::string& name, const std::string& line) {
    for (const std::string& l : krtest::lines(file(name)))
      if (l == line) return true;
    return false;
  }
};

// What a statement changes: shows() holds after the run with the statement
// and not after the same run without it.
struct Effect {
  const char* statement;
  std::string context;                  // further lines of the Command file, in both runs
  std::function<void()> spoil;          // a change of the data base, in both runs (may be empty)
  std::function<bool(const Outcome&)> shows;
};

TEST_F(LedoraSettings, OptionStatementsThatActInARun) {
  const std::string example = krtest::read_file(dir.file("run.cmf"));
  // The capital stock labelled with another set of the model (of the same
  // size) than its own.
  auto relabel = [this] { replace_labelled("VKB", "ENDW_COMM"); };
  // Private consumption too large for single precision: its sums overflow.
  auto overflow = [this] {
    Arr a = get("basedata.har", "VDPA");
    replace_matrix("VDPA", std::vector<float>(a.v.size(), 3.0e38f), a.n[0], a.n[1]);
  };
  const std::string terminal_matrix = "xwrite GDPEXP to terminal ;\n";
  const std::string summary_matrix = "xwrite GDPEXP to file SUMMARY ;\n";
  const std::vector<Effect> effects = {
      {"CPU = yes ;", "", nullptr,
       [](const Outcome& r) { return has_line_starting(r.lines, "  [CPU for all of this 1-step calculation is "); }},
      {"EAA = no ;", "", nullptr, [](const Outcome& r) { return !has_line(r.lines, " Reading 'VKB'"); }},
      {"NDS = yes ;", "", nullptr, [this](const Outcome&) { return !fs::exists(dir.file("run.dis")); }},
      {"NWR = yes ;", "", nullptr, [this](const Outcome&) { return !fs::exists(dir.file("run-views.har")); }},
      {"display width = 120 ;", "", nullptr,
       [this](const Outcome&) {
         for (const std::string& l : krtest::lines(file("run.dis")))
           if (l.size() > 80) return true;
         return false;
       }},
      {"display length = 30 ;", "", nullptr,
       [this](const Outcome&) { return file_has_line("run.dis", "Page 2 of this Display file"); }},
      {"display decimals = 2 ;", "", nullptr,
       [this](const Outcome&) { return file("run.dis").find(".000000") == std::string::npos; }},
      {"DPN = no ;", "", nullptr,
       [this](const Outcome&) {
         return file_has_line("run.dis", "Page 1 of Display of (all of) 'GDPEXP(REG,GDPEXPITEM)'.");
       }},
      {"D1C = yes ;", "xdisplay VKB ;\n", nullptr,
       [this](const Outcome&) { return file_has_line("run.dis", "  COLUMN                1"); }},
      {"DOI = yes ;", "xdisplay SIGNTR ;\n", nullptr,
       [this](const Outcome&) { return file("run.dis").find("ROWS ARE IDENTICAL") == std::string::npos; }},
      {"TWC = yes ;", terminal_matrix, nullptr, [](const Outcome& r) { return has_line(r.lines, "  3 5  real col_order;"); }},
      {"NEL = yes ;", summary_matrix, nullptr,
       [this](const Outcome&) { return file("run-summary.txt").find("!%2=") == std::string::npos; }},
      // Arrays are stored in full unless sparse writing is asked for; the
      // marks of negative values (all 0 in the example) then go sparse.
      {"WHS = yes ;", "", nullptr,
       [this](const Outcome&) {
         std::string e;
         return storage_of(dir.file("run-checks.har"), "EVOA", e) == "SPSE";
       }},
      {"ESH = yes ;", "WHS = yes ;\n", nullptr,
       [](const Outcome& r) { return has_line(r.lines, "  [Writing sparse header \"RTGI\".]"); }},
      {"share_memory = yes ;", "", nullptr,
       [](const Outcome& r) { return has_line(r.lines, "  [Memory sharing not relevant since not doing"); }},
      {"check-on-read sets = yes ;", "", relabel, [](const Outcome& r) { return r.code == 1; }},
      {"check-on-read sets = no ;", "", relabel,
       [](const Outcome& r) { return !has_line(r.lines, " (%%WARNING. Set info mismatch reading from header 'VKB')"); }},
      {"check-on-read all = no ;", "", relabel,
       [](const Outcome& r) { return !has_line(r.lines, " (%%WARNING. Set info mismatch reading from header 'VKB')"); }},
      {"arithmetic problems = warn ;", "", overflow, [](const Outcome& r) { return r.code == 0; }},
      {"set elements read style = flexible ;", "", [this] {
         const std::string with = axtest::strings_file(dir.file("with.har"), "H1  ", {"1st", "2nd", "3rd"}, 12);
         axtest::replace_header(dir.file("sets.har"), "H1  ", with);
       },
       [](const Outcome& r) { return !has_line(r.lines, "   (E-Illegal element name (FENRO style))"); }},
      {"range test initial values = yes ;", "", [this] {
         Arr a = get("basedata.har", "VST");
         std::vector<float> v(a.v.begin(), a.v.end());
         v[0] = -1.0f;
         replace_matrix("VST", v, a.n[0], a.n[1]);
       },
       [](const Outcome& r) { return r.code == 1; }},
  };
  for (const Effect& e : effects) {
    SCOPED_TRACE(e.statement);
    for (const bool with : {false, true}) {
      copy_example();
      if (e.spoil) e.spoil();
      ASSERT_EQ(err, "");
      krtest::write_file(dir.file("run.cmf"), example + e.context + (with ? std::string(e.statement) + "\n" : ""));
      const Outcome r = run();
      EXPECT_EQ(e.shows(r), with) << (with ? "with" : "without") << " the statement\n" << r.out;
    }
  }
}

// The command-line options that act in a run of ledora, against the same
// run without them; those that stand in place of solution-method
// statements act only in a simulation (tests/driver).
TEST_F(LedoraSettings, CommandLineOptionsThatActInARun) {
  struct Case {
    std::vector<std::string> options;
    std::function<bool(const Outcome&)> shows;
  };
  const Case cases[] = {
      {{"-shm"}, [](const Outcome& r) { return has_line(r.lines, "  [Memory sharing not relevant since not doing"); }},
      {{"-deb=81"}, [](const Outcome& r) { return drvtest::has_line_starting(r.lines, "  NEXFL="); }},
      {{"-m28", "-tr"},
       [](const Outcome& r) { return r.code == 1 && has_line(r.lines, "   (E-Cannot LU decomp tranpose if using MA28)"); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.options.front());
    for (const bool with : {false, true}) {
      copy_example();
      std::vector<std::string> args = {"-cmf", "run.cmf"};
      if (with) args.insert(args.end(), c.options.begin(), c.options.end());
      const Outcome r = drvtest::run(std::string(KR_MODELS_DIR) + "/ledora/ledora", args, dir.file("tmp"));
      EXPECT_EQ(c.shows(r), with) << (with ? "with" : "without") << " the options\n" << r.out;
    }
  }
}

// The log statements: where the run's output goes.
TEST_F(LedoraSettings, LogStatements) {
  std::string example = krtest::read_file(dir.file("run.cmf"));
  const std::size_t at = example.find("log file = yes;");
  ASSERT_NE(at, std::string::npos);
  example.erase(at, std::string("log file = yes;").size());
  struct Case {
    const char* statement;
    const char* log;     // the log file expected, nullptr: none
    bool terminal_body;  // the body of the run on the terminal
  };
  const Case cases[] = {
      {"", nullptr, true},
      {"log file = yes ;", "run.log", true},
      {"log file = mine.log ;", "mine.log", true},
      {"log only = yes ;", "run.log", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.statement);
    copy_example();
    krtest::write_file(dir.file("run.cmf"), example + c.statement + "\n");
    const Outcome r = run();
    ASSERT_EQ(r.code, 0) << r.out;
    for (const char* log : {"run.log", "mine.log"}) {
      const bool expected = c.log != nullptr && std::string(c.log) == log;
      EXPECT_EQ(fs::exists(dir.file(log)), expected) << log;
      if (expected) {
        EXPECT_NE(file(log).find("Reading 'VKB'"), std::string::npos) << log;
      }
    }
    EXPECT_EQ(has_line(r.lines, " Reading 'VKB'"), c.terminal_body) << r.out;
  }
}

}  // namespace
}  // namespace modeltest
