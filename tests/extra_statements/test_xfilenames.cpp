// The names of the xfile statements of a Command file, looked at as soon as
// it is read: each statement read as the checker reads it (the same names,
// the same statements refused), without a word and without a change to the
// checker's state, and entered in the register of the run's files.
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
  std::vector<XfileNames> look(const std::vector<std::string>& statements, std::string& out) {
    use(statements);
    std::vector<XfileNames> names;
    std::string err;
    out = krtest::capture([&] { names = xfile_names(cm, err); });
    EXPECT_EQ(err, "");
    return names;
  }
};

// Every statement the checker accepts is read with the names the checker
// enters in the file table; every one it refuses is passed over, quietly;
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
    const std::vector<XfileNames> names = look({text}, out);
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
    ASSERT_EQ(names.size(), fileno > 0 ? 1U : 0U);
    if (fileno == 0) continue;
    const auto& t = tables::pvinc5;
    EXPECT_EQ(names[0].lname, kr::rtrim(t.fllnam(fileno)));
    EXPECT_EQ(names[0].actual, t.flstat(fileno) == 'a' ? kr::rtrim(t.flanam(fileno)) : "");
    EXPECT_EQ(names[0].is_new, kr::rtrim(t.fltyp(fileno)) == "new");
  }
}

// The names as written: "<cmf>" is no more than text, a quoted name with
// blanks after the information is the file's name; statements of other
// kinds, or already taken, are not looked at.
TEST_F(XfileNamesTest, TheNamesAsWritten) {
  std::string out;
  const std::vector<XfileNames> names = look({"xfile (new, text, sse) XT \"<cmf>.csv\" ;", "file X = a.har ;",
                                              "xfile (new) XB #extra views# \"my extra.har\" ;", "xfile XO ;",
                                              "xset S (a, b) ;"},
                                             out);
  EXPECT_EQ(out, "");
  ASSERT_EQ(names.size(), 3U);
  EXPECT_EQ(names[0].lname, "XT");
  EXPECT_EQ(names[0].actual, "<cmf>.csv");
  EXPECT_TRUE(names[0].is_new);
  EXPECT_EQ(names[1].actual, "my extra.har");
  EXPECT_EQ(names[2].lname, "XO");
  EXPECT_EQ(names[2].actual, "");
  EXPECT_FALSE(names[2].is_new);
  use({"xfile (new) XT \"t.har\" ;"});
  cm.cmst(1) = -cm.cmst(1);
  std::string err;
  EXPECT_TRUE(xfile_names(cm, err).empty());
  EXPECT_EQ(err, "");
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

}  // namespace
