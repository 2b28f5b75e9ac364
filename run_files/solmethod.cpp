/*
 * Settles how a run will be solved and records it in a SolutionMethod and in the shared newtl,
 * newtc and newti blocks. fxondf_method sets the defaults, then asks at the terminal or reads the
 * Command file statements, where a setting from the command line replaces its statement. Automatic
 * accuracy is settled before the method and the steps because both are checked against it, and the
 * subintervals come last because they depend on the number of solutions. Failures travel in err,
 * which is tested after nearly every call, and the first one ends the reading. fxcaa is a separate
 * check of automatic accuracy against other options.
 */
#include "run_files/solmethod.h"

#include <cstdlib>
#include <span>

#include "command_file/access.h"
#include "command_file/optstmts.h"
#include "run_files/ondf_util.h"
#include "services/answers.h"
#include "services/constants.h"
#include "services/conversions.h"
#include "services/errors.h"
#include "services/message.h"
#include "services/settings.h"

namespace run_files {

using namespace services;
using command_file::newtc;
using command_file::newti;
using command_file::newtl;
using enum command_file::NewtlWord;
using enum command_file::NewtiWord;
using tables::krcm_t;

namespace {

// Used when a called routine has already put an error in err. It takes no err, so the first error
// text is kept.
void back() { ondf_back(); }
// Used when the error starts here. Callers print the explanation first, check that the printing
// worked, and then give the short "E-" text.
void fail(std::string_view text, std::string& err) { ondf_fail(text, err); }

// Wraps krtog for messages with up to three template pieces, two texts, two integers and one real.
// Callers pass "\\x" for a template piece they do not need.
void say(std::string_view p1, std::string_view p2, std::string_view p3, std::string_view t1, std::string_view t2,
         int i1, int i2, float r1, std::string& err) {
  krtog('t', 0, p1, p2, p3, t1, t2, "", i1, i2, r1, 0.0f, err);
}

// A statement "key = value ;" with its value as word valword, the word in
// lower case.
command_file::StatementValue value_of(std::string_view key, char kind, int valword, krcm_t& cm, std::string& err) {
  // valword counts the words of the key and the equals sign too, so the value of "subintervals ="
  // is word 3 and that of "accuracy figures =" is word 4.
  command_file::StatementValue v = command_file::statement_value(key, kind, valword, 80, cm, err);
  // Lower case here lets the word comparisons in the callers ignore how the user typed the value.
  v.text = kr::to_lower(v.text);
  return v;
}

// A word value mapped to a letter with its echo; unknown words are refused.
struct Choice {
  const char* word;
  char letter;
  const char* echo;   // template, with %s taking `insert`
  // Left empty when the echo has no %s to fill.
  const char* insert;
};
// The choice whose word is word; nullptr when there is none.
const Choice* find_choice(std::string_view word, std::span<const Choice> choices) {
  // The whole word must match, so an abbreviation such as "sol" does not find "solution".
  for (const Choice& c : choices)
    if (word == c.word) return &c;
  return nullptr;
}
// Finds word among the choices: sets letter and echoes; false when absent.
bool choose(std::string_view word, std::initializer_list<Choice> choices, char& letter, std::string& err) {
  // The span only points into the initializer list, which lives until the caller's full expression
  // ends. The result must therefore not be kept beyond this function.
  const Choice* c = find_choice(word, {choices.begin(), choices.size()});
  // letter keeps its old value here, so the caller can print its own refusal.
  if (c == nullptr) return false;
  letter = c->letter;
  // An error while echoing still gives true, so callers test err after a successful choice as
  // well.
  krto1(c->echo, c->insert, 0, err);
  return true;
}

// The method is padded to six characters, hence the trim. These are the two methods whose step
// numbers must be all even or all odd.
bool is_gragg_or_midpt(const SolutionMethod& sm) { return kr::rtrim(sm.method) == "gragg" || kr::rtrim(sm.method) == "midpt"; }

// Sets the method from its letter. Johansen's method (and any letter not
// known) gives one 1-step Euler solution.
void set_method(char letter, int cmf, SolutionMethod& sm, int& nwt, bool& johansen, std::string& err) {
  // Tells the caller whether the steps are already fixed, in which case the steps and subintervals
  // are not read at all.
  johansen = false;
  switch (letter) {
    // A blank stands for the default, either from an empty answer at the terminal or from an empty
    // method on the command line.
    case 'g': case ' ': sm.method = "gragg "; return;
    case 'e': sm.method = "euler "; return;
    case 'm': sm.method = "midpt "; return;
    case 'p': sm.method = "path  "; return;
    // Newton's method is stored as "euler " and differs only by the flag in newtl. Later code must
    // test that flag, as sm.method alone cannot tell the two apart.
    case 'n':
      sm.method = "euler ";
      newtl.w[kNewtlMethod] = 1;
      nwt = 1;
      newtl.w[kNewtlInUse] = 0;
      return;
    default: break;
  }
  johansen = true;
  sm.NMSTSL = 1;
  sm.step_counts(1) = 1;
  sm.method = "euler ";
  // The terminal dialogue passes cmf as 0 and so gets no echo of the answer just typed.
  if (cmf != 0) {
    krto("\\n (Using Johansen's method.)", err);
    if (iserr(err)) return back();
  }
  // Automatic accuracy was settled before the method was known, so this is the first place where
  // the clash can be seen.
  if (sm.automatic_accuracy != 0) {
    krto1(" \\%\\% Automatic accuracy cannot be used %s", "with Johansen's method", 0, err);
    if (iserr(err)) return back();
    return fail("E-Johansen and auto accuracy inconsistent", err);
  }
}

// The automatic-accuracy parameters (read only when it is on).
void accuracy_statements(SolutionMethod& sm, const SolutionOverrides& cl, krcm_t& cm, std::string& err) {
  // machf is filled by krbnf1 and serves as the upper limit for the accuracy figures.
  int machf = 0;
  krbnf1("machf", machf, err);
  if (iserr(err)) return back();
  // A command line value means the statement is not looked up. Both sources still pass through the
  // same range check below.
  if (cl.figures_given != 0) {
    sm.accuracy_figures = cl.figures;
    krto1("[Automatic accuracy figures set to %i (command line).]", "", cl.figures, err);
  } else {
    command_file::StatementValue v = value_of("accuracy figures =", 'i', 4, cm, err);
    if (iserr(err)) return back();
    if (v.found != 0) sm.accuracy_figures = v.i;
    krto1(v.found != 0 ? "(Accuracy figures set at %i.)" : "(Using default accuracy figures value of %i.)", "",
          sm.accuracy_figures, err);
  }
  if (iserr(err)) return back();
  // Both ends are allowed: 1 and machf pass, while 0 and machf + 1 are refused.
  if (sm.accuracy_figures < 1 || sm.accuracy_figures > machf) {
    krto1("\\n \\%\\% Accuracy figures must be between 1 and %i", "", machf, err);
    if (iserr(err)) return back();
    return fail("E-Unexpected Accuracy figures", err);
  }

  // Same pattern as the figures: command line first, then the statement, then the default of 80
  // set by fxondf_method.
  if (cl.percent_given != 0) {
    sm.accuracy_percent = cl.percent;
    say("[Automatic accuracy percent set to %r (command line).]", "\\x", "\\x", "", "", 0, 0, cl.percent, err);
  } else {
    command_file::StatementValue v = value_of("accuracy percent =", 'r', 4, cm, err);
    if (iserr(err)) return back();
    if (v.found != 0) sm.accuracy_percent = v.r;
    say(v.found != 0 ? "(Accuracy percent set at %r.)" : "(Using default accuracy percent value of %r.)", "\\x", "\\x",
        "", "", 0, 0, sm.accuracy_percent, err);
  }
  if (iserr(err)) return back();
  if (sm.accuracy_percent < 0.0f || sm.accuracy_percent > 100.0f) {
    krto1("\\n \\%\\% Accuracy percent must be positive and %s", "not more than 100.", 0, err);
    if (iserr(err)) return back();
    return fail("E-Unexpected Accuracy percent", err);
  }

  std::string criterion;
  if (cl.criterion_given != 0) {
    // The command line text may be padded with blanks, so it is trimmed before comparison. The
    // echo below keeps the user's own capitals.
    criterion = kr::to_lower(kr::rtrim(cl.criterion));
    krto1("[Automatic accuracy criterion set to %t (command line).]", kr::rtrim(cl.criterion), 0, err);
    if (iserr(err)) return back();
  } else {
    command_file::StatementValue v = value_of("accuracy criterion =", 'c', 4, cm, err);
    if (iserr(err)) return back();
    if (v.found == 0) {
      krto("(Using default accuracy criterion DATA.)", err);
      if (iserr(err)) return back();
    }
    // An empty criterion marks an absent statement. The choice below is then skipped and the
    // letter 'd' from fxondf_method stays in force.
    criterion = v.found != 0 ? v.text : "";
  }
  if (!criterion.empty() &&
      !choose(criterion,
              {{"data", 'd', "(Accuracy criterion is DATA.)", ""},
               {"solution", 's', "(Accuracy criterion is the SOLUTION.)", ""},
               {"both", 'b', "(Accuracy criterion is both DATA and the SOLUTION.)", ""}},
              sm.accuracy_criterion, err)) {
    krto1(" \\%\\% Unexpected accuracy criterion - expect %s.", "'data', 'solution' or 'both'", 0, err);
    if (iserr(err)) return back();
    return fail("E-Unexpected accuracy criterion", err);
  }
  // Also catches an error from the echo inside choose, which returns true in that case.
  if (iserr(err)) return back();

  command_file::StatementValue len = value_of("minimum subinterval length =", 'r', 5, cm, err);
  if (iserr(err)) return back();
  if (len.found != 0) {
    if (len.r < 0.0f) {
      krto("\\n \\%\\% Minimum subinterval length must be positive.", err);
      if (iserr(err)) return back();
      return fail("E-Unexpected Min subinterval length", err);
    }
    // Stored only after the sign check. Without the statement the default of 1.0e-6 remains and is
    // reported below.
    sm.minimum_subinterval_length = len.r;
  }
  say(len.found != 0 ? "(Minimum subinterval length set at %r.)" : "(Using default minimum subinterval length of %r.)",
      "\\x", "\\x", "", "", 0, 0, sm.minimum_subinterval_length, err);
  if (iserr(err)) return back();

  command_file::StatementValue fails = value_of("minimum subinterval fails =", 'c', 5, cm, err);
  if (iserr(err)) return back();
  // Set again before the choice so that an absent statement means stop, as the message below tells
  // the user.
  sm.minimum_subinterval_fails = 's';
  if (fails.found == 0) {
    krto1("(Will STOP %s if minimum subinterval length fails.)", "- the default -", 0, err);
  } else if (!choose(fails.text,
                     {{"stop", 's', "(Will STOP if minimum subinterval length fails.)", ""},
                      {"continue", 'c', "(Will CONTINUE if minimum subinterval length fails.)", ""}},
                     sm.minimum_subinterval_fails, err)) {
    krto1(" \\%\\% Unexpected \"minimum subinterval fails =\" value - %s.", "expect 'stop' or 'continue'", 0, err);
    if (iserr(err)) return back();
    return fail("E-Unexpected min subint fails value", err);
  }
  if (iserr(err)) return back();
}

// Reads which of the updated and extrapolated values are range tested. It must run after automatic
// accuracy is settled, since the default depends on it.
void range_test_updated(SolutionMethod& sm, krcm_t& cm, std::string& err) {
  // Without automatic accuracy the default is only to warn. With it, the 'b' set by fxondf_method
  // stands.
  if (sm.automatic_accuracy == 0) sm.range_test_updated = 'w';
  command_file::StatementValue v = value_of("range test updated values =", 'c', 6, cm, err);
  if (iserr(err)) return back();
  const char* warn = "(Range test of updated or extrapolated values will %s.)";
  const char* both = "(Will range test both updated and extrapolated values.)";
  if (v.found == 0) {
    // The echo follows the same condition as the default above, so the two must be changed
    // together. The inserted text is used only by the warning template, as the other one has no
    // %s.
    krto1(sm.automatic_accuracy != 0 ? both : warn, "produce warnings", 0, err);
    if (iserr(err)) return back();
    return;
  }
  if (!choose(v.text,
              {{"updated", 'u', "(Will only range test updated values.)", ""},
               {"extrapolated", 'e', "(Will only range test extrapolated updated values.)", ""},
               {"both", 'b', both, ""},
               {"no", 'n', "(Will range test neither updated nor extrapolated values.)", ""},
               {"warn", 'w', warn, "produce warnings"}},
              sm.range_test_updated, err)) {
    say(" \\%\\% Unexpected \"range test updated values =\" value.", "\\n   Expect 'updated', 'extrapolated', 'both', %s.",
        "\\x", "'none' or 'warn'", "", 0, 0, 0.0f, err);
    if (iserr(err)) return back();
    return fail("E-Unexpected range test upd values", err);
  }
  if (iserr(err)) return back();
}

// The Newton statements, read when the method is neither "path" nor
// Johansen's.
void newton_statements(krcm_t& cm, std::string& err) {
  // Taken from the shared flag because sm.method reads "euler " for Newton's method too.
  const bool newton = newtl.w[kNewtlMethod] != 0;
  // Refuses a Newton statement given with another method. p1 may hold a %s for text, or none when
  // text is empty.
  auto wrong_method = [&](std::string_view p1, std::string_view text, std::string_view errtext) {
    say(p1, "     method must be newton.", "\\x", text, "", 0, 0, 0.0f, err);
    if (iserr(err)) return back();
    fail(errtext, err);
  };
  // The Newton statements are looked up even for other methods, so that a stray one is refused
  // instead of being passed over silently.
  command_file::StatementValue shock = value_of("newton shock =", 'c', 4, cm, err);
  if (iserr(err)) return back();
  if (shock.found != 0) {
    if (!newton)
      return wrong_method("\\n \\%\\% For Command file statement \"newton shock =...\"", "",
                          "E - wrong method for newton shock command");
    // Only the first letter counts, so "y" and "yes" mean the same.
    if (shock.text[0] == 'y') {
      newtc.c = 'c';
    } else if (shock.text[0] == 'n') {
      newtc.c = 'u';
    } else {
      krto("\\n \\%\\% Expect yes or no after \"newton shock =\" ", err);
      if (iserr(err)) return back();
      return fail("E-Newton shock not = yes/no", err);
    }
  }
  if (newton) {
    // Reports newtc.c whether or not the statement was given. When it is absent, the value already
    // in the shared block applies.
    krto(newtc.c == 'c' ? "   (Newton correction added to shocks for each euler step.)"
                        : "   (Usual shocks for each euler step.)",
         err);
    if (iserr(err)) return back();
  }
  command_file::StatementValue per = value_of("newton steps-per-euler =", 'i', 4, cm, err);
  if (iserr(err)) return back();
  if (per.found != 0) {
    if (!newton)
      return wrong_method("\\n \\%\\% For Command file statement %s", "\"newton steps-per-euler =...\"",
                          "E - wrong method for newton step-per-euler command");
    // This must be in place before the extra steps are read, because their lower limit is worked
    // out from it. Zero is a valid value.
    newti.w[kNewtiStepsPerEuler] = per.i;
    if (per.i < 0) {
      krto("\\n \\%\\% Newton steps-per-euler must > or = 0.", err);
      if (iserr(err)) return back();
      return fail("E-Unexpected Newton steps-per-euler", err);
    }
    krto1("   (Newton steps-per-euler set at %i.)", "", per.i, err);
  } else if (newton) {
    krto1("   (Using default Newton steps-per-euler of %i.)", "", newti.w[kNewtiStepsPerEuler], err);
  }
  if (iserr(err)) return back();
  command_file::StatementValue extra = value_of("newton extra-steps-at-end =", 'i', 4, cm, err);
  if (iserr(err)) return back();
  if (extra.found != 0) {
    if (!newton)
      return wrong_method("\\n \\%\\% For CMF statement \"newton extra-steps-at-end =...\"", "",
                          "E - wrong method for \"newton extra-steps-at-end\" command");
    newti.w[kNewtiExtraSteps] = extra.i;
    // The extra steps may be negative as long as the total after the last step is not. With 3
    // steps per euler, -3 gives 0 and passes, while -4 gives -1 and is refused.
    if (long(extra.i) + newti.w[kNewtiStepsPerEuler] < 0) {
      krto("\\n \\%\\% Newton steps after final step must be > or = 0.", err);
      if (iserr(err)) return back();
      return fail("E-Unexpected Newton extra-steps-at-end", err);
    }
    krto1("   (Newton extra-steps-at-end set at %i.)", "", extra.i, err);
  } else if (newton) {
    krto1("   (Using default Newton extra-steps-at-end of %i.)", "", newti.w[kNewtiExtraSteps], err);
  }
  if (iserr(err)) return back();
  // Newton's method can be asked for by the method statement or by the NWT settings, but not by
  // both at once.
  if ((newtl.w[kNewtlOption] != 0 || newtl.w[kNewtlStatement] != 0) && newton) {
    krto1("\\n \\%\\% NWT = yes ; or NWT option can not be used %s", "with \"method = newton\" statement.", 0, err);
    if (iserr(err)) return back();
    return fail("E-NWT not needed with method=newton", err);
  }
}

// Shows the "steps =" statement n (when there is one) with the mark at its
// start, then the message, and fails with errtext.
void refuse_steps(int n, krcm_t& cm, std::string_view p1, std::string_view p2, std::string_view text, int i1,
                  std::string_view errtext, std::string& err) {
  // n is 0 when the step numbers came from the command line, from the defaults or from the path
  // method. There is then no statement to show.
  if (n != 0) {
    command_file::cmsep("sm", n, std::abs(cm.cmst(n)), cm, err);
    if (iserr(err)) return back();
  }
  say(p1, p2, "\\x", text, "", i1, 0, 0.0f, err);
  if (iserr(err)) return back();
  fail(errtext, err);
}

// The words of the "steps =" statement n: the step numbers.
void read_steps(int n, SolutionMethod& sm, krcm_t& cm, std::string& err) {
  // Counts from zero again, since fxondf_method has set the number of solutions to 1 as a default.
  sm.NMSTSL = 0;
  // The loop ends at the semicolon, on an error, or at the latest when there is one number too
  // many for max_solutions.
  for (int k = 2;; ++k) {
    std::string word(20, ' ');
    int end = 0;
    command_file::cmgnwc(word, n, 1, end, k, cm, err);
    if (iserr(err)) return back();
    const std::string_view w = kr::rtrim(word);
    // The semicolon closes the list, and a list closed before any number was read is refused.
    if (w == ";") {
      if (sm.NMSTSL == 0)
        return refuse_steps(n, cm, " \\%\\% No step numbers present.", "\\x", "", 0, "E-No step numbers", err);
      return;
    }
    // Tested before storing, so step_counts is never written beyond max_solutions. With a limit of
    // 3, "steps = 2 4 6 8 ;" is refused when the 8 is reached.
    if (sm.NMSTSL + 1 > sm.max_solutions)
      return refuse_steps(n, cm, " \\%\\% At most %i separate solutions are allowed.", "\\x", "", sm.max_solutions,
                          "E-Too many solutions requested", err);
    int valid = 0, value = 0;
    krctip(w, valid, value, err);
    if (iserr(err)) return back();
    if (valid == 0)
      return refuse_steps(n, cm, " \\%\\% Integer number of steps expected but not found.", "\\x", "", 0,
                          "E-integer steps expected", err);
    // NMSTSL is raised first because step_counts is indexed from 1.
    sm.NMSTSL += 1;
    sm.step_counts(sm.NMSTSL) = value;
  }
}

// The "-msc=" selection of the command line among the known step numbers.
void select_steps(std::string_view text, SolutionMethod& sm, std::string& err) {
  // Keeps only the chosen step numbers and moves them to the front of step_counts. The digits are
  // positions in the list, not numbers of steps.
  const std::string t(kr::rtrim(text));
  if (t.empty()) return fail("E-No values after -msc= on command line", err);
  auto& s = sm.step_counts;
  // Each digit picks a step number that must be known.
  auto known = [&](char c) { return c >= '1' && c <= '3' && c - '0' <= sm.NMSTSL; };
  bool ok = false;
  // With steps 2, 4 and 6, the value "2" leaves a single 4-step solution.
  if (t.size() == 1 && known(t[0])) {
    s(1) = s(t[0] - '0');
    sm.NMSTSL = 1;
    // Only rising pairs are accepted, which keeps the step numbers in their original order.
    // Checking the second digit is enough, because the first is smaller.
    ok = true;
  } else if (t.size() == 2 && sm.NMSTSL >= 2 && (t == "12" || t == "13" || t == "23") && known(t[1])) {
    const int a = t[0] - '0', b = t[1] - '0';
    // With steps 2, 4 and 6, the value "13" gives 2 and 6.
    const int first = s(a), second = s(b);
    s(1) = first;
    s(2) = second;
    sm.NMSTSL = 2;
    ok = true;
  }
  if (!ok) {
    std::string text_err = "E-Unexpected value after \"msc=\" on command line:";
    text_err += t;
    // The user's text is appended without a limit, so the error text is cut to 70 characters here.
    if (text_err.size() > 70) text_err.resize(70);
    return fail(text_err, err);
  }
  if (sm.NMSTSL == 2) {
    say(" [Doing %i and %i-step solutions (from command line).]", "\\x", "\\x", "", "", s(1), s(2), 0.0f, err);
  } else {
    say(" [Doing a single %i-step solution (from command line).]", "\\x", "\\x", "", "", s(1), 0, 0.0f, err);
  }
  if (iserr(err)) return back();
}

// The step numbers: from the command line, the "steps =" statement or, with
// automatic accuracy, 2, 4 and 6. Then the checks and the report.
void steps_statements(SolutionMethod& sm, const SolutionOverrides& cl, krcm_t& cm, std::string& err) {
  // Runs after set_method and newton_statements, as it needs the method, the Newton flag and the
  // Newton step counts for its checks and its report.
  const bool path = kr::rtrim(sm.method) == "path";
  const bool newton = newtl.w[kNewtlMethod] != 0;
  // It stays 0 for every other source. It serves to show the statement in a refusal and to decide
  // whether to look for a second one.
  int n = 0;  // the "steps =" statement, when one was read
  // The path method always starts from one 1-step solution, and neither "steps =" nor the command
  // line steps are used for it.
  if (path) {
    sm.step_counts(1) = 1;
    sm.NMSTSL = 1;
  } else if (cl.steps_given != 0) {
    kr::Vec1<int> values(20, 0);
    int num = 0, valid = 0;
    krpli(cl.steps, 20, num, values, valid, err);
    if (iserr(err)) return back();
    // The count is checked against max_solutions before the copy below, so the values fit in
    // step_counts.
    if (valid == 0 || num > 3 || num > sm.max_solutions || num < 1)
      return fail("E-Expect up to 3 integers after \"-steps=\" on command line", err);
    for (int i = 1; i <= num; ++i) sm.step_counts(i) = values(i);
    sm.NMSTSL = num;
    krto1(" [Steps set as %t (from command line).]", kr::rtrim(cl.steps), 0, err);
    if (iserr(err)) return back();
  } else {
    command_file::cmgnck("steps =", n, cm, err);
    if (iserr(err)) return back();
    if (n != 0) {
      read_steps(n, sm, cm, err);
      // A plain return is enough, since read_steps has already called back or fail for this error.
      if (iserr(err)) return;
    } else if (sm.automatic_accuracy == 0) {
      say("\\n \\%\\% Number of steps has not been specified.", "\\n (Put a statement of the form",
          "\\n  \"steps = ... ;\"\\n%s", " in your Command file.)", "", 0, 0, 0.0f, err);
      if (iserr(err)) return back();
      return fail("E-Number of steps not specified", err);
    } else {
      // Three even, rising numbers satisfy the later checks for automatic accuracy, parity and
      // order.
      sm.step_counts(1) = 2;
      sm.step_counts(2) = 4;
      sm.step_counts(3) = 6;
      sm.NMSTSL = 3;
    }
  }
  // A selection is ignored when the command line also gives the steps themselves, because it picks
  // from the list in the Command file or from the default one.
  if (cl.steps_given == 0 && cl.msc_given != 0) {
    select_steps(cl.msc, sm, err);
    if (iserr(err)) return;
  }
  if (!path) {
    // This comes after the selection, which leaves one or two solutions. Combining a selection
    // with automatic accuracy therefore ends here.
    if (sm.automatic_accuracy != 0 && sm.NMSTSL != 3)
      return refuse_steps(n, cm, " \\%\\% Three different step numbers are required if \\n%s", "\\x",
                          "  you specify step numbers and automatic accuracy.", 0,
                          "E-Unexpected number of steps specified", err);
    // Asks for one more "steps =" statement after the one already taken. Finding one means the
    // Command file has two.
    int again = 0;
    if (n != 0) command_file::cmgnck("steps =", again, cm, err);
    if (iserr(err)) return back();
    if (again != 0) {
      krto1("\\n \\%\\% Only one \"steps = ... ;\" statement is allowed %s", "in a Command file.", 0, err);
      if (iserr(err)) return back();
      return fail("E-Two 'STEPS =' statements", err);
    }
  }
  // Set from the final count, after any command line selection has shortened the list.
  sm.extrapolate = sm.NMSTSL != 1 ? 1 : 0;
  if (newton) {
    krto("\\n (Method is newton.", err);
  } else {
    krto1("\\n (Method is %t.)", kr::rtrim(sm.method), 0, err);
  }
  if (iserr(err)) return back();
  // The Newton corrections go with a single euler solution, so a list that would be extrapolated
  // is refused.
  if (newton && sm.NMSTSL >= 2)
    return refuse_steps(n, cm, " \\%\\% For Newton's method, only one number %s not %i.", "\\x",
                        " after steps is allowed,", sm.NMSTSL, "E-Newton's method and nmstsl > 1", err);
  const auto& s = sm.step_counts;
  // The numbers must rise strictly: 2, 4, 4 is refused at the third number.
  for (int i = 2; i <= sm.NMSTSL; ++i) {
    if (s(i) <= s(i - 1))
      return refuse_steps(n, cm, " \\%\\% Numbers of steps must be in increasing order.", "\\x", "", 0,
                          "E-Step numbers not in increasing order", err);
  }
  if (is_gragg_or_midpt(sm)) {
    // Each number is compared with the first. 2, 4, 6 passes, but 2, 4, 5 is refused because 5
    // leaves remainder 1 and 2 leaves 0.
    for (int i = 2; i <= sm.NMSTSL; ++i) {
      if (s(i) % 2 != s(1) % 2)
        return refuse_steps(n, cm, " \\%\\% For this method, all step numbers %s", "\\x",
                            "must be even or all must be odd.", 0, "E-Step numbers inconsistent", err);
    }
  }
  if (sm.NMSTSL == 1) {
    say(" (Doing a single %i-step %t solution.)", "\\x", "\\x", kr::rtrim(sm.method), "", s(1), 0, 0.0f, err);
    if (iserr(err)) return back();
    if (newton) {
      say(" (Each euler step followed by %i newton corrections,",
          "  with %i extra newton corrections after the last step.)", "\\x", "", "", newti.w[kNewtiStepsPerEuler],
          newti.w[kNewtiExtraSteps], 0.0f, err);
    }
  } else if (sm.NMSTSL == 3) {
    // say carries only two integers, so the first of the three step numbers travels as text.
    say(" (Extrapolating from %s, %i and %i-step solutions.)", "\\x", "\\x", std::to_string(s(1)), "", s(2), s(3),
        0.0f, err);
  } else {
    say(" (Extrapolating from %i and %i-step solutions.)", "\\x", "\\x", "", "", s(1), s(2), 0.0f, err);
  }
  if (iserr(err)) return back();
}

// Needs NMSTSL and the method as steps_statements left them, so it must be called after it.
void subintervals_statement(SolutionMethod& sm, const SolutionOverrides& cl, krcm_t& cm, std::string& err) {
  int found = 0, value = 0;
  if (cl.subintervals_given != 0) {
    // A command line value is treated as if the statement had been found, so it meets the same
    // checks.
    found = 1;
    value = cl.subintervals;
    krto1("[Using %i subintervals (command line)]", "", value, err);
    if (iserr(err)) return back();
  } else {
    command_file::StatementValue v = value_of("subintervals =", 'i', 3, cm, err);
    if (iserr(err)) return back();
    found = v.found;
    value = v.i;
  }
  // Without a value, automatic accuracy starts from 2 subintervals. Otherwise sm.subintervals
  // keeps what the caller had in it, as fxondf_method does not reset it.
  if (found == 0) {
    if (sm.automatic_accuracy != 0) {
      sm.subintervals = 2;
      krto("(Setting 2 subintervals initially, by default.)", err);
      if (iserr(err)) return back();
    }
    return;
  }
  if (value < 1) {
    say("\\n \\%\\% Error in \"subintervals =\" statement in Command file:",
        "\\n  Number of subintervals must be at least 1.", "\\x", "", "", 0, 0, 0.0f, err);
    if (iserr(err)) return back();
    return fail("E-Subinterval number problem", err);
  }
  sm.subintervals = value;
  // More than one subinterval needs extrapolation or the path method. With "steps = 4 ;" a value
  // of 1 passes without a message, while 3 is refused.
  if (sm.NMSTSL >= 2 || kr::rtrim(sm.method) == "path") {
    krto1("\\n (Number of subintervals is %i.)", "", value, err);
    if (iserr(err)) return back();
  } else if (value >= 2) {
    say("\\n \\%\\% You have specified %i subintervals but are only\\n%s.",
        "\\n  You must extrapolate from 2 or 3 multi-step \\n%s.", "\\x", "    doing a single multi-step calculation",
        "   calculations when you specify more than one subinterval", value, 0, 0.0f, err);
    if (iserr(err)) return back();
    return fail("E-Subinterval/steps problem", err);
  }
}

// The values of "range test initial values =".
constexpr const char* kInitialTested = "(Will range test initial values.)";
// Shared by the table below and by the report of the default, so both print the same words.
constexpr const char* kInitialWarned = "(Range test of initial values will produce warnings.)";
// Used in both directions: initial_range_test goes from word to letter, and range_test_initial
// goes from letter to echo.
constexpr Choice kInitialChoices[] = {{"yes", 'y', kInitialTested, ""},
                                      {"no", 'n', "(Will not range test initial values.)", ""},
                                      {"warn", 'w', kInitialWarned, ""}};

void range_test_initial(SolutionMethod& sm, krcm_t& cm, std::string& err) {
  // The default is to warn unless automatic accuracy is on. A run without a simulation has it off
  // and so also gets 'w'.
  if (sm.automatic_accuracy == 0) sm.range_test_initial = 'w';
  const char letter = initial_range_test(cm, err);
  // err must be tested before the letter, because a blank is returned both for an error and for an
  // absent statement.
  if (iserr(err)) return;
  if (letter == ' ') {
    krto(sm.automatic_accuracy != 0 ? kInitialTested : kInitialWarned, err);
    if (iserr(err)) return back();
    return;
  }
  sm.range_test_initial = letter;
  // The echo is printed here and not in initial_range_test, which has to read the statement
  // without reporting it.
  for (const Choice& c : kInitialChoices)
    if (c.letter == letter) krto1(c.echo, c.insert, 0, err);
  if (iserr(err)) return back();
}

// The questions at the terminal when there is no Command file.
void terminal_dialogue(SolutionMethod& sm, int& nwt, bool& johansen, std::string& err) {
  krto1("\\n Which method?  Johansen [j], Euler [e], midpoint [m],\\n%s", "   or (the default) Gragg [G]", 0, err);
  if (iserr(err)) return back();
  char letter = ' ';
  // Path and Newton are not offered here, so this dialogue never sets the Newton flags or nwt.
  ansck(letter, "jemg ", err);
  if (iserr(err)) return back();
  set_method(letter, 0, sm, nwt, johansen, err);
  // Johansen's method has already fixed one 1-step solution, so there is nothing more to ask.
  if (iserr(err) || johansen) return;
  // Repeats until the step numbers agree with each other. Only the steps are asked again, as the
  // method stays as chosen.
  for (;;) {
    say("\\n Do you want to do\\n%s", "    two or more followed by an extrapolation [E] ?\\n%s", "\\x",
        "    a single multi-step solution [s], or", "  (Extrapolation [E] is the default.)", 0, 0, 0.0f, err);
    if (iserr(err)) return back();
    char form = ' ';
    ansck(form, " se", err);
    if (iserr(err)) return back();
    if (form == 's') {
      krto("\\n How many steps ?", err);
      if (iserr(err)) return back();
      int steps = 0;
      krinim(steps, 1, err);
      if (iserr(err)) return back();
      sm.step_counts(1) = steps;
      sm.NMSTSL = 1;
      sm.extrapolate = 0;
      return;
    }
    // Reached for 'e' and for a blank answer, which makes extrapolation the default.
    sm.extrapolate = 1;
    krto1("\\n  How many multi-step solutions (max is %i).", "", sm.max_solutions, err);
    if (iserr(err)) return back();
    krbet(2, sm.max_solutions, sm.NMSTSL, err);
    if (iserr(err)) return back();
    krto("\\n Numbers of steps in EACH one? ", err);
    if (iserr(err)) return back();
    krinia(int(sm.step_counts.size()), sm.step_counts, 1, sm.NMSTSL, 1, err);
    if (iserr(err)) return back();
    const auto& s = sm.step_counts;
    // Holds the first problem found, and each later check is skipped once it is set. For Gragg,
    // the answers 2, 4, 3 are reported for mixing even and odd, not for their order.
    const char* problem = nullptr;
    for (int i = 1; i <= sm.NMSTSL && problem == nullptr; ++i)
      if (s(i) < 1) problem = " Each answer must be at least one.";
    if (problem == nullptr && is_gragg_or_midpt(sm)) {
      for (int i = 2; i <= sm.NMSTSL && problem == nullptr; ++i)
        if (s(i) % 2 != s(1) % 2) problem = " For this method, all must be even or all must be odd.";
    }
    for (int i = 2; i <= sm.NMSTSL && problem == nullptr; ++i)
      if (s(i) <= s(i - 1)) problem = "\\n Numbers of steps must be in increasing order.";
    if (problem == nullptr) return;
    krto(problem, err);
    if (iserr(err)) return back();
    // Asking again makes sense only if krrec allows recovery. Otherwise the bad answer ends the
    // run with an error.
    int recovery = 0;
    krrec(recovery, err);
    if (iserr(err)) return back();
    if (recovery == 0) return fail("E-Unexpected input in non-recovery mode", err);
    krto("  Please enter the information again.", err);
    if (iserr(err)) return back();
  }
}

}  // namespace

// Stores and echoes nothing, so it can be called ahead of fxondf_method. The caller must check
// err, since a blank also comes back on failure.
char initial_range_test(krcm_t& cm, std::string& err) {
  command_file::StatementValue v = value_of("range test initial values =", 'c', 6, cm, err);
  if (iserr(err)) {
    back();
    return ' ';
  }
  if (v.found == 0) return ' ';
  if (const Choice* c = find_choice(v.text, kInitialChoices)) return c->letter;
  krto1(" \\%\\% Unexpected \"range test initial values =\" value.\\n %s.", "   Expect 'yes' or 'no' or 'warn'", 0,
        err);
  if (iserr(err)) {
    back();
    return ' ';
  }
  fail("E-Unexpected range test initial values", err);
  return ' ';
}

// Sets the defaults first, so that the readers below need to store only what was given. Their
// order matters: accuracy, then method, then steps, then subintervals.
void fxondf_method(int simulation, SolutionMethod& sm, const SolutionOverrides& cl, int& nwt, krcm_t& cm,
                   std::string& err) {
  sm.method = "      ";
  sm.NMSTSL = 1;
  sm.extrapolate = 0;
  sm.automatic_accuracy = 0;
  sm.accuracy_figures = 4;
  sm.accuracy_percent = 80.0f;
  sm.accuracy_criterion = 'd';
  sm.minimum_subinterval_length = 1.0e-6f;
  sm.minimum_subinterval_fails = 's';
  sm.range_test_updated = 'b';
  sm.range_test_initial = 'y';
  sm.scale_equations = 0;
  // At least one solution must be allowed, because Johansen's method and the path method write
  // step_counts(1) directly.
  if (sm.max_solutions < 1) {
    return ondf_internal("E-Unexpected MAX_SOLUTIONS", err);
  }
  // The list only grows and is never shortened, so a larger one from the caller is kept.
  if (sm.step_counts.size() < sm.max_solutions) sm.step_counts.resize(std::size_t(sm.max_solutions), 0);

  if (simulation != 0) {
    // Zero means there is no Command file, and the settings are then asked for at the terminal.
    int cmf = 0;
    krcmdf(cmf, err);
    if (iserr(err)) return back();
    bool johansen = false;
    if (cmf == 0) {
      terminal_dialogue(sm, nwt, johansen, err);
      if (iserr(err)) return;
    } else {
      command_file::cmpyn("scale equations", sm.scale_equations, "The equations will be scaled before solving",
                          "The equations will not be scaled before solving", cm, err);
      if (iserr(err)) return back();
      // The command line can only turn automatic accuracy on. When it does, the statement is not
      // looked up.
      if (cl.aa_given != 0) {
        sm.automatic_accuracy = 1;
        krto("[Doing automatic accuracy (command line)]", err);
      } else {
        command_file::cmpyn("automatic accuracy", sm.automatic_accuracy, "Automatic accuracy testing will be done",
                            "Automatic accuracy testing will not be done", cm, err);
      }
      if (iserr(err)) return back();
      if (sm.automatic_accuracy != 0) {
        accuracy_statements(sm, cl, cm, err);
        if (iserr(err)) return;
      }
      range_test_updated(sm, cm, err);
      if (iserr(err)) return;
      char letter = 'g';
      if (cl.method_given != 0) {
        krto1("[Method is \"%t\" (command line)]", kr::rtrim(cl.method), 0, err);
        if (iserr(err)) return back();
        // Only the first letter matters, in either case. An empty value becomes a blank, which
        // set_method takes as Gragg.
        letter = cl.method.empty() ? ' ' : kr::lower(cl.method[0]);
      } else {
        int found = 0;
        command_file::cmpsoc("method =", 3, "jemgpn", found, letter, cm, err);
        if (iserr(err)) return back();
        // Restores the default in case the search changed letter without finding a statement.
        if (found == 0) letter = 'g';
      }
      set_method(letter, cmf, sm, nwt, johansen, err);
      if (iserr(err)) return;
      if (!johansen) {
        // The path method skips the Newton statements altogether, so they are not refused for it
        // as they are for Gragg, euler or midpoint.
        if (kr::rtrim(sm.method) != "path") {
          newton_statements(cm, err);
          if (iserr(err)) return;
        }
        steps_statements(sm, cl, cm, err);
        if (iserr(err)) return;
        subintervals_statement(sm, cl, cm, err);
        if (iserr(err)) return;
      }
    }
  }
  // Placed outside the simulation branch because the initial values can be range tested in a run
  // that solves nothing.
  range_test_initial(sm, cm, err);
}

// Reports only the first clash, in the order Newton, low memory, final updates, then SUP and SSL.
// Each branch picks a message and an error text, and the common end prints and sets them.
void fxcaa(int newton, int l7, int interp, int l9, int l13, int final_updates, char sup, char ssl, std::string& err) {
  const char* p1 = nullptr;
  const char* text = nullptr;
  const char* errtext = nullptr;
  if (newton != 0) {
    p1 = "\\n \\%\\% Automatic accuracy cannot be used with %s";
    text = "Newton's method.";
    errtext = "E-Aut acc and Newton incompatible";
  } else if (l7 != 0 || interp != 0 || l9 != 0 || l13 != 0) {
    p1 = "\\n \\%\\% Automatic accuracy cannot be used with \\n%s";
    text = " low memory options LMC,ECS,SCS,UCS.";
    errtext = "E-Aut acc and low memory options incompatible";
  } else if (final_updates == 0) {
    p1 = "\\n \\%\\% Automatic accuracy cannot be used when %s";
    text = "not doing final updates.";
    // The letter 'n' in both sup and ssl means neither is selected, and any other letter in either
    // one is a clash.
    errtext = "E-Aut acc and NUD incompatible";
  } else if (sup != 'n' || ssl != 'n') {
    p1 = "\\n \\%\\% Automatic accuracy cannot be used when %s";
    text = "SUP or SSL are selected.";
    errtext = "E-Aut acc and SUP,SSL incompatible";
  } else {
    // No clash was found, so err is left as it was.
    return;
  }
  krto1(p1, text, 0, err);
  // If printing fails, that error is passed on and the incompatibility text is not set over it.
  if (iserr(err)) return peret("FXCAA ");
  seterr(err, errtext);
  peretm("FXCAA ", err);
}

}  // namespace run_files
