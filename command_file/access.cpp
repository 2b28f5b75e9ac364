/*
 * Finds Command file statements by keyword, reads words and values out of them, and reports errors
 * with the place marked. Statement n lies in the character store cmch from position |cmst(n)| to
 * cmen(n). The sign of cmst(n) is shared state: cmgnck makes it negative once a statement is
 * taken, so later searches pass it by. The value readers build on each other, from cmpyn through
 * take_yes_no and cmpsoc to cmpsc, which takes the statements and reads their words with cmgnwc.
 * Failures travel back in err. Replacing <key> in names stands apart and needs no statement.
 */
#include "command_file/access.h"

#include <cstdlib>
#include <vector>

#include "services/conversions.h"
#include "services/errors.h"
#include "services/kr_types.h"
#include "services/message.h"
#include "services/words.h"

namespace command_file {

using namespace services;
using tables::krcm_t;

namespace {

// The absolute value is needed because a taken statement has a negative start.
int start_of(const krcm_t& cm, int n) { return std::abs(cm.cmst(n)); }

// A text output: a field of the caller's size, or the value itself.
void put_field(std::string& out, std::string_view value) {
  // The size of out on entry chooses the mode, so a caller wanting a fixed field must fill it with
  // blanks first.
  out = out.empty() ? std::string(value) : kr::pad(value, out.size());
}

// Same length and the same letters without regard to case.
bool same_word(std::string_view a, std::string_view b) {
  int eq = 0;
  std::string priv;
  iccheq(a, b, eq, priv);
  return eq != 0;
}

// The longest name krreps takes or makes.
constexpr std::size_t kMaxReplaced = 1024;

char swap_case(char c) {
  char out = c;
  std::string priv;
  chcs1(c, out, priv);
  return out;
}

}  // namespace

// Takes the next matching statement by turning its start negative, so repeated calls walk through
// all matches. n is 0 when none is left; its value on entry is not used.
void cmgnck(std::string_view keywrd, int& n, krcm_t& cm, std::string& err) {
  static_cast<void>(err);  // nothing here can fail
  n = find_statement(keywrd, cm);
  if (n != 0) cm.cmst(n) = -cm.cmst(n);
}

// Looks for an untaken statement after number `after` without taking it. Whole words are compared,
// so "xset" does not match "xsets", while extra blanks between words make no difference. A blank
// keyword matches the first untaken statement.
int find_statement(std::string_view keywrd, const krcm_t& cm, int after) {
  // All the words of the keyword, taken once for all statements; of each
  // statement only as many words are read.
  const std::vector<std::string_view> words = leading_words(keywrd, std::string_view::npos);
  for (int i = std::max(after, 0) + 1; i <= cm.ncmst; ++i) {
    if (cm.cmst(i) <= 0) continue;
    const std::vector<std::string_view> lead = leading_words(cm_statement_view(cm, i), words.size());
    // A statement with fewer words than the keyword cannot match; this also keeps lead[k] within
    // range.
    bool all = lead.size() == words.size();
    for (std::size_t k = 0; k < words.size() && all; ++k) all = same_word(words[k], lead[k]);
    if (all) return i;
  }
  return 0;
}

// Gives word number k + 1 counted from offset start, so k is the number of words to pass over.
// Running out of words is an internal error, not an empty result.
void cmgnwc(std::string& word, int n, int start, int& endoff, int k, const krcm_t& cm, std::string& err) {
  // The statement from the start offset; words are blank-separated, a quoted
  // word runs to its closing quote.
  std::string text(std::size_t(std::max(0, cm.cmen(n) - start_of(cm, n) - start + 2)), ' ');
  cmrfpc(n, start, text, cm.cmch, cm.cmst, cm.cmen, err);
  if (iserr(err)) return peret("CMGNWC");
  int pos = 1, count = 0;
  while (true) {
    int found = 0, f = 0, l = 0;
    krgnw3(text, pos, 0, "", 1, found, f, l, err);
    if (iserr(err)) return peret("CMGNWC");
    if (found == 0) {
      return internal_error("E-Word not found", "CMGNWC", err);
    }
    if (++count == k + 1) {
      put_field(word, std::string_view(text).substr(std::size_t(f - 1), std::size_t(l - f + 1)));
      // One past the word's last character, as an offset in the statement: with start 1, a word at
      // 6 to 8 gives 9.
      endoff = start + l;
      return;
    }
    pos = l + 1;
  }
}

void cmexwd(std::string_view expected, int start, int& endoff, int k, int n, const krcm_t& cm,
            std::string& err) {
  // Left empty so that cmgnwc returns the word at its own length, which the position of the mark
  // below relies on.
  std::string word;
  cmgnwc(word, n, start, endoff, k, cm, err);
  if (iserr(err)) return peret("CMEXWD");
  if (kr::same_text_nocase(word, expected)) return;
  // The mark goes under the first character of the word found.
  const int at = start_of(cm, n) + endoff - int(word.size()) - 1;
  cmsep("sm", n, at, cm, err);
  if (iserr(err)) return peret("CMEXWD");
  krtog('t', 0, " Expected '%t' but found '%t'.", "\\x", "\\x", expected, word, "", 0, 0, 0.0f, 0.0f, err);
  if (iserr(err)) return peret("CMEXWD");
  seterr(err, "E-Error in Command file statement");
  peretm("CMEXWD", err);
}

// Word number valword, counted from 1 with the keyword's words included. A failure in cmgnwc shows
// only in err, so callers must test that before using the result.
std::string value_word(int n, int valword, const krcm_t& cm, std::string& err, std::size_t field) {
  std::string word(field, ' ');
  int endoff = 0;
  cmgnwc(word, n, 1, endoff, valword - 1, cm, err);
  return std::string(kr::rtrim(word));
}

// Reads the value of a statement that may occur once at most. Without such a statement found is 0,
// ival and rval are -1 and cval is blank. found becomes 1 before the value is checked, so it does
// not by itself mean a good value.
void cmpsc(std::string_view keywrd, char exval, int valword, int& found, std::string& cval, int& ival,
           float& rval, krcm_t& cm, std::string& err) {
  put_field(cval, "");
  ival = -1;
  rval = -1.0f;
  found = 0;
  const std::string_view key = kr::rtrim(keywrd);
  // The second pass looks for a repeat: it normally finds nothing and returns, and otherwise ends
  // in the error below.
  while (true) {
    int n = 0;
    cmgnck(key, n, cm, err);
    if (iserr(err)) return peret("CMPSC ");
    if (n == 0) return;
    if (found == 1) {
      cmsep("sm", n, start_of(cm, n), cm, err);
      if (iserr(err)) return peret("CMPSC ");
      krtog('t', 0, "\\%\\% Found more than one command beginning with \\n '%t'", "\\n This should not happen.",
            "\\x", key, "", "", 0, 0, 0.0f, 0.0f, err);
      if (iserr(err)) return peret("CMPSC ");
      seterr(err, "E-Repeated command not allowed here");
      return peretm("CMPSC ", err);
    }
    found = 1;
    const std::string word = value_word(n, valword, cm, err);
    if (iserr(err)) return peret("CMPSC ");
    const std::string_view w = word;
    // Just past the keyword and one blank: a keyword of 5 characters in a statement starting at 10
    // gives 16.
    const int at = start_of(cm, n) + int(key.size()) + 1;
    // Shows the place and the message before setting err. If showing them fails, that error is
    // kept instead.
    auto refuse = [&](std::string_view tmpl, std::string_view text) {
      cmsep("sm", n, at, cm, err);
      if (iserr(err)) return peret("CMPSC ");
      krto1(tmpl, key, 0, err);
      if (iserr(err)) return peret("CMPSC ");
      seterr(err, text);
      peretm("CMPSC ", err);
    };
    if (exval == 'c') {
      // Needed for words only, since ";" would pass as text; numbers are checked by their
      // conversion.
      if (w == ";") return refuse("Expected word after \\b\"%t\".", "E-Expected word in Command file statement");
      put_field(cval, w);
    } else if (exval == 'i') {
      int valid = 0, v = 0;
      krctip(w, valid, v, err);
      if (iserr(err)) return peret("CMPSC ");
      if (valid == 0)
        return refuse("Expected integer after \\b\"%t\".", "E-Expected integer in Command file statement");
      ival = v;
    } else if (exval == 'r') {
      int valid = 0;
      float v = 0.0f;
      krchtr(w, valid, v, err);
      if (iserr(err)) return peret("CMPSC ");
      if (valid == 0)
        return refuse("Expected real number after \\b\"%t\".", "E-Expected real number in Command file statement");
      rval = v;
    } else {
      return internal_error("E-Unexpected EXVAL", "CMPSC ", err);
    }
    int endsemi = 0;
    // The word after the value must be ";", so anything extra in the statement is refused. Passing
    // over valword words leads straight to it.
    cmexwd(";", 1, endsemi, valword, n, cm, err);
    if (iserr(err)) return peret("CMPSC ");
  }
}

// Only the first letter of the value counts, in either case: with "yn" allowed, "Yes" gives 'y'.
// letter gets the spelling used in allowed and stays as it was when there is no such statement.
void cmpsoc(std::string_view keywrd, int valword, std::string_view allowed, int& found, char& letter,
            krcm_t& cm, std::string& err) {
  // The blank field makes cmpsc pad the value to this size, so word[0] can be read.
  std::string word(kValueWord, ' ');
  int ival = 0;
  float rval = 0.0f;
  cmpsc(keywrd, 'c', valword, found, word, ival, rval, cm, err);
  if (iserr(err)) return peret("CMPSOC");
  if (found == 0) return;
  for (char l : allowed) {
    if (word[0] == l || word[0] == swap_case(l)) {
      letter = l;
      return;
    }
  }
  const std::string_view w = kr::rtrim(word);
  krtog('t', 0, "\\n \\%\\% Unexpected word number %i \"%t\" in Command file", "\\n    statement beginning \"%t\".",
        "\\x", w, kr::rtrim(keywrd), "", valword, 0, 0.0f, 0.0f, err);
  if (iserr(err)) return peret("CMPSOC");
  krto1(" [Please check the allowed options for this %t.]", "statement in KRD-3", 0, err);
  if (iserr(err)) return peret("CMPSOC");
  seterr(err, "E-Unexpected option " + std::string(w) + " in Command file statement");
  peretm("CMPSOC", err);
}

// Returns 'y' or 'n', or a blank both when the statement is absent and on an error; err tells
// these apart.
char take_yes_no(std::string_view keywrd, krcm_t& cm, std::string& err) {
  const std::string_view key = kr::rtrim(keywrd);
  int blanks = 0;
  for (char c : key)
    if (c == ' ') ++blanks;
  // A keyword of three words has two blanks, which gives 5: three words, one word between, then
  // the value. The count holds only if the keyword has single blanks.
  const int valword = blanks + 1 + 2;
  int found = 0;
  char letter = ' ';
  cmpsoc(key, valword, "yn", found, letter, cm, err);
  if (iserr(err)) {
    peret("CMPYN ");
    return ' ';
  }
  return found != 0 ? letter : ' ';
}

// Leaves flag alone when the statement is absent, so the caller's default stands.
void cmpyn(std::string_view keywrd, int& flag, std::string_view echo, std::string_view negecho, krcm_t& cm,
           std::string& err) {
  const char letter = take_yes_no(keywrd, cm, err);
  if (iserr(err) || letter == ' ') return;
  if (letter == 'y') {
    flag = 1;
    krto1("\\n (%t.)", echo, 0, err);
  } else if (letter == 'n') {
    flag = 0;
    std::string text(kr::rtrim(negecho));
    if (text.empty()) {
      // Without a text of its own the negative echo is derived: "Checking done" becomes "Not
      // checking done".
      std::string e(echo);
      if (!e.empty()) e[0] = swap_case(e[0]);
      text = "Not " + e;
    }
    krto1("\\n (%t.)", text, 0, err);
  } else {
    return internal_error("E-Unexpected CH", "CMPYN ", err);
  }
  if (iserr(err)) return peret("CMPYN ");
}

// cmchps is a position in the whole character store, not an offset in the statement. Shows at most
// 76 characters with a mark under the one meant.
void cmsep(std::string_view kind, int n, int cmchps, const krcm_t& cm, std::string& err) {
  const int s = start_of(cm, n);
  const int e = cm.cmen(n);
  // Up to three positions past the end are accepted and moved back to the last character; anything
  // further out is an internal error.
  if (cmchps > e && cmchps <= e + 3) cmchps = e;
  if (cmchps < s || cmchps > e + 3) {
    krtog('t', 0, "\\n \\%\\% START=%i, END=%i", "\\x", "\\x", "", "", "", s, e, 0.0f, 0.0f, err);
    if (iserr(err)) return peret("CMSEP ");
    krto1(" but CMCHPS=%i", "", cmchps, err);
    if (iserr(err)) return peret("CMSEP ");
    return internal_error("E-CMCHPS is out of range", "CMSEP ", err);
  }
  constexpr int kShow = 76;
  int from = s, col = 0;
  if (e - s + 1 <= kShow) {
    // col is the one-based column of the mark within the part shown, in all the cases here.
    col = cmchps - s + 1;
  } else if (e - cmchps <= 38) {
    // Near the end the last 76 characters are shown: with end 200 and position 190 they start at
    // 125 and the mark is in column 66.
    from = e - kShow + 1;
    col = cmchps - e + kShow;
  } else if (cmchps - s <= 38) {
    col = cmchps - s + 1;
  } else {
    // In the middle the mark stays in column 38: position 100 shows the text from 63 on.
    from = cmchps - 37;
    col = 38;
  }
  std::string shown;
  for (int i = from; i <= e && int(shown.size()) < kShow; ++i) shown.push_back(cm.cmch(i));
  std::string marker(std::size_t(col - 1), ' ');
  marker += '?';
  krtog('t', 0, "\\n %t\\n %t", "\\x", "\\x", shown, marker, "", 0, 0, 0.0f, 0.0f, err);
  if (iserr(err)) return peret("CMSEP ");
  std::string what;
  if (kind == "sy") {
    what = "Syntax";
  } else if (kind == "sm") {
    what = "Semantic";
  } else {
    return internal_error("E-Unexpected TYPE", "CMSEP ", err);
  }
  // The character number reported counts from 1 at the start of the statement, whatever part was
  // shown.
  krtog('t', 0, " \\%\\% %t error in Command file statement number %i near", "\\n      character number %i.", "\\x",
        what, "", "", n, cmchps - s + 1, 0.0f, 0.0f, err);
  if (iserr(err)) return peret("CMSEP ");
}

void krreps(std::string_view key, int repok, std::string_view newstr, std::string& name, std::string& err) {
  refuse_replacement(replace_in_name(key, repok, newstr, name), key, err);
}

// Replaces each <key> in name, without regard to case. Reports a fault only through its result and
// leaves name unchanged unless that is done; refuse_replacement turns the fault into messages.
Replacement replace_in_name(std::string_view key, int repok, std::string_view newstr, std::string& name) {
  if (name.size() > kMaxReplaced) return Replacement::too_long;
  std::string text = name, priv;
  kromq(text, priv);  // within kMaxReplaced it cannot fail
  const std::string_view k = kr::rtrim(key);
  std::string out;
  for (std::size_t i = 0; i < text.size(); ++i) {
    // The length test comes first so that the place of the closing '>' is inside the text before
    // it is read.
    const bool hit = text[i] == '<' && i + k.size() + 1 < text.size() &&
                     same_word(std::string_view(text).substr(i + 1, k.size()), k) && text[i + 1 + k.size()] == '>';
    if (!hit) {
      out.push_back(text[i]);
      continue;
    }
    // Refused only once a <key> is met, so a name without one passes even when repok is 0.
    if (repok == 0) return Replacement::not_allowed;
    out += kr::rtrim(newstr);
    // Moves to the '>' and the loop steps past it. The new text goes to out and is not searched
    // again, so it may itself contain <key>.
    i += k.size() + 1;
  }
  if (kr::rtrim(out).size() > kMaxReplaced) return Replacement::result_too_long;
  // Never shorter than text: "<cmf>.txt" with "ab" becomes "ab.txt" padded to 9 characters.
  name = kr::pad(out, std::max(text.size(), kr::rtrim(out).size()));
  return Replacement::done;
}

void refuse_replacement(Replacement fault, std::string_view key, std::string& err) {
  switch (fault) {
    case Replacement::done:
      return;
    case Replacement::too_long:
      return internal_error("E-NEWSTR not long enough", "KRREPS", err);
    case Replacement::result_too_long:
      incpar(int(kMaxReplaced) + 1, int(kMaxReplaced), "SIZE OF NEWSTR IN KRREPS", err);
      return peret("KRREPS");
    // Leaves the switch for the messages below, which differ for "cmf" and other keys.
    case Replacement::not_allowed:
      break;
  }
  if (!same_word(kr::rtrim(key), "cmf")) {
    seterr(err, "E-REPOK is false");
    return peretm("KRREPS", err);
  }
  krtog('t', 0, "\\n \\%\\% You are not allowed to use \"<cmf>\" as a %s",
        "\\n  Command file since its name does not end with \".cmf\"\\n", "\\x", "replacement string in your", "", "", 0, 0,
        0.0f, 0.0f, err);
  if (iserr(err)) return peret("KRREPS");
  seterr(err, "E-<cmf> replacement not allowed here");
  peretm("KRREPS", err);
}

std::string cm_statement(const krcm_t& cm, int n) { return std::string(cm_statement_view(cm, n)); }

// The view points into cm's own store, so it must not outlive it or be kept across changes to the
// text. An end before the start gives an empty view.
std::string_view cm_statement_view(const krcm_t& cm, int n) {
  const int s = start_of(cm, n), e = cm.cmen(n);
  if (e < s) return {};
  const char* first = &cm.cmch(s);
  static_cast<void>(cm.cmch(e));  // the last character lies in the store too
  return std::string_view(first, std::size_t(e - s + 1));
}

// Splits at blanks only, with no regard for quotes, unlike cmgnwc. The views share the storage of
// text, and npos as count takes all the words.
std::vector<std::string_view> leading_words(std::string_view text, std::size_t count) {
  std::vector<std::string_view> words;
  std::size_t i = 0;
  while (words.size() < count) {
    i = text.find_first_not_of(' ', i);
    if (i == std::string_view::npos) break;
    const std::size_t j = std::min(text.find(' ', i), text.size());
    words.push_back(text.substr(i, j - i));
    i = j;
  }
  return words;
}

void cmf_root(std::string_view cmfname, int& repok, std::string& root) {
  const std::string_view nm = kr::rtrim(cmfname);
  repok = 0;
  root.clear();
  // More than 4 characters are required, so a bare ".cmf" has no root. "run.cmf" gives "run" and
  // repok 1; other names give 0 and an empty root.
  if (nm.size() > 4 && kr::same_text_nocase(nm.substr(nm.size() - 4), ".cmf")) {
    repok = 1;
    root = std::string(nm.substr(0, nm.size() - 4));
  }
}

}  // namespace command_file
