/*
 * Runs the non-data file opening over a Command file that the test gives as text. The text is
 * written to disk, read into the global statement store by load_cmf, and handed by run_with to
 * fxondf, with an optional look ahead by nondata_ahead in between. The Auxiliary Table file is
 * made once for each directory and opened again when a new run has closed it. Results stay in the
 * fixture's members, where the tests read them.
 */
#include "ondf_fixture.h"

#include "command_file/optstmts.h"
#include "command_file/progopts.h"
#include "command_file/reader.h"
#include "header_array/ha_transfer.h"
#include "header_array/ha_write2d.h"
#include "run_files/nondata.h"
#include "services/cmdline.h"
#include "services/debugopt.h"
#include "services/fio.h"
#include "services/settings.h"
#include "tables/memory.h"
#include <filesystem>
#include <set>
#include <vector>

#include "kr_test.h"
#include "services/errors.h"
#include "services/units.h"

namespace ondftest {

tables::krcm_t& load_cmf(const std::string& text, std::string& err, int method_path, const std::string& name) {
  krtest::write_file(name, text);
  int unit = 0;
  krtest::open_on_new_unit(unit, name, "old", true);
  kr::Vec1<int> debg(services::kDebugSwitches, 0);
  debg(services::kDebugMethodPath) = method_path;
  tables::krcm_t& cm = tables::krcm;
  cm.reset();
  // The counting pass needs a store to exist, so it starts at the smallest size. That pass leaves
  // the two sizes in ncmst and cmst(1), and the 'd' call below takes them before the storing pass
  // runs.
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

// Unit 0 is the sign of failure, which run_with also uses for a Table file not yet opened.
int open_unformatted(const std::string& name, const char* status, const char* desc) {
  int unit = 0;
  std::string e, d = desc;
  services::kruni2("new", unit, d, e);
  services::fio::OpenSpec spec;
  spec.name = name;
  spec.form = services::fio::Form::unformatted;
  spec.status = status;
  return services::fio::open(unit, spec) == 0 ? unit : 0;
}

// The whole line has to match, so text that merely contains the wanted line does not count.
bool shown(const std::string& out, const std::string& line) {
  for (const auto& l : krtest::lines(out))
    if (l == " " + line) return true;
  return false;
}

// The members of the fixture keep their values, axt_unit among them; run_with therefore asks
// whether that unit is still connected.
void OndfTest::fresh_run() {
  krtest::reset_run_state();
  // The compiler code start-up records, which the layout check of existing
  // files reads.
  std::string e;
  services::krscmp(e);
}

void OndfTest::aux_table(bool full, bool stamped) {
  // With "replace" a test can make the file again with other contents in the same directory.
  int unit = open_unformatted("model.axt", "replace");
  std::string e;
  krtest::capture([&] {
    if (stamped)
      header_array::wrtmdt(unit, "unformatted", kr::pad("at 10:11:12 on 01-JAN-2026", 40), "DTXT",
                           "Creation time of the Auxiliary files", e);
    if (full) {
      const std::vector<std::string> text = {"coefficient x ;", "read x from file input ;"};
      header_array::putcv(unit, "FBFL", text, 30, 1, 2, 30, "Lines of the FENRO Input file", e);
      const std::vector<std::string> stored = {"stored"};
      header_array::putcv(unit, "STFL", stored, 6, 1, 1, 6, "Stored input", e);
      const std::vector<std::string> names = {kr::pad("small.frn", 256), kr::pad("small.sti", 256)};
      header_array::putcv(unit, "TSFN", names, 256, 1, 2, 256, "Translator input files", e);
    }
  });
  services::fio::close(unit);
  services::krunit("end", unit, e);
}

void OndfTest::run_after_look(const std::string& cmf_text) { run_with(cmf_text, "run.cmf", true); }

void OndfTest::run(const std::string& cmf_text, const std::string& cmf_name) { run_with(cmf_text, cmf_name, false); }

void OndfTest::run_with(const std::string& cmf_text, const std::string& cmf_name, bool look) {
  // A file the test has already made, for instance one without a time stamp, is left as it is.
  if (!std::filesystem::exists("model.axt")) aux_table(true);
  if (axt_unit == 0 || !services::fio::connected(axt_unit)) {
    axt_unit = open_unformatted("model.axt", "old", "AXTUN ");
    ASSERT_NE(axt_unit, 0);
  }
  run_files::fxun1.w[run_files::kUnAuxTable] = axt_unit;
  std::string rerr;
  tables::krcm_t& cm = load_cmf(cmf_text, rerr, 0, cmf_name);
  ASSERT_EQ(rerr, "");
  services::krbas1.cmffn = cmf_name;
  services::krscmf(1);
  if (plan.progid.empty()) plan.progid = "<program id>";
  if (look) {
    auto files = [&] {
      // Names are gathered before and after the look, and only new names are reported. A file that
      // was there before and was written over does not appear in look_files.
      std::set<std::string> names;
      for (const auto& e : std::filesystem::directory_iterator(dir.path())) names.insert(e.path().filename().string());
      return names;
    };
    const std::set<std::string> before = files();
    // The look may not mark any statement as processed, so the whole of cmst is copied first and
    // compared afterwards.
    const std::vector<int> marks(cm.cmst.begin(), cm.cmst.end());
    look_out = krtest::capture([&] { run_files::nondata_ahead(plan, cm, look_err); });
    look_kept = std::vector<int>(cm.cmst.begin(), cm.cmst.end()) == marks;
    look_files.clear();
    for (const std::string& f : files())
      if (before.count(f) == 0) look_files.push_back(f);
    // When the look fails, fxondf is not called, and out and err keep what they held before.
    if (!look_err.empty()) return;
  }
  out = krtest::capture([&] { run_files::fxondf(plan, sm, cl, nwt, cm, rf, err); });
}

}  // namespace ondftest
