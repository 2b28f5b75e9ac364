// The names of files that statements of the Command file give, read as the
// run takes them: a quoted name is one word (cmgnwc), its quotes are removed
// and "<cmf>" stands for the Command file's name less ".cmf" (krreps). Each
// reading here is the only one of its statement: the module that takes the
// statement and the early look of cmfnames.h both call it, so the register
// of the run's files learns the name the run uses. Nothing here marks a
// statement processed or writes a line: a name that does not read says why
// (Fault), and the module that takes the statement refuses it.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include "tables/krcm.h"

namespace command_file {

// The Command file's name less ".cmf", which "<cmf>" in a name stands for;
// has 0 when the name does not end in ".cmf" (then "<cmf>" is refused).
struct CmfStem {
  int has = 0;
  std::string text;
};
// The stem of the run's Command file.
CmfStem cmf_stem();

// A file's name as a statement gives it.
struct GivenName {
  enum class Fault {
    none,
    cmf_not_allowed,  // "<cmf>" in it and no stem
    too_long,         // longer than its field: never cut to it
    yes_not_allowed,  // a log "yes" and no stem
  };
  std::string name;  // trailing blanks removed; empty with a fault
  Fault fault = Fault::none;
  std::size_t most = 0;  // too_long: the longest the statement takes
};

// The name `word` of a statement gives: quotes removed, "<cmf>" replaced.
// A name longer than a name field (services::kMaxFileName), or a word
// longer than krreps takes, is too_long.
GivenName given_name(std::string_view word, const CmfStem& stem);

// The name that word valword of statement n gives, the word read as cmpsc
// reads a value (into kValueWord characters): a longer word is too_long,
// never cut; else as given_name.
GivenName value_name(int n, int valword, const tables::krcm_t& cm, const CmfStem& stem, std::string& err);

// Refuses a name that does not read: cmf_not_allowed as krreps refuses it,
// too_long with the lines that say the name given for `what` (the Display
// file, say) is too long and "E-File name too long"; nothing for
// yes_not_allowed, which the log statements word themselves.
void refuse_given_name(const GivenName& given, std::string_view what, std::string& err);

// Takes the single statement "key = <name> ;" as cmpsc takes it (a repeat,
// a statement without a name or without its ";" refused) and reads its
// name (value word valword) as value_name does, the refusal of a name that
// does not read left to the caller. found false when absent.
struct NameStatement {
  bool found = false;
  std::string word;  // the value word as written, trailing blanks removed
  GivenName name;
};
NameStatement take_name_statement(std::string_view key, int valword, const CmfStem& stem, tables::krcm_t& cm,
                                  std::string& err);

// "file <logical name> = <name> ;", statement n: its logical name (word 1)
// and its name (word 3).
struct FileStatement {
  std::string lname;
  GivenName name;
};
FileStatement read_file_statement(int n, const tables::krcm_t& cm, const CmfStem& stem, std::string& err);

// The Display file the Command file names: the name of the first
// unprocessed "display file = <name> ;" statement (the one fxondf takes;
// found true), else the stem with ".dis"; empty when there is neither.
struct DisplayName {
  bool found = false;
  GivenName name;
};
DisplayName display_file_name(const tables::krcm_t& cm, const CmfStem& stem, std::string& err);

// The log of the unprocessed "log file|only = <name>|yes ;" statement ("yes":
// the stem with ".log"); found false when there is none, or when both kinds
// are there (the option statements refuse the two).
struct LogName {
  bool found = false;
  char mode = 'b';  // 'b' "log file" (also to the terminal), 'l' "log only"
  GivenName name;
};
LogName log_file_name(const tables::krcm_t& cm, const CmfStem& stem, std::string& err);

}  // namespace command_file
