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
  const std::string out = krtest::capture([&] { refuse_given_name(given_name("<cmf>.har", none), err); });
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

}  // namespace
