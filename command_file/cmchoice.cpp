/*
 * Turns the statements that begin with a keyword phrase into one choice of components. cmchss
 * walks the statements word by word and sorts the items into % commands, bracketed set lists (read
 * by cmgas, applied by chsvs) and named variables (read by cmgvcl). Set lists and names end in
 * requests to cai1v2, which works on the choice letters and the counts ch together, so later items
 * build on what earlier ones left. After the last statement ssctl turns the letters into the list
 * and checks them against those counts. Failures travel back in err.
 */
#include "command_file/cmchoice.h"

#include "command_file/access.h"
#include "command_file/compnum.h"
#include "services/conversions.h"
#include "services/errors.h"
#include "services/message.h"
#include "services/words.h"

namespace command_file {

using namespace services;

namespace {

// The Command-file statement shown with "?" at offset off.
void semantic(int n, int off, const tables::krcm_t& cm, std::string& err) {
  // A taken statement has a negative start, hence the absolute value. Offsets count from 1, so one
  // is taken off: start -41 and offset 5 give position 45.
  cmsep("sm", n, std::abs(cm.cmst(n)) + off - 1, cm, err);
}

}  // namespace

// Sets are compared place by place, so the list (2,3) does not match a variable with arguments
// (3,2). When nothing matches, a message is shown but no error is set for it: chosen comes back 0
// and the caller must test it, as cmchss does. The count of components that already had the
// property is not looked at here, unlike for variables named singly.
void chsvs(std::string_view eligibility, std::string_view property, const ChoiceVars& vars, const VarArgs& args,
           const kr::Vec1<std::string>& setnames, ChoiceLetters& letters, const kr::Vec1<int>& el, kr::Vec1<int>& ch,
           int width, int nsets, const kr::Vec1<int>& sets, char final_letter, int& chosen, std::string& err) {
  chosen = 0;
  for (int v = 1; v <= vars.numvc; ++v) {
    // A variable with no eligible component is passed over before its sets are compared, so it is
    // not counted in chosen.
    if (el(v) <= 0 || args.nargs(v) != nsets) continue;
    bool same = true;
    for (int k = 1; k <= nsets && same; ++k) same = args.argsets(args.argstart(v) + k) == sets(k);
    if (!same) continue;
    ++chosen;
    ChoiceRequest req;
    req.name = vars.names(v);
    req.which = 'a';
    req.final_letter = final_letter;
    req.marker = 't';
    req.check = 1;
    req.elig_letter = 'y';
    req.width = width;
    int found = 0, newly = 0, already = 0, success = 0;
    cai1v2(vars, eligibility, property, letters, req, el, ch, found, newly, already, success, err);
    if (iserr(err)) return peret("CHSVS ");
    // A request can be refused with err still clear. Without this test the variable would remain
    // counted in chosen although its components were not given the property.
    if (success == 0) {
      seterr(err, "E-var by set arg choice not done correctly");
      return peretm("CHSVS ", err);
    }
  }
  if (chosen > 0) return;
  if (nsets == 0) {
    krto("\\n There are no macro variables available for selection.", err);
  } else {
    std::string line = " '(";
    for (int k = 1; k <= nsets; ++k) line += (k > 1 ? "," : "") + std::string(kr::rtrim(setnames(sets(k))));
    line += ")'";
    if (line.size() > 80) return internal_error("E-LINE not long enough", "CHSVS ", err);
    krto("\\n There are no variables of the form", err);
    if (!iserr(err)) krto1("%t", line, 0, err);
    if (!iserr(err)) krto("\\n available for selection.", err);
  }
  if (iserr(err)) peret("CHSVS ");
}

// Reads one word ahead of what it accepts. In "x1 2 5 x2" the words 2 and 5 join the list, and x2
// ends it with endoff still just after the 5, so the caller reads x2 as the next item. If the word
// after the name does not begin with a digit, which stays 'a' and the whole variable is meant.
void cmgvcl(int n, int start, int& endoff, std::string& name, char& which, const ChoiceVars& vars,
            const kr::Vec1<std::string>* alt_names, CompList& nominated, const tables::krcm_t& cm, std::string& err) {
  nominated.restart();
  which = 'a';
  name.clear();
  cmgnwc(name, n, start, endoff, 0, cm, err);
  if (iserr(err)) return peret("CMGVCL");
  int found = 0, index = 0;
  gicfd(name, vars.numvc, vars.names, 1, vars.numvc, found, index, err);
  // The second list is tried only when the first has no match. An index found there is used below
  // with vars.ncomp, so alt_names must run in the same order as the variables.
  if (!iserr(err) && found == 0 && alt_names != nullptr)
    gicfd(name, int(alt_names->size()), *alt_names, 1, int(alt_names->size()), found, index, err);
  if (iserr(err)) return peret("CMGVCL");
  if (found == 0) {
    semantic(n, start, cm, err);
    if (!iserr(err))
      krto1(alt_names != nullptr ? " '%t' is not one of the variables (linear or levels)." : " '%t' is not one of the variables.",
            name, 0, err);
    if (iserr(err)) return peret("CMGVCL");
    seterr(err, "E-Unknown variable");
    return peretm("CMGVCL", err);
  }
  const int ncomp = vars.ncomp(index);
  CompRules rules;
  rules.end_nonint = 1;
  CompState st;
  int at = endoff;
  for (;;) {
    std::string word;
    int after = 0;
    cmgnwc(word, n, at, after, 0, cm, err);
    if (iserr(err)) return peret("CMGVCL");
    if (which == 'a') {
      int digit = 0;
      krisdg(word[0], digit, err);
      if (digit == 0) return;  // the next item starts here
      which = 's';
    }
    int success = 0, endfound = 0, endpos = 0;
    // Once a number has been nominated the action is 'c', so component numbers spread over several
    // words go on filling one list instead of starting it again.
    clcmp2(st.state == 1 && nominated.count == 0 && which == 's' && at == endoff ? 's' : 'c', word, 1, name, ncomp,
           nominated, rules, st, success, endfound, endpos, err);
    if (iserr(err)) return peret("CMGVCL");
    if (success == 0) {
      seterr(err, "E- can not find components.");
      return peretm("CMGVCL", err);
    }
    if (endfound != 0) return;  // endoff stays before the word that ended the list
    endoff = at = after;
  }
}

// The word at start must contain "("; anything before the bracket is skipped. The list may run
// over several words: the first piece goes to clas with action 's' and later ones with 'c', until
// clas reports the end.
void cmgas(int n, int start, int& endoff, const kr::Vec1<std::string>& setnames, int nsets, int elements_ok,
           ArgList& a, const tables::krcm_t& cm, std::string& err) {
  std::string word;
  int after = 0;
  cmgnwc(word, n, start, after, 0, cm, err);
  if (iserr(err)) return peret("CMGAS ");
  const auto open = word.find('(');
  if (open == std::string::npos) return internal_error("E-no (", "CMGAS ", err);
  char action = 's';
  std::string_view piece = std::string_view(word).substr(open);
  for (;;) {
    clas(action, piece, setnames, nsets, elements_ok, 0, a, err);
    if (iserr(err)) return peret("CMGAS ");
    if (a.goon != 1 || a.valid != 1) {
      seterr(err, "E-Error reading set arguments");
      return peretm("CMGAS ", err);
    }
    // Set before the test for the end, so that endoff lies past the word that closed the list and
    // not past the one before it.
    endoff = after;
    if (a.endfound != 0) return;
    action = 'c';
    word.clear();
    cmgnwc(word, n, after + 1, after, 0, cm, err);
    if (iserr(err)) return peret("CMGAS ");
    piece = word;
  }
}

// Without a statement, the default is set in pointer form alone and the letter arrays keep their
// old contents. With one, the work is done on the letters and c.ch, while c.chlist and c.chlen are
// filled only at the end and must not be relied on before then. total is set on both paths.
void cmchss(CmfChoice& c, long long& total, tables::krcm_t& cm, std::string& err) {
  const ChoiceVars& vars = c.vars;
  long long all = 0;
  inttot(vars.numvc, vars.numvc, vars.ncomp, all, err);
  if (iserr(err)) return peret("CMCHSS");
  const bool subtotal = c.keyword == "subtotal";
  const std::string property = subtotal ? "summed over" : std::string(c.keyword);
  const std::string endword = subtotal ? "=" : ";";
  int keywords = 1;
  // Counts the words of the phrase as its blanks plus one, so the phrase must have single blanks
  // between words and none at its ends.
  for (char ch : c.keyword) keywords += ch == ' ';
  ChoiceLetters letters{c.elig, 0, c.choice, 0};
  bool seen = false, done = false;
  while (!done) {
    int n = 0;
    cmgnck(c.keyword, n, cm, err);
    if (iserr(err)) return peret("CMCHSS");
    if (n == 0) {
      if (seen) break;
      if (c.deflt == 'a') {
        eqptr(vars.numvc, c.el, c.ellen, c.ellist, c.ch, c.chlen, c.chlist);
      } else if (c.deflt == 'd') {
        eqptr(vars.numvc, c.defch, c.deflen, c.deflist, c.ch, c.chlen, c.chlist);
      } else if (c.deflt == 'n') {
        zroptr(vars.numvc, c.ch, c.chlen);
      } else if (c.deflt == '?') {
        krto1("\\n The %t variables have not been specified.", c.eligibility, 0, err);
        if (iserr(err)) return peret("CMCHSS");
        seterr(err, "E-set not specified");
        return peretm("CMCHSS", err);
      } else {
        return internal_error("E-Unexpected DEFLT", "CMCHSS", err);
      }
      inttot(vars.numvc, vars.numvc, c.ch, total, err);
      if (!iserr(err))
        krto2("\\n  Total number (of components) chosen to", "\\n   be %t is %i.\\n", property, "", int(total), 0, err);
      if (iserr(err)) peret("CMCHSS");
      return;
    }
    // Done at the first statement only, so that the items of several statements add up to one
    // choice. Letters and counts are cleared together because ssctl later compares the two.
    if (!seen) {
      seen = true;
      ssltc('y', 'n', c.el, c.ellist, vars.ncomp, int(all), vars.numvc, c.elig, 1, err);
      if (iserr(err)) return peret("CMCHSS");
      for (long long p = 1; p <= all; ++p) c.choice(p) = 'n';
      for (int v = 1; v <= vars.numvc; ++v) c.ch(v) = 0;
    }
    // The items, after the words of the keyword phrase.
    std::string word;
    int off = 1, after = 0;
    // Passes over the earlier words and reads the last one of the phrase. For
    // "cumulatively-retained endogenous" at the start of a statement, keywords is 2, the word read
    // fills offsets 23 to 32, after is 33 and the first item is looked for from 34.
    cmgnwc(word, n, off, after, keywords - 1, cm, err);
    if (iserr(err)) return peret("CMCHSS");
    off = after + 1;
    for (;;) {
      word.clear();
      cmgnwc(word, n, off, after, 0, cm, err);
      if (iserr(err)) return peret("CMCHSS");
      // For a subtotal, after now belongs to the "=", and the description below is located from
      // it, so it must not be changed between here and there.
      if (word == endword) break;
      if (word[0] == '%') {
        const std::string cmd = kr::to_lower(word.substr(1));
        if (cmd == "all" || cmd == "none") {
          // These two replace the whole choice, so their place among the items matters: "x1 %none
          // x2" leaves x2 alone. Eligibility and choice use the same letters 'y' and 'n', which is
          // why the letters can be copied as they are.
          for (int v = 1; v <= vars.numvc; ++v) c.ch(v) = cmd == "all" ? c.el(v) : 0;
          for (long long p = 1; p <= all; ++p) c.choice(p) = cmd == "all" ? c.elig(p) : 'n';
        } else if (cmd == "macro" || cmd == "scalar") {
          int chosen = 0;
          // With a set count of 0 the set list is not read; c.nominated only fills the argument
          // place.
          chsvs(c.eligibility, property, vars, c.args, c.setnames, letters, c.el, c.ch, c.width, 0, c.nominated, 'y',
                chosen, err);
          if (iserr(err)) return peret("CMCHSS");
          if (chosen == 0) {
            seterr(err, "E-No macros chosen");
            return peretm("CMCHSS", err);
          }
        } else {
          semantic(n, off, cm, err);
          if (!iserr(err)) krto1("\\n Unknown \\% command '%t',.", word, 0, err);
          if (iserr(err)) return peret("CMCHSS");
          seterr(err, "E-Unknown % command");
          return peretm("CMCHSS", err);
        }
        off = after + 1;
        continue;
      }
      // Without set information a bracketed list falls through to the refusal below.
      if (word[0] == '(' && c.setinfo != 0) {
        // Every eligible variable whose arguments are these sets.
        ArgList a(7);
        cmgas(n, off, after, c.setnames, c.nsets, 0, a, cm, err);
        if (iserr(err)) return peret("CMCHSS");
        int chosen = 0;
        chsvs(c.eligibility, property, vars, c.args, c.setnames, letters, c.el, c.ch, c.width, a.nargs, a.sets, 'y',
              chosen, err);
        if (iserr(err)) return peret("CMCHSS");
        if (chosen == 0) {
          seterr(err, "E-None chosen from set specification");
          return peretm("CMCHSS", err);
        }
        off = after + 1;
        continue;
      }
      if (word.find('(') != std::string::npos) {
        // A name with its argument list needs the subset relations, which
        // this reader is not given.
        semantic(n, off, cm, err);
        if (!iserr(err)) krto1("Cannot process '%t'.", word, 0, err);
        if (!iserr(err))
          krto(word[0] == '(' ? "\\n Set name and/or variable argument info is not available."
                              : "\\n Set,subset and/or variable argument info is not available.",
               err);
        if (iserr(err)) return peret("CMCHSS");
        seterr(err, "E-Set or variable info not available");
        return peretm("CMCHSS", err);
      }
      std::string name;
      char which = 'a';
      CompList nom{c.nominated, c.nomcap, c.nomname};
      int endoff = 0;
      cmgvcl(n, off, endoff, name, which, vars, c.alt_names, nom, cm, err);
      if (iserr(err)) return peret("CMCHSS");
      ChoiceRequest req;
      req.name = name;
      req.which = which;
      req.final_letter = 'y';
      req.marker = '?';
      req.nominated = &c.nominated;
      req.nnom = nom.count;
      req.check = 1;
      req.elig_letter = 'y';
      req.width = 80;
      req.alt_names = c.alt_names;
      req.cmf_position = 1;
      req.statement = n;
      req.charoff = off;
      int v = 0, newly = 0, already = 0, success = 0;
      cai1v2(vars, c.eligibility, property, letters, req, c.el, c.ch, v, newly, already, success, err);
      if (iserr(err)) return peret("CMCHSS");
      if (success == 0) return internal_error("E-CHAI1V error", "CMCHSS", err);
      // Naming a component twice is refused, within a statement or across several: "x1 1 2 x1 2"
      // stops at the second x1. After %all, naming an eligible component stops in the same way.
      if (already > 0) {
        semantic(n, off, cm, err);
        if (!iserr(err))
          krto2("\\n Some components of '%t' have been specified ", "more than once.", kr::rtrim(vars.names(v)), "", 0,
                0, err);
        if (iserr(err)) return peret("CMCHSS");
        seterr(err, "E-NOTNEW > 0 after CHAI1V called.");
        return peretm("CMCHSS", err);
      }
      off = endoff + 1;
    }
    if (subtotal) {
      // The description: the stored text after "= " and before " ;".
      const int first = std::abs(cm.cmst(n)) + after;
      // The last two places hold the blank and ";". With the statement "subtotal x1 = land ;"
      // stored from position 1, after is 14 and the end is 20, so positions 15 to 18 give "land".
      const int last = cm.cmen(n) - 2;
      std::string text;
      for (int p = first; p <= last; ++p) text += cm.cmch(p);
      if (text.size() > c.description.size()) {
        semantic(n, after + 2, cm, err);
        if (!iserr(err))
          krto2("\\n Subtotal description is too long.", "\\n  (Subtotal descriptions cannot exceed %i characters.)",
                "", "", int(c.description.size()), 0, err);
        if (iserr(err)) return peret("CMCHSS");
        seterr(err, "E-Subtotal too long");
        return peretm("CMCHSS", err);
      }
      // Padding back to the full size matters because the size of the string is also the limit
      // tested above; storing the bare text would shrink the limit for the next subtotal.
      c.description = kr::pad(text, c.description.size());
      krto1(" (Subtotal description is\\b '%s'.)", text, 0, err);
      if (iserr(err)) return peret("CMCHSS");
      // Ends the loop after one subtotal, so a further subtotal statement waits for the next call.
      done = true;
    }
  }
  // c.ch goes in as the expected counts, so a disagreement between the letters and the counts
  // shows up here.
  ssctl('y', 1, c.choice, vars.numvc, vars.ncomp, 0, c.ch, c.capacity, c.capname, 0, c.chlist, c.chlen, err);
  if (iserr(err)) return peret("CMCHSS");
  inttot(vars.numvc, vars.numvc, c.ch, total, err);
  if (!iserr(err))
    krto2("\\n  Total number (of components) chosen to", "\\n   be %t is %i.\\n", property, "", int(total), 0, err);
  if (iserr(err)) peret("CMCHSS");
}

}  // namespace command_file
