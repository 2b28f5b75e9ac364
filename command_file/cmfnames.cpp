#include "command_file/cmfnames.h"

#include <string_view>
#include <vector>

#include "command_file/access.h"
#include "lifecycle/register.h"
#include "services/cmdline.h"
#include "services/constants.h"
#include "services/errors.h"
#include "services/kr_types.h"
#include "services/names.h"
#include "services/settings.h"

namespace command_file {

using namespace services;
using lifecycle::Role;

namespace {

constexpr std::size_t kMaxName = 512;

// The stem of the Command file's name, for "<cmf>" and the names after it.
struct Stem {
  int has = 0;
  std::string text;
};

// A name as a statement gives it: quotes taken off, "<cmf>" replaced. Empty
// when the name cannot be a file's (too long, or "<cmf>" without a stem: the
// statement is refused when it is taken).
std::string file_name(std::string_view given, const Stem& stem) {
  if (given.size() >= 2 && given.front() == '"' && given.back() == '"') given = given.substr(1, given.size() - 2);
  std::string named(given), priv;
  krreps("cmf", stem.has, stem.text, named, priv);
  if (iserr(priv)) return "";
  named = std::string(kr::rtrim(named));
  return named.size() > kMaxName ? std::string() : named;
}

// The words of statement n when it reads as "<w0> <w1> = <name> ;" with
// w0 and w1 as given (w1 empty: any word, returned in `second`).
bool assignment(const tables::krcm_t& cm, int n, std::string_view w0, std::string_view w1, std::string& second,
                std::string& name) {
  const std::vector<std::string_view> words = leading_words(cm_statement_view(cm, n), 6);
  if (words.size() != 5 || !kr::same_text_nocase(words[0], w0) || words[2] != "=" || words[4] != ";") return false;
  if (!w1.empty() && !kr::same_text_nocase(words[1], w1)) return false;
  second = std::string(words[1]);
  name = std::string(words[3]);
  return true;
}

// An extra statement "xfile [( ... )] <logical name> ["actual name"] ...": its
// logical name, its actual name (empty when it gives none) and whether it
// is a new file. False when the statement is not one, or does not read so.
bool xfile(std::string text, char npch, std::string& lname, std::string& actual, bool& is_new) {
  for (char& c : text)
    if (c == npch || static_cast<unsigned char>(c) < ' ') c = ' ';
  std::string_view t = text;
  auto skip = [&] {
    const std::size_t i = t.find_first_not_of(' ');
    t = i == std::string_view::npos ? std::string_view() : t.substr(i);
  };
  skip();
  if (t.size() < 6 || !kr::same_text_nocase(t.substr(0, 5), "xfile") || (t[5] != ' ' && t[5] != '(')) return false;
  t = t.substr(5);
  skip();
  is_new = false;
  if (!t.empty() && t.front() == '(') {
    // The qualifiers, up to the closing parenthesis outside quotes.
    bool quoted = false;
    std::size_t close = std::string_view::npos;
    for (std::size_t i = 1; i < t.size() && close == std::string_view::npos; ++i) {
      if (t[i] == '"') quoted = !quoted;
      if (t[i] == ')' && !quoted) close = i;
    }
    if (close == std::string_view::npos) return false;
    std::string_view q = t.substr(1, close - 1);
    while (!q.empty()) {
      const std::size_t end = q.find_first_of(" ,");
      const std::string_view word = q.substr(0, end);
      if (kr::same_text_nocase(word, "new")) is_new = true;
      if (end == std::string_view::npos) break;
      q = q.substr(end + 1);
    }
    t = t.substr(close + 1);
    skip();
  }
  const std::size_t end = t.find_first_of(" \"#;");
  lname = std::string(t.substr(0, end));
  if (lname.empty()) return false;
  t = end == std::string_view::npos ? std::string_view() : t.substr(end);
  skip();
  actual.clear();
  if (!t.empty() && t.front() == '"') {
    const std::size_t close = t.find('"', 1);
    if (close == std::string_view::npos) return false;
    actual = std::string(t.substr(0, close + 1));
  }
  return true;
}

void enter(std::string_view key, Role role, std::string_view kind, const std::string& name, std::string& err) {
  if (name.empty()) return;
  lifecycle::name_file(key, role, kind, name, false, "FXNMCF", err);
}

}  // namespace

void enter_statement_names(const tables::krcm_t& cm, std::string& err) {
  Stem stem;
  cmf_root(krbas1.cmffn, stem.has, stem.text);
  // The work files the run makes under the Command file's name.
  if (stem.has != 0 && stem.text.size() + 4 <= kMaxName) {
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
  if (lifecycle::registered_name("log").empty()) {
    for (int n = 1; n <= cm.ncmst; ++n) {
      std::string second, name;
      if (!assignment(cm, n, "log", "file", second, name) && !assignment(cm, n, "log", "only", second, name))
        continue;
      std::string log = file_name(name, stem);
      if (kr::same_text_nocase(log, "yes")) log = stem.has != 0 ? stem.text + ".log" : std::string();
      enter("log", Role::log, "Log", log, err);
      if (iserr(err)) return;
      break;
    }
  }
  // The Display file.
  std::string second, name, display;
  for (int n = 1; n <= cm.ncmst && display.empty(); ++n)
    if (assignment(cm, n, "display", "file", second, name)) display = file_name(name, stem);
  if (display.empty() && stem.has != 0) display = stem.text + ".dis";
  enter("display", Role::display, "Display", display, err);
  if (iserr(err)) return;
  // The data files.
  std::string npch(1, ' ');
  int len = 0;
  krbnfc("npch", npch, len, err);
  if (iserr(err)) return peret("FXNMCF");
  for (int n = 1; n <= cm.ncmst; ++n) {
    if (assignment(cm, n, "file", "", second, name)) {
      enter(lifecycle::data_key(second), Role::data, "Data", file_name(name, stem), err);
    } else {
      std::string lname, actual;
      bool is_new = false;
      if (xfile(std::string(cm_statement_view(cm, n)), npch.empty() ? ' ' : npch[0], lname, actual, is_new) &&
          !actual.empty())
        enter(lifecycle::data_key(lname), is_new ? Role::output : Role::input, "Data", file_name(actual, stem), err);
    }
    if (iserr(err)) return;
  }
}

}  // namespace command_file
