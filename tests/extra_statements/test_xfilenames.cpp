// The names of the xfile statements of a Command file, looked at as soon as
// it is read: each statement read as the checker reads it (the same names,
// the same statements refused), without a word and without a change to the
// checker's state, and entered in the register of the run's files; the names
// a refused statement gives too, till the checker refuses it.
#include <string>
#include <vector>

#include "extra_statements/filestmt.h"
#include "extra_statements/xfilenames.h"
#include "lifecycle/register.h"
#include "services/cmdline.h"
#include "tables/pvinc5.h"
#include "tables/stores.h"
#include "xs_fixture.h"

namespace {

using namespace extra_statements;
using lifecycle::Role;

class XfileNamesTest : public xstest::XsTest {
 protected:
  // What the look finds in the statements, with what it printed.
  std::vector<XfileStatement> look(const std::vector<std::string>& statements, std::string& out) {
    use(statements);
    std::vector<XfileStatement> looks;
    std::string err;
    out = krtest::capture([&] { looks = xfile_names(cm, err); });
    EXPECT_EQ(err, "");
    return looks;
  }
};

// Every statement the checker accepts is sound, read with the names the
// checker enters in the file table; every one it refuses is not, quietly;
// the statements stay unprocessed and the checker's state is as it was.
TEST_F(XfileNamesTest, TheLookReadsAsTheChecker) {
  const std::string actual41(41, 'a');
  const std::vector<std::string> statements = {
      "xfile out \"out.har\" ;",
      "xfile (new, text) Out2 ;",
      "xfile (NEW, TEXT, SSE, SEPARATOR = \")\") XT \"<cmf>.csv\" # a label # ;",
      "xfile (new,text,spreadsheet,separator=\"tAb\") f ;",
      "xfile (new, gams) g #Some results# \"g.gdx\" ;",
      "xfile (header, old) h \"h.har\" #x# ;",
      "xfile (new) XB #extra views# \"my extra.har\" ;",
      "xfile (gams) f \"f.gdx\" ;",
      "xfile (for_updates) f \"u.har\" ;",
      "xfile (old, new) f \"n.har\" ;",
      "xfile 12 \"n.har\" ;",
      "xfile f \"" + actual41 + "\" ;",
      "xfile f \"  x.har\" ;",
      "xfile f \"a.har\" \"b.har\" ;",
      "xfile (new) (text) f \"t.txt\" ;",
      "xfile (new, text) XQ \"unclosed ;",
      "xfile (new, bogus) f \"b.har\" ;",
      "xfile f \"a.har\" c ;",
      "xfile f ! \"a.har\" ;",
      "xfile f \"a\"",
  };
  std::string err;
  tables::allfl(4, err);
  ASSERT_EQ(err, "");
  for (const std::string& text : statements) {
    SCOPED_TRACE(text);
    fbsdl.valid = pflgl.noerr = true;
    fbsdi.line = 3;
    std::string out;
    const std::vector<XfileStatement> looks = look({text}, out);
    EXPECT_EQ(out, "");
    EXPECT_TRUE(fbsdl.valid);
    EXPECT_TRUE(pflgl.noerr);
    EXPECT_EQ(fbsdi.line, 3);
    EXPECT_GT(cm.cmst(1), 0);

    std::string err;
    tables::pvinc5.NUMFL = 0;
    int eot = 0, fileno = 0;
    std::string info;
    check_statement(text, [&] { fbsfl(eot, fileno, info, ctx, err); });
    ASSERT_EQ(err, "");
    ASSERT_EQ(looks.size(), 1U);
    EXPECT_EQ(looks[0].statement, 1);
    ASSERT_EQ(looks[0].look.sound, fileno > 0);
    if (fileno == 0) continue;
    const XfileNames& names = looks[0].look.names;
    const auto& t = tables::pvinc5;
    EXPECT_EQ(names.lname, kr::rtrim(t.fllnam(fileno)));
    EXPECT_EQ(names.actual, t.flstat(fileno) == 'a' ? kr::rtrim(t.flanam(fileno)) : "");
    EXPECT_EQ(names.is_new, kr::rtrim(t.fltyp(fileno)) == "new");
  }
}

// The names as written: "<cmf>" is no more than text, a quoted name with
// blanks after the information is the file's name; statements of other
// kinds, or already taken, are not looked at.
TEST_F(XfileNamesTest, TheNamesAsWritten) {
  std::string out;
  const std::vector<XfileStatement> looks = look({"xfile (new, text, sse) XT \"<cmf>.csv\" ;", "file X = a.har ;",
                                                  "xfile (new) XB #extra views# \"my extra.har\" ;", "xfile XO ;",
                                                  "xset S (a, b) ;"},
                                                 out);
  EXPECT_EQ(out, "");
  ASSERT_EQ(looks.size(), 3U);
  EXPECT_EQ(looks[0].statement, 1);
  EXPECT_EQ(looks[0].look.names.lname, "XT");
  EXPECT_EQ(looks[0].look.names.actual, "<cmf>.csv");
  EXPECT_TRUE(looks[0].look.names.is_new);
  EXPECT_EQ(looks[1].statement, 3);
  EXPECT_EQ(looks[1].look.names.actual, "my extra.har");
  EXPECT_EQ(looks[2].look.names.lname, "XO");
  EXPECT_EQ(looks[2].look.names.actual, "");
  EXPECT_FALSE(looks[2].look.names.is_new);
  use({"xfile (new) XT \"t.har\" ;"});
  cm.cmst(1) = -cm.cmst(1);
  std::string err;
  EXPECT_TRUE(xfile_names(cm, err).empty());
  EXPECT_EQ(err, "");
}

// A statement the checker refuses gives its names all the same: every
// quoted text in it, as written, but a SEPARATOR character and a text that
// begins with a blank, whatever the fault and wherever it stands; its
// origin when it was read before the first fault. A quoted text longer than
// a token is one name; a text that does not close leaves the names unread.
TEST_F(XfileNamesTest, ARefusedStatementGivesItsNames) {
  const std::string long_name = std::string(90, 'l') + ".har";
  struct Case {
    std::string text;
    std::vector<std::string> given;
    char origin;
    bool unread;
  };
  const std::vector<Case> cases = {
      {"xfile (olld) XOLD \"data.har\" ;", {"data.har"}, 'u', false},
      {"xfile (old) XOLD \"./././././././././././././././././data.har\" ;",
       {"./././././././././././././././././data.har"}, 'o', false},
      {"xfile (old) X \"" + long_name + "\" ;", {long_name}, 'o', false},
      {"xfile (old) XOLDABCDEFGHIJKLMNOPQRSTU \"data.har\" ;", {"data.har"}, 'o', false},
      {"xfile (old) X \"other.har\" \"data.har\" ;", {"other.har", "data.har"}, 'o', false},
      {"xfile (old) X #a# #b# \"data.har\" ;", {"data.har"}, 'o', false},
      {"xfile X #" + std::string(90, 'i') + "# \"data.har\" ;", {"data.har"}, 'o', false},
      {"xfile (new, row_order) X \"data.har\" ;", {"data.har"}, 'n', false},
      {"xfile (old, gams) X \"data.har\" ;", {"data.har"}, 'o', false},
      {"xfile (for_updates) X \"data.har\" ;", {"data.har"}, 'u', false},
      {"xfile (new, text, sse, separator = \"ab\") X \"out.csv\" ;", {"out.csv"}, 'n', false},
      {"xfile (bogus, new) X = \"data.har\" ;", {"data.har"}, 'u', false},
      {"xfile X \"  x.har\" ;", {}, 'o', false},
      {"xfile (old) X #label \"data.har\" ;", {"data.har"}, 'o', true},
      {"xfile (old) X #label ;", {}, 'o', true},
  };
  std::string err;
  tables::allfl(4, err);
  ASSERT_EQ(err, "");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    std::string out;
    const std::vector<XfileStatement> looks = look({c.text}, out);
    EXPECT_EQ(out, "");
    ASSERT_EQ(looks.size(), 1U);
    const XfileLook& x = looks[0].look;
    EXPECT_FALSE(x.sound);
    EXPECT_EQ(x.given, c.given);
    EXPECT_EQ(x.origin, c.origin);
    EXPECT_EQ(x.unread, c.unread);
    // The checker refuses it.
    tables::pvinc5.NUMFL = 0;
    int eot = 0, fileno = 0;
    std::string info;
    check_statement(c.text, [&] { fbsfl(eot, fileno, info, ctx, err); });
    ASSERT_EQ(err, "");
    EXPECT_EQ(fileno, 0);
  }
}

// Each actual name is entered under its logical name, as a file the run
// writes or reads: "<cmf>.cmf" is not the Command file run.cmf; a log named
// before under an output's name is refused and never made.
TEST_F(XfileNamesTest, TheNamesAreEntered) {
  krtest::TempDir dir;
  services::krbas1.cmffn = "run.cmf";
  krtest::write_file("run.cmf", "statements\n");
  lifecycle::reset_register();
  use({"xfile (new) X \"<cmf>.cmf\" ;", "xfile (old) XO \"in.har\" ;", "xfile (new) XN ;"});
  std::string err;
  std::string out = krtest::capture([&] { enter_xfile_names(cm, err); });
  EXPECT_EQ(err, "") << out;
  EXPECT_EQ(lifecycle::registered_name(lifecycle::data_key("x")), "<cmf>.cmf");
  EXPECT_EQ(lifecycle::registered_name("data:XO"), "in.har");
  EXPECT_EQ(lifecycle::registered_name("data:XN"), "");

  lifecycle::reset_register();
  lifecycle::name_file("log", Role::log, "Log", "./x.har", true, "TEST", err);
  ASSERT_EQ(err, "");
  use({"xfile (new) XTRA \"x.har\" ;"});
  out = krtest::capture([&] { enter_xfile_names(cm, err); });
  EXPECT_EQ(err, "E-Log file is same as for another file");
  EXPECT_TRUE(krtest::has(out, "is the same file as 'x.har', which the run writes.")) << out;
  EXPECT_EQ(lifecycle::registered_name("log"), "");
}

// The names of a refused statement are entered under keys of their own,
// beside a sound statement of the same logical name: a log named before as
// any of them is refused and never made, as a file the run reads, writes
// or, when the statement's origin is not known, may write.
TEST_F(XfileNamesTest, TheNamesOfARefusedStatementAreEntered) {
  krtest::TempDir dir;
  struct Case {
    const char* statement;
    const char* log;
    const char* what;
  };
  const Case cases[] = {
      {"xfile (olld) X \"a.har\" \"b.har\" ;", "./b.har", "a data file of the run."},
      {"xfile (old, gams) X \"a.har\" ;", "a.har", "which the run reads."},
      {"xfile (new, row_order) X \"a.har\" ;", "a.har", "which the run writes."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.statement);
    lifecycle::reset_register();
    use({"xfile (old) X \"x.har\" ;", c.statement});
    std::string err;
    std::string out = krtest::capture([&] { enter_xfile_names(cm, err); });
    ASSERT_EQ(err, "") << out;
    EXPECT_EQ(lifecycle::registered_name("data:X"), "x.har");
    EXPECT_EQ(lifecycle::registered_name("xfile:2:1"), "a.har");

    lifecycle::reset_register();
    lifecycle::name_file("log", Role::log, "Log", c.log, true, "TEST", err);
    ASSERT_EQ(err, "");
    out = krtest::capture([&] { enter_xfile_names(cm, err); });
    EXPECT_EQ(err, "E-Log file is same as for another file");
    EXPECT_TRUE(krtest::has(out, std::string("is the same file as '") + (c.log[0] == '.' ? c.log + 2 : c.log) +
                                     "', " + c.what))
        << out;
    EXPECT_EQ(lifecycle::registered_name("log"), "");
  }
}

}  // namespace
