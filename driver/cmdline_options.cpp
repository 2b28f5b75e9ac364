// The program options given on the command line after "-cmf <file>": words
// "-key" or "-key=value", applied in the order given.
#include "driver/main_program.h"

#include "services/answers.h"
#include "services/cmdline.h"
#include "services/conversions.h"
#include "services/debugopt.h"
#include "services/errors.h"
#include "services/message.h"
#include "services/strings.h"

namespace driver {

using namespace services;

namespace {

// One word split into its key and value.
struct Word {
  // Stays false for a word that does not begin with "-"; such a word keeps its other fields at
  // their defaults.
  bool option = false;
  std::string key, value;
  bool has_value = false;
  // ival may be used only when this is true.
  bool is_int = false;
  int ival = 0;
};

// "-si=4" gives key "si", value "4", is_int true and ival 4, while "-tr" gives just the key "tr".
// The cut is at the first "=", so any later one belongs to the value.
Word split(const std::string& w, std::string& err) {
  Word o;
  if (w.empty() || w[0] != '-') return o;
  o.option = true;
  const std::size_t eq = w.find('=');
  if (eq == std::string::npos) {
    o.key = w.substr(1);
    return o;
  }
  o.key = w.substr(1, eq - 1);
  // Only the key is lowered; the value keeps the case in which it was typed.
  fbtrcs(o.key, "lower", err);
  o.value = w.substr(eq + 1);
  o.has_value = true;
  // A blank value, as in "-si=", is not converted, so is_int stays false and need_int refuses it.
  if (!kr::rtrim(o.value).empty()) {
    int valid = 0;
    krctip(o.value, valid, o.ival, err);
    o.is_int = valid == 1;
  }
  return o;
}

// A value that must be a string of digits (for the number of subintervals
// also at least 1: a run cannot be cut into zero subintervals).
bool need_int(const Word& w, std::string_view name, int minimum, int& value, std::string& err) {
  // A missing value fails here as well, since is_int is then false. value is left unchanged on
  // failure.
  if (!w.is_int || w.ival < minimum) {
    seterr(err, "E-" + std::string(name) + " string not a positive integer");
    return false;
  }
  value = w.ival;
  return true;
}

// Gives s the fixed width n: "euler" with n = 6 becomes "euler" and one blank.
std::string first(const std::string& s, std::size_t n) { return kr::pad(s, n); }

}  // namespace

// All words are split before any option is applied, so an error in splitting leaves cl untouched.
// A later error does not: the options before it have already been stored. When a key is given
// twice, the later value replaces the earlier one.
void program_options(CommandLineOptions& cl, std::string& err) {
  const auto& words = krbas1.othwd;
  if (words.empty()) return;
  if (krbas1.clcmf == 0) return seterr(err, "E-Options on command line allowed only if also have \"-cmf\"");
  std::vector<Word> split_words;
  for (const std::string& w : words) {
    split_words.push_back(split(w, err));
    if (iserr(err)) return;
  }
  for (const Word& w : split_words) {
    if (!w.option) continue;
    const std::string key(kr::rtrim(w.key));
    if (key == "si") {
      // Here, as for the other checked values, the flag is set only after the value has been
      // accepted, so a set flag means a usable value.
      if (!need_int(w, "si", 1, cl.si_subintervals, err)) return;
      cl.si = 1;
    } else if (key == "meth") {
      cl.meth = 1;
      cl.meth_value = first(w.value, 6);
    } else if (key == "shm") {
      cl.shm = 1;
    } else if (key == "aa") {
      cl.aa = 1;
    } else if (key == "ap") {
      // valid starts at 0, so a missing or blank value skips the conversion and ends in the
      // refusal below.
      int valid = 0;
      float v = 0.0f;
      const int len = fbsll(w.value);
      if (w.has_value && !kr::rtrim(w.value).empty())
        krchtr(std::string_view(w.value).substr(0, std::size_t(len)), valid, v, err);
      if (iserr(err)) return;
      if (valid != 1) return seterr(err, "E-ap string not a positive integer");
      cl.ap = 1;
      cl.ap_value = v;
    } else if (key == "af") {
      if (!need_int(w, "af", 0, cl.af_value, err)) return;
      cl.af = 1;
    } else if (key == "ac") {
      cl.ac = 1;
      cl.ac_value = first(w.value, 10);
    } else if (key.rfind("aaflsi", 0) == 0) {
      // The enclosing test looks only at the start of the key, so a key such as "aaflsix" ends up
      // here and gets its own message instead of the general one at the end.
      if (key == "aaflsi") {
        if (!need_int(w, "aaflsi", 0, cl.aaflsi_value, err)) return;
        cl.aaflsi = 1;
      } else if (key == "aaflsia") {
        if (!need_int(w, "aaflsi", 0, cl.aaflsia_value, err)) return;
        cl.aaflsia = 1;
      } else {
        return seterr(err, "E-Unexpected AAFLSI word:" + std::string(kr::rtrim(first(key, 45))));
      }
    } else if (key == "aafllast") {
      cl.aafllast = 1;
    } else if (key == "csifludexsi") {
      if (!need_int(w, "csifludexsi", 0, cl.csifludexsi_value, err)) return;
      cl.csifludexsi = 1;
      krto1(" [CSIFLUDEXSI set to %i (command line)]", "", cl.csifludexsi_value, err);
      if (iserr(err)) return;
    } else if (key == "csiflud") {
      int num = 0, valid = 0;
      // There is room for more integers than the two wanted, so a list of three can be counted and
      // refused by the test on num.
      kr::Vec1<int> v(20, 0);
      if (w.has_value && !kr::rtrim(w.value).empty()) krpli(kr::rtrim(w.value), 20, num, v, valid, err);
      // An error from reading the list is dropped in favour of the message below, which names the
      // option.
      if (iserr(err)) err.clear();
      if (valid != 1 || num != 2) return seterr(err, "E-Expect two integers after \"-csiflud=\"");
      cl.csiflud = 1;
      cl.csiflud_ksint = v(1);
      cl.csiflud_kmstsl = v(2);
      krto2(" [CSIFLUD set to KSINT=%i, KMSTSL=%i (command line)]", "\\x", "", "", v(1), v(2), err);
      if (iserr(err)) return;
    } else if (key == "tr") {
      cl.tr = 1;
    } else if (key == "m28") {
      cl.m28 = 1;
    } else if (key == "nosim") {
      cl.nosim = 1;
    } else if (key == "nps") {
      cl.nps = 1;
    } else if (key == "udc") {
      cl.udc = 1;
    } else if (key == "steps") {
      cl.steps = 1;
      cl.steps_value = first(w.value, 40);
    } else if (key == "msc") {
      cl.msc = 1;
      cl.msc_value = first(w.value, 6);
    } else if (key == "deb") {
      int n = 0;
      if (!need_int(w, "deb", 0, n, err)) return;
      // need_int lets 0 through, but the switches count from 1, so this test guards the index into
      // debg.
      if (n < 1 || n > kDebugSwitches) return seterr(err, "E-\"-deb=\" value out of range");
      // Acts at once on the shared debug switches instead of being recorded in cl.
      krdebg.debg(n) = 1;
      krto1("[DEBG(%i) set (from command line)]", "", n, err);
      if (iserr(err)) return;
    } else {
      return seterr(err, "E-Unexpected option on command line: " + std::string(kr::rtrim(first(key, 33))));
    }
  }
  // Words without a leading "-" are refused only after the options have been handled, so a faulty
  // option is reported before a stray word.
  for (const Word& w : split_words)
    if (!w.option) return seterr(err, "E-Found unknown options on command line");
}

}  // namespace driver
