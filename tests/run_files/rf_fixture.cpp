#include "rf_fixture.h"

#include "command_file/reader.h"
#include "kr_test.h"
#include "services/errors.h"
#include "services/units.h"

namespace rftest {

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

}  // namespace rftest
