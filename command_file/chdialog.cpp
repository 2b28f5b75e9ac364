/*
 * Runs the dialog in which the user chooses the variables and components that are to have some
 * property. chss loops over menu, answer and result. The answers a, n and m are worked out
 * directly on the counts and lists, while the others first need start_letters, then set one letter
 * per component through chfew, chsome or chssl, and ssctl gathers the letters into ch and chlist.
 * Until then chlist serves as work space for typed component numbers. A failed answer starts a new
 * round in recovery mode and ends in an error otherwise.
 */
#include "command_file/chdialog.h"

#include <algorithm>

#include "command_file/complist.h"
#include "command_file/compnum.h"
#include "command_file/dialog_steps.h"
#include "services/answers.h"
#include "services/conversions.h"
#include "services/errors.h"
#include "services/input.h"
#include "services/message.h"
#include "services/settings.h"

namespace command_file {

using namespace services;

namespace {

void say(std::string_view p1, std::string_view p2, std::string_view t1, std::string_view t2, int i1, int i2,
         std::string& err, char dest = 't', int unit = 0) {
  // An empty second part is passed as "\\x", as is the unused third part. Texts and integers fill
  // the %t and %i marks in order of appearance, so t1 belongs to the first %t even when that
  // stands in p2.
  krtog(dest, unit, p1, p2.empty() ? "\\x" : p2, "\\x", t1, t2, "", i1, i2, 0.0f, 0.0f, err);
}

// The menu of the allowed ways of choosing.
void show_menu(const ChoiceDialog& d, bool list_ok, std::string& err) {
  int full = 1;
  krfprt(full, err);
  if (iserr(err)) return;
  // 0 asks for the short form, one line with the letters; otherwise each choice gets its own
  // description.
  if (full == 0) {
    std::string line = " ";
    // L comes first whatever its place in the menu, since it is the default; the switch below
    // passes over it.
    if (list_ok) line += " L(ists - the default)";
    for (char c : d.menu) {
      switch (c) {
        case 'a': line += " A(ll)"; break;
        case 'm': line += " M(acros)"; break;
        case 'n': line += " N(one)"; break;
        case '1': line += " 1(one)"; break;
        case 'f': line += " F(ew)"; break;
        case 's': line += " S(ome)"; break;
        case 'w': line += " W(hich)"; break;
        default: break;
      }
    }
    // The finished line is checked against both the dialog's width and a fixed limit of 79
    // characters.
    incpar(int(line.size()), d.width, "LLINEW in CHSS", err);
    if (!iserr(err)) incpar(int(line.size()), 79, "LLTMPL in CHSS", err);
    if (!iserr(err)) krto1("%s", line, 0, err);
    return;
  }
  const std::string_view el = d.eligibility, pr = d.property;
  if (list_ok)
    say("  L     LISTS of %s", "\\n         components are to be %t.", "variables, all or some of whose", pr, 0, 0, err);
  for (char c : d.menu) {
    if (iserr(err)) return;
    switch (c) {
      case 'a': say("  a     ALL components of ALL\\b ", "%t \\n         variables to be %t.", el, pr, 0, 0, err); break;
      case 'm': say("  m     All %t MACRO", "\\n           variables to be %t.", el, pr, 0, 0, err); break;
      case 'n': say("  n     NO %t", "\\n           variables to be %t.", el, pr, 0, 0, err); break;
      case '1': say("  1     All components of ONE\\b ", "%t \\n         variable to be %t.", el, pr, 0, 0, err); break;
      case 'f':
        say("  f     All components of a FEW\\b ", "%t \\n         variables to be %t.", el, pr, 0, 0, err);
        break;
      case 's':
        say("  s     SOME components of SOME\\b ", "%t \\n         variables to be %t.", el, pr, 0, 0, err);
        break;
      case 'w': say("  w     WHICH are the %t variables.", "", el, "", 0, 0, err); break;
      default: break;
    }
  }
  if (!iserr(err)) krto(list_ok ? " Enter your choice now. ('L' is the default.)" : " Enter your choice now.", err);
}

// Ends a failed mode: success 0 in recovery mode, an error otherwise.
void failed(int& success, std::string_view routine, std::string& err) {
  success = 0;
  int rec = 0;
  krrec(rec, err);
  if (iserr(err)) return peret(routine);
  // err stays clear here, so the caller sees just success 0 and chss can ask again.
  if (rec) return;
  seterr(err, "E - Error in non-recovery mode");
  peretm(routine, err);
}

// All eligible components of one ('1') or a few ('f') named variables.
void chfew(ChoiceDialog& d, int one, int& success, std::string& err) {
  // Success is set after the last name only. One refused name drops those accepted before it too,
  // because chss then clears all letters through start_letters before the next attempt.
  success = 0;
  int n = 1;
  if (one == 0) {
    int candidates = 0;
    // Counts the variables with at least one eligible component. This is the upper limit for the
    // number typed, as a repeated name is refused below.
    for (int v = 1; v <= d.vars.numvc; ++v) candidates += d.el(v) > 0;
    say("\\n  Type in the NUMBER of %t vector variables you", "\\n   wish to be %t.", d.eligibility, d.property, 0, 0,
        err);
    if (!iserr(err)) krbet(1, candidates, n, err);
    if (iserr(err)) return peret("CHFEW ");
  }
  if (n > 1) say("\\n  Type in the %i NAMES of the vectors you want", "\\n   to be %t    (one per line).", d.property,
                 "", n, 0, err);
  if (iserr(err)) return peret("CHFEW ");
  for (int i = 1; i <= n; ++i) {
    // The single name is tested first, because there i is both first and last. For n = 3 the
    // pieces are first, next, last.
    const char* piece = n == 1 ? " " : i == 1 ? " first " : i == n ? " last " : " next ";
    say(" Enter the NAME of the%svector to be %t.", "", piece, d.property, 0, 0, err);
    std::string line(std::size_t(d.width), ' ');
    if (!iserr(err)) krincs(line, err);
    if (iserr(err)) return peret("CHFEW ");
    const std::string_view typed = kr::rtrim(line);
    // For a blank line find_first_not_of gives npos; the min turns that into the end of the text,
    // so the name becomes empty instead of substr throwing.
    const std::string name(typed.substr(std::min(typed.size(), typed.find_first_not_of(' '))));
    int v = 0, newly = 0, already = 0, ok = 0;
    dialog_request(d, name, 'a', 0, v, newly, already, ok, err);
    if (iserr(err)) return peret("CHFEW ");
    if (ok == 0) return failed(success, "CHFEW ", err);
    const std::string vname(kr::rtrim(d.vars.names(v)));
    // The request can succeed and still leave nothing chosen for the variable, which counts as a
    // failed answer here.
    if (d.ch(v) == 0) {
      say("\\n   No components of '%t' are %t.", "", vname, d.property, 0, 0, err);
      if (iserr(err)) return peret("CHFEW ");
      return failed(success, "CHFEW ", err);
    }
    // One component chosen earlier is enough to make this a repetition.
    if (already > 0) {
      say("\\n   This is a repetition since vector '%t' has\\n", "    already been chosen to be %t.", vname,
          d.property, 0, 0, err);
      if (iserr(err)) return peret("CHFEW ");
      return failed(success, "CHFEW ", err);
    }
    add_to_order(d, v, "CHFEW ", err);
    if (iserr(err)) return;
  }
  success = 1;
}

// The eligible components of variable v, whose entries of the eligible
// pointer list follow position pos.
void avlc(const ChoiceDialog& d, int v, int pos, std::string& err) {
  const int el = d.el(v), n = d.vars.ncomp(v);
  // The eligible count must lie in 1..n, so callers may ask about variables with eligible
  // components only.
  tstlei(1, el, "E 1 110", err);
  if (!iserr(err)) tstlei(el, n, "E 1 120", err);
  if (iserr(err)) return peretm("AVLC  ", err);
  const std::string name(kr::rtrim(d.vars.names(v)));
  std::string_view desc = kr::rtrim(d.eligibility);
  desc.remove_prefix(std::min(desc.size(), desc.find_first_not_of(' ')));
  krto(" ", err);
  // The word "original" or a blank description would tell the user nothing, so the plain count is
  // shown instead. With 3 of 10 eligible, this plain count of 10 comes first and the "Just 3 of
  // the 10" text follows.
  if (el == n && !desc.empty() && desc != "original")
    say(" All %i components of variable '%t' are", "\\n     %t.", name, d.eligibility, n, 0, err);
  else
    say(" Variable '%t' has %i components.", "", name, "", n, 0, err);
  if (!iserr(err) && el < n) {
    say(" Just %i of the %i components of variable '%t' are", "\\n   %t. These are components numbered:", name,
        d.eligibility, el, n, err);
    if (!iserr(err)) prcmp(0, d.ellist, el, pos, d.width, err);
  }
  if (!iserr(err)) krto(" ", err);
  if (iserr(err)) peret("AVLC  ");
}

// All, some or none of the components of each variable in turn.
void chsome(ChoiceDialog& d, int& success, std::string& err) {
  // Unlike chfew, a faulty answer here repeats the question for the same variable only; the
  // choices made for earlier variables stay.
  success = 0;
  int full = 1;
  krfprt(full, err);
  if (!iserr(err)) say("\\n What follows is a list of all the %t variables.", "", d.eligibility, "", 0, 0, err);
  if (full != 0) {
    if (!iserr(err))
      say("\\n In each case type:     a, s or n     and RETURN\\n%s", "",
          " depending on whether you wish  ALL, SOME or NONE  of the", "", 0, 0, err);
    if (!iserr(err))
      say(" %t components of this variable to", "\\n  be %t.", d.eligibility, d.property, 0, 0, err);
    if (!iserr(err))
      say(" (Alternatively, type:   w   and RETURN  to find out %s", "", " which are the ", "", 0, 0, err);
    if (!iserr(err)) say("  %t components of this variable.", "", d.eligibility, "", 0, 0, err);
  } else if (!iserr(err)) {
    say("   In each case enter A(ll)/S(ome)/N(one)/W(hich) to ", "say which \\n     are to be %t.", d.property, "", 0,
        0, err);
  }
  if (!iserr(err)) krto(" ", err);
  if (iserr(err)) return peret("CHSOME");
  int pos = 0;  // entries of the eligible list before variable v
  for (int v = 1; v <= d.vars.numvc; ++v) {
    const int el = d.el(v), n = d.vars.ncomp(v);
    // Without eligible components there is nothing to ask, and pos stays as it is.
    if (el == 0) {
      d.ch(v) = 0;
      continue;
    }
    const std::string name(kr::rtrim(d.vars.names(v)));
    krto1("%t", name, 0, err);
    if (iserr(err)) return peret("CHSOME");
    for (;;) {
      char c = ' ';
      ansck(c, "asnw", err);
      if (iserr(err)) return peret("CHSOME");
      if (c == 'w') {
        avlc(d, v, pos, err);
        if (!iserr(err)) say(" Now enter a response  (a/s/n) ", " for variable '%t'.", name, "", 0, 0, err);
        if (iserr(err)) return peret("CHSOME");
        // 'w' only informs, so the same variable is asked about again.
        continue;
      }
      // Nothing needs to be done for 'n': start_letters has already set every letter to 'n' and
      // every count to 0.
      if (c == 'n') break;
      // ok starts at 1 so that 'a' goes straight to the request. For 's' a failed reading of the
      // numbers skips the request and falls through to the recovery test.
      int nnom = 0, ok = 1;
      if (c == 's') {
        chgcn(d, name, el, nnom, ok, err);
        if (iserr(err)) return peret("CHSOME");
      }
      if (ok != 0) {
        int found = 0, newly = 0, already = 0;
        dialog_request(d, name, c, nnom, found, newly, already, ok, err);
        if (iserr(err)) return peret("CHSOME");
        if (ok != 0) {
          // The name was taken from variable v itself, so finding a different variable is an
          // internal error.
          tsteqi(found, v, "E 1 200", err);
          if (iserr(err)) return peretm("CHSOME", err);
          break;
        }
      }
      int rec = 0;
      krrec(rec, err);
      if (iserr(err)) return peret("CHSOME");
      if (!rec) {
        seterr(err, "E - Error in non-recovery mode");
        return peretm("CHSOME", err);
      }
      say(" Please enter the information for ", "variable '%t' again.", name, "", 0, 0, err);
      if (!iserr(err))
        say(" Begin by entering again the %s", "", "response (a/s/n/w) for this variable.", "", 0, 0, err);
      if (iserr(err)) return peret("CHSOME");
    }
    // The eligible list holds entries only for partly eligible variables. With 4 of 4 eligible pos
    // stays; with 2 of 4 it grows by 2, so the next such variable's entries begin just behind
    // them.
    if (el < n) pos += el;
  }
  success = 1;
}

}  // namespace

// The one way chfew and chsome pass a choice on to cai1v2. For which 's' the nnom component
// numbers must already stand in chlist behind position numvc, where chgcn puts them; for 'a' nnom
// is 0.
void dialog_request(ChoiceDialog& d, std::string_view name, char which, int nnom, int& v, int& newly, int& already,
                    int& success, std::string& err) {
  ChoiceLetters letters{d.elig, 0, d.choice, 0};
  ChoiceRequest req = eligible_request(name, which, 't', std::min(d.width, 80));
  req.nominated = &d.chlist;
  // Must equal the offset chgcn gives its CompList, or the request would read other entries than
  // those typed.
  req.nomoff = d.vars.numvc;
  req.nnom = nnom;
  cai1v2(d.vars, d.eligibility, d.property, letters, req, d.el, d.ch, v, newly, already, success, err);
  if (iserr(err)) peret("CHAI1V");
}

// Records v as the next variable chosen, if the dialog keeps an order at all. A variable already
// recorded keeps its first place, so none is entered twice.
void add_to_order(ChoiceDialog& d, int v, std::string_view routine, std::string& err) {
  if (d.keep_order == 0 || d.order == nullptr) return;
  for (int i = 1; i <= d.nord; ++i)
    if ((*d.order)(i) == v) return;
  if (d.nord >= d.ordcap) return internal_error("E-DVORD is too small", routine, err);
  (*d.order)(++d.nord) = v;
}

// Must run before chfew, chsome and chssl: it lays out one letter per component, variable after
// variable, and wipes whatever an earlier round chose.
void start_letters(ChoiceDialog& d, std::string_view routine, std::string& err) {
  const int numvc = d.vars.numvc;
  incpar(numvc, d.capacity, d.capname, err);
  if (iserr(err)) return peret(routine);
  long long all = 0;
  inttot(numvc, numvc, d.vars.ncomp, all, err);
  if (iserr(err)) return peret(routine);
  // The total is limited before it is narrowed to int; otherwise a huge one could wrap to a small
  // or negative number and pass the test.
  tstlei(int(std::min<long long>(all, 0x7fffffff)), int(d.choice.size()), "E 1 110", err);
  if (iserr(err)) return peretm(routine, err);
  int start = 0;
  for (int v = 1; v <= numvc; ++v) {
    // vstart(v) is the number of letters before those of v. Component counts 3, 2 and 4 give 0, 3
    // and 5, with 9 letters in all.
    d.vstart(v) = start;
    start += d.vars.ncomp(v);
  }
  // Spreads the eligible counts and list out into d.elig, 'y' for an eligible component and 'n'
  // for any other.
  ssltc('y', 'n', d.el, d.ellist, d.vars.ncomp, int(all), numvc, d.elig, 1, err);
  if (iserr(err)) return peret(routine);
  for (long long p = 1; p <= all; ++p) d.choice(p) = 'n';
  for (int v = 1; v <= numvc; ++v) d.ch(v) = 0;
}

// Reads how many components are wanted and then their numbers, for the request that follows.
// chlist can hold them because the real list is written by ssctl only after all answers are in.
void chgcn(ChoiceDialog& d, std::string_view name, int elcount, int& nnom, int& success, std::string& err) {
  success = 0;
  nnom = 0;
  say("\\n Type in the NUMBER of components of '%t' you", " wish to set %t.", name, d.property, 0, 0, err);
  int n = 0;
  // Limits the count to 1..elcount, so the user cannot ask for more components than are eligible.
  if (!iserr(err)) krbet(1, elcount, n, err);
  if (!iserr(err))
    say("\\n Type in the %i ACTUAL COMPONENT(S) of '%t' you", " wish to set %t.", name, d.property, n, 0, err);
  if (iserr(err)) return peret("CHGCN ");
  CompList l{d.chlist, d.capacity, d.capname};
  l.offset = d.vars.numvc;
  std::string result;
  rdcmp(l, n, d.width, result, err);
  if (iserr(err)) return peret("CHGCN ");
  // A warning would look like a failure to callers that test err; whether the reading worked is
  // told by result instead.
  if (iswarn(err)) err.clear();
  // Filled even when the reading failed, so callers must look at success first.
  nnom = l.count;
  success = result == "ok" ? 1 : 0;
}

// Lists the eligible components of all variables on the given unit; chss passes unit 0.
void whichc(int unit, const ChoiceDialog& d, std::string& err) {
  long long total = 0;
  inttot(d.vars.numvc, d.vars.numvc, d.el, total, err);
  if (!iserr(err))
    say("\\n  TOTAL NUMBER OF %t VARIABLES IS %i.", "\\n    THEY ARE AS FOLLOWS:\\n", d.eligibility, "", int(total), 0,
        err, 'u', unit);
  if (iserr(err)) return peret("WHICHC");
  int pos = 0;
  for (int v = 1; v <= d.vars.numvc; ++v) {
    const int el = d.el(v), n = d.vars.ncomp(v);
    // Variables without eligible components are left out of the listing.
    if (el < 1) continue;
    tstlei(el, n, "E 1 120", err);
    if (iserr(err)) return peretm("WHICHC", err);
    const std::string name(kr::rtrim(d.vars.names(v)));
    if (el == n) {
      say(" All %i components of '%t'", "", name, "", n, 0, err, 'u', unit);
    } else {
      say(" Just %i of the %i components of '%t'", " -- namely components:", name, "", el, n, err, 'u', unit);
      if (!iserr(err)) prcmp(unit, d.ellist, el, pos, d.width, err);
      // Moves on for partly eligible variables only, the same rule chsome follows for its pos.
      pos += el;
    }
    if (iserr(err)) return peret("WHICHC");
  }
}

// The menu may hold at most 20 letters, each from the set tested below. A menu of one letter is
// carried out without a question, and an empty one means lists. The loop ends when a choice is
// accepted or an error occurs.
void chss(ChoiceDialog& d, long long& total, std::string& err) {
  total = 0;
  if (d.menu.size() > 20) return internal_error("E--UNEXPECTED CHOICE IN GLOBANSCHOICE", "CHSS  ", err);
  for (char c : d.menu)
    if (std::string_view("amn1fsLw").find(c) == std::string_view::npos)
      return internal_error("E--UNEXPECTED CHOICE IN GLOBANSCHOICE", "CHSS  ", err);
  const bool list_ok = d.menu.find('L') != std::string_view::npos;
  // A single a, n, m, w or L needs no heading; it is shown when there is a menu to pick from or
  // when the one mode is 1, f or s.
  const bool heading = d.menu.size() > 1 || d.menu == "1" || d.menu == "f" || d.menu == "s";
  const int numvc = d.vars.numvc;
  for (;;) {
    // Each round starts the order afresh, so variables from a rejected attempt do not stay in it.
    if (d.keep_order != 0) d.nord = 0;
    if (heading) {
      say("\\n   CHOICE OF WHICH %t VARIABLES YOU WANT", "\\n                TO BE %t.", d.eligibility, d.property, 0,
          0, err);
      if (iserr(err)) return peret("CHSS  ");
    }
    char c = d.menu.empty() ? 'L' : d.menu[0];
    if (d.menu.size() > 1) {
      krto(" Make ONE of the following choices:", err);
      if (!iserr(err)) show_menu(d, list_ok, err);
      // The blank is added only when lists are on the menu; a blank answer then becomes 'L' below.
      if (!iserr(err)) ansck(c, list_ok ? std::string(d.menu) + " " : std::string(d.menu), err);
      if (iserr(err)) return peret("CHSS  ");
      if (c == ' ') c = 'L';
    }
    bool repeat = false;
    if (c == 'w') {
      whichc(0, d, err);
      if (!iserr(err))
        say("\\n You will now be asked again to choose the", "\\n      %t variables.", d.property, "", 0, 0, err);
      if (iserr(err)) return peret("CHSS  ");
      // Begins a new round with heading and menu, without passing the recovery test at the end of
      // the loop.
      continue;
    } else if (c == 'a') {
      // Everything eligible becomes the choice, so the counts and list are taken over without
      // going through letters.
      eqptr(numvc, d.el, d.ellen, d.ellist, d.ch, d.chlen, d.chlist);
    } else if (c == 'n') {
      zroptr(numvc, d.ch, d.chlen);
    } else if (c == 'm') {
      // A result of 0 means that no variable qualified, which is treated as a failed answer.
      if (mcptr(numvc, d.vars.ncomp, d.el, d.ch, d.chlen) == 0) {
        say("\\n  None of the %t variables are macros.", "", d.eligibility, "", 0, 0, err);
        if (iserr(err)) return peret("CHSS  ");
        repeat = true;
      }
    } else {
      start_letters(d, "CHSS  ", err);
      if (iserr(err)) return;
      int success = 0;
      if (c == '1' || c == 'f') {
        chfew(d, c == '1' ? 1 : 0, success, err);
      } else if (c == 's') {
        chsome(d, success, err);
      } else {
        int quit = 0;
        chssl(d, quit, err);
        // chssl reports whether the user gave up, the reverse of the success flag the other modes
        // set.
        success = quit == 0;
      }
      if (iserr(err)) return peret("CHSS  ");
      repeat = success == 0;
      if (!repeat) {
        // Gathers the components marked 'y' into ch and chlist. It must wait for success, since it
        // overwrites the typed numbers that chgcn keeps in chlist.
        ssctl('y', 1, d.choice, numvc, d.vars.ncomp, 0, d.ch, d.capacity, d.capname, 0, d.chlist, d.chlen, err);
        if (iserr(err)) return peret("CHSS  ");
      }
    }
    if (!repeat) {
      inttot(numvc, numvc, d.ch, total, err);
      if (iserr(err)) return peret("CHSS  ");
      if (heading) {
        say("\\n  Total number (of components) chosen to", "\\n   be %t is %i.", d.property, "", int(total), 0, err);
        if (iserr(err)) return peret("CHSS  ");
      }
      // Choosing nothing is accepted only when the menu offers 'n'. If every variable is answered
      // with n under 's', menu "asn" accepts the total of 0, while menu "as" asks again.
      if (d.menu.find('n') != std::string_view::npos || total > 0) {
        krto(" ", err);
        if (iserr(err)) return peret("CHSS  ");
        // For these modes the order is rebuilt by variable number. After '1' and 'f' it stays as
        // add_to_order recorded it: typing the third variable before the first keeps 3, 1.
        if (d.keep_order != 0 && std::string_view("nams").find(c) != std::string_view::npos) {
          d.nord = 0;
          for (int v = 1; v <= numvc; ++v) {
            if (d.ch(v) <= 0 || d.order == nullptr) continue;
            // Tested before each entry, because order has room for ordcap variables only.
            if (d.nord >= d.ordcap) return internal_error("E-DVORD is too small", "CHSS  ", err);
            (*d.order)(++d.nord) = v;
          }
        }
        return;
      }
      krto("This is not a valid choice since there must be at least one.", err);
      if (!iserr(err)) krto("   Please choose again. ", err);
      if (iserr(err)) return peret("CHSS  ");
      continue;
    }
    krto("\\n Please make your choice again.", err);
    int rec = 0;
    if (!iserr(err)) krrec(rec, err);
    if (iserr(err)) return peret("CHSS  ");
    // A new round needs a user who can answer again; outside recovery mode the same input cannot
    // be corrected, so the dialog ends with an error.
    if (!rec) {
      seterr(err, "E-Unexpected input in non-recovery mode");
      return peretm("CHSS  ", err);
    }
  }
}

}  // namespace command_file
