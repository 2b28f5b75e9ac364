// The readings of the file names that statements give, shared by the
// modules that take the statements and the early look at the Command file:
// what each gives, the faults they leave to the statement's own refusal
// (nothing printed, nothing marked), and krreps's refusals of the same names.
#include <string>
#include <vector>

#include "cmf_fixture.h"
#include "command_file/access.h"
#include "command_file/stmtnames.h"
#include "kr_test.h"
#include "tables/krcm.h"

namespace {

using namespace command_file;
using Fault = GivenName::Fault;

class StatementNames : public krtest::RunTest {
 protected:
  tables::krcm_t cm;
  std::string err;
  const CmfStem stem{1, "run"};
  const CmfStem none{};
};

TEST_F(StatementNames, AWordGivesItsName) {
  struct Case {
    std::string word;
    bool stem;
    std::string name;
    Fault fault;
  };
  const std::vector<Case> cases = {
      {"base.har", true, "base.har", Fault::none},
      {"\"my base.har\"", true, "my base.har", Fault::none},
      {"\"<CMF> views.har\"", true, "run views.har", Fault::none},
      {"<cmf>.har", false, "", Fault::cmf_not_allowed},
      {"plain.har", false, "plain.har", Fault::none},
      {std::string(1025, 'n'), true, "", Fault::too_long},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.word.substr(0, 30));
    const GivenName g = given_name(c.word, c.stem ? stem : none);
    EXPECT_EQ(g.name, c.name);
    EXPECT_EQ(g.fault, c.fault);
  }
  // A name of 1024 characters made longer by the replacement.
  std::string long_name = "<cmf>" + std::string(1019, 'n');
  EXPECT_EQ(given_name(long_name, CmfStem{1, std::string(10, 'r')}).fault, Fault::too_long);
  // Refused as krreps refuses the name.
  const std::string out =
      krtest::capture([&] { refuse_given_name(given_name("<cmf>.har", none), "the Display file", err); });
  EXPECT_EQ(err, "E-<cmf> replacement not allowed here");
  EXPECT_TRUE(krtest::has(out, "You are not allowed to use \"<cmf>\" as a replacement string in your")) << out;
  err.clear();
  krtest::capture([&] { krreps("cmf", 1, std::string(10, 'r'), long_name, err); });
  EXPECT_EQ(err, "E-Parameter value problem");
}

// Each statement's name as the run takes it, found among the unprocessed
// statements only, and none marked by the reading.
TEST_F(StatementNames, EachStatementsName) {
  cftest::fill_store(cm, {"file SETS = \"my sets.har\" ;", "display file = \"<cmf> b.dis\" ;", "log only = yes ;",
                          "file VIEWS = <cmf>-views.har ;"});
  FileStatement f = read_file_statement(1, cm, stem, err);
  EXPECT_EQ(f.lname, "SETS");
  EXPECT_EQ(f.name.name, "my sets.har");
  f = read_file_statement(4, cm, none, err);
  EXPECT_EQ(f.lname, "VIEWS");
  EXPECT_EQ(f.name.fault, Fault::cmf_not_allowed);
  EXPECT_EQ(read_file_statement(1, cm, stem, err).name.fault, Fault::none);

  DisplayName d = display_file_name(cm, stem, err);
  EXPECT_TRUE(d.found);
  EXPECT_EQ(d.name.name, "run b.dis");
  LogName l = log_file_name(cm, stem, err);
  EXPECT_TRUE(l.found);
  EXPECT_EQ(l.mode, 'l');
  EXPECT_EQ(l.name.name, "run.log");
  EXPECT_EQ(log_file_name(cm, none, err).name.fault, Fault::yes_not_allowed);
  EXPECT_EQ(err, "");
  for (int n = 1; n <= cm.ncmst; ++n) EXPECT_GT(cm.cmst(n), 0);

  // A statement taken already is not the one looked at: the Display file
  // after the Command file; the log statement gone.
  cm.cmst(2) = -cm.cmst(2);
  cm.cmst(3) = -cm.cmst(3);
  d = display_file_name(cm, stem, err);
  EXPECT_FALSE(d.found);
  EXPECT_EQ(d.name.name, "run.dis");
  EXPECT_EQ(display_file_name(cm, none, err).name.name, "");
  EXPECT_FALSE(log_file_name(cm, stem, err).found);
  EXPECT_EQ(find_statement("file", cm), 1);
  EXPECT_EQ(find_statement("file", cm, 1), 4);
  EXPECT_EQ(find_statement("file", cm, 4), 0);

  // Both log statements: none read (the option statements refuse the two).
  cftest::fill_store(cm, {"log file = a.log ;", "log only = b.log ;"});
  EXPECT_FALSE(log_file_name(cm, stem, err).found);
}

// A name longer than the field that holds it is too long, never cut: a
// value word that cmpsc reads into 256 characters (the Display file, the
// log; its quotes counted), a file statement's 512, and a name that the
// replacement of "<cmf>" makes longer than 512. A name of exactly its
// field's length is the name given.
TEST_F(StatementNames, ANameLongerThanItsFieldIsTooLongNeverCut) {
  const std::string f247(247, 'f');
  struct Case {
    std::string what;
    std::string statement;
    CmfStem stem;
    std::string name;  // "" too long
    std::size_t most;
  };
  const std::vector<Case> cases = {
      {"display: 256", "display file = " + std::string(256, 'd') + " ;", stem, std::string(256, 'd'), 0},
      {"display: 260, its first 256 another file", "display file = " + f247 + "/keep.txt.dis ;", stem, "", 256},
      {"display: 256 quoted", "display file = \"" + std::string(254, 'd') + "\" ;", stem, std::string(254, 'd'), 0},
      {"display: 257 quoted", "display file = \"" + std::string(255, 'd') + "\" ;", stem, "", 256},
      {"display: <cmf> made 512", "display file = <cmf>" + std::string(250, 'd') + " ;",
       CmfStem{1, std::string(262, 'r')}, std::string(262, 'r') + std::string(250, 'd'), 0},
      {"display: <cmf> made 513", "display file = <cmf>" + std::string(250, 'd') + " ;",
       CmfStem{1, std::string(263, 'r')}, "", 512},
      {"log file: 256", "log file = " + std::string(256, 'l') + " ;", stem, std::string(256, 'l'), 0},
      {"log file: 260", "log file = " + f247 + "/keep.txt.log ;", stem, "", 256},
      {"log only: 257", "log only = " + std::string(257, 'l') + " ;", stem, "", 256},
      {"file: 512", "file SETS = " + std::string(512, 's') + " ;", stem, std::string(512, 's'), 0},
      {"file: 513", "file SETS = " + std::string(513, 's') + " ;", stem, "", 512},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    cftest::fill_store(cm, {c.statement});
    GivenName g;
    if (c.statement.rfind("display", 0) == 0)
      g = display_file_name(cm, c.stem, err).name;
    else if (c.statement.rfind("log", 0) == 0)
      g = log_file_name(cm, c.stem, err).name;
    else
      g = read_file_statement(1, cm, c.stem, err).name;
    EXPECT_EQ(err, "");
    EXPECT_EQ(g.name, c.name);
    EXPECT_EQ(g.fault, c.name.empty() ? Fault::too_long : Fault::none);
    EXPECT_EQ(g.most, c.most);
  }

  // The refusal says whose name is too long and how long it may be.
  cftest::fill_store(cm, {"display file = " + f247 + "/keep.txt.dis ;"});
  const GivenName g = display_file_name(cm, stem, err).name;
  const std::string out = krtest::capture([&] { refuse_given_name(g, "the Display file", err); });
  EXPECT_EQ(err, "E-File name too long");
  EXPECT_TRUE(cftest::has_line(out, "  %% The file name given for the Display file is too long.")) << out;
  EXPECT_TRUE(cftest::has_line(out, "   (It can have at most 256 characters.)")) << out;
}

// A single statement that names a file, taken as cmpsc takes it: marked
// taken, its word as written and its name read whole; a repeat refused as
// cmpsc refuses it; absent, nothing found.
TEST_F(StatementNames, TakingAStatementThatNamesAFile) {
  const std::string word = "\"<cmf>-" + std::string(300, 'c') + ".svi\"";
  cftest::fill_store(cm, {"CPU = yes ;", "SVI file = " + word + " ;"});
  NameStatement s = take_name_statement("SVI file =", 4, stem, cm, err);
  EXPECT_EQ(err, "");
  EXPECT_TRUE(s.found);
  EXPECT_EQ(s.word, word);
  EXPECT_EQ(s.name.fault, Fault::too_long);
  EXPECT_EQ(s.name.most, 256u);
  EXPECT_LT(cm.cmst(2), 0);
  EXPECT_GT(cm.cmst(1), 0);
  EXPECT_FALSE(take_name_statement("SVI file =", 4, stem, cm, err).found);

  cftest::fill_store(cm, {"BCV file = <cmf>.bcv ;"});
  s = take_name_statement("BCV file =", 4, stem, cm, err);
  EXPECT_EQ(s.name.name, "run.bcv");
  EXPECT_EQ(s.word, "<cmf>.bcv");

  cftest::fill_store(cm, {"BCV file = a.bcv ;", "BCV file = b.bcv ;"});
  krtest::capture([&] { take_name_statement("BCV file =", 4, stem, cm, err); });
  EXPECT_EQ(err, "E-Repeated command not allowed here");
}

}  // namespace
