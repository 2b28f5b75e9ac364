/*
 * Takes the option statements of the Command file and turns them into settings, either in the
 * caller's option records or in records shared by the whole program, usually with an echo. fxopcf
 * drives the work and calls a helper for each larger group; the helpers read their values through
 * yes_no, letter_of and statement_value. An absent statement generally leaves its setting as it
 * was. Order matters: the log is set up first, and share_memory runs before solver_statements,
 * which reads its result. The first error ends the work, and a group helper that fails has already
 * seen to the traceback, so fxopcf then simply returns.
 */
#include "command_file/optstmts.h"

#include <algorithm>
#include <vector>

#include "command_file/access.h"
#include "command_file/stmtnames.h"
#include "lifecycle/register.h"
#include "header_array/ha_put7.h"
#include "services/arith.h"
#include "services/clock.h"
#include "services/cmdline.h"
#include "services/conversions.h"
#include "services/errors.h"
#include "services/kr_types.h"
#include "lifecycle/logfile.h"
#include "lifecycle/newfiles.h"
#include "services/message.h"
#include "services/names.h"
#include "lifecycle/openfile.h"
#include "services/settings.h"
#include "lifecycle/startup.h"
#include "services/units.h"
#include "tables/fxmnz.h"
#include "tables/memory.h"
#include "tables/stores.h"

namespace command_file {

using namespace services;
using namespace lifecycle;
using tables::krcm_t;

// The helpers below change these records by name and not through arguments, so a change made here
// is seen wherever the records are used.
newtl_t newtl;
newtc_t newtc;
newti_t newti;
newtr_t newtr;
newtrptlog_t newtrptlog;
fxmkow_t fxmkow;
fxbas1_t fxbas1;

// Brings the records above back to their start values. Without this, options read a second time in
// the same process would begin from the first set, because an absent statement keeps what its
// field holds.
void reset_option_state() {
  newtl.reset();
  newtc.reset();
  newti.reset();
  newtr.reset();
  newtrptlog.reset();
  fxmkow.reset();
  fxbas1.reset();
}

namespace {

// Shared by refusals that have already shown the user the details in a message of their own, so
// the error text itself can stay general.
constexpr const char* kNonRecovery = "E-Unexpected input in non-recovery mode";

// The traceback line of a callee's error.
void back() { peret("FXOPCF"); }

// Sets the error text of a refusal found here and writes its traceback.
void fail(std::string_view text, std::string& err) {
  // The text must be in err before the traceback call, which is handed err. Callers return
  // straight after fail, so a refused value is not stored afterwards.
  seterr(err, text);
  peretm("FXOPCF", err);
}

// A message of up to three pieces and three texts (unused pieces "\x").
void say(std::string_view p1, std::string_view p2, std::string_view p3, std::string_view t1, std::string_view t2,
         std::string_view t3, int i1, float r1, std::string& err) {
  // The second integer and second real of the general call are fixed at zero, so a message can
  // show one integer and one real. The texts are used up in order across the pieces: in the
  // refusal of a log statement below, the first piece takes t1 and the second takes t2 and t3.
  krtog('t', 0, p1, p2, p3, t1, t2, t3, i1, 0, r1, 0.0f, err);
}

// A yes/no statement: the setting becomes the answer, or its opposite when
// inverse is set; absent, the setting stays.
void yes_no(std::string_view key, int& setting, bool inverse, std::string_view yes, std::string_view no, krcm_t& cm,
            std::string& err) {
  // The value -1 stands for "no statement", since 0 and 1 are both real answers. With inverse set,
  // "NRP = yes" gives flag 1 and stores 0 in reuse_pivots, and "NRP = no" stores 1.
  int flag = -1;
  cmpyn(key, flag, yes, no, cm, err);
  if (iserr(err)) return;
  if (flag != -1) setting = inverse ? 1 - flag : flag;
}

// A letter value chosen by the first letter of word valword; blank when the
// statement is absent.
char letter_of(std::string_view key, int valword, std::string_view allowed, krcm_t& cm, std::string& err) {
  // valword counts from one, with the equals sign as a word of its own: in "report newton errors =
  // all" the value is word 5. The blank returned for an absent statement lets a caller tell
  // absence from a choice, so allowed must not contain a blank.
  int found = 0;
  char letter = ' ';
  cmpsoc(key, valword, allowed, found, letter, cm, err);
  return found != 0 ? letter : ' ';
}

// The log statement that begins with key, as the statement store holds it,
// for a message about it. It has been taken already, so it is looked for
// among the taken statements; there is only one, since a repeat is refused.
std::string taken_statement(std::string_view key, const krcm_t& cm) {
  const std::vector<std::string_view> words = leading_words(key, std::string_view::npos);
  for (int n = 1; n <= cm.ncmst; ++n) {
    if (cm.cmst(n) >= 0) continue;
    // Only as many leading words are taken as the key has, so the value after the key does not
    // disturb the match. The comparison also requires equal lengths, so a statement shorter than
    // the key is passed over and not read beyond its end.
    const std::vector<std::string_view> lead = leading_words(cm_statement_view(cm, n), words.size());
    if (std::equal(words.begin(), words.end(), lead.begin(), lead.end(), kr::same_text_nocase))
      return cm_statement(cm, n);
  }
  // With no match the key itself is returned, so the message still names a statement.
  return std::string(key);
}

// The log statements: the run's output goes (also) to the named log file,
// whose name is read as the register of the run's files learnt it when the
// Command file was read (log_file_name).
void log_statements(ProgramOptions& opt, krcm_t& cm, const CmfStem& stem, std::string_view progid,
                    std::string& err) {
  // The resolved name is fetched here, but its faults are refused only further down, after two
  // clashing log statements and a log already in use have been dealt with.
  const LogName log = log_file_name(cm, stem, err);
  if (iserr(err)) return back();
  StatementValue file = statement_value("log file =", 'c', 4, 512, cm, err);
  if (iserr(err)) return back();
  StatementValue only = statement_value("log only =", 'c', 4, 512, cm, err);
  if (iserr(err)) return back();
  if (file.found != 0 && only.found != 0) {
    say("\\n \"LOG FILE =\" and \"LOG ONLY =\" cannot both occur.", "\\x", "\\x", "", "", "", 0, 0.0f, err);
    if (iserr(err)) return back();
    return fail(kNonRecovery, err);
  }
  if (file.found == 0 && only.found == 0) return;
  // Just one of the two statements is present from here on. Mode l means the log only and b means
  // log and terminal; the same letter picks the echoes below and is passed to krslog.
  const char mode = only.found != 0 ? 'l' : 'b';
  std::string name(kr::rtrim(only.found != 0 ? only.text : file.text));
  // This is provisional: it holds the text as typed, and is replaced below by the resolved name
  // once that name has passed its checks.
  krbas1.logfn = name;

  char now = 'n';
  int oldunit = -1;
  krlog(now, oldunit, err);
  if (iserr(err)) return back();
  // Any value of now but n means that a log is in use. This is accepted while templog is non-zero,
  // when the log in use is the temporary one that the statement is about to name. With templog at
  // 0 the log already has its own name or origin, and the statement is refused.
  if (opt.templog == 0 && now != 'n') {
    // The log in use was named with -log or -lon, or chosen on the options
    // screen; the second line names the statement that is refused.
    const bool command_line = krbas1.cllog != 0 || krbas1.cllon != 0;
    say("\\n \\%\\% LOG file command invalid since a %s.", "\\n  \"%t\" is refused: the log %t is in use.", "\\x",
        "log file is already open.", taken_statement(only.found != 0 ? "log only =" : "log file =", cm),
        command_line ? "named on the command line" : "from the options screen", 0, 0.0f, err);
    if (iserr(err)) return back();
    return fail("E-Log command invalid", err);
  }
  krto(mode == 'b' ? "\\n (Writing output to log file, and also to the terminal.)"
                   : "\\n (Writing output to log file only.)",
       err);
  if (iserr(err)) return back();
  refuse_given_name(log.name, "the log file", err);
  if (iserr(err)) return back();
  if (log.name.fault == GivenName::Fault::yes_not_allowed) {
    say(mode == 'b' ? "\\n \\%\\% \"log file = yes ;\" statement not allowed\\n%s"
                    : "\\n \\%\\% \"log only = yes ;\" statement not allowed\\n%s",
        "\\x", "\\x", "    because Command file name does not end with \".CMF\".", "", "", 0, 0.0f, err);
    if (iserr(err)) return back();
    return fail("E-\"Log=yes\" problem", err);
  }
  name = log.name.name;
  krbas1.logfn = name;
  // The log must not replace a file of the run.
  lifecycle::name_file("log", lifecycle::Role::log, "Log", name, false, "FXOPCF", err);
  // There is no call of back() here, because name_file was given the routine name for its own
  // report.
  if (iserr(err)) return;
  // The log is made from the temporary log as one named on the command line
  // is, once every name the Command file gives is known and looked at: a
  // file of its name stays as it was when the run stops before. A temporary
  // log given up on the options screen is begun again, with the log's
  // banner.
  if (opt.templog == 0) {
    open_temporary_log(err);
    if (!iserr(err)) log_banner(krtmpl.unit, progid, true, err);
    if (iserr(err)) return back();
  }
  // The unit is read after the block above, which may have opened the temporary log afresh.
  const int unit = krtmpl.unit;
  lifecycle::name_statement_log(name, err);
  if (iserr(err)) return back();
  krslog(1, unit, mode, err);
  if (iserr(err)) return back();
  // From here the log no longer counts as temporary, so a further log statement would meet the
  // refusal near the top of this function.
  opt.templog = 0;
}

// The check-on-read statements: the letters of /fxchel/.
void check_on_read(krcm_t& cm, std::string& err) {
  fxchel_t& l = fxchel;
  // The three letters a "check-on-read all" statement sets, each with the
  // statement that sets it alone.
  struct Letter {
    // A pointer to a member lets one table serve three loops: setting the letters together,
    // setting them one at a time and converting them at the end.
    char fxchel_t::*field;
    const char* statement;
  };
  constexpr Letter kLetters[] = {{&fxchel_t::sets, "check-on-read sets ="},
                                 {&fxchel_t::elements, "check-on-read elements ="},
                                 {&fxchel_t::coefficients, "check-on-read coefficients ="}};
  // Letting w through letter_of gives it a refusal with its own message below. This statement is
  // taken before the search for leftovers further down, so it may stand beside a "check-on-read
  // all" statement.
  const char exact = letter_of("check-on-read exact =", 4, "ywn", cm, err);
  if (iserr(err)) return back();
  if (exact == 'w') {
    say("\\n \\%\\% The statement \"check-on-read exact = warn ;\" %s.", "\\x", "\\x", "is not allowed", "", "", 0,
        0.0f, err);
    if (iserr(err)) return back();
    return fail("E-Unexpected check-on-read statement", err);
  }
  if (exact != ' ') l.exact = exact;
  const char all = letter_of("check-on-read all =", 4, "ywn", cm, err);
  if (iserr(err)) return back();
  if (all != ' ') {
    for (const Letter& k : kLetters) l.*k.field = all;
    int n = 0;
    // The exact and all statements have been taken by now, so whatever is still found under
    // check-on-read counts as an individual one. It clashes with "all" even when it gives the same
    // letter.
    cmgnck("check-on-read", n, cm, err);
    if (iserr(err)) return back();
    if (n != 0) {
      say("\\n \\%\\% Since is a \"check-on-read all\" statement,\\n%s", "\\x", "\\x",
          "  cannot have any \"check-on-read coeff|sets|elem\" ones.", "", "", 0, 0.0f, err);
      if (iserr(err)) return back();
      return fail("E:Check-on-read problem", err);
    }
  } else {
    for (const Letter& k : kLetters) {
      const char c = letter_of(k.statement, 4, "ywn", cm, err);
      if (iserr(err)) return back();
      if (c != ' ') l.*k.field = c;
    }
  }
  // The fields hold f where a statement says y. All three are converted whether or not a statement
  // was given, so a y that was there before the call changes too. The exact letter is not in the
  // table and keeps its y.
  for (const Letter& k : kLetters)
    if (l.*k.field == 'y') l.*k.field = 'f';
}

// "initialise coefficients" (either spelling): how new coefficients start.
void initialise(krcm_t& cm, std::string& err) {
  // Both spellings are taken before either is used, so a Command file with both is refused and
  // neither silently wins. With neither, the function returns and the stored choice stays as it
  // was.
  StatementValue s = statement_value("initialise coefficients =", 'c', 4, 80, cm, err);
  if (iserr(err)) return back();
  StatementValue z = statement_value("initialize coefficients =", 'c', 4, 80, cm, err);
  if (iserr(err)) return back();
  if (s.found != 0 && z.found != 0) {
    say("\\n \"INITIALISE COEFFICIENTS =\" and", "\\n \"INITIALIZE COEFFICIENTS =\" cannot both occur.", "\\x", "",
        "", "", 0, 0.0f, err);
    if (iserr(err)) return back();
    return fail(kNonRecovery, err);
  }
  if (s.found == 0 && z.found == 0) return;
  const std::string text(kr::rtrim(s.found != 0 ? s.text : z.text));
  if (kr::same_text_nocase(text, "yes")) {
    krto("\\n (Will initialise all coefficients to zero.)", err);
    tables::fxincf.init = 1;
    tables::fxincf.value = 0.0f;
  } else if (kr::same_text_nocase(text, "no")) {
    krto("\\n (Will not initialise coefficients.)", err);
    // The value is cleared along with the switch, so no number from an earlier choice stays behind
    // it.
    tables::fxincf.init = 0;
    tables::fxincf.value = 0.0f;
  } else {
    // krchtr reports bad text through valid and not through err, so both have to be tested. For
    // example, 1.5D2 gives valid 1 and v = 150, while 1.5X gives valid 0 and ends in the refusal
    // below.
    int valid = 0;
    float v = 0.0f;
    krchtr(text, valid, v, err);
    if (iserr(err)) return back();
    if (valid == 0) {
      say("\\n Problem interpreting \"INITIALISE COEFFICIENTS =\" statement",
          "\\n  since \"%t\" does not represent a real number.", "\\x", text, "", "", 0, 0.0f, err);
      if (iserr(err)) return back();
      return fail(kNonRecovery, err);
    }
    krto1("\\n (Will initialise all coefficients to %t.)", text, 0, err);
    tables::fxincf.init = 1;
    tables::fxincf.value = v;
  }
}

// The "share_memory" statements: whether the run shares memory and whether
// the coefficients take part.
void share_memory(std::string_view caller, const RunOptions& ro, krcm_t& cm, std::string& err) {
  // The words of all the statements are collected first and judged together, so their order in the
  // Command file makes no difference. The loop relies on each search taking the statement it
  // finds; n = 0 then ends it.
  std::vector<std::string> words;
  for (;;) {
    int n = 0;
    cmgnck("share_memory", n, cm, err);
    if (iserr(err)) return back();
    if (n == 0) break;
    std::string w;
    int end = 0;
    cmgnwc(w, n, 1, end, 1, cm, err);
    if (iserr(err)) return back();
    // Both "share_memory = yes" and "share_memory yes" are accepted: when the first word turns out
    // to be the equals sign, the second one is read in its place.
    if (w == "=") {
      w.clear();
      cmgnwc(w, n, 1, end, 2, cm, err);
      if (iserr(err)) return back();
    }
    // The cut at 20 characters cannot affect the words looked for below, the longest of which,
    // no_coeff, has 8.
    words.push_back(w.substr(0, 20));
  }
  bool yes = false, no = false, no_coeff = false;
  for (const auto& w : words) {
    if (kr::same_text_nocase(w, "yes")) yes = true;
    else if (kr::same_text_nocase(w, "no")) no = true;
    else if (kr::same_text_nocase(w, "no_coeff")) no_coeff = true;
  }
  if (yes && no) {
    say("\\%\\% Statements \"%t\" and \"%t\" not both allowed.", "\\x", "\\x", "share_memory yes ;",
        "share_memory no ;", "", 0, 0.0f, err);
    if (iserr(err)) return back();
    return fail("E-Problem with share_memory statements", err);
  }
  // This test does not depend on a share_memory statement being present. The combination is an
  // inconsistency in the program and not a mistake in the Command file, hence the internal-error
  // notice.
  if (caller == "pv" && ro.offer_cs_share == 0) {
    seterr(err, "E-OFFER_CSSHM problem in PALVIN");
    krpger(0);
    return peretm("FXOPCF", err);
  }
  // A lone "no" clears master, and a lone "no_coeff" changes nothing, because the function ends
  // without a "yes". With "yes" and "no_coeff" together master becomes 1 and coefshare keeps its
  // earlier value; the echo reads the field itself and so reports what really applies.
  if (no) tables::fxmemwf.master = 0;
  if (!yes) return;
  if (ro.offer_cs_share != 0 && !no_coeff) tables::fxmemwf.coefshare = 1;
  krto(tables::fxmemwf.coefshare == 1 ? " [Sharing memory.]" : " [Sharing memory, but coefficients do not.]", err);
  if (iserr(err)) return back();
  tables::fxmemwf.master = 1;
}

// The display page statements, each refused outside its range.
void display_statements(ProgramOptions& opt, krcm_t& cm, std::string& err) {
  struct Item {
    const char* key;
    int& setting;
    int lo, hi;
    const char* echo;
    const char* refusal;
  };
  // The settings are references into opt, so the loop writes straight to the caller's record. Both
  // limits are inclusive: a width of 70 or 200 passes, while 69 or 201 is refused. The upper limit
  // for the length is the largest int, so only its lower limit has an effect.
  const Item items[] = {
      {"display width =", opt.page_width, 70, 200, "\\n (Display file width set to %i.)",
       "\\n \\%\\% Display width must be between 70 and 200."},
      {"display length =", opt.page_length, 20, 2147483647, "\\n (Display file length set to %i.)",
       "\\n \\%\\% Display length must be at least 20."},
      {"display decimals =", opt.decimals, 0, 10, "\\n (%i figures after decimal place in display files.)",
       "\\n \\%\\% Display decimals must be between 0 and 10."},
  };
  for (const Item& it : items) {
    StatementValue v = statement_value(it.key, 'i', 4, 1, cm, err);
    if (iserr(err)) return back();
    if (v.found == 0) continue;
    if (v.i < it.lo || v.i > it.hi) {
      krto(it.refusal, err);
      if (iserr(err)) return back();
      return fail(kNonRecovery, err);
    }
    // The value is stored only after the range test, so a refused one leaves the setting alone.
    // Items earlier in the table have already been stored by then.
    it.setting = v.i;
    krto1(it.echo, "", v.i, err);
    if (iserr(err)) return back();
  }
}

// The Newton statements of the option list (NWT and the error reports).
void newton_statements(ProgramOptions& opt, krcm_t& cm, std::string& err) {
  yes_no("NWT", newtl.w[kNewtlStatement], false, "Using Newtons method", "Not using Newtons method", cm, err);
  if (iserr(err)) return back();
  // The test is on the stored flag and not on the presence of a statement, so a flag that was 1
  // before the call has the same effect as "NWT = yes".
  if (newtl.w[kNewtlStatement] == 1) {
    opt.nwt = 1;
    newtl.w[kNewtlInUse] = 1;
    newtrptlog.w[kNewtReportStart] = 1;
  }
  yes_no("SUI", opt.sui, false, "Saving updated formula(initial) data", "Not saving updated formula(initial) data",
         cm, err);
  if (iserr(err)) return back();
  StatementValue m = statement_value("report newton min_error =", 'r', 5, 1, cm, err);
  if (iserr(err)) return back();
  if (m.found != 0) {
    // Giving a limit also switches on the report at the start, though the "report newton errors"
    // statement read below can switch it off again.
    newtr.r = m.r;
    newtrptlog.w[kNewtReportStart] = 1;
    say("(Will only report equations where %t exceeds %r.)", "\\x", "\\x", "Newton residual", "", "", 0, m.r, err);
    if (iserr(err)) return back();
  }
  // This is read after NWT and the limit, because the letter n clears the report flags that those
  // two may have set.
  const char r = letter_of("report newton errors =", 5, "ifsan", cm, err);
  if (iserr(err)) return back();
  const char* echo = nullptr;
  // The choices widen in steps: i sets the start flag, f sets start and end, s adds the
  // subintervals, and a sets all the flags. None of i, f and s clears a flag that is already on.
  switch (r) {
    case 'i':
      newtrptlog.w[kNewtReportStart] = 1;
      echo = "(Report Newton errors at the start)";
      break;
    case 'f':
      newtrptlog.w[kNewtReportEnd] = newtrptlog.w[kNewtReportStart] = 1;
      echo = "(Report Newton errors after the simulation)";
      break;
    case 's':
      newtrptlog.w[kNewtReportSubintervals] = newtrptlog.w[kNewtReportStart] = newtrptlog.w[kNewtReportEnd] = 1;
      echo = "(Report Newton errors after each subinterval)";
      break;
    case 'a':
      newtrptlog.set_all(1);
      echo = "(Report Newton errors at all stages)";
      break;
    case 'n':
      newtrptlog.set_all(0);
      echo = "(Do not report Newton errors)";
      break;
    default: break;
  }
  if (echo != nullptr) krto(echo, err);
  if (iserr(err)) return back();
}

// The complementarity statements of the option list.
void complementarity_statements(RunOptions& ro, krcm_t& cm, std::string& err) {
  // This comes first in the group because its result is the default for the subtotals further
  // down.
  yes_no("complementarity do_approx_run", ro.cp_approx_run, false, "Will do approx run for complementarities",
         "Will not do approx run for complementarities", cm, err);
  if (iserr(err)) return back();
  yes_no("complementarity report_state_changes", ro.cp_report_changes, false,
         "Will report state changes for complementarities", "Not reporting state changes for complementarities", cm,
         err);
  if (iserr(err)) return back();
  StatementValue steps = statement_value("complementarity steps_approx_run =", 'i', 4, 1, cm, err);
  if (iserr(err)) return back();
  if (steps.found != 0) {
    if (steps.i < 1) return fail("E-Must be at least 1 Euler step in approx run", err);
    ro.cp_euler_steps = steps.i;
    krto1("\\n (Approximate run will use %i Euler steps.)", "", steps.i, err);
    if (iserr(err)) return back();
  }
  yes_no("complementarity redo_steps", ro.cp_redo_steps, false, "Will redo steps if state changes during approx run",
         "Will not redo steps if state changes during approx run", cm, err);
  if (iserr(err)) return back();
  StatementValue frac = statement_value("complementarity redo_step_min_fraction =", 'r', 4, 1, cm, err);
  if (iserr(err)) return back();
  if (frac.found != 0) {
    // Both ends are allowed: 0 and 0.9 pass, 0.95 and negative values do not.
    if (frac.r < 0.0f || frac.r > 0.9f) {
      say("\\n \\%\\% redo_step_min_fraction value must be %t", "\\x", "\\x", "between zero and 0.9.", "", "", 0, 0.0f,
          err);
      if (iserr(err)) return back();
      return fail("E-Unexpected redo_step_min_fraction", err);
    }
    ro.cp_redo_min_fraction = frac.r;
    say("(Complmentarities: redo_step_min_fraction set at %r.)", "\\x", "\\x", "", "", "", 0, frac.r, err);
    if (iserr(err)) return back();
  }
  const char sb = letter_of("complementarity state/bound_error =", 4, "fw", cm, err);
  if (iserr(err)) return back();
  if (sb != ' ') {
    ro.cp_state_errors_fatal = sb == 'f' ? 1 : 0;
    krto(sb == 'f' ? "(State/bound errors for complementarities will be fatal.)"
                   : "(State/bound errors for complementarities will not be fatal.)",
         err);
    if (iserr(err)) return back();
  }
  // The setting is the opposite of the statement: "yes" stores 0 in cp_skip_acc_run and "no"
  // stores 1.
  yes_no("complementarity do_acc_run", ro.cp_skip_acc_run, true, "Will do accurate run for complementarities",
         "Will not do accurate run for complementarities", cm, err);
  if (iserr(err)) return back();
  StatementValue sub = statement_value("complementarity subtotals =", 'c', 4, 80, cm, err);
  if (iserr(err)) return back();
  if (sub.found != 0) {
    // Two letters are needed because both answers begin with "a". Case is ignored and the rest of
    // the word is not looked at, so "APPROX" and "ap" both choose the approximate run. A shorter
    // text matches neither and is refused.
    const std::string two = kr::to_lower(sub.text.substr(0, 2));
    if (two == "ap") {
      ro.cp_subtotals_approx = 1;
    } else if (two == "ac") {
      ro.cp_subtotals_approx = 0;
    } else {
      say("\\n \\%\\% Invalid statement \"COMPLEMENTARITY SUBTOTALS = %t\"",
          "\\n   [Should be \"APPROXIMATE\" or \"ACCURATE\" after \"=\".]", "\\x", kr::rtrim(sub.text), "", "", 0, 0.0f,
          err);
      if (iserr(err)) return back();
      return fail(kNonRecovery, err);
    }
    krto(ro.cp_subtotals_approx == 1 ? "\\n (Subtotals will be calculated on approximate run.)"
                                     : "\\n (Subtotals will be calculated on accurate run.)",
         err);
    if (iserr(err)) return back();
  } else {
    // Without a subtotals statement the choice follows cp_approx_run as it now stands, so with
    // do_approx_run set to yes the subtotals come from the approximate run. No echo is given for
    // this default.
    ro.cp_subtotals_approx = ro.cp_approx_run;
  }
  // Unlike the settings above, this one does not keep an earlier value: with no statement it ends
  // up blank. The answer "yes" is stored as f, the same as "first", so later code meets only f, l,
  // n or a blank.
  ro.cp_approx_subtotal = ' ';
  char as = letter_of("complementarity approx_as_subtot =", 4, "flyn", cm, err);
  if (iserr(err)) return back();
  if (as == 'y') as = 'f';
  ro.cp_approx_subtotal = as;
  if (as == 'f') krto("\\n (Approximate solution will be first subtotal.)", err);
  if (as == 'l') krto("\\n (Approximate solution will be last subtotal.)", err);
  if (as == 'n') krto("\\n (Approximate solution will not be a subtotal.)", err);
  if (iserr(err)) return back();
}

// The sparse-solver statements.
void solver_statements(krcm_t& cm, std::string& err) {
  yes_no("Markowitz pivots in MA48", fxmkow.w, false, "Will select Markowitz pivots in MA48",
         "Will not select Markowitz pivots in MA48", cm, err);
  if (iserr(err)) return back();
  // yes_no works on an int, so the bool goes through a copy and is stored back once the call has
  // succeeded.
  int original = tables::fxma48.use_original ? 1 : 0;
  yes_no("ma48 use_original", original, false, "Will use original version of MA48 routines",
         "Will not use original version of MA48 routines", cm, err);
  if (iserr(err)) return back();
  tables::fxma48.use_original = original == 1;
  // The share_memory statements must have been handled before this point. While memory is shared,
  // the two statements below get defaults of their own: "yes" for compress and "medium" for the
  // rate. A statement that is given still wins over them.
  const bool sharing = tables::fxmemwf.master == 1;
  const char c = letter_of("ma48 compress =", 4, "yfn", cm, err);
  if (iserr(err)) return back();
  if (c == 'y') {
    tables::fxma48.compress = "yes";
    krto("(Will do compressions in MA48A.)", err);
  } else if (c == 'f') {
    tables::fxma48.compress = "few";
    krto("(Will do only a FEW compressions in MA48A.)", err);
  } else if (c == 'n') {
    // The trailing blank keeps this word at three characters, the same length as "yes" and "few".
    tables::fxma48.compress = "no ";
    krto("(Will NOT do compressions in MA48A.)", err);
  } else if (sharing) {
    tables::fxma48.compress = "yes";
    krto1("(Will do compressions in MA48A %t.)", "since are sharing memory", 0, err);
  }
  if (iserr(err)) return back();
  const char m = letter_of("ma48 increase_mmnz =", 4, "smfv", cm, err);
  if (iserr(err)) return back();
  struct Rate {
    char letter;
    const char* word;
    const char* echo;
  };
  // The words are padded with blanks to eight characters, the length of "veryfast", so a
  // comparison with the stored text has to allow for the blanks.
  static const Rate rates[] = {{'s', "slow    ", "(Will increase MMNZ slowly in MA48.)"},
                               {'m', "medium  ", "(Will increase MMNZ at a medium rate in MA48.)"},
                               {'f', "fast    ", "(Will increase MMNZ fast in MA48.)"},
                               {'v', "veryfast", "(Will increase MMNZ very fast in MA48.)"}};
  // A match stores its word and leaves the function, so the default for shared memory below is
  // reached only when no rate was given. A blank m matches no row of the table.
  for (const Rate& r : rates) {
    if (r.letter != m) continue;
    tables::fxma48.increase_rate = r.word;
    krto(r.echo, err);
    if (iserr(err)) return back();
    return;
  }
  if (sharing) {
    tables::fxma48.increase_rate = "medium  ";
    krto1("(Will increase MMNZ at a medium rate in MA48 %t.)", "since are sharing memory", 0, err);
    if (iserr(err)) return back();
  }
}

}  // namespace

// The text is made width blanks long before the call, to give cmpsc a field of that size, and is
// trimmed afterwards so that callers can compare it directly. Number statements pass a width of 1
// because they do not use the text. Callers must look at found before they rely on the text, i or
// r.
StatementValue statement_value(std::string_view key, char kind, int valword, std::size_t width, krcm_t& cm,
                               std::string& err) {
  StatementValue v;
  v.text = std::string(width, ' ');
  cmpsc(key, kind, valword, v.found, v.text, v.i, v.r, cm, err);
  v.text = std::string(kr::rtrim(v.text));
  return v;
}

// Settings are written as the statements are met and are not put back on an error, so opt, ro and
// the shared records may then hold only part of the choices. Beyond the check below, caller
// matters only to share_memory.
void fxopcf(std::string_view caller, ProgramOptions& opt, krcm_t& cm, std::string_view progid, RunOptions& ro,
            std::string& err) {
  if (caller != "fx" && caller != "pv") {
    seterr(err, "E-Unexpected CALLER");
    krpger(0);
    return peretm("FXOPCF", err);
  }
  // The same stem serves the log name here and the two named files further down, so their names
  // are resolved on one basis.
  const CmfStem stem = cmf_stem();
  log_statements(opt, cm, stem, progid, err);
  if (iserr(err)) return;

  // Statements 1 to 36.
  yes_no("simulation", opt.nsm, true, "Doing a simulation", "Not doing a simulation", cm, err);
  if (iserr(err)) return back();
  yes_no("NIR", opt.iterative_refinement, true, "Not doing iterative refinement of solutions",
         "Doing iterative refinement of solutions", cm, err);
  if (iserr(err)) return back();
  yes_no("CPU", opt.cpu, false, "Reporting CPU times", "Not reporting CPU times", cm, err);
  if (iserr(err)) return back();
  // Only the presence of a statement is tested, not its answer, so "NSC = no" is refused just as
  // "NSC = yes" is.
  for (const char* withdrawn : {"NSC =", "NSE ="}) {
    int n = 0;
    cmgnck(withdrawn, n, cm, err);
    if (iserr(err)) return back();
    if (n == 0) continue;
    say("\\n \\%\\% The statements \"NSC = yes|no ;\" and %t", "\\n  are no longer available. %t.", "\\x",
        "\"NSE = yes|no ;\"", "See section 14.4 of KRD-3", "", 0, 0.0f, err);
    if (iserr(err)) return back();
    return fail("E-NSC/NSE statements no longer available", err);
  }
  const char eaa = letter_of("EAA =", 3, "yn", cm, err);
  if (iserr(err)) return back();
  if (eaa != ' ') {
    opt.eaa = eaa;
    krto(eaa == 'y' ? "\\n (Echoing all activity.)" : "\\n (Not echoing all activity.)", err);
    if (iserr(err)) return back();
  }
  struct YesNo {
    const char* key;
    int& setting;
    bool inverse;
    const char* yes;
    const char* no;
  };
  // The text setting goes through an int so that it can share the yes/no table. The int must be
  // set before the table binds a reference to it, and it is turned back into text after the loop.
  // A starting value other than "col" counts as row order.
  int twc_col = opt.twc == "col" ? 1 : 0;
  const YesNo first[] = {
      {"NRP", opt.reuse_pivots, true, "Not reusing pivots", "Reusing pivots"},
      {"NWE", opt.warn_equations, true, "Not warning how well equations are solved",
       "Warning how well equations are solved"},
      {"IZ1", opt.iz1, true, "Ignoring zero coefficients on step 1", "Not ignoring zero coefficients on step 1"},
      {"KZ2", opt.kz2, false, "Keeping zero coefficients on steps 2,3 etc",
       "Not keeping zero coefficients on steps 2,3 etc"},
      {"DWS", opt.dws1, false, "Doing displays and writes to terminal at all steps",
       "Not doing displays and writes to terminal at all steps"},
      {"TWC", twc_col, false, "Writes to the terminal will be in column order",
       "Writes to the terminal will be in row order"},
      {"NEQ", opt.neq, false, "Doing no equations", "Doing equations"},
      {"NDS", opt.nds, false, "Doing no displays", "Doing displays"},
      {"NWR", opt.nwr, false, "Doing no writes", "Doing writes"},
      {"NUD", opt.nud, false, "Not doing the final updates", "Doing the final updates"},
      {"NAS", opt.nas, false, "Doing no assertions", "Doing assertions"},
  };
  for (const YesNo& s : first) {
    yes_no(s.key, s.setting, s.inverse, s.yes, s.no, cm, err);
    if (iserr(err)) return back();
  }
  // This follows the final dws1 whether or not a DWS statement was given, so the two always agree
  // from here on.
  opt.dws2 = opt.dws1;
  opt.twc = twc_col == 1 ? "col" : "row";

  // This is read after NAS, which supplies the default and which it overrides. With "NAS = yes"
  // alone the letter becomes n. With "NAS = yes" and "assertions = warn" the letter is w and nas
  // goes back to 0, so assertions are done after all.
  const char asl = letter_of("assertions =", 3, "ywn", cm, err);
  if (iserr(err)) return back();
  if (asl == ' ') {
    fxbas1.assertions = opt.nas != 0 ? 'n' : 'y';
  } else {
    fxbas1.assertions = asl;
    opt.nas = asl == 'n' ? 1 : 0;
    krto(asl == 'y'   ? "(Assertion failures will be treated as fatal.)"
         : asl == 'w' ? "(Will only warn about assertion failures.)"
                      : "(Will ignore any assertion failures.)",
         err);
    if (iserr(err)) return back();
  }
  StatementValue rqf = statement_value("RQF =", 'i', 3, 1, cm, err);
  if (iserr(err)) return back();
  if (rqf.found != 0) {
    opt.rqf = rqf.i;
    krto1("\\n (Requiring %i figures accuracy.)", "", rqf.i, err);
    if (iserr(err)) return back();
  }
  display_statements(opt, cm, err);
  if (iserr(err)) return;
  // As in the first table, inverse marks settings named the other way round from their statement:
  // "M28 = yes" stores 0 in ma48.
  const YesNo display[] = {
      {"DPN", opt.new_page_each, true, "New page will be started on display file only when needed",
       "New page will be started on display file for each coefficient"},
      {"D1C", opt.rows_1d, true, "Will display 1-dimensional arrays as columns",
       "Will display 1-dimensional arrays as rows"},
      {"DOI", opt.doi, false, "\"Identical\" row messages will be suppressed in displays",
       "\"Identical\" row messages will be shown in displays"},
      {"NEL", opt.nel, false, "No element labels will be written on text files",
       "Element labels will be written on text files"},
      {"M28", opt.ma48, true, "Using MA28 routines (rather than MA48)", "Using MA48 routines (rather than MA28)"},
  };
  for (const YesNo& s : display) {
    yes_no(s.key, s.setting, s.inverse, s.yes, s.no, cm, err);
    if (iserr(err)) return back();
  }
  newton_statements(opt, cm, err);
  if (iserr(err)) return;
  // The address tells the loop which of the two statements to read, so the letter is stored in the
  // field it belongs to. A blank leaves that field alone.
  for (char* letter : {&ro.ssl, &ro.sup}) {
    const char c = letter_of(letter == &ro.ssl ? "SSL =" : "SUP =", 3, "aln", cm, err);
    if (iserr(err)) return back();
    if (c != ' ') *letter = c;
  }
  yes_no("statements to shock variable with none exogenous are ok", ro.shock_none_exog_ok, false,
         "\"Shock <x> = select from ..\" ok even if <x> has none exogenous",
         "\"Shock <x> = select from ..\" not ok if <x> has none exogenous", cm, err);
  if (iserr(err)) return back();
  yes_no("levels results", ro.levels_results, false, "Will put levels results on Solution file",
         "Will not put levels results on Solution file", cm, err);
  if (iserr(err)) return back();
  struct Named {
    const char* key;
    int valword;
    const char* what;
    int& given;
    std::string& name;
  };
  const Named named[] = {
      {"closure information file =", 5, "the closure information file", ro.cif_given, ro.cif_name},
      {"SVI file =", 4, "the SVI file", ro.svi_given, ro.svi_name}};
  // A name is checked before given is set, so a refused one is not marked as given. The stored
  // name is padded to the fixed length kMaxFileName, and its users must expect trailing blanks.
  for (const Named& f : named) {
    const NameStatement v = take_name_statement(f.key, f.valword, stem, cm, err);
    if (iserr(err)) return back();
    if (!v.found) continue;
    refuse_given_name(v.name, f.what, err);
    if (iserr(err)) return back();
    f.given = 1;
    f.name = kr::pad(v.name.name, kMaxFileName);
  }

  check_on_read(cm, err);
  if (iserr(err)) return;

  // Statements 38 to 51.
  const char dup = letter_of("duplicate headers =", 4, "dkwi", cm, err);
  if (iserr(err)) return back();
  if (dup != ' ') {
    // krdphs is handed variables for both letters, so a copy of dup is passed and dup itself stays
    // unchanged for the echo below.
    char policy = dup, occurred = ' ';
    services::krdphs('s', policy, occurred, 0, err);
    if (iserr(err)) return back();
    // The letters d and k are both fatal and differ only in what becomes of a new file; w and i
    // let the run go on.
    const bool fatal = dup == 'd' || dup == 'k';
    const char* second = dup == 'd'   ? " A new file with them will be DELETED.)"
                         : dup == 'k' ? " A new file with them will be KEPT.)"
                         : dup == 'w' ? " A warning only will be issued.)"
                                      : " They will be ignored - not even a warning  will be issued.)";
    krto1(fatal ? "(Duplicate headers on any file are a fatal error.\\n%s"
                : "(Duplicate headers on any file are not a fatal error.\\n%s",
          second, 0, err);
    if (iserr(err)) return back();
  }
  yes_no("randomize", ro.randomize, false, "Randomizing at the start", "Not randomizing at the start", cm, err);
  if (iserr(err)) return back();
  StatementValue style = statement_value("set elements read style =", 'c', 6, 20, cm, err);
  if (iserr(err)) return back();
  if (style.found != 0) {
    // The whole word is compared, ignoring case, so a shortened form such as "flex" is refused and
    // not guessed at.
    if (kr::same_text_nocase(style.text, "FENRO")) {
      ro.own_style = 1;
      krto("(Will check set elements read using FENRO style syntax.)", err);
    } else if (kr::same_text_nocase(style.text, "flexible")) {
      ro.own_style = 0;
      krto("(Will check set elements read using flexible style syntax.)", err);
    } else {
      seterr(err, "E-Unexpected set elements read style");
      krpger(0);
      return peretm("FXOPCF", err);
    }
    if (iserr(err)) return back();
  }
  complementarity_statements(ro, cm, err);
  if (iserr(err)) return;
  yes_no("auto_shocks", ro.auto_shocks, false, "Will appply any automatic shocks",
         "Will not appply any automatic shocks", cm, err);
  if (iserr(err)) return back();
  yes_no("structurally singular solve modified equations", ro.solve_modified, false,
         "Will solve modified equations if structurally singular",
         "Will not solve modified equations if structurally singular", cm, err);
  if (iserr(err)) return back();

  initialise(cm, err);
  if (iserr(err)) return;
  share_memory(caller, ro, cm, err);
  if (iserr(err)) return;

  // Statements 54 to 62.
  solver_statements(cm, err);
  if (iserr(err)) return;
  yes_no("LU decompose transpose", ro.lu_transpose, false, "Will LU decompose transpose of LHS Matrix",
         "Will LU decompose the usual LHS Matrix (not its transpose)", cm, err);
  if (iserr(err)) return back();
  const char ap = letter_of("arithmetic problems =", 4, "fw", cm, err);
  if (iserr(err)) return back();
  if (ap != ' ') {
    // The arithmetic setting is changed only when the statement is given; otherwise the call is
    // skipped and the present behaviour stays.
    krsapf(ap == 'f' ? 1 : 0);
    krto(ap == 'f' ? "\\n (Arithmetic problems will be fatal.)" : "\\n (Arithmetic problems will not be fatal.)", err);
    if (iserr(err)) return back();
  }
  // A "yes" stores 0 in skip_postsim, as the setting says what to leave out and the statement what
  // to do.
  yes_no("postsim", ro.skip_postsim, true, "Will do postsim processing", "Will NOT do postsim processing", cm, err);
  if (iserr(err)) return back();
  // The reference matters: the two answers below go into the switches of the Header array code
  // itself, not into opt or ro, and a copy would lose them.
  auto& sw = header_array::ha_sparse_switches;
  yes_no("WHS", sw.whs, false, "Writing Header arrays Sparsely", "Not Writing Header arrays Sparsely", cm, err);
  if (iserr(err)) return back();
  yes_no("ESH", sw.esh, false, "Echoing Sparse Header Reads and Writes", "Not Echoing Sparse Header Reads and Writes",
         cm, err);
  if (iserr(err)) return back();
}

}  // namespace command_file
