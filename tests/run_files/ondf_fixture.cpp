#include "ondf_fixture.h"

#include "command_file/optstmts.h"
#include "command_file/progopts.h"
#include "command_file/reader.h"
#include "services/cmdline.h"
#include "services/fio.h"
#include "services/settings.h"
#include "tables/memory.h"
#include "kr_test.h"
#include "services/errors.h"
#include "services/units.h"

namespace ondftest {

tables::krcm_t& load_cmf(const std::string& text, std::string& err, int method_path, const std::string& name) {
  krtest::write_file(name, text);
  int unit = 0;
  krtest::open_on_new_unit(unit, name, "old", true);
  kr::Vec1<int> debg(200, 0);
  debg(130) = method_path;
  tables::krcm_t& cm = tables::krcm;
  cm.reset();
  tables::kralcm('p', 1, 1, err);
  // Counting sizes the store, storing fills it; the reader's echo is not
  // what these tests look at.
  krtest::capture([&] {
    command_file::fxrcmf(unit, cm, 1, debg, err);
    if (!services::iserr(err)) tables::kralcm('d', cm.ncmst, cm.cmst(1), err);
    if (!services::iserr(err)) command_file::fxrcmf(unit, cm, 0, debg, err);
  });
  return cm;
}

bool shown(const std::string& out, const std::string& line) {
  for (const auto& l : krtest::lines(out))
    if (l == " " + line) return true;
  return false;
}

namespace {
void reset_shared() {
  run_files::reset_run_file_state();
  command_file::reset_option_state();
  command_file::fxlg1.reset();
  tables::fxmemwf.reset();
  services::krbas1.reset();
}
}  // namespace

void OndfTest::SetUp() {
  krtest::RunTest::SetUp();
  reset_shared();
}

void OndfTest::TearDown() {
  reset_shared();
  krtest::RunTest::TearDown();
}

void OndfTest::fresh_run() {
  services::fio::close_all();
  services::krunits.reset();
  reset_shared();
}

void OndfTest::run(const std::string& cmf_text, const std::string& cmf_name) {
  std::string rerr;
  tables::krcm_t& cm = load_cmf(cmf_text, rerr, 0, cmf_name);
  ASSERT_EQ(rerr, "");
  services::krbas1.cmffn = cmf_name;
  services::krscmf(1);
  if (plan.progid.empty()) plan.progid = "<program id>";
  out = krtest::capture([&] { run_files::fxondf(plan, sm, cl, nwt, cm, rf, err); });
}

}  // namespace ondftest
