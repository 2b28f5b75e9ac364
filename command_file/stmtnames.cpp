#include "command_file/stmtnames.h"

#include "command_file/access.h"
#include "services/cmdline.h"
#include "services/errors.h"
#include "services/kr_types.h"

namespace command_file {

using namespace services;
using Fault = GivenName::Fault;

namespace {

// The longest name a file statement may give.
constexpr std::size_t kMaxName = 512;

GivenName faulty(Fault fault) { return GivenName{std::string(), fault}; }

}  // namespace

CmfStem cmf_stem() {
  CmfStem stem;
  cmf_root(krbas1.cmffn, stem.has, stem.text);
  return stem;
}

GivenName given_name(std::string_view word, const CmfStem& stem) {
  std::string name(word);
  switch (replace_in_name("cmf", stem.has, stem.text, name)) {
    case Replacement::done:
      return GivenName{std::string(kr::rtrim(name)), Fault::none};
    case Replacement::not_allowed:
      return faulty(Fault::cmf_not_allowed);
    case Replacement::too_long:
    case Replacement::result_too_long:
      break;
  }
  return faulty(Fault::too_long);
}

void refuse_given_name(const GivenName& given, std::string& err) {
  if (given.fault == Fault::cmf_not_allowed) refuse_replacement(Replacement::not_allowed, "cmf", err);
  if (given.fault == Fault::too_long) refuse_replacement(Replacement::result_too_long, "cmf", err);
}

FileStatement read_file_statement(int n, const tables::krcm_t& cm, const CmfStem& stem, std::string& err) {
  FileStatement s;
  std::string word;
  int endoff = 0;
  cmgnwc(s.lname, n, 1, endoff, 1, cm, err);
  if (!iserr(err)) cmgnwc(word, n, 1, endoff, 3, cm, err);
  if (iserr(err)) return s;
  s.name = given_name(word, stem);
  if (s.name.name.size() > kMaxName) s.name = faulty(Fault::too_long);
  return s;
}

DisplayName display_file_name(const tables::krcm_t& cm, const CmfStem& stem, std::string& err) {
  DisplayName d;
  const int n = find_statement("display file =", cm);
  d.found = n != 0;
  if (d.found) {
    const std::string word = value_word(n, 4, cm, err);
    if (!iserr(err)) d.name = given_name(word, stem);
  } else if (stem.has != 0) {
    d.name.name = stem.text + ".dis";
  }
  return d;
}

LogName log_file_name(const tables::krcm_t& cm, const CmfStem& stem, std::string& err) {
  LogName log;
  const int file = find_statement("log file =", cm), only = find_statement("log only =", cm);
  if ((file == 0) == (only == 0)) return log;
  log.found = true;
  log.mode = only != 0 ? 'l' : 'b';
  const std::string word = value_word(only != 0 ? only : file, 4, cm, err);
  if (iserr(err)) return log;
  log.name = given_name(word, stem);
  if (log.name.fault == Fault::none && kr::same_text_nocase(log.name.name, "yes"))
    log.name = stem.has != 0 ? GivenName{stem.text + ".log", Fault::none} : faulty(Fault::yes_not_allowed);
  return log;
}

}  // namespace command_file
