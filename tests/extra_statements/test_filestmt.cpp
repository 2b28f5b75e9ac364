// xfile statements: new logical files with their qualifiers, names and
// information, and every refusal.
#include <string>
#include <vector>

#include "extra_statements/filestmt.h"
#include "header_array/ha_write2d.h"
#include "lifecycle/openfile.h"
#include "run_files/datafiles.h"
#include "run_files/filenames.h"
#include "services/fio.h"
#include "services/settings.h"
#include "services/units.h"
#include "tables/pvinc5.h"
#include "tables/stores.h"
#include "xs_fixture.h"

namespace {

using namespace extra_statements;

// The table has room for four files and starts with one, the old Header Array file "input". A
// statement is therefore checked into entry 2, and NUMFL is raised to 2 only when the statement is
// accepted. The tests read entry 2 even after a refusal, to see what was stored there.
class FileStatements : public xstest::XsTest {
 protected:
  void SetUp() override {
    XsTest::SetUp();
    std::string err;
    tables::allfl(4, err);
    auto& t = tables::pvinc5;
    t.NUMFL = 1;
    t.fllnam(1) = kr::pad("input", 20);
    t.fltyp(1) = "old";
    t.flfm(1) = 'h';
  }

  // The base part holds the printed output and the error counts; the members added here are the
  // results that fbsfl gives back itself.
  struct Outcome : xstest::Checked {
    int eot = 0, fileno = 0;
    std::string info, err;
  };

  // Checks statement text as the pass would: its keyword already read.
  Outcome check(const std::string& text) {
    Outcome o;
    // Only the base part is assigned. The lambda has by then filled eot, fileno, info and err of
    // the same object, and assigning through the base reference leaves those alone.
    static_cast<xstest::Checked&>(o) = check_statement(text, [&] { fbsfl(o.eot, o.fileno, o.info, ctx, o.err); });
    return o;
  }
};

// The rows show the defaults. Without qualifiers a file is old and Header Array; a new text file
// is written in "row" order; the spreadsheet orders use a comma unless SEPARATOR is given, where
// the word TAB in any case stands for the tab character. An old file has a blank order even when
// it is text. The status is 'a' when an actual name was given and 'u' when not.
TEST_F(FileStatements, AcceptedStatementsFillTheNewEntry) {
  struct Case {
    std::string text;
    std::string type, order, actual, info;
    char form, sep, stat;
  };
  const std::vector<Case> cases = {
      {"xfile out \"out.har\" ;", "old", "   ", "out.har", "", 'h', ' ', 'a'},
      {"xfile (new, text) Out2 ;", "new", "row", "", "", 't', ' ', 'u'},
      {"xfile (new,text,spreadsheet,separator=\"tAb\") f ;", "new", "sso", "", "", 't', '\t', 'u'},
      {"xfile (NEW, TEXT, SSE, SEPARATOR = \";\") f ;", "new", "sse", "", "", 't', ';', 'u'},
      {"xfile (new, text, spreadsheet) f ;", "new", "sso", "", "", 't', ',', 'u'},
      {"xfile (new, text, col_order) f ;", "new", "col", "", "", 't', ' ', 'u'},
      {"xfile (text) f \"in.txt\" ;", "old", "   ", "in.txt", "", 't', ' ', 'a'},
      {"xfile (new, gams) g #Some results# \"g.gdx\" ;", "new", "   ", "g.gdx", "Some results", 'g', ' ', 'a'},
      {"xfile (header, old) h \"h.har\" #x# ;", "old", "   ", "h.har", "x", 'h', ' ', 'a'},
      {"xfile f ;", "old", "   ", "", "", 'h', ' ', 'u'},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    auto& t = tables::pvinc5;
    // Every row reuses entry 2, which still holds the values of the row before. This also shows
    // that defaults are really written: the row after col_order expects a blank order again, not
    // "col".
    t.NUMFL = 1;
    const Outcome o = check(c.text);
    EXPECT_EQ(o.err, "");
    EXPECT_EQ(o.out, "");
    // 0 means that the statement ended at its ";" and not at the end of the text.
    EXPECT_EQ(o.eot, 0);
    EXPECT_EQ(o.fileno, 2);
    EXPECT_EQ(t.NUMFL, 2);
    EXPECT_EQ(t.fltyp(2), c.type);
    EXPECT_EQ(t.flfm(2), c.form);
    EXPECT_EQ(t.fltoo(2), c.order);
    EXPECT_EQ(t.flspsp(2), c.sep);
    EXPECT_EQ(t.flanam(2), kr::pad(c.actual, 40));
    EXPECT_EQ(t.flstat(2), c.stat);
    EXPECT_EQ(o.info, kr::pad(c.info, 80));
  }
  EXPECT_EQ(tables::pvinc5.fllnam(2), kr::pad("f", 20));
}

// Qualifiers are checked from left to right against those already read, so (col_order, new, text)
// is refused although NEW and TEXT follow. After any refusal the file number is 0 and NUMFL is
// unchanged. The one row with eot 1 is the statement that has no ";".
TEST_F(FileStatements, RefusedStatements) {
  struct Case {
    std::string text;
    int syntax, semantic, eot;
    std::vector<std::string> messages;
  };
  // Both are one character over their limits of 20 and 40.
  const std::string name21(21, 'n'), actual41(41, 'a');
  const std::vector<Case> cases = {
      {"xfile (col_order, new, text) f ;", 0, 1, 0, {" This is only valid for a NEW, TEXT file."}},
      {"xfile (gams) f ;", 0, 1, 0, {" This is only valid for a NEW file."}},
      {"xfile (for_updates) f ;", 0, 1, 0, {" File qualifier FOR_UPDATES is not allowed in \"extra\" statements."}},
      {"xfile (old, new) f ;", 0, 1, 0, {" File origin [OLD/NEW] has already been specified."}},
      {"xfile (text, header) f ;", 0, 1, 0, {" File form [HEADER/TEXT/GAMS] has already been specified."}},
      {"xfile (new,text,row_order,col_order) f ;", 0, 1, 0,
       {"Text file output order [COL_ORDER/ROW_ORDER/SPREADSHEET/SSE]", " has already been specified."}},
      {"xfile (new,text,separator=\",\") f ;", 0, 1, 0,
       {" This is only valid for a NEW, TEXT file with SPREADSHEET or SSE order."}},
      {"xfile (new,text,sse,separator=\",\",separator=\";\") f ;", 0, 1, 0,
       {"Spreadsheet output separator character has already been specified."}},
      {"xfile (new,text,sse,separator=\"ab\") f ;", 0, 1, 0, {" The SEPARATOR must be one character, or TAB"}},
      {"xfile INPUT ;", 0, 1, 0, {" This has already been used as a logical file name."}},
      {"xfile 12 ;", 1, 0, 0, {" Logical file names must begin with a letter."}},
      {"xfile " + name21 + " ;", 1, 0, 0, {" Logical file names are restricted to 20 characters."}},
      {"xfile f \"" + actual41 + "\" ;", 1, 0, 0, {" Actual file names are restricted to 40 characters."}},
      {"xfile f \"\" ;", 0, 1, 0, {" First character cannot be part of a legal file name."}},
      {"xfile f \"  x.har\" ;", 0, 1, 0, {" First character cannot be part of a legal file name."}},
      {"xfile f \"a.har\" \"b.har\" ;", 1, 0, 0,
       {" More than one actual file name given. All but the first are ignored."}},
      {"xfile f #a# #b# ;", 1, 0, 0, {" More than one lot of information given.  All but the first are ignored."}},
      {"xfile (new) (text) f ;", 1, 0, 0,
       {" ( is reserved as an operator. It cannot be used as the name of a FILE.", " (See section 4.2.1 of KRD-2.)"}},
      {"xfile ;", 1, 0, 0, {" ; is reserved as an operator."}},
      {"xfile if ;", 1, 0, 0, {" IF is reserved as an operator."}},
      {"xfile (new) ;", 1, 0, 0, {" ; is reserved as an operator."}},
      {"xfile \"f\" ;", 1, 0, 0, {" Expected logical file name or '('."}},
      {"xfile (new) \"f\" ;", 1, 0, 0, {" Expected logical file name."}},
      {"xfile f \"a\" #b# c ;", 1, 0, 0, {" Expected ';'."}},
      {"xfile f \"a\" c ;", 1, 0, 0, {" Expected information or ';'."}},
      {"xfile f #b# c ;", 1, 0, 0, {" Expected actual file name or ';'."}},
      {"xfile f c ;", 1, 0, 0, {" Expected actual file name, information or ';'."}},
      {"xfile f \"a\"", 1, 0, 1, {" Expected information or ';'."}},
      {"xfile (new, bogus) f ;", 1, 0, 0,
       {" Expected file qualifier [OLD/NEW], [HEADER/TEXT/GAMS],", "  [COL_ORDER/ROW_ORDER/SPREADSHEET/SSE] or 'SEPARATOR'."}},
      {"xfile (new text) f ;", 1, 0, 0, {" Expected ',' or ')'."}},
      {"xfile (new,text,sse,separator=\"x\" f ;", 1, 0, 0, {" Expected ')'."}},
      {"xfile (new,text,sse,separator \",\") f ;", 1, 0, 0, {" Expected '=' following 'SEPARATOR'."}},
      {"xfile (new,text,sse,separator = x) f ;", 1, 0, 0, {" Expecting \"<ch>\" - SEPARATOR character."}},
      {"xfile f ! ;", 1, 0, 0, {" Expected actual file name, information or ';'."}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    // Put back for each row, so that a file added by mistake in one row cannot upset the rows
    // after it.
    tables::pvinc5.NUMFL = 1;
    const Outcome o = check(c.text);
    EXPECT_EQ(o.err, "");
    xstest::expect_reports(o, c.syntax, c.semantic, c.messages);
    EXPECT_EQ(o.eot, c.eot);
    EXPECT_EQ(o.fileno, 0);
    EXPECT_EQ(tables::pvinc5.NUMFL, 1);
  }
}

// The four errors are: NEW after OLD; GAMS for a file that is not new, since the first origin
// stands; "Input", which matches the existing "input" without regard to case; and an actual name
// that starts with a blank. Entry 2 keeps the type "old" but is not counted in NUMFL.
TEST_F(FileStatements, OneStatementReportsEachSemanticError) {
  const Outcome o = check("xfile (old, new, gams) Input \" x\" ;");
  EXPECT_EQ(o.semantic, 4) << o.out;
  EXPECT_EQ(tables::pvinc5.fltyp(2), "old");
  EXPECT_EQ(tables::pvinc5.NUMFL, 1);
}

// A name that is too long is a syntax error but does not stop the check: both names are reported,
// one error each, and both are stored cut to the width of their fields.
TEST_F(FileStatements, LongNamesAreStoredCut) {
  const Outcome o = check("xfile " + std::string(25, 'L') + " \"" + std::string(45, 'A') + "\" ;");
  EXPECT_EQ(o.syntax, 2);
  EXPECT_EQ(tables::pvinc5.fllnam(2), std::string(20, 'L'));
  EXPECT_EQ(tables::pvinc5.flanam(2), std::string(40, 'A'));
}

// With NUMFL at the four entries allocated in SetUp there is no place for a fifth. This comes back
// in err and is not counted as an error of the statement.
TEST_F(FileStatements, AFullTableIsAParameterProblem) {
  tables::pvinc5.NUMFL = 4;
  const Outcome o = check("xfile f ;");
  EXPECT_EQ(o.err, "E-Parameter value problem");
  EXPECT_TRUE(krtest::has(o.out, "(Parameter problem with 'MMNFL'.)")) << o.out;
}

}  // namespace

namespace {

using namespace extra_statements;

// A file added by xfile is an ordinary logical file for the rest of the run:
// once the FILE driver has marked it used (flsm 1, not updated), the opening
// of the data files opens or creates it by its actual name, as it does the
// model's own files.
class FileStatementsOpened : public xstest::XsTest {
 protected:
  // Unlike the fixture above, no "input" file is entered here, so the first file added by a test
  // is number 1.
  void SetUp() override {
    XsTest::SetUp();
    run_files::forget_outputs();
    // No Command file and no Report file; the compiler code that opening
    // files needs, as start-up sets it.
    services::krscmf(0);
    services::krsrpt(0, 0);
    std::string err;
    services::krscmp(err);
    tables::allfl(4, err);
  }
  // Adds the file of statement text to the table as the FILE driver does.
  void add(const std::string& text) {
    int eot = 0, fileno = 0;
    std::string info, err;
    // ASSERT_EQ and ASSERT_GT leave only this function when they fail; the calling test goes on
    // with its next line.
    check_statement(text, [&] { fbsfl(eot, fileno, info, ctx, err); });
    ASSERT_EQ(err, "");
    ASSERT_GT(fileno, 0) << text;
    tables::pvinc5.flsm(fileno) = 1;
    tables::pvinc5.fludst(fileno) = 'n';
  }
};

TEST_F(FileStatementsOpened, NewAndOldFilesAreOpenedByTheirActualNames) {
  krtest::TempDir dir;
  std::string err;
  {
    // An existing Header Array file for the old one.
    int u = 0, ok = 0;
    // A unit is asked for with "new" and given back with "end". The file is closed before its unit
    // is released, so that it is complete and free when fxoadf later opens it by name.
    services::krunit("new", u, err);
    lifecycle::opflpn(u, "base.har", "new", "header", ok, err);
    ASSERT_EQ(ok, 1);
    header_array::putiv(u, "ABCD", std::vector<int>{7}, 1, 1, 1, "test array", err);
    services::fio::close(u, false);
    services::krunit("end", u, err);
    ASSERT_EQ(err, "");
  }
  // The order of these three calls gives the file numbers used below: base is 1, views 2 and table
  // 3. Only base.har exists at this point; the other two have to be created by the opening.
  add("xfile base \"base.har\" ;");
  add("xfile (new) views \"views.har\" #Summary views# ;");
  add("xfile (new, text) table \"table.txt\" ;");
  run_files::DataFilePlan plan;
  plan.writes_done = 1;
  plan.progid = "test program";
  const std::string out = krtest::capture([&] { run_files::fxoadf(plan, err); });
  ASSERT_EQ(err, "") << out;
  auto& t = tables::pvinc5;
  EXPECT_EQ(kr::rtrim(t.afn(1, 1)), "base.har");
  // The old file gets 'k', and both new files get 'd', whether Header Array or text.
  EXPECT_EQ(t.afs(1, 1), 'k');
  EXPECT_EQ(t.afs(2, 1), 'd');
  EXPECT_EQ(t.afs(3, 1), 'd');
  EXPECT_TRUE(krtest::has(out, "(Data file with logical name 'views')")) << out;
  // The new files were created, each with its creation information.
  EXPECT_EQ(krtest::read_file(dir.file("views.har")).substr(4, 2), "XX");
  // For the text file it is enough that something was written to it on opening.
  EXPECT_FALSE(krtest::read_file(dir.file("table.txt")).empty());
}

}  // namespace
