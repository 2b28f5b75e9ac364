/*
 * Turns the name word of a statement into a usable file name or a Fault that says why there is
 * none. The statement readers locate the word and pass it, with the stem from cmf_stem, down to
 * given_name, which settles "<cmf>" and the final length. A failed read goes to err and leaves the
 * fault at none, so callers test err before the fault.
 */
#include "command_file/stmtnames.h"

#include "command_file/access.h"
#include "services/cmdline.h"
#include "services/errors.h"
#include "services/kr_types.h"
#include "services/names.h"

namespace command_file {

using namespace services;
using Fault = GivenName::Fault;

namespace {

GivenName faulty(Fault fault) { return GivenName{std::string(), fault}; }
GivenName too_long(std::size_t most) { return GivenName{std::string(), Fault::too_long, most}; }

// The name of a value word read whole: too long for cmpsc's field, or as
// given_name.
GivenName value_word_name(std::string_view word, const CmfStem& stem) {
  // Length is tested on the word as written, before "<cmf>" is replaced, so most tells which limit
  // was passed: kValueWord here, kMaxFileName from given_name.
  return word.size() > kValueWord ? too_long(kValueWord) : given_name(word, stem);
}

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
      // This break leaves only the switch: a name that outgrows the limit once "<cmf>" is replaced
      // joins the other long cases at the final return.
      if (kr::rtrim(name).size() > kMaxFileName) break;
      return GivenName{std::string(kr::rtrim(name)), Fault::none};
    case Replacement::not_allowed:
      return faulty(Fault::cmf_not_allowed);
    case Replacement::too_long:
    case Replacement::result_too_long:
      break;
  }
  return too_long(kMaxFileName);
}

GivenName value_name(int n, int valword, const tables::krcm_t& cm, const CmfStem& stem, std::string& err) {
  const std::string word = value_word(n, valword, cm, err, 0);
  if (iserr(err)) return GivenName{};
  return value_word_name(word, stem);
}

void refuse_given_name(const GivenName& given, std::string_view what, std::string& err) {
  if (given.fault == Fault::cmf_not_allowed) refuse_replacement(Replacement::not_allowed, "cmf", err);
  if (given.fault == Fault::too_long) refuse_long_name(what, given.most, "KRREPS", err);
}

NameStatement take_name_statement(std::string_view key, int valword, const CmfStem& stem, tables::krcm_t& cm,
                                  std::string& err) {
  NameStatement s;
  // Looked up before cmpsc, which gets cm writable and may change which statement the key finds.
  const int n = find_statement(key, cm);
  int found = 0, ival = 0;
  float rval = 0.0f;
  std::string cval;
  cmpsc(key, 'c', valword, found, cval, ival, rval, cm, err);
  if (iserr(err) || found == 0) return s;
  s.found = true;
  // The word is read again whole instead of using cval, so that one longer than kValueWord shows
  // as too_long.
  s.word = value_word(n, valword, cm, err, 0);
  if (!iserr(err)) s.name = value_word_name(s.word, stem);
  return s;
}

FileStatement read_file_statement(int n, const tables::krcm_t& cm, const CmfStem& stem, std::string& err) {
  FileStatement s;
  std::string word;
  int endoff = 0;
  cmgnwc(s.lname, n, 1, endoff, 1, cm, err);
  if (!iserr(err)) cmgnwc(word, n, 1, endoff, 3, cm, err);
  if (iserr(err)) return s;
  s.name = given_name(word, stem);
  return s;
}

DisplayName display_file_name(const tables::krcm_t& cm, const CmfStem& stem, std::string& err) {
  DisplayName d;
  const int n = find_statement("display file =", cm);
  d.found = n != 0;
  if (d.found) {
    // Words count from 1 here: display, file, =, then the name as word 4.
    d.name = value_name(n, 4, cm, stem, err);
  } else if (stem.has != 0) {
    d.name.name = stem.text + ".dis";
  }
  return d;
}

LogName log_file_name(const tables::krcm_t& cm, const CmfStem& stem, std::string& err) {
  LogName log;
  const int file = find_statement("log file =", cm), only = find_statement("log only =", cm);
  // True when both are 0 or neither is: 3 and 0 go on, 3 and 5 return with found false.
  if ((file == 0) == (only == 0)) return log;
  log.found = true;
  log.mode = only != 0 ? 'l' : 'b';
  log.name = value_name(only != 0 ? only : file, 4, cm, stem, err);
  if (iserr(err)) return log;
  if (log.name.fault == Fault::none && kr::same_text_nocase(log.name.name, "yes"))
    log.name = stem.has != 0 ? GivenName{stem.text + ".log", Fault::none} : faulty(Fault::yes_not_allowed);
  return log;
}

}  // namespace command_file
