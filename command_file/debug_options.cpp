/*
 * Reads the numbers of the "debug options" statement word by word up to the semicolon and sets a
 * switch for each. Every number is checked before its switch is set, but switches set earlier in
 * the list stay set when a later word is refused. Without such a statement nothing changes. Once
 * the list is done, a repeated search with the same key detects a second statement.
 */
#include "command_file/debug_options.h"

#include <cstdlib>
#include <string_view>

#include "command_file/access.h"
#include "services/conversions.h"
#include "services/errors.h"
#include "services/kr_types.h"
#include "services/message.h"

namespace command_file {

using namespace services;

namespace {

constexpr std::string_view kKey = "debug options =";

// A semantic-error report at the word that ends at offset endoff of
// statement n.
void at_word(const tables::krcm_t& cm, int n, int endoff, const std::string& word, std::string& err) {
  const int at = std::abs(cm.cmst(n)) + endoff - int(word.size()) - 1;
  cmsep("sm", n, at, cm, err);
}

}  // namespace

void cmdbop(tables::krcm_t& cm, int maximum, kr::Vec1<int>& switches, std::string& err) {
  int n = 0;
  command_file::cmgnck(kKey, n, cm, err);
  if (iserr(err)) return peret("CMDBOP");
  if (n == 0) return;
  // The first call reads from the start of the statement with k = 3; later ones go on from where
  // the last word ended, with k = 0.
  int count = 0, start = 1, k = 3, endoff = 0;
  std::string word;
  for (;;) {
    word.clear();
    command_file::cmgnwc(word, n, start, endoff, k, cm, err);
    if (iserr(err)) return peret("CMDBOP");
    if (word == ";") break;
    ++count;
    int valid = 0, value = 0;
    krctip(word, valid, value, err);
    if (iserr(err)) return peret("CMDBOP");
    // The digits test refuses a sign or any other character, whatever krctip makes of the word.
    const bool digits = !word.empty() && word.find_first_not_of("0123456789") == std::string::npos;
    if (!digits || (valid == 1 && value == 0)) {
      at_word(cm, n, endoff, word, err);
      if (iserr(err)) return peret("CMDBOP");
      krto(" \\%\\% Positive integer debug options expected but not found.", err);
      if (iserr(err)) return peret("CMDBOP");
      seterr(err, "E-integer debug options expected");
      return peretm("CMDBOP", err);
    }
    // Digits beyond the integer range are a number above the maximum too.
    if (valid != 1 || value > maximum) {
      at_word(cm, n, endoff, word, err);
      if (iserr(err)) return peret("CMDBOP");
      krto1(" \\%\\% Debug options cannot exceed %i.", "", maximum, err);
      if (iserr(err)) return peret("CMDBOP");
      seterr(err, "E-debug option too large");
      return peretm("CMDBOP", err);
    }
    // A number within maximum but beyond the size of the vector is accepted and counted without
    // setting anything.
    if (value <= switches.size()) switches(value) = 1;
    start = endoff;
    k = 0;
  }
  if (count == 0) {
    at_word(cm, n, endoff, word, err);
    if (iserr(err)) return peret("CMDBOP");
    krto(" \\%\\% No debug options listed.", err);
    if (iserr(err)) return peret("CMDBOP");
    seterr(err, "E-No debug options listed");
    return peretm("CMDBOP", err);
  }
  // The count is of words, so "3 3" reports 2 options although one switch is set.
  krto1("(%i debug options set.)", "", count, err);
  if (iserr(err)) return peret("CMDBOP");
  int second = 0;
  command_file::cmgnck(kKey, second, cm, err);
  if (iserr(err)) return peret("CMDBOP");
  if (second != 0) {
    krto1("\\n \\%\\% Only one \"debug options = ... ;\" statement is %s", "allowed in a Command file.", 0, err);
    if (iserr(err)) return peret("CMDBOP");
    seterr(err, "E-Two 'DEBUG OPTIONS =' statements");
    return peretm("CMDBOP", err);
  }
}

}  // namespace command_file
