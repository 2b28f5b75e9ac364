#include "extra_statements/counting.h"

#include <cctype>
#include <vector>

#include "command_file/access.h"
#include "services/debugopt.h"
#include "services/errors.h"
#include "services/message.h"
#include "services/run_state.h"

namespace extra_statements {

namespace {

std::string lower(std::string_view s) {
  std::string r(s);
  for (char& ch : r) ch = static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
  return r;
}

// The blank-separated words of a statement text, lower-cased.
std::vector<std::string> words_of(const std::string& text) {
  std::vector<std::string> w;
  std::size_t i = 0;
  while (i < text.size()) {
    while (i < text.size() && std::isspace(static_cast<unsigned char>(text[i]))) ++i;
    std::size_t j = i;
    while (j < text.size() && !std::isspace(static_cast<unsigned char>(text[j]))) ++j;
    if (j > i) w.push_back(lower(text.substr(i, j - i)));
    i = j;
  }
  return w;
}

// The text without its information parts ("#...#"), whose words say
// nothing about the set.
std::string without_information(const std::string& text) {
  std::string out;
  bool inside = false;
  for (char ch : text) {
    if (ch == '#') {
      inside = !inside;
      out += ' ';
    } else if (!inside) {
      out += ch;
    }
  }
  return out;
}

// Subsets that an xset implies, from its words after the keyword (its
// information text left out, so that a "-" there counts nothing). The walk
// ends at the statement's last word whether or not ";" stands alone.
int implied_subsets(const std::vector<std::string>& w) {
  bool fixed = false;  // an equality or a ranked set
  for (std::size_t k = 1; k < w.size(); ++k) {
    const std::string& word = w[k];
    const bool uni = word.compare(0, 5, "union") == 0 || word.compare(0, 9, "intersect") == 0;
    if (word.find('-') != std::string::npos) return 1;
    if (uni || word.find('+') != std::string::npos) return 2;
    if (word == ";") break;
    if (word.find('=') != std::string::npos || word.compare(0, 6, "ranked") == 0) fixed = true;
  }
  return fixed ? 2 : 0;
}

// Quoted texts of a statement (each may be an element argument that makes
// a singleton set and its subset relation); an unclosed quote counts too.
int quoted_texts(const std::string& text) {
  int n = 0;
  char open = 0;
  for (char ch : text) {
    if (open != 0) {
      if (ch == open) open = 0;
    } else if (ch == '"' || ch == '\'') {
      open = ch;
      ++n;
    }
  }
  return n;
}

}  // namespace

XKind extra_kind(std::string_view word) {
  static constexpr std::pair<const char*, XKind> kKeys[] = {
      {"xfile", XKind::xfile},       {"xset", XKind::xset},         {"xsubset", XKind::xsubset},
      {"xwrite", XKind::xwrite},     {"xdisplay", XKind::xdisplay}, {"xtransfer", XKind::xtransfer},
      {"xpostsim", XKind::xpostsim},
  };
  const std::string w = lower(word);
  for (const auto& [key, kind] : kKeys) {
    if (w == key) return kind;
  }
  return XKind::none;
}

XKind statement_kind(const tables::krcm_t& cm, int i) {
  if (cm.cmst(i) < 0) return XKind::none;
  const std::vector<std::string> w = words_of(command_file::cm_statement(cm, i));
  return w.empty() ? XKind::none : extra_kind(w[0]);
}

void fxcexs(bool cmf, const tables::krcm_t& cm, ExtraCounts& c, std::string& err) {
  services::reset_to_start(c);
  if (!cmf) return;
  for (int i = 1; i <= cm.ncmst; ++i) {
    if (cm.cmst(i) < 0) continue;
    const std::string text = command_file::cm_statement(cm, i);
    const std::vector<std::string> w = words_of(text);
    if (w.empty()) continue;
    switch (extra_kind(w[0])) {
      case XKind::xfile: ++c.nexfl; break;
      case XKind::xset:
        ++c.nexst;
        c.nexss += implied_subsets(words_of(without_information(text)));
        break;
      case XKind::xsubset: ++c.nexss; break;
      case XKind::xwrite:
      case XKind::xdisplay: {
        (extra_kind(w[0]) == XKind::xwrite ? c.nexwr : c.nexds) += 1;
        const int q = quoted_texts(text);
        c.nexst += q;
        c.nexss += q;
        break;
      }
      case XKind::xtransfer: ++c.nextr; break;
      case XKind::xpostsim: ++c.nexps; break;
      case XKind::none: break;
    }
  }
  c.nexig = c.nexfl + c.nexst + c.nexss + c.nexwr + c.nexds + c.nextr;
  if (!services::debug_on(services::kDebugExtraCounts)) return;
  services::krto2(" NEXFL=%i, NEXIG=%i", "\\x", "", "", c.nexfl, c.nexig, err);
  if (!services::iserr(err)) services::krto2(" NEXST=%i, NEXSS=%i", "\\x", "", "", c.nexst, c.nexss, err);
  if (!services::iserr(err)) services::krto2(" NEXWR=%i, NEXDS=%i", "\\x", "", "", c.nexwr, c.nexds, err);
  if (!services::iserr(err)) services::krto2(" NEXTR=%i", "\\x", "", "", c.nextr, 0, err);
  if (services::iserr(err)) services::peret("FXCEXS");
}

}  // namespace extra_statements
