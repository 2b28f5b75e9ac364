/*
 * Lets a statement checker run on a single line of text, with its printed reports counted. use()
 * fills cm and points ctx at a statement, and restart() puts the shared reading position just
 * before it. check_statement() then reads the keyword, hands over to the checker and captures what
 * is printed, and expect_reports() judges the result. Sets are appended by add_set() to tables
 * that make_tables() has to allocate first.
 */
#include "xs_fixture.h"

#include "services/direct.h"
#include "services/errors.h"
#include "services/fio.h"
#include "services/units.h"
#include "cm_store.h"
#include "tables/pvinc5.h"
#include "tables/stores.h"

namespace xstest {

void XsTest::SetUp() {
  krtest::RunTest::SetUp();
  extra_statements::pflgl.semchk = true;
}

void XsTest::use(const std::vector<std::string>& statements, int n) {
  krtest::fill_store(cm, statements);
  ctx.cm = &cm;
  ctx.stmt = n;
  ctx.cmf = true;
  // Comes last because restart() finds the start of the statement through ctx.stmt and cm.
  restart();
}

int XsTest::direct_file(const std::string& name, int recl) {
  std::string err;
  int unit = 0, ok = 0;
  services::krunit("new", unit, err);
  services::opdir(unit, name, "new", "unformatted", recl, 0, 0, ok, err);
  EXPECT_EQ(ok, 1) << err;
  return unit;
}

void XsTest::make_tables(int sets, int elements, int subsets, int statements) {
  std::string err;
  tables::allst('p', sets, err);
  tables::allss('p', subsets, err);
  tables::allig(statements, err);
  tables::pvinc3.MMEL = elements;
  tables::pvinc3.stel = kr::Vec1<std::string>(elements, "");
}

void XsTest::add_set(const char* name, char status, const std::vector<std::string>& elems) {
  auto& m = tables::pvinc5;
  auto& el = tables::pvinc3;
  const int n = ++m.NUMST;
  m.stnm(n) = kr::pad(name, 12);
  m.stelst(n) = status;
  m.szub(n) = int(elems.size());
  // Taken before the loop below moves TPSTEL, so it is the place of the set's first element: with
  // 5 names stored it is 6, and a set of 3 then fills places 6 to 8.
  m.elad(n) = el.TPSTEL + 1;
  m.sttp(n) = 'n';
  m.stpostsim(n) = 'n';
  for (const auto& e : elems) el.stel(++el.TPSTEL) = kr::pad(e, 12);
}

Checked XsTest::check_statement(const std::string& text, const std::function<void()>& checker) {
  use({text});
  // Raised before any token is read, so a cleared noerr, which expect_reports() looks for, comes
  // from this statement.
  extra_statements::pflgl.noerr = true;
  extra_statements::fbsdl.valid = true;
  Checked c;
  c.out = krtest::capture([&] {
    extra_statements::Token keyword;
    std::string err;
    extra_statements::fbsnt2(keyword, ctx, err);
    EXPECT_EQ(err, "");
    checker();
  });
  c.syntax = krtest::count_of(c.out, "%% Syntax error");
  c.semantic = krtest::count_of(c.out, "%% Semantic error");
  return c;
}

void expect_reports(const Checked& c, int syntax, int semantic, const std::vector<std::string>& messages) {
  EXPECT_EQ(c.syntax, syntax) << c.out;
  EXPECT_EQ(c.semantic, semantic) << c.out;
  EXPECT_FALSE(extra_statements::pflgl.noerr);
  for (const auto& m : messages) EXPECT_TRUE(krtest::has(c.out, m)) << m << "\n" << c.out;
}

std::string XsTest::exs_bytes(const std::function<void(int unit)>& write) {
  krtest::TempDir dir;
  const int unit = open_unformatted("run.exs", "new");
  write(unit);
  // Closed before the file is read back, so that the bytes returned are those of a finished file.
  services::fio::close(unit);
  return krtest::read_file(dir.file("run.exs"));
}

int XsTest::open_unformatted(const std::string& name, const char* status) {
  std::string err;
  int unit = 0;
  services::krunit("new", unit, err);
  services::fio::OpenSpec spec;
  spec.name = name;
  spec.form = services::fio::Form::unformatted;
  spec.status = status;
  EXPECT_EQ(services::fio::open(unit, spec), 0) << name;
  return unit;
}

void XsTest::restart() { extra_statements::fbsdi.pos = cm.cmst(ctx.stmt) - 1; }

std::vector<extra_statements::Token> XsTest::all_tokens(std::string& err) {
  std::vector<extra_statements::Token> out;
  // The bound ends the loop even if neither the end token nor an error ever comes.
  for (int guard = 0; guard < 1000; ++guard) {
    extra_statements::Token t;
    extra_statements::fbsnt2(t, ctx, err);
    out.push_back(t);
    if (t.kind == 'f' || services::iserr(err)) break;
  }
  return out;
}

}  // namespace xstest
