/*
 * Prompts for option codes one line at a time, applies each to the run settings, and hands the
 * result to the run driver when a blank line is entered or a Command file is opened. fxcop owns
 * the loop: it offers a code first to the basic options, then to the display options, and last to
 * handle_code, which looks in the flag table before its own branches. Choices collect in a Step,
 * partly in the caller's ProgramOptions and partly in the step's own fields, which are converted
 * only after the loop. The check-on-read letters and the Command-file name go straight into shared
 * blocks. Errors travel in err, with Step::raised recording that the FXCOP traceback line is
 * already out.
 */
#include "command_file/progopts.h"

#include <string_view>
#include <vector>

#include "lifecycle/askname.h"
#include "lifecycle/openfile.h"
#include "lifecycle/startup.h"
#include "lifecycle/register.h"
#include "options/basic.h"
#include "options/debugsel.h"
#include "options/display.h"
#include "options/progscreen.h"
#include "services/answers.h"
#include "services/cmdline.h"
#include "services/constants.h"
#include "services/debugopt.h"
#include "services/edit.h"
#include "services/errors.h"
#include "services/fio.h"
#include "services/input.h"
#include "services/kr_types.h"
#include "services/message.h"
#include "services/run_state.h"
#include "services/settings.h"
#include "services/strings.h"
#include "services/units.h"

namespace command_file {

using namespace services;
using lifecycle::opfile;
using lifecycle::opflpn;

fxlg1_t fxlg1;
fxchel_t fxchel;

namespace {

// The state of one call of the step.
struct Step {
  Step(std::string_view c, ProgramOptions& o, std::string& e) : caller(c), opt(o), err(e) {}
  std::string_view caller;
  ProgramOptions& opt;
  // A reference to the shared block, so a Command-file name stored through it outlasts the step.
  krbas1_t& cl = krbas1;
  std::string& err;
  options::BasicState basic;     // the basic options chosen on this screen
  options::DisplayStates disp;  // the display, terminal and text options
  // nwe and m28 hold the opposite sense of the settings handed back: fxcop turns nwe = 1 into
  // warn_equations = 0 and m28 = 1 into ma48 = 0 when the loop is over.
  int nwe = 0, ssi = 0, nax = 0, m28 = 0;
  int cr = 0;  // a check-on-read choice has been made
  std::string axnew;  // new name of the Auxiliary files (NAX)
  // Set by open_command_file once the Command file is in use; a blank selection leaves the loop by
  // a break instead.
  bool done = false;
  // Whoever writes the line must set this, or fxcop adds a second one on its way out.
  bool raised = false;  // the traceback line of FXCOP is written
};

// A plain flag option: the setting it keeps (in the options handed back or
// in the step's own state), the value the setting takes when the option is
// selected (the other of 0 and 1 when it is deselected) and the two echo
// lines. The screen marks the option while the setting has the value of a
// selected option.
struct FlagOption {
  const char* code;  // as typed at the prompt, lower case
  // A function rather than a member pointer, because some settings lie in ProgramOptions and
  // others in Step itself.
  int& (*setting)(Step&);
  // For iz1 this is 0, so "iz1" stores 0 and "-iz1" stores 1 - 0 = 1; for kz2 it is 1, so "kz2"
  // stores 1 and "-kz2" stores 0.
  int when_on;
  const char* echo_on;
  const char* echo_off;
};
// Codes here can have at most three characters, since fxcop cuts the typed code to three. An entry
// also takes precedence over a branch of handle_code with the same code.
const FlagOption kFlags[] = {
    {"iz1", [](Step& s) -> int& { return s.opt.iz1; }, 0, "Ignoring zero coefficients in step 1",
     "Not ignoring zero coefficients in step 1"},
    {"kz2", [](Step& s) -> int& { return s.opt.kz2; }, 1, "Keeping zero coefficients in steps 2,3 etc",
     "Not keeping zero coefficients in steps 2,3 etc"},
    {"cpu", [](Step& s) -> int& { return s.opt.cpu; }, 1, "Reporting CPU times", "Not reporting CPU times"},
    {"svx", [](Step& s) -> int& { return s.opt.svx; }, 1, "Selecting variables on SLX file (later)",
     "Not selecting variables on SLX file"},
    {"nrp", [](Step& s) -> int& { return s.opt.reuse_pivots; }, 0, "Not reusing pivots", "Reusing pivots"},
    {"nir", [](Step& s) -> int& { return s.opt.iterative_refinement; }, 0, "Not doing iterative refinement",
     "Doing iterative refinement"},
    {"nwe", [](Step& s) -> int& { return s.nwe; }, 1, "Warnings will not be given re how well equations are solved",
     "Warnings will be given re how well equations are solved"},
    {"neq", [](Step& s) -> int& { return s.opt.neq; }, 1, "Not doing equations", "Doing equations"},
    {"nds", [](Step& s) -> int& { return s.opt.nds; }, 1, "Not doing displays", "Doing displays"},
    {"nwr", [](Step& s) -> int& { return s.opt.nwr; }, 1, "Not doing writes", "Doing writes"},
    {"nud", [](Step& s) -> int& { return s.opt.nud; }, 1, "Not doing updates", "Doing updates"},
    {"nsm", [](Step& s) -> int& { return s.opt.nsm; }, 1, "Not doing simulation", "Doing simulation"},
    {"m28", [](Step& s) -> int& { return s.m28; }, 1, "Will use MA28 routines to solve equations",
     "Will use MA48 routines to solve equations"},
    {"nas", [](Step& s) -> int& { return s.opt.nas; }, 1, "Not checking assertions", "Will check assertions"},
    {"nwt", [](Step& s) -> int& { return s.opt.nwt; }, 1, "Will use Newton's method to solve equations",
     "Will not use Newton's method to solve equations"},
    {"sui", [](Step& s) -> int& { return s.opt.sui; }, 1,
     "Saving updated values of data initialised via formula(initial)s",
     "Not saving updated values of data initialised via formula(initial)s"},
};

// The flag option of a code (either case), or null.
const FlagOption* flag_option(std::string_view code) {
  for (const auto& f : kFlags)
    if (kr::same_text_nocase(code, f.code)) return &f;
  return nullptr;
}

// The program-options screen with the options in effect marked.
void fxdop(Step& s, std::string& err) {
  const ProgramOptions& o = s.opt;
  // Filled afresh at each display. Values are copied in their stored sense, so iz1, reuse_pivots
  // and iterative_refinement arrive as 0 when their option is selected. A new option must be
  // copied here too, or the screen shows its start value.
  options::ProgramScreen st;
  st.eaa = o.eaa;
  st.rqf = o.rqf;
  st.iz1 = o.iz1;
  st.kz2 = o.kz2;
  st.cmf = o.cmf;
  st.cpu = o.cpu;
  st.svx = o.svx;
  st.neq = o.neq;
  st.nds = o.nds;
  st.nwr = o.nwr;
  st.nud = o.nud;
  st.reuse_pivots = o.reuse_pivots;
  st.iterative_refinement = o.iterative_refinement;
  st.batch = s.basic.batch;
  st.brief = s.basic.brief;
  st.sti = s.basic.sti;
  st.sif = s.basic.sif;
  st.log = s.basic.log;
  st.nsm = o.nsm;
  st.nwe = s.nwe;
  st.ssi = s.ssi;
  st.nax = s.nax;
  st.m28 = s.m28;
  st.nwt = o.nwt;
  st.nas = o.nas;
  st.sui = o.sui;
  st.cr = s.cr;
  options::fxdop(s.caller, st, err);
}

// For errors that begin in this step: it sets the message and writes the traceback line with it.
// Use passed when err was already set by a callee.
void fail(Step& s, std::string_view text) {
  seterr(s.err, text);
  peretm("FXCOP ", s.err);
  s.raised = true;
}

// A callee's error passes through the step.
void passed(Step& s) {
  peret("FXCOP ");
  s.raised = true;
}

// An unknown code: reported; fatal in batch or with stored input.
void invalid_code(Step& s) {
  krto("\\n Invalid option code", s.err);
  if (iserr(s.err)) return passed(s);
  // In an interactive run err stays clear here, and fxcop simply asks for the next selection.
  if (!s.basic.interactive()) fail(s, "E-Unexpected input in non-recovery mode");
}

// Selecting CMF: opens the Command file (from the command line, or a name
// typed at the prompt).
void open_command_file(Step& s) {
  std::string& err = s.err;
  // The question mark means the log question was not asked; it is tested again once the file is
  // open.
  char logletter = '?';
  int logunit = 0;
  const options::BasicState& b = s.basic;
  // The log question is put only when a log is in use and input comes from the prompt: stored
  // input, batch, or a Command file named on the command line skips it.
  if (b.sti == 'n' && b.log != 0 && b.batch == 0 && b.sif == 0 && s.cl.clcmf == 0) {
    char mode = 'n';
    krlog(mode, logunit, err);
    if (iserr(err)) return passed(s);
    options::ask_log_mode(logletter, err);
    if (iserr(err)) return passed(s);
  }
  if (s.cl.clcmf == 0) {
    krto("\\n Command file to use", err);
    if (iserr(err)) return passed(s);
  }
  int unit = 0;
  std::string desc = "CMDFUN";
  kruni2("new", unit, desc, err);
  if (iserr(err)) return passed(s);
  // No creation information is echoed for the Command file; the echo
  // returns to what it was.
  int echo = 1;
  kreci(echo, err);
  if (iserr(err)) return passed(s);
  krseci(0);
  int opened = 0;
  bool refused = false;
  // A name from the command line is opened as it stands, without a prompt or the name check made
  // below for a typed one.
  if (s.cl.clcmf != 0) {
    opflpn(unit, kr::rtrim(s.cl.cmffn), "old", "formatted", opened, err);
  } else {
    // A typed name is a file of the run from now on: one that is already a
    // file of the run (a log named for later, say) is refused first.
    const lifecycle::NameCheck check = lifecycle::noting_refusal(
        [](std::string_view n, std::string& e) {
          lifecycle::check_name("cmf", lifecycle::Role::command, "Command", n, false, "FXCOP ", e);
        },
        refused);
    std::string name(512, ' ');
    opfile(unit, "old", "formatted", check, name, opened, err);
    // Stored even if the open failed; an empty answer leaves the earlier name in place.
    if (!kr::rtrim(name).empty()) s.cl.cmffn = std::string(kr::rtrim(name));
  }
  // Restored before err is looked at, so a failed open does not leave the echo switched off.
  krseci(echo);
  if (refused) s.raised = true;  // the refusal wrote the line
  if (iserr(err)) return refused ? void() : passed(s);
  // Not opened, yet no error: the unit goes back, as the next attempt takes a new one. With a
  // command-line name this must be fatal, because fxcop would supply "cmf" again on the next pass
  // and retry the same name without end.
  if (opened == 0) {
    lifecycle::give_back_unit(unit);
    if (s.cl.clcmf != 0) return fail(s, "E-Unable to open Command file");
    krto1("%t", "Unable to open command file", 0, err);
    if (iserr(err)) return passed(s);
    return;  // back to the prompt
  }
  s.opt.cmf = 1;
  s.opt.cmfunit = unit;
  krto(" (Taking inputs from a command file.)", err);
  if (iserr(err)) return passed(s);
  if (!fio::connected(unit)) {
    krto1("\\n  ** INQUIRE error  (IOSTAT value is %i.)", "", fio::kNotConnected, err);
    if (iserr(err)) return passed(s);
    return fail(s, "E-INQUIRE error");
  }
  krscmf(1);
  // Handed to krsbop when fxcop finishes, so the batch setting takes effect there.
  s.basic.batch = 1;
  krsrec(0);
  // The log choice made before the file was opened is carried out only now that the Command file
  // is in use.
  if (logletter != '?') {
    krslog(1, logunit, logletter, err);
    if (iserr(err)) return passed(s);
  }
  s.done = true;
}

// Reached by "cr", or by "?cr", which fxcop rewrites to "cr". It only prints, leaving the
// check-on-read letters alone.
void check_on_read_help(std::string& err) {
  krtog('t', 0, "\\n %t", "\\n %t", "\\x", "There are several options related to how check-on-read",
        " discrepancies are treated.", "", 0, 0, 0.0f, 0.0f, err);
  if (iserr(err)) return;
  krtog('t', 0, "\\n %t", "\\n %t", "\\x", "You can select these options directly from the main",
        " options menu (even though they are not shown on it).", "", 0, 0, 0.0f, 0.0f, err);
  if (iserr(err)) return;
  krtog('t', 0, "\\n %t", "\\n %t", "\\x", "  Option      Meaning", "   CRN       No check-on-read (ie, turned off)", "",
        0, 0, 0.0f, 0.0f, err);
  if (iserr(err)) return;
  krtog('t', 0, " %t", "\\n %t\\n", "\\x", "   CRW       Check-on-read discrepancies generate warnings",
        "   CRF       Check-on-read discrepancies are fatal", "", 0, 0, 0.0f, 0.0f, err);
}

// Handles one code; echo receives the line to print (blank for none).
// Returns false for a code that matches none.
bool handle_code(Step& s, const std::string& code, bool on, std::string& echo) {
  ProgramOptions& o = s.opt;
  std::string& err = s.err;
  echo.clear();
  if (const FlagOption* f = flag_option(code)) {
    // The setting may belong to the options or to the step; the accessor decides which.
    f->setting(s) = on ? f->when_on : 1 - f->when_on;
    echo = on ? f->echo_on : f->echo_off;
  } else if (code == "rqf") {
    if (on) {
      krto("\\n Input number of figures required", err);
      if (iserr(err)) return true;
      int v = 0;
      krinnt(v, err);
      if (iserr(err)) return true;
      // A negative answer counts as 0, the default accuracy: -3 stores 0, 6 stores 6.
      o.rqf = v < 0 ? 0 : v;
      echo = "Default figures of accuracy changed";
    } else {
      o.rqf = 0;
      echo = "Not changing default figures of accuracy";
    }
  } else if (code == "cmf") {
    if (on) {
      // It prints its own message, so echo stays blank; a failure comes back through err.
      open_command_file(s);
      return true;
    }
    if (o.cmf != 0) {
      krto("\\n Cannot turn off Command file input.", err);
      if (!iserr(err)) fail(s, "E-Unexpected input in non-recovery mode");
      return true;
    }
    echo = "Not taking inputs from a Command file";
  } else if (code == "ssi") {
    if (on) {
      krto("\\n How many subintervals?", err);
      if (iserr(err)) return true;
      krinim(o.subintervals, 2, err);
      if (iserr(err)) return true;
      // Only marks the option on the screen; the run takes its number from subintervals.
      s.ssi = 1;
      echo = "More than one subinterval";
    } else {
      o.subintervals = 1;
      s.ssi = 0;
      echo = "Only one subinterval";
    }
  } else if (code == "nax" && s.caller == "fx") {
    std::string line;
    if (on) {
      krto1("\\n Please input the new name (excluding suffix) for %s", "the AXS/T files", 0, err);
      if (iserr(err)) return true;
      line.assign(512, ' ');
      krincs(line, err);
      if (iserr(err)) return true;
    }
    // A blank answer names nothing: the program's own names stay, and the
    // echo says so.
    if (on && !kr::rtrim(line).empty()) {
      // Kept in the step for now; fxcop copies it to the AXS and AXT names at the end.
      s.axnew = line;
      s.nax = 1;
      echo = "Names for AXS/T files changed";
    } else {
      s.nax = 0;
      s.axnew.clear();
      echo = "Reverting to original names for AXS/T files";
    }
  } else if (code == "eaa") {
    o.eaa = on ? 'y' : 'n';
    echo = on ? "Echoing all activity" : "Not echoing all activity";
  } else if (code == "crn" || code == "crw" || code == "crf") {
    // The three codes share one choice, so deselecting any of them drops it: "crw" followed by
    // "-crn" also returns to the default checks.
    s.cr = on ? 1 : 0;
    if (on) {
      const char c = code == "crn" ? 'n' : code == "crw" ? 'w' : 'y';
      // One letter covers sets, elements and coefficients: "crw" gives w, w, w, whereas the
      // defaults are w, y, n. The exact comparison is off in either case.
      fxchel = fxchel_t{.sets = c, .elements = c, .coefficients = c, .exact = 'n'};
      echo = code == "crn"   ? "Check-on-read turned off"
             : code == "crw" ? "Check-on-read discrepancies generate warnings"
                             : "Check-on-read discrepancies are fatal";
    } else {
      fxchel.reset();
      echo = "Check-on-read reverts to the default checks";
    }
  } else if (code == "cr" && on) {
    check_on_read_help(err);
  } else if (code == "deb" && on) {
    options::krdbsl(kDebugSwitches, krdebg.debg, err);
    if (iserr(err)) return true;
    echo = "Debug options selected";
  } else if (code == "nsc" || code == "nse") {
    // Selecting and deselecting are treated alike. The traceback line is written here, so raised
    // must be set for fxcop to return without another.
    if (options::nsc_nse_withdrawn(err))
      peretm("FXCOP ", err);
    else
      peret("FXCOP ");
    s.raised = true;
  } else {
    return false;
  }
  return true;
}

}  // namespace

void fxipfl() { fxlg1.reset(); }

void fxcop(std::string_view caller, ProgramOptions& opt, std::string& err) {
  if (caller != "fx" && caller != "pv") {
    return internal_error("E-Unexpected CALLER", "FXCOP ", err);
  }
  // These three are input from the caller and would be blanked by the reset, so they are saved
  // around it.
  const std::string progid = opt.progid;
  const std::string axs = opt.axs_name, axt = opt.axt_name;
  services::reset_to_start(opt);
  opt.progid = progid;
  opt.axs_name = axs;
  opt.axt_name = axt;
  const krbas1_t& cl = krbas1;
  const int log_given = cl.cllog != 0 || cl.cllon != 0 ? 1 : 0;
  // A log given by -log or -lon means no temporary log: either flag makes log_given 1 and templog
  // 0.
  opt.templog = log_given != 0 ? 0 : 1;
  // The page sizes must be fetched after the reset, which puts them back to 80 and 58.
  krbnf1("page width", opt.page_width, err);
  if (iserr(err)) return peret("FXCOP ");
  krbnf1("page length", opt.page_length, err);
  if (iserr(err)) return peret("FXCOP ");
  // Clears check-on-read choices left by an earlier call.
  fxchel.reset();

  Step s(caller, opt, err);
  s.basic.sti = cl.clsti != 0 ? 'u' : 'n';
  s.basic.log = log_given;
  s.basic.tmplog = opt.templog;
  s.disp.page_width = s.disp.default_page_width = opt.page_width;
  s.disp.page_length = s.disp.default_page_length = opt.page_length;

  // The screen appears on the first pass, after "/" and after the display options; other
  // selections just prompt again.
  bool show = true;
  while (!s.done) {
    if (show) {
      fxdop(s, err);
      if (iserr(err)) return peret("FXCOP ");
    }
    show = false;
    std::string line(70, ' ');
    // With -cmf on the command line nothing is read: "cmf" is supplied as the selection, and the
    // pass ends in an open file or an error.
    if (cl.clcmf != 0) {
      line = kr::pad("cmf", 70);
      s.basic.batch = 1;
      krsrec(0);
    } else {
      options::read_selection("Your selection >", line, err);
      if (iserr(err)) return peret("FXCOP ");
    }
    // Must come before the "?" test below, which would otherwise send it to the general help.
    if (line.compare(0, 3, "?cr") == 0) line = kr::pad("cr", 70);
    if (kr::rtrim(line).empty()) break;
    if (line[0] == '/') {
      show = true;
      continue;
    }
    if (line[0] == '?') {
      std::string request = line.substr(1), code;
      options::fxhop(caller, request, 3, code, err);
      if (iserr(err)) return peret("FXCOP ");
      continue;
    }
    // A leading minus deselects, shifting the code by one: "-iz1" gives iz1 off, "iz1" gives iz1
    // on. Characters beyond the third of the code are ignored.
    const bool on = line[0] != '-';
    const std::string code(kr::rtrim(on ? line.substr(0, 3) : line.substr(1, 3)));
    // Basic options are matched first, so handle_code sees only codes not claimed here.
    if (options::krbop(code) != 0) {
      std::string state(70, ' ');
      options::krpbop(on ? '+' : '-', code, s.basic, state, kr::rtrim(opt.progid), err);
      if (!iserr(err)) krto1("%t", state, 0, err);
      if (iserr(err)) return peret("FXCOP ");
      continue;
    }
    // The sign plays no part: "-dto" opens the same display options as "dto".
    if (code == "dto") {
      options::fxcxo1(s.basic.batch, s.basic.sti, s.disp, err);
      if (iserr(err)) return peret("FXCOP ");
      show = true;
      continue;
    }
    std::string echo;
    if (!handle_code(s, code, on, echo)) {
      invalid_code(s);
      // invalid_code has already written the traceback line.
      if (iserr(err)) return;
      continue;
    }
    if (iserr(err)) {
      if (!s.raised) peret("FXCOP ");
      return;
    }
    if (!echo.empty()) {
      krto1("%t", echo, 0, err);
      if (iserr(err)) return peret("FXCOP ");
    }
  }

  // Finish: the basic options take effect, and the settings are handed back.
  options::krsbop(s.basic.batch, s.basic.brief, err);
  if (iserr(err)) return peret("FXCOP ");
  // Read back from the basic options, which krpbop may have changed since they were preset.
  opt.templog = s.basic.tmplog;
  const options::DisplayStates& d = s.disp;
  opt.page_width = d.page_width;
  opt.page_length = d.page_length;
  opt.decimals = d.decimals;
  opt.dws1 = d.dws;
  opt.twc = d.twc != 0 ? "col" : "row";
  // Stored in the opposite sense, as is rows_1d below: a nonzero dpn gives new_page_each = 0.
  opt.new_page_each = d.dpn != 0 ? 0 : 1;
  opt.rows_1d = d.d1c != 0 ? 0 : 1;
  opt.doi = d.doi;
  opt.nel = d.nel;
  opt.dws2 = opt.dws1;
  opt.warn_equations = s.nwe != 0 ? 0 : 1;
  opt.ma48 = s.m28 != 0 ? 0 : 1;
  if (caller == "fx" && s.nax != 0) {
    // Both files take the one new name, padded to the 512 characters of the start value. Otherwise
    // the names saved at entry stand.
    opt.axs_name = kr::pad(kr::rtrim(s.axnew), 512);
    opt.axt_name = opt.axs_name;
  }
  // An error return after the reset leaves this at its start value of 0.
  opt.endflag1 = 1;
  opt.endflag2 = 0;
}

}  // namespace command_file
