#include "run_files/ondf_util.h"

#include <utility>

#include "command_file/stmtnames.h"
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

command_file::CmfStem root_stem(std::string_view root) { return {root.empty() ? 0 : 1, std::string(root)}; }

std::string given_stem(const command_file::GivenName& given, std::string_view what, std::string_view suffix,
                       std::string& err) {
  command_file::refuse_given_name(given, what, err);
  if (iserr(err)) return "";
  std::string name = given.name;
  if (!suffix.empty()) kromsf(name, suffix, err);
  if (iserr(err)) return "";
  name = std::string(kr::rtrim(name));
  // Refused as refuse_given_name refuses a name too long, the caller's
  // traceback line to follow.
  if (name.size() + suffix.size() > kMaxFileName) refuse_long_name(what, kMaxFileName, "KRREPS", err);
  return name;
}

std::string statement_file_name(std::string_view key, int valword, std::string_view what, std::string_view root,
                                std::string_view suffix, int& found, tables::krcm_t& cm, std::string& err) {
  const command_file::NameStatement s = command_file::take_name_statement(key, valword, root_stem(root), cm, err);
  found = s.found ? 1 : 0;
  if (iserr(err) || found == 0) return "";
  return given_stem(s.name, what, suffix, err);
}

int open_temporary(int unit, std::string_view suffix, fio::Form form, std::string& name) {
  fio::OpenSpec spec;
  spec.form = form;
  return open_temporary(unit, suffix, spec, name);
}

int open_temporary(int unit, std::string_view suffix, const fio::OpenSpec& base, std::string& name) {
  fio::OpenSpec spec = base;
  spec.status = "new";
  // Only a file of the name, found or made meanwhile, sends the search on.
  FreeName got = open_free_name(unit, spec, 9999, true, [&](int i) { return temp_name(i, suffix); });
  if (got.status != 0) {
    // A search the system ended (a folder that cannot be written, say):
    // which file, and why.
    report_not_created(got.name, got.status);
    return 0;
  }
  // Moved, not copied: from the opening on nothing asks for memory until
  // the caller has marked the file open (its end deletes it by that mark).
  name = std::move(got.name);
  return 1;
}

}  // namespace run_files
