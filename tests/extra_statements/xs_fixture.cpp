#include "xs_fixture.h"

#include "services/errors.h"
#include "cm_store.h"
#include "tables/reset.h"

namespace xstest {

void XsTest::SetUp() {
  krtest::RunTest::SetUp();
  tables::reset_tables();
  extra_statements::reset_checker_state();
  extra_statements::pflgl.semchk = true;
}

void XsTest::TearDown() {
  extra_statements::reset_checker_state();
  tables::reset_tables();
  krtest::RunTest::TearDown();
}

void XsTest::use(const std::vector<std::string>& statements, int n) {
  krtest::fill_store(cm, statements);
  ctx.cm = &cm;
  ctx.stmt = n;
  ctx.cmf = true;
  restart();
}

void XsTest::restart() { extra_statements::fbsdi.pos = cm.cmst(ctx.stmt) - 1; }

std::vector<extra_statements::Token> XsTest::all_tokens(std::string& err) {
  std::vector<extra_statements::Token> out;
  for (int guard = 0; guard < 1000; ++guard) {
    extra_statements::Token t;
    extra_statements::fbsnt2(t, ctx, err);
    out.push_back(t);
    if (t.kind == 'f' || services::iserr(err)) break;
  }
  return out;
}

}  // namespace xstest
