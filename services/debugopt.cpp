#include "services/debugopt.h"

#include <string_view>

#include "services/errors.h"
#include "services/kr_types.h"
#include "services/message.h"

namespace services {

krdebg_t krdebg;

bool debug_on(int n) { return n >= 1 && n <= krdebg.debg.size() && krdebg.debg(n) != 0; }

namespace {

constexpr std::string_view kKey = "debug options =";

// The next unprocessed statement that begins with "debug options =" (case
// ignored), marked processed; 0 when there is none. Statements are numbered
// from 1.
int next_debug_statement(CmfStatements& cmf) {
  for (std::size_t i = 0; i < cmf.text.size(); ++i) {
    if (i < cmf.done.size() && cmf.done[i]) continue;
    const std::string& t = cmf.text[i];
    if (t.size() >= kKey.size() && kr::same_text_nocase(t.substr(0, kKey.size()), kKey)) {
      if (cmf.done.size() < cmf.text.size()) cmf.done.resize(cmf.text.size(), 0);
      cmf.done[i] = 1;
      return int(i + 1);
    }
  }
  return 0;
}

struct Word {
  std::string text;
  std::size_t pos;  // 1-based position of its first character
};

std::vector<Word> words_of(const std::string& t) {
  std::vector<Word> out;
  std::size_t i = 0;
  while (i < t.size()) {
    while (i < t.size() && (t[i] == ' ' || t[i] == '\t')) ++i;
    if (i >= t.size()) break;
    std::size_t s = i;
    while (i < t.size() && t[i] != ' ' && t[i] != '\t') ++i;
    out.push_back({t.substr(s, i - s), s + 1});
  }
  return out;
}

// The statement with a marker under the character at `pos`, and where the
// error lies.
void semantic_error(const std::string& stmt, int number, std::size_t pos) {
  std::string priv;
  std::size_t from = pos > 60 ? pos - 60 : 1;
  std::string window = stmt.substr(from - 1, 76);
  krto1("\\n%t", window, 0, priv);
  krto1("%t", std::string(pos - from, ' ') + "^", 0, priv);
  krtog('t', 0, " \\%\\% %t error in Command file statement number %i near ", "\\n      character number %i.", "\\x",
        "Semantic", "", "", number, int(pos), 0.0f, 0.0f, priv);
}

}  // namespace

void cmdbop(CmfStatements& cmf, int maximum, kr::Vec1<int>& switches, std::string& err) {
  const int number = next_debug_statement(cmf);
  if (number == 0) return;
  const std::string& stmt = cmf.text[std::size_t(number - 1)];
  std::vector<Word> words = words_of(stmt);
  int count = 0;
  for (std::size_t k = 3; k < words.size() && words[k].text != ";"; ++k) {
    const Word& w = words[k];
    ++count;
    long long n = 0;
    bool digits = !w.text.empty();
    for (char c : w.text) {
      if (c < '0' || c > '9') digits = false;
      else if (n <= maximum) n = n * 10 + (c - '0');
    }
    if (!digits || n == 0) {
      semantic_error(stmt, number, w.pos);
      krto(" \\%\\% Positive integer debug options expected but not found.", err);
      if (iserr(err)) return peret("CMDBOP");
      seterr(err, "E-integer debug options expected");
      return peretm("CMDBOP", err);
    }
    if (n > maximum) {
      semantic_error(stmt, number, w.pos);
      krto1(" \\%\\% Debug options cannot exceed %i.", "", maximum, err);
      if (iserr(err)) return peret("CMDBOP");
      seterr(err, "E-debug option too large");
      return peretm("CMDBOP", err);
    }
    if (n <= switches.size()) switches(long(n)) = 1;
  }
  if (count == 0) {
    semantic_error(stmt, number, words.size() > 3 ? words[3].pos : stmt.size());
    krto(" \\%\\% No debug options listed.", err);
    if (iserr(err)) return peret("CMDBOP");
    seterr(err, "E-No debug options listed");
    return peretm("CMDBOP", err);
  }
  krto1("(%i debug options set.)", "", count, err);
  if (iserr(err)) return peret("CMDBOP");
  if (next_debug_statement(cmf) != 0) {
    krto1("\\n \\%\\% Only one \"debug options = ... ;\" statement is %s", "allowed in a Command file.", 0, err);
    if (iserr(err)) return peret("CMDBOP");
    seterr(err, "E-Two 'DEBUG OPTIONS =' statements");
    return peretm("CMDBOP", err);
  }
}

}  // namespace services
