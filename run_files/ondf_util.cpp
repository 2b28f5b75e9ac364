#include "run_files/ondf_util.h"

#include <cerrno>

#include "command_file/access.h"
#include "command_file/optstmts.h"
#include "services/errors.h"
#include "services/kr_types.h"
#include "services/names.h"

namespace run_files {

using namespace services;

namespace {
constexpr const char* kName = "FXONDF";
}  // namespace

void ondf_back() { peret(kName); }

void ondf_fail(std::string_view text, std::string& err) {
  seterr(err, text);
  peretm(kName, err);
}

void ondf_internal(std::string_view text, std::string& err) {
  seterr(err, text);
  krpger(0);
  peretm(kName, err);
}

std::string statement_file_name(std::string_view key, int valword, std::string_view root, std::string_view suffix,
                                int& found, tables::krcm_t& cm, std::string& err) {
  command_file::StatementValue v = command_file::statement_value(key, 'c', valword, 512, cm, err);
  found = v.found;
  if (iserr(err) || found == 0) return "";
  std::string name = v.text;
  command_file::krreps("cmf", root.empty() ? 0 : 1, root, name, err);
  if (iserr(err)) return "";
  name = std::string(kr::rtrim(name));
  if (!suffix.empty()) kromsf(name, suffix, err);
  return std::string(kr::rtrim(name));
}

int open_temporary(int unit, std::string_view suffix, fio::Form form, std::string& name) {
  fio::OpenSpec spec;
  spec.form = form;
  return open_temporary(unit, suffix, spec, name);
}

int open_temporary(int unit, std::string_view suffix, const fio::OpenSpec& base, std::string& name) {
  fio::OpenSpec spec = base;
  spec.status = "new";
  for (int i = 1; i <= 9999; ++i) {
    const std::string candidate = temp_name(i, suffix);
    if (fio::exists(candidate)) continue;
    spec.name = candidate;
    const int rc = fio::open(unit, spec);
    if (rc == 0) {
      name = candidate;
      return 1;
    }
    // Only a file made meanwhile under the name sends the search on.
    if (rc != EEXIST) return 0;
  }
  return 0;
}

}  // namespace run_files
