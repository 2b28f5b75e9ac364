// The names of the files a Command file gives, entered in the register of
// the run's files as soon as it is read: what each statement names, the
// shapes passed over, and the refusals of a name that is already a file of
// the run.
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "cmf_fixture.h"
#include "command_file/cmfnames.h"
#include "kr_test.h"
#include "lifecycle/register.h"
#include "services/cmdline.h"

namespace {

using cftest::fill_store;
using lifecycle::Role;

class CmfNames : public krtest::RunTest {
 protected:
  krtest::TempDir dir;
  tables::krcm_t cm;
  std::string err;
  // Enters the names of the statements; the output printed.
  std::string enter(const std::vector<std::string>& statements) {
    fill_store(cm, statements);
    return krtest::capture([&] { command_file::enter_statement_names(cm, err); });
  }
};

// Each statement's file under its key: "<cmf>" replaced, quotes taken off,
// the Display file after the Command file unless one is named, the work
// files after the Command file; statements of other shapes enter nothing.
TEST_F(CmfNames, EachStatementNamesItsFile) {
  services::krbas1.cmffn = "run.cmf";
  // A long statement of many words among the others.
  std::string xset = "xset BIG (";
  for (int e = 1; e <= 2000; ++e) xset += " e" + std::to_string(e) + ",";
  xset += " e2001 ) ;";
  struct Case {
    std::vector<std::string> statements;
    std::map<std::string, std::string> entered;  // key -> name ("" none)
  };
  const std::vector<Case> cases = {
      {{"file input = base.har ;"}, {{"data:INPUT", "base.har"}, {"display", "run.dis"}}},
      {{"FILE Input = \"my.har\" ;"}, {{"data:INPUT", "my.har"}}},
      {{"file input = <cmf>.har ;", xset}, {{"data:INPUT", "run.har"}}},
      {{"file input = base.har more ;"}, {{"data:INPUT", ""}}},
      {{"file input base.har ;"}, {{"data:INPUT", ""}}},
      {{"files input = base.har ;"}, {{"data:INPUT", ""}}},
      {{"display file = <cmf>-views.dis ;"}, {{"display", "run-views.dis"}}},
      {{"xfile (new, text, sse, separator = \")\") XT \"<cmf>.csv\" # a label # ;"}, {{"data:XT", "run.csv"}}},
      {{"xfile XO \"in.har\" ;"}, {{"data:XO", "in.har"}}},
      {{"xfile (new) XN ;", "file XN = named.har ;"}, {{"data:XN", "named.har"}}},
      {{"xfile (new, text) XQ \"unclosed ;"}, {{"data:XQ", ""}}},
      {{"log file = yes ;"}, {{"log", "run.log"}}},
      {{"log only = <cmf>-only.log ;"}, {{"log", "run-only.log"}}},
      {{"eaa = no ;"},
       {{"work:el2", "run.el2"}, {"work:exs", "run.exs"}, {"work:inx", "run.inx"}, {"log", ""}, {"display", "run.dis"}}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.statements.front());
    lifecycle::reset_register();
    err.clear();
    const std::string out = enter(c.statements);
    ASSERT_EQ(err, "") << out;
    for (const auto& [key, name] : c.entered) EXPECT_EQ(lifecycle::registered_name(key), name) << key;
  }
  // A Command file whose name does not end in ".cmf" gives no name after it.
  services::krbas1.cmffn = "commands.txt";
  lifecycle::reset_register();
  enter({"file input = <cmf>.har ;", "log file = yes ;"});
  EXPECT_EQ(err, "");
  for (const char* key : {"data:INPUT", "display", "work:el2", "log"}) EXPECT_EQ(lifecycle::registered_name(key), "");
}

// A name that is already a file of the run is refused as it is entered: a
// log named before (on the command line) is refused itself and never made;
// a data file named as the Command file or a work file is refused.
TEST_F(CmfNames, ANameOfTheRunIsRefused) {
  services::krbas1.cmffn = "run.cmf";
  krtest::write_file("run.cmf", "statements\n");
  struct Case {
    const char* log;  // a log named for later ("" none)
    std::vector<std::string> statements;
    const char* error;
    const char* says;
  };
  const std::vector<Case> cases = {
      {"run.dis", {"file input = base.har ;"}, "E-Log file is same as for another file",
       "is the same file as 'run.dis', the run's Display file."},
      {"./x.har", {"xfile (new) XTRA \"x.har\" ;"}, "E-Log file is same as for another file",
       "is the same file as 'x.har', which the run writes."},
      {"run.exs", {"eaa = no ;"}, "E-Log file is same as for another file",
       "is the same file as 'run.exs', a work file of the run."},
      {"", {"file VIEWS = ./run.cmf ;"}, "E-Data file is same as for another file",
       "is the same file as 'run.cmf', the run's Command file."},
      {"", {"file VIEWS = run.inx ;"}, "E-Data file is same as for another file",
       "is the same file as 'run.inx', a work file of the run."},
      {"", {"file BASEDATA = data.har ;", "log file = data.har ;"}, "E-Data file is same as for another file",
       "is the same file as 'data.har', the run's log file."},
      {"", {"display file = <cmf>.log ;", "log file = yes ;"}, "E-Display file is same as for another file",
       "is the same file as 'run.log', the run's log file."},
      // Two data files, or a data file and the Display file, are left to the
      // naming of the data files.
      {"", {"file SETS = d.har ;", "file BASEDATA = d.har ;", "display file = d.har ;"}, "", ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.statements.back());
    lifecycle::reset_register();
    err.clear();
    if (*c.log) lifecycle::name_file("log", Role::log, "Log", c.log, true, "TEST", err);
    ASSERT_EQ(err, "");
    const std::string out = enter(c.statements);
    EXPECT_EQ(err, c.error) << out;
    EXPECT_TRUE(krtest::has(out, c.says)) << out;
    if (*c.log) EXPECT_EQ(lifecycle::registered_name("log"), "");
  }
}

}  // namespace
