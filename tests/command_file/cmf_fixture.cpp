/*
 * Puts a Command file on disk, reads it with fxrcmf twice on one unit, and gathers counts, error
 * texts, terminal output and statements for the tests to compare. The first pass only counts;
 * read_cmf then reallocates krcm to those counts before the second pass stores the text, so the
 * order of the calls matters. A pass that fails ends the reading with what was gathered so far.
 */
#include "cmf_fixture.h"

#include "cm_store.h"

#include "command_file/access.h"
#include "command_file/reader.h"
#include "services/debugopt.h"
#include "services/errors.h"
#include "services/fio.h"
#include "services/units.h"

namespace cftest {

using namespace command_file;

int open_cmf(const std::string& name) {
  int unit = 0;
  krtest::open_on_new_unit(unit, name, "old", true);
  return unit;
}

ReadResult read_cmf(const std::string& text, int method_path, const std::string& name) {
  krtest::write_file(name, text);
  ReadResult r;
  int unit = open_cmf(name);
  kr::Vec1<int> debg(services::kDebugSwitches, 0);
  debg(services::kDebugMethodPath) = method_path;
  tables::krcm_t& krcm = tables::krcm;
  krcm.reset();
  std::string err;
  // Counting needs no real room, so one statement and one character will do. The pass leaves its
  // results in ncmst and cmst(1).
  tables::kralcm('p', 1, 1, err);
  r.count_out = krtest::capture([&] { fxrcmf(unit, krcm, 1, debg, r.count_err); });
  if (services::iserr(r.count_err)) return r;
  r.counted_statements = krcm.ncmst;
  r.counted_chars = krcm.cmst(1);
  tables::kralcm('d', krcm.ncmst, krcm.cmst(1), err);
  r.store_out = krtest::capture([&] { fxrcmf(unit, krcm, 0, debg, r.store_err); });
  if (services::iserr(r.store_err)) return r;
  for (int n = 1; n <= krcm.ncmst; ++n) r.statements.push_back(cm_statement(krcm, n));
  return r;
}

void fill_store(tables::krcm_t& cm, const std::vector<std::string>& statements) {
  krtest::fill_store(cm, statements);
}

bool has_line(const std::string& out, const std::string& line) {
  for (const auto& l : krtest::lines(out))
    if (l == line) return true;
  return false;
}

}  // namespace cftest
