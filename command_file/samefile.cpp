#include "command_file/samefile.h"

#include <vector>

#include "command_file/access.h"
#include "services/cmdline.h"
#include "services/kr_types.h"

namespace command_file {

using namespace services;

namespace {

// The name given in a "file <logical name> = <name> ;" statement, without
// its quotes and with "<cmf>" replaced; empty for any other statement. Six
// words at most are read: a sixth one already rules the statement out.
std::string input_file_name(const tables::krcm_t& cm, int n, int has_stem, std::string_view stem) {
  const std::vector<std::string_view> words = leading_words(cm_statement_view(cm, n), 6);
  if (words.size() != 5 || !kr::same_text_nocase(words[0], "file") || words[2] != "=" || words[4] != ";") return "";
  std::string_view name = words[3];
  if (name.size() >= 2 && name.front() == '"' && name.back() == '"') name = name.substr(1, name.size() - 2);
  std::string named(name), priv;
  // Without a stem the statement itself is refused when its file is named.
  if (has_stem != 0) krreps("cmf", has_stem, stem, named, priv);
  return std::string(kr::rtrim(named));
}

}  // namespace

bool named_in_statements(std::string_view name, const tables::krcm_t& cm, std::string& other) {
  int has_stem = 0;
  std::string stem;
  cmf_root(krbas1.cmffn, has_stem, stem);
  for (int n = 1; n <= cm.ncmst; ++n) {
    const std::string input = input_file_name(cm, n, has_stem, stem);
    if (!input.empty() && same_file(name, input)) {
      other = input;
      return true;
    }
  }
  return false;
}

bool clashes_with_input(std::string_view name, const tables::krcm_t& cm, std::string& other) {
  return open_in_run(name, other) || named_in_statements(name, cm, other);
}

void refuse_clash(std::string_view kind, std::string_view name, const tables::krcm_t& cm, std::string_view routine,
                  std::string& err) {
  std::string other;
  if (clashes_with_input(name, cm, other)) lifecycle::refuse_same_file(kind, name, other, routine, err);
}

void refuse_open_clash(std::string_view kind, std::string_view name, std::string_view routine, std::string& err) {
  std::string other;
  if (open_in_run(name, other)) lifecycle::refuse_same_file(kind, name, other, routine, err);
}

}  // namespace command_file
