// The list mode of the choice dialogue: one command a line, each applied at
// once to the choice letters.
#include <string>
#include <string_view>

#include "command_file/arglist.h"
#include "command_file/chdialog.h"
#include "command_file/complist.h"
#include "command_file/dialog_steps.h"
#include "services/answers.h"
#include "services/conversions.h"
#include "services/errors.h"
#include "services/input.h"
#include "services/message.h"
#include "services/settings.h"
#include "services/words.h"

namespace command_file {

using namespace services;

namespace {

// A letter added here also needs a case in chhlp and a branch in chssl. Without them chhlp says
// there is no such command and chssl treats the line as unexpected.
constexpr std::string_view kCommands = "aswfqmc?";

// Shortens the calls of krtog that need at most three format parts, two texts and one integer. An
// empty p2 is sent as "\\x", which the direct krtog calls here also pass for a part they do not
// use. The defaults send the text to the terminal; chwch passes 'u' and a unit instead.
void say(std::string_view p1, std::string_view p2, std::string_view t1, std::string_view t2, int i1,
         std::string& err, char dest = 't', int unit = 0) {
  krtog(dest, unit, p1, p2.empty() ? "\\x" : p2, "\\x", t1, t2, "", i1, 0, 0.0f, 0.0f, err);
}

// False can also mean that krrec failed, so a caller must look at err before it takes false for
// "not in recovery mode".
bool recovery(std::string& err) {
  int rec = 0;
  krrec(rec, err);
  return rec != 0;
}

// Outside recovery mode a user error ends the run.
void not_recovered(std::string_view routine, std::string& err) {
  seterr(err, "E-Unexpected input in non-recovery mode");
  peretm(routine, err);
}

// A user error already reported: the command is over in recovery mode; the
// run ends otherwise.
void user_error(std::string& err) {
  if (iserr(err)) return peret("CHASL ");
  // In recovery mode this returns with err still clear. Callers therefore cannot tell from err
  // that the command failed, and must return or set their own flag themselves. The second test of
  // err keeps a failure inside recovery() from being overwritten by the message of not_recovered.
  if (!recovery(err) && !iserr(err)) not_recovered("CHASL ", err);
}

// An item that needs tables this dialogue was not given.
void cannot_process(std::string_view item, std::string_view missing, std::string& err) {
  // Only the text up to the first blank is quoted, since item runs to the end of the input line:
  // for "x(COM, IND) y" the message names 'x(COM,'. With no blank, find gives npos and the whole
  // item is shown.
  krto1("Cannot process '%t'.", item.substr(0, item.find(' ')), 0, err);
  if (!iserr(err)) krto(missing, err);
  user_error(err);
}

// Reads the argument list that begins at the "(" of text, which runs to the
// end of the input line; false when it was refused (reported).
bool read_arguments(const ChoiceDialog& d, std::string_view text, int elements_ok, ArgList& a, std::string& err) {
  clas('w', text, *d.setnames, d.nsets, elements_ok, 0, a, err);
  if (iserr(err)) {
    peret("CHASL ");
    return false;
  }
  // A refused list leaves no known position after its ")", so the rest of the line cannot be read
  // as further items and is dropped. In recovery mode false is returned with err clear.
  if (a.goon == 0 || a.valid == 0) {
    krto("\\n Ignoring the rest of this input line.", err);
    user_error(err);
    return false;
  }
  if (a.endfound == 0) {
    internal_error("E-FNDEND should be TRUE", "CHASL ", err);
    return false;
  }
  return true;
}

// The command letter a word stands for (either case), or 0.
char command_of(std::string_view word) {
  // Only a word of one letter counts: "A" gives 'a', while "all" gives 0.
  if (word.size() != 1) return 0;
  const char c = kr::lower(word[0]);
  return kCommands.find(c) != std::string_view::npos ? c : 0;
}

// The next blank-separated word of line at or after pos (1-based); empty at
// the end of the line.
std::string_view next_word(std::string_view line, int pos, int& first, int& last, std::string& err) {
  // first and last are 1-based and inclusive. For the line "a x y" and pos 2, first and last are
  // both 3 and the result is substr(2, 1), which is "x". The result is a view into line, so line
  // must outlive it. A failure also gives an empty view, so callers test err before they test for
  // emptiness.
  int found = 0;
  krgnwl(line, pos, found, first, last, err);
  if (iserr(err) || found == 0) return {};
  return line.substr(std::size_t(first - 1), std::size_t(last - first + 1));
}

// With no word at or after pos it prints the table of commands; otherwise it explains the words
// one after another until the line is used up. chssl passes an empty line to get the table after
// an unexpected command.
void chhlp(const ChoiceDialog& d, std::string_view line, int pos, std::string& err) {
  const std::string_view el = d.eligibility, pr = d.property;
  int first = 0, last = 0;
  std::string_view word = next_word(line, pos, first, last, err);
  if (iserr(err)) return peret("CHHLP ");
  if (word.empty()) {
    say("\\nThe commands are:\\n%s", "", "COMMAND          MEANING", "", 0, err);
    if (!iserr(err)) say("a <list>         All  %t components of", "", el, "", 0, err);
    if (!iserr(err)) krto("                 the variables in the list.", err);
    if (!iserr(err)) say("s <list>         Some %t components of", "", el, "", 0, err);
    if (!iserr(err)) krto("                 the variables in the list.", err);
    if (!iserr(err)) say("m                Choose all %t MACRO variables.", "", el, "", 0, err);
    if (!iserr(err)) say("w                Which are the %t variables?", "", el, "", 0, err);
    if (!iserr(err)) say("c                Which are the %t variables (so far)?", "", pr, "", 0, err);
    if (!iserr(err)) krto("f                Finish.", err);
    if (!iserr(err)) say("q                Quit. (Give up this attempt\\n%s", "", "                 to choose a set of variables.)", "", 0, err);
    if (!iserr(err)) say("?                Help.\\n", "? <list>         Detailed help for the %s", "specified commands.", "", 0, err);
    if (iserr(err)) peret("CHHLP ");
    return;
  }
  while (!word.empty()) {
    switch (command_of(word)) {
      case 'a':
        say("\\n TO CHOOSE ALL %t COMPONENTS OF A VARIABLE", "\\n\\n Command:  a <list>     %s", el,
            "(for 'choosing ALL components')", 0, err);
        if (!iserr(err))
          say("\\n  <list>  is the variables which %s", "", "are to have all components selected.", "", 0, err);
        break;
      case 's':
        say("\\n TO CHOOSE SOME %t COMPONENTS OF A VARIABLE", "\\n\\n Command:  s <list>     %s", el,
            "(for 'choosing SOME components')", 0, err);
        if (!iserr(err))
          say("\\n  <list>  is the variables which %s", "", "are to have some components selected.", "", 0, err);
        break;
      case 'm':
        say("\\n TO CHOOSE ALL %t MACRO VARIABLES", "\\n\\n Command:  m   (for 'MACRO')", el, "", 0, err);
        if (!iserr(err)) say("\\n [Here, MACRO just means %s", "", "variables with exactly 1 component.]", "", 0, err);
        break;
      case 'w':
        krto("\\n TO BE REMINDED OF WHICH COMPONENTS OF", err);
        if (!iserr(err)) say(" THE VARIABLES ARE %t", "\\n\\n%s", el, " Command:  w     (for 'WHICH')", 0, err);
        break;
      case 'c':
        krto("\\n TO BE REMINDED OF WHICH COMPONENTS OF THE VARIABLES", err);
        if (!iserr(err))
          say(" HAVE ALREADY BEEN CHOSEN AS %t", "\\n\\n%s", pr, " Command:  c     (for 'CHOSEN?')", 0, err);
        break;
      case 'f':
        say("\\n TO FINISH SELECTING A SET OF VARIABLES\\n\\n%s", "", " Command:  f     (for 'FINISH')", "", 0, err);
        break;
      case 'q':
        say("\\n TO QUIT THIS ATTEMPT AT CHOOSING A SET OF VARIABLES\\n\\n%s", "", " Command  q     (for 'QUIT')",
            "", 0, err);
        if (!iserr(err))
          say("\\n (Note that if you quit you will %s", "\\n and will be able to start %s",
              "lose any changes you have made,", "choosing a set of variables again.)", 0, err);
        break;
      case '?': break;
      default: say("\\n There is no command called '%t'.", "", word, "", 0, err); break;
    }
    // The search resumes just after the previous word, so "? a s" explains both commands. An
    // unknown word is reported by the default case and does not stop the loop.
    if (!iserr(err)) word = next_word(line, last + 1, first, last, err);
    if (iserr(err)) return peret("CHHLP ");
  }
}

// Appends to the order list the eligible variables whose arguments are
// exactly sets(1..nsets), as chsvs chose them.
void order_by_sets(ChoiceDialog& d, int nsets, const kr::Vec1<int>& sets, std::string& err) {
  // chsvs returns only how many variables it chose, not which ones, so they are found again here
  // with the same argument tables. They join the order list by rising variable number, as one
  // command names them all at once.
  if (d.keep_order == 0 || d.args == nullptr) return;
  const VarArgs& a = *d.args;
  for (int v = 1; v <= d.vars.numvc; ++v) {
    if (d.el(v) <= 0 || a.nargs(v) != nsets) continue;
    bool same = true;
    // Sets are compared place by place, so their order matters: a variable with arguments (COM,
    // IND) does not match a request for (IND, COM). The count of arguments was tested above, which
    // keeps k within the variable's own stretch of argsets.
    for (int k = 1; k <= nsets && same; ++k) same = a.argsets(a.argstart(v) + k) == sets(k);
    if (!same) continue;
    add_to_order(d, v, "CHASL ", err);
    if (iserr(err)) return;
  }
}

// "a (sets)": every eligible variable whose arguments are these sets. pos
// receives the position after the ")"; done is set when the command is over.
void choose_by_sets(ChoiceDialog& d, std::string_view line, int first, int& pos, bool& done, std::string& err) {
  // Set at the start so that each early return ends the command; it is cleared only after the
  // choice has been made and pos has been moved on.
  done = true;
  // The item is taken to the end of the line and not to the end of the word, because the list may
  // contain blanks, as in "(COM, IND)".
  const std::string_view item = line.substr(std::size_t(first - 1));
  if (d.setinfo == 0 || d.args == nullptr || d.setnames == nullptr)
    return cannot_process(item, "\\n Set name and/or variable argument info is not available.", err);
  ArgList a(16);
  if (!read_arguments(d, item, 0, a, err)) return;
  int chosen = 0;
  ChoiceLetters letters{d.elig, 0, d.choice, 0};
  chsvs(d.eligibility, d.property, d.vars, *d.args, *d.setnames, letters, d.el, d.ch, d.width, a.nargs, a.sets, 'y',
        chosen, err);
  if (iserr(err)) return peret("CHASL ");
  if (chosen == 0) return user_error(err);
  order_by_sets(d, a.nargs, a.sets, err);
  if (iserr(err)) return;
  // The item starts at position first and endpos counts from 1 within it. With first = 3 and
  // "(COM)", endpos is 5, the ")" is at position 7 of the line and pos becomes 8.
  pos = first + a.endpos;
  done = false;
}

// "a name(arguments)": the components of the variable at those arguments.
// pos receives the position after the ")"; done is set when the command is
// over.
void choose_by_arguments(ChoiceDialog& d, std::string_view line, int first, int& pos, bool& done, std::string& err) {
  done = true;
  const std::string_view item = line.substr(std::size_t(first - 1));
  // The caller has already found a "(" in this word, so open is a true offset and the name before
  // it contains no blank.
  const std::size_t open = item.find('(');
  if (d.setinfo == 0 || d.args == nullptr || d.setnames == nullptr || d.settable == nullptr)
    return cannot_process(item, "\\n Set,subset and/or variable argument info is not available.", err);
  if (open > 80) return internal_error("E-VNAME not long enough", "CHASL ", err);
  const std::string name(item.substr(0, open));
  ArgList a(16);
  if (!read_arguments(d, item.substr(open), 1, a, err)) return;
  // The component numbers are collected in chlist after its first numvc places, so that it serves
  // as work space during the dialogue. The final list is written only when chssl ends.
  CompList nom{d.chlist, d.capacity, d.capname};
  nom.offset = d.vars.numvc;
  int ok = 0;
  clcmpa(name, a, *d.settable, d.vars, *d.args, nom, nullptr, ok, err);
  if (iserr(err)) return peret("CHASL ");
  if (ok == 0) return;  // reported; asked again
  int v = 0, newly = 0, already = 0;
  // The arguments have become plain component numbers by now, so the request is made as 's' with
  // nom.count nominations, although the user typed "a".
  dialog_request(d, name, 's', nom.count, v, newly, already, ok, err);
  if (iserr(err)) return peret("CHASL ");
  if (ok == 0) return;
  // Naming components again counts as a user error, but in recovery mode it is only a warning: the
  // choice stands and the variable still goes on to the order list. Otherwise the run ends here.
  if (already > 0) {
    krto2("\\n Some components of '%t' have been specified ", "more than once.", kr::rtrim(d.vars.names(v)), "", 0, 0,
          err);
    user_error(err);
    if (iserr(err)) return;
  }
  add_to_order(d, v, "CHASL ", err);
  if (iserr(err)) return;
  // The argument text began at offset open of the item, so that offset is added too. For "a
  // x(COM)", first is 3, open is 1 and endpos is 5, which gives 9, one past the ")" at position 8.
  pos = first + int(open) + a.endpos;
  done = false;
}

// The items of an "a" or "s" command, from position pos of line on.
void chasl(ChoiceDialog& d, std::string_view line, int pos, char which, std::string& err) {
  int items = 0;
  for (;;) {
    int first = 0, last = 0;
    const std::string_view word = next_word(line, pos, first, last, err);
    if (iserr(err)) return peret("CHASL ");
    if (word.empty()) {
      if (items > 0) return;
      krto("\\n No variables specified. (No change made.)", err);
      return user_error(err);
    }
    ++items;
    pos = last + 1;
    // Items with parentheses are understood by "a" only; "s" takes such a word as a plain variable
    // name. A blank before the "(" matters: "a x(COM)" asks for some components of x, but "a x
    // (COM)" asks for all of x and then for the variables whose argument is COM.
    if (which == 'a' && word[0] == '(') {
      bool done = false;
      choose_by_sets(d, line, first, pos, done, err);
      if (iserr(err) || done) return;
      continue;
    }
    if (which == 'a' && word.find('(') != std::string_view::npos) {
      bool done = false;
      choose_by_arguments(d, line, first, pos, done, err);
      if (iserr(err) || done) return;
      continue;
    }
    const std::string name(word);
    int nnom = 0;
    char how = which;
    if (which == 's') {
      int found = 0, v = 0;
      gicfd(name, d.vars.numvc, d.vars.names, 1, d.vars.numvc, found, v, err);
      if (iserr(err)) return peret("CHASL ");
      // A variable with nothing eligible is refused, with its reason, by the
      // request for all its components.
      if (found != 0 && d.el(v) == 0) how = 'a';
      // chgcn asks which components are wanted and sets nnom to how many there are. An unknown
      // name skips this step and goes to dialog_request with no nominations.
      if (found != 0 && d.el(v) > 0) {
        int ok = 0;
        chgcn(d, name, d.el(v), nnom, ok, err);
        if (iserr(err)) return peret("CHASL ");
        if (ok == 0) {
          krto1(" No change made to the variable '%t'.)", name, 0, err);
          if (iserr(err)) return peret("CHASL ");
          // Both arms end the command with err set: a failure in recovery() is passed on, and a
          // refusal outside recovery mode ends the run. In recovery mode the loop goes on with the
          // next word.
          if (!recovery(err)) return iserr(err) ? peret("CHASL ") : not_recovered("CHASL ", err);
          continue;
        }
      }
    }
    int v = 0, newly = 0, already = 0, ok = 0;
    dialog_request(d, name, how, nnom, v, newly, already, ok, err);
    if (iserr(err)) return peret("CHASL ");
    // A refused name is left out of the order list and the loop continues with the next word. A
    // refused item with parentheses, by contrast, gives up the rest of the line.
    if (ok != 0) {
      add_to_order(d, v, "CHASL ", err);
      if (iserr(err)) return;
    }
  }
}

}  // namespace

// Reads the counts in d.ch to tell whole variables from partly chosen ones, and looks at the
// letters only for the latter. Both must therefore be up to date, though chlist need not be.
void chwch(int unit, const ChoiceDialog& d, std::string& err) {
  long long total = 0;
  inttot(d.vars.numvc, d.vars.numvc, d.ch, total, err);
  if (!iserr(err))
    say("\\n  TOTAL NUMBER OF %t VARIABLES (SO FAR) IS %i.", "\\n    THEY ARE AS FOLLOWS:\\n", d.property, "",
        int(total), err, 'u', unit);
  if (iserr(err)) return peret("CHWCH ");
  for (int v = 1; v <= d.vars.numvc; ++v) {
    const int ch = d.ch(v), n = d.vars.ncomp(v);
    if (ch < 1) continue;
    // A count above the number of components would mean that the counts are corrupt, so it stops
    // the listing with an error.
    tstlei(ch, n, "E 1 120", err);
    if (iserr(err)) return peretm("CHWCH ", err);
    const std::string name(kr::rtrim(d.vars.names(v)));
    if (ch == n) {
      say(" All %i components of '%t'", "", name, "", n, err, 'u', unit);
      if (iserr(err)) return peret("CHWCH ");
      continue;
    }
    krtog('u', unit, " Just %i of the %i components of '%t'", " -- namely components:", "\\x", name, "", "", ch, n,
          0.0f, 0.0f, err);
    // krlstc is called with 1 for each component to be listed and with 0 to end the list. The
    // stream carries the state between the calls, so each variable needs a new one.
    ListStream s;
    for (int j = 1; j <= n && !iserr(err); ++j)
      if (d.choice(d.vstart(v) + j) == 'y') krlstc(unit, 79, s, 1, j, err);
    if (!iserr(err)) krlstc(unit, 79, s, 0, 0, err);
    if (iserr(err)) return peret("CHWCH ");
  }
}

// Runs the command loop. The letters in d.choice and the counts in d.ch change with each command,
// while d.chlist gets its final contents only at "f" or "q". An error ends the loop with err set;
// a mistake by the user in recovery mode leads back to the prompt.
void chssl(ChoiceDialog& d, int& quit, std::string& err) {
  const int numvc = d.vars.numvc;
  quit = 0;
  if (d.keep_order != 0) d.nord = 0;
  if (d.args != nullptr) {
    // The argument tables are indexed by variable number below, so they must cover all numvc
    // variables.
    tstlei(numvc, int(d.args->nargs.size()), "E 1 95", err);
    if (iserr(err)) return peretm("CHSSL ", err);
  }
  if (d.width > 200) return internal_error("E-Variable LINE not long enough", "CHSSL ", err);
  start_letters(d, "CHSSL ", err);
  if (iserr(err)) return;
  // Without argument tables the macros are the variables of one component.
  kr::Vec1<int> own_nargs(std::size_t(numvc), 0), own_start(std::size_t(numvc), 0), no_sets(1, 0);
  // The value -1 can never equal a number of sets, so asking for variables with 0 arguments finds
  // just those with one component. Component counts 1, 5, 1 give 0, -1, 0.
  for (int v = 1; v <= numvc; ++v) own_nargs(v) = d.vars.ncomp(v) == 1 ? 0 : -1;
  const VarArgs own{own_nargs, own_start, no_sets};
  const VarArgs& args = d.args != nullptr ? *d.args : own;
  const kr::Vec1<std::string> no_names;
  for (;;) {
    krto("\\n > Next command (or ? for help)", err);
    std::string line(std::size_t(d.width), ' ');
    if (!iserr(err)) krincs(line, err);
    if (iserr(err)) return peret("CHSSL ");
    int first = 0, last = 0;
    const std::string_view word = next_word(line, 1, first, last, err);
    if (iserr(err)) return peret("CHSSL ");
    if (word.empty()) continue;
    // True when the line holds a single letter and nothing else. "m" passes, but "m x" does not
    // and ends in the branch for unexpected commands.
    const bool alone = word.size() == 1 && kr::rtrim(line).size() == std::size_t(last);
    const char cmd = command_of(word);
    if (alone && cmd != 0 && std::string_view("mwcfq").find(cmd) != std::string_view::npos) {
      if (cmd == 'm') {
        ChoiceLetters letters{d.elig, 0, d.choice, 0};
        int chosen = 0;
        chsvs(d.eligibility, d.property, d.vars, args, d.setnames != nullptr ? *d.setnames : no_names, letters, d.el,
              d.ch, d.width, 0, no_sets, 'y', chosen, err);
        if (iserr(err)) return peret("CHSSL ");
        if (d.keep_order != 0)
          for (int v = 1; v <= numvc && !iserr(err); ++v)
            if (d.el(v) > 0 && args.nargs(v) == 0) add_to_order(d, v, "CHSSL ", err);
        if (iserr(err)) return;
      } else if (cmd == 'w') {
        whichc(0, d, err);
      } else if (cmd == 'c') {
        chwch(0, d, err);
      } else {
        // The preset 'y' lets "f", and "q" outside recovery mode, go through without a question.
        // Only an 'n' to the question returns to the prompt, with the choices so far kept.
        char answer = 'y';
        if (cmd == 'q' && recovery(err)) {
          krto("\\n Are you sure [y/n] ?", err);
          if (!iserr(err)) ansck(answer, "yn", err);
        }
        if (iserr(err)) return peret("CHSSL ");
        if (answer == 'n') continue;
        quit = cmd == 'q' ? 1 : 0;
        // Turns the letters 'y' into pointer form, with the list written from position 1. d.ch
        // serves as the expected counts, so a command that changed letters without keeping d.ch in
        // step shows up here as an internal error. This is done for "q" as well as for "f".
        ssctl('y', 1, d.choice, numvc, d.vars.ncomp, 0, d.ch, d.capacity, d.capname, 0, d.chlist, d.chlen, err);
        if (iserr(err)) peret("CHSSL ");
        return;
      }
      if (iserr(err)) return peret("CHSSL ");
      continue;
    }
    if (cmd == 'a' || cmd == 's') {
      chasl(d, line, last + 1, cmd, err);
    } else if (word[0] == '?') {
      // Only the first character is tested, so "?a" also gets help, but as one word: chhlp starts
      // after it and prints the whole table.
      chhlp(d, line, last + 1, err);
    } else {
      krto("\\n This is not one of the expected commands.", err);
      if (iserr(err)) return peret("CHSSL ");
      if (!recovery(err)) {
        if (iserr(err)) return peret("CHSSL ");
        seterr(err, "E - Error in non-recovery mode");
        return peretm("CHSSL ", err);
      }
      char answer = ' ';
      krto(" Do you want a list of the legal commands?   [Y/n]", err);
      if (!iserr(err)) ansck(answer, " yn", err);
      // The preset blank is among the accepted answers, so anything but 'n' shows the table of
      // commands.
      if (!iserr(err) && answer != 'n') chhlp(d, "", 1, err);
    }
    if (iserr(err)) return peret("CHSSL ");
  }
}

}  // namespace command_file
