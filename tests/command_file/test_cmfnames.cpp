// The names of the files a Command file gives, entered in the register of
// the run's files as soon as it is read: what each statement names, read as
// the run takes the statement (a quoted name is one word), the shapes passed
// over without a word, the Display file entered as one the run may not make,
// and the refusals of a name that is already a file of the run.
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "cmf_fixture.h"
#include "command_file/cmfnames.h"
#include "kr_test.h"
#include "lifecycle/register.h"
#include "services/cmdline.h"
#include "tables/krcm.h"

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
// Nothing is printed, and the statements stay unprocessed.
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
      {{"files input = base.har ;"}, {{"data:INPUT", ""}}},
      {{"display file = <cmf>-views.dis ;"}, {{"display", "run-views.dis"}}},
      {{"log file = yes ;"}, {{"log", "run.log"}}},
      {{"log only = <cmf>-only.log ;"}, {{"log", "run-only.log"}}},
      // Both kinds of log statement: the option statements refuse the two.
      {{"log file = a.log ;", "log only = b.log ;"}, {{"log", ""}}},
      // The extra statements' files are entered by their own checker.
      {{"xfile XO \"in.har\" ;"}, {{"data:XO", ""}}},
      {{"eaa = no ;"},
       {{"work:el2", "run.el2"}, {"work:exs", "run.exs"}, {"work:inx", "run.inx"}, {"log", ""}, {"display", "run.dis"}}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.statements.front());
    lifecycle::reset_register();
    err.clear();
    const std::string out = enter(c.statements);
    ASSERT_EQ(err, "") << out;
    EXPECT_EQ(out, "");
    for (const auto& [key, name] : c.entered) EXPECT_EQ(lifecycle::registered_name(key), name) << key;
    // Only a look: the statements stay for the run to take.
    for (int n = 1; n <= cm.ncmst; ++n) EXPECT_GT(cm.cmst(n), 0) << n;
  }
  // A Command file whose name does not end in ".cmf" gives no name after it,
  // and a name with "<cmf>" is left without a word to the run, which refuses
  // it when it takes the statement.
  services::krbas1.cmffn = "commands.txt";
  lifecycle::reset_register();
  const std::string out =
      enter({"file input = <cmf>.har ;", "log file = yes ;", "display file = <cmf>.dis ;", "log only = <cmf>.log ;"});
  EXPECT_EQ(err, "");
  EXPECT_EQ(out, "");
  for (const char* key : {"data:INPUT", "display", "work:el2", "log"}) EXPECT_EQ(lifecycle::registered_name(key), "");
}

// A Command file as the user writes it, read by the run's reader: a quoted
// name with blanks (the ";" right after it) is one name, the name the run
// takes when it takes the statement.
TEST_F(CmfNames, AQuotedNameIsOneName) {
  services::krbas1.cmffn = "run.cmf";
  struct Case {
    const char* text;
    const char* key;
    const char* name;
  };
  const std::vector<Case> cases = {
      {"file SETS = \"my sets.har\";\n", "data:SETS", "my sets.har"},
      {"file VIEWS = \"<cmf> views.har\" ;\n", "data:VIEWS", "run views.har"},
      {"display file = \"my run.dis\";\n", "display", "my run.dis"},
      {"log file = \"my run.log\";\n", "log", "my run.log"},
      {"log only = \"<cmf> only.log\" ;\n", "log", "run only.log"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    const cftest::ReadResult r = cftest::read_cmf(c.text);
    ASSERT_EQ(r.store_err, "") << r.store_out;
    lifecycle::reset_register();
    err.clear();
    const std::string out = krtest::capture([&] { command_file::enter_statement_names(tables::krcm, err); });
    ASSERT_EQ(err, "") << out;
    EXPECT_EQ(lifecycle::registered_name(c.key), c.name);
  }
}

// The Display file the Command file names is entered before the run knows
// whether it makes one: a data file of its name (read or written) is not
// refused by it, every other file is, until it leaves the register or the
// run names it as the Display file it makes.
TEST_F(CmfNames, TheDisplayFileRefusesNoDataFileUntilTheRunMakesIt) {
  services::krbas1.cmffn = "run.cmf";
  lifecycle::reset_register();
  enter({"display file = d.dis ;"});
  ASSERT_EQ(err, "");
  for (const Role role : {Role::data, Role::input, Role::output}) {
    lifecycle::name_file("data:SETS", role, "Data", "d.dis", false, "TEST", err);
    EXPECT_EQ(err, "");
  }
  lifecycle::forget_file("data:SETS");
  std::string out = krtest::capture([&] { lifecycle::name_file("log", Role::log, "Log", "d.dis", false, "TEST", err); });
  EXPECT_EQ(err, "E-Log file is same as for another file");
  EXPECT_TRUE(krtest::has(out, "is the same file as 'd.dis', the run's Display file.")) << out;

  // The run makes no Display file: a log may take the name.
  err.clear();
  lifecycle::forget_provisional("display");
  EXPECT_EQ(lifecycle::registered_name("display"), "");
  lifecycle::name_file("log", Role::log, "Log", "d.dis", false, "TEST", err);
  EXPECT_EQ(err, "");

  // The run makes it: named again, it is refused with the input of its name,
  // and stays when the provisional entries go.
  lifecycle::reset_register();
  enter({"display file = d.dis ;"});
  lifecycle::name_file("data:SETS", Role::input, "Data", "d.dis", false, "TEST", err);
  ASSERT_EQ(err, "");
  out = krtest::capture([&] { lifecycle::name_file("display", Role::display, "Display", "d.dis", false, "TEST", err); });
  EXPECT_EQ(err, "E-Display file is same as for another file");
  EXPECT_TRUE(krtest::has(out, "is the same file as 'd.dis', which the run reads.")) << out;
  err.clear();
  lifecycle::reset_register();
  enter({"display file = d.dis ;"});
  lifecycle::name_file("display", Role::display, "Display", "d.dis", false, "TEST", err);
  lifecycle::forget_provisional("display");
  EXPECT_EQ(lifecycle::registered_name("display"), "d.dis");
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
    if (*c.log) {
      EXPECT_EQ(lifecycle::registered_name("log"), "");
    }
  }
}

}  // namespace
