#include "command_file/cmfnames.h"

#include "command_file/access.h"
#include "command_file/stmtnames.h"
#include "lifecycle/newfiles.h"
#include "lifecycle/register.h"
#include "services/constants.h"
#include "services/errors.h"
#include "services/kr_types.h"
#include "services/names.h"

namespace command_file {

using namespace services;
using lifecycle::Role;

namespace {

constexpr const char* kRoutine = "FXNMCF";

void enter(std::string_view key, Role role, std::string_view kind, const std::string& name, std::string& err) {
  if (name.empty()) return;
  lifecycle::name_file(key, role, kind, name, false, kRoutine, err);
}

// A name that reads, else none: the statement is left to its checks.
std::string read_name(const GivenName& given, const std::string& priv) {
  return iserr(priv) || given.fault != GivenName::Fault::none ? std::string() : given.name;
}

// The name the log statement gives, when there is one and it reads.
std::string statement_log(const tables::krcm_t& cm, const CmfStem& stem, std::string& priv) {
  const LogName log = log_file_name(cm, stem, priv);
  return log.found ? read_name(log.name, priv) : std::string();
}

}  // namespace

void keep_statement_log(const tables::krcm_t& cm) {
  std::string priv;
  if (!statement_log(cm, cmf_stem(), priv).empty()) lifecycle::log_stays_unmade();
}

void enter_statement_names(const tables::krcm_t& cm, std::string& err) {
  const CmfStem stem = cmf_stem();
  // The work files the run makes under the Command file's name.
  if (stem.has != 0 && stem.text.size() + 4 <= kMaxFileName) {
    enter("work:el2", Role::work, "Work", stem.text + ".el2", err);
    for (const char* code : {"exs", "inx"}) {
      std::string suffix;
      int len = 0;
      if (!iserr(err)) krsuf(code, suffix, len, err);
      if (!iserr(err)) enter(std::string("work:") + code, Role::work, "Work", stem.text + suffix, err);
    }
    if (iserr(err)) return;
  }
  // The log, unless one is named already (the option statements refuse
  // that one).
  std::string priv;
  if (lifecycle::registered_name("log").empty()) {
    const std::string name = statement_log(cm, stem, priv);
    enter("log", Role::log, "Log", name, err);
    if (iserr(err)) return;
    if (!name.empty()) lifecycle::statement_log_entered();
  }
  // The Display file, until the run knows whether it makes one.
  priv.clear();
  const std::string display = read_name(display_file_name(cm, stem, priv).name, priv);
  if (!display.empty()) lifecycle::name_provisional("display", Role::display, "Display", display, kRoutine, err);
  if (iserr(err)) return;
  // The data files.
  for (int n = find_statement("file", cm); n != 0; n = find_statement("file", cm, n)) {
    priv.clear();
    const FileStatement file = read_file_statement(n, cm, stem, priv);
    enter(lifecycle::data_key(file.lname), Role::data, "Data", read_name(file.name, priv), err);
    if (iserr(err)) return;
  }
}

}  // namespace command_file
