#include "command_file/progopts.h"

#include <string_view>
#include <vector>

#include "lifecycle/askname.h"
#include "lifecycle/openfile.h"
#include "lifecycle/startup.h"
#include "services/answers.h"
#include "services/cmdline.h"
#include "services/constants.h"
#include "services/edit.h"
#include "services/errors.h"
#include "services/fio.h"
#include "services/input.h"
#include "services/kr_types.h"
#include "services/message.h"
#include "services/settings.h"
#include "services/strings.h"
#include "services/units.h"

namespace command_file {

using namespace services;
using lifecycle::krsbop;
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
  krbas1_t& cl = krbas1;
  std::string& err;
  int batch = 0;
  char sti = 'n';     // "u" when the command line named a Stored-input file
  int storing = 0;
  int log_in_use = 0;
  int nwe = 0, ssi = 0, nax = 0, m28 = 0;
  std::string axnew;  // new name of the Auxiliary files (NAX)
  bool done = false;
  bool raised = false;  // the traceback line of FXCOP is written
};

const char* const kDefaultCheck = "wynn";

// One line of the program-options screen: the code and what it does; the
// mark "-->" stands against the options in effect.
struct ScreenLine {
  const char* code;
  const char* text;
};
const std::vector<ScreenLine> kScreen = {
    {"CMF", "Take inputs from a Command file"}, {"RQF", "Required figures of accuracy"},
    {"IZ1", "Ignore zero coefficients in step 1"}, {"KZ2", "Keep zero coefficients in steps 2,3 etc"},
    {"CPU", "Report CPU times"}, {"SVX", "Select variables on SLX file"}, {"NRP", "Don't reuse pivots"},
    {"NIR", "Don't do iterative refinement"}, {"NWE", "No warnings re how well equations are solved"},
    {"SSI", "Several subintervals"}, {"NAX", "New names for AXS/T files"}, {"NEQ", "Do no equations"},
    {"NDS", "Do no displays"}, {"NWR", "Do no writes"}, {"NUD", "Do no final updates"},
    {"NSM", "Do no simulation"}, {"EAA", "Echo all activity"}, {"M28", "Use MA28 routines"},
    {"NAS", "Do not check assertions"}, {"NWT", "Use Newton's method"},
    {"SUI", "Save updated values from formula(initial)s"}};

// A plain flag option: the setting it keeps (in the options handed back or
// in the step's own state), the value the setting takes when the option is
// selected (the other of 0 and 1 when it is deselected) and the two echo
// lines. The screen marks the option while the setting has the value of a
// selected option.
struct FlagOption {
  const char* code;  // as typed at the prompt, lower case
  int& (*setting)(Step&);
  int when_on;
  const char* echo_on;
  const char* echo_off;
};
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

bool in_effect(Step& s, std::string_view code) {
  if (const FlagOption* f = flag_option(code)) return (f->setting(s) != 0) == (f->when_on != 0);
  const ProgramOptions& o = s.opt;
  if (code == "CMF") return o.cmf != 0;
  if (code == "RQF") return o.rqf != 0;
  if (code == "SSI") return s.ssi != 0;
  if (code == "NAX") return s.nax != 0;
  if (code == "EAA") return o.eaa == 'y';
  return false;
}

// The program-options screen, drawn plainly: one line per option.
void fxdop(Step& s, std::string& err) {
  if (s.caller != "fx" && s.caller != "pv") {
    return internal_error("E-Unexpected CALLER", "FXDOP ", err);
  }
  krto("\\n Program options:", err);
  if (iserr(err)) return peret("FXDOP ");
  for (const auto& l : kScreen) {
    if (std::string_view(l.code) == "NAX" && s.caller != "fx") continue;
    const std::string line = std::string(in_effect(s, l.code) ? "--> " : "    ") + l.code + "  " + l.text;
    krto1("%t", line, 0, err);
    if (iserr(err)) return peret("FXDOP ");
  }
  krto("\\n Select an option (\"-\" before a code deselects it), or press Return to go on.", err);
  if (iserr(err)) return peret("FXDOP ");
}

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
  if (s.batch != 0 || s.sti != 'n') fail(s, "E-Unexpected input in non-recovery mode");
}

// Selecting CMF: opens the Command file (from the command line, or a name
// typed at the prompt).
void open_command_file(Step& s) {
  std::string& err = s.err;
  char logletter = '?';
  int logunit = 0;
  if (s.sti == 'n' && s.log_in_use != 0 && s.batch == 0 && s.storing == 0 && s.cl.clcmf == 0) {
    char mode = 'n';
    krlog(mode, logunit, err);
    if (iserr(err)) return passed(s);
    krtog('t', 0, " Do you want output to go both to the terminal%s", "  or just to the log file  [L]?  %s", "\\x",
          " and the log file   [B]", "([B] is the default)", "", 0, 0, 0.0f, 0.0f, err);
    if (iserr(err)) return passed(s);
    char a = ' ';
    ansck(a, "bl ", err);
    if (iserr(err)) return passed(s);
    logletter = a == 'l' ? 'l' : 'b';
  }
  if (s.cl.clcmf == 0) {
    krto("\\n Command file to use", err);
    if (iserr(err)) return passed(s);
  }
  int unit = 0;
  std::string desc = "CMDFUN";
  kruni2("new", unit, desc, err);
  if (iserr(err)) return passed(s);
  krseci(0);
  int opened = 0;
  if (s.cl.clcmf != 0) {
    opflpn(unit, kr::rtrim(s.cl.cmffn), "old", "formatted", opened, err);
  } else {
    std::string name(512, ' ');
    opfile(unit, "old", "formatted", name, opened, err);
    if (!kr::rtrim(name).empty()) s.cl.cmffn = std::string(kr::rtrim(name));
  }
  krseci(1);
  if (iserr(err)) return passed(s);
  if (opened == 0) {
    std::string priv;
    krunit("end", unit, priv);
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
  s.batch = 1;
  krsrec(0);
  if (logletter != '?') {
    krslog(1, logunit, logletter, err);
    if (iserr(err)) return passed(s);
  }
  s.done = true;
}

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
    f->setting(s) = on ? f->when_on : 1 - f->when_on;
    echo = on ? f->echo_on : f->echo_off;
  } else if (code == "rqf") {
    if (on) {
      krto("\\n Input number of figures required", err);
      if (iserr(err)) return true;
      int v = 0;
      krinnt(v, err);
      if (iserr(err)) return true;
      o.rqf = v < 0 ? 0 : v;
      echo = "Default figures of accuracy changed";
    } else {
      o.rqf = 0;
      echo = "Not changing default figures of accuracy";
    }
  } else if (code == "cmf") {
    if (on) {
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
      s.ssi = 1;
      echo = "More than one subinterval";
    } else {
      o.subintervals = 1;
      s.ssi = 0;
      echo = "Only one subinterval";
    }
  } else if (code == "nax" && s.caller == "fx") {
    if (on) {
      krto1("\\n Please input the new name (excluding suffix) for %s", "the AXS/T files", 0, err);
      if (iserr(err)) return true;
      std::string line(512, ' ');
      krincs(line, err);
      if (iserr(err)) return true;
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
    if (on) {
      fxchel.letters = code == "crn" ? "nnnn" : code == "crw" ? "wwwn" : "yyyn";
      echo = code == "crn"   ? "Check-on-read turned off"
             : code == "crw" ? "Check-on-read discrepancies generate warnings"
                             : "Check-on-read discrepancies are fatal";
    } else {
      fxchel.letters = kDefaultCheck;
      echo = "Check-on-read reverts to the default checks";
    }
  } else if (code == "cr" && on) {
    check_on_read_help(err);
  } else if (code == "nsc" || code == "nse") {
    krto2("\\n \\%\\% The options NSC and NSE are no longer available.", "\\n See section 14.4 of KRD-3.", "", "", 0, 0,
          err);
    if (!iserr(err)) fail(s, "E-Options NSC/NSE no longer available");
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
  const std::string progid = opt.progid;
  const std::string axs = opt.axs_name, axt = opt.axt_name;
  opt = ProgramOptions{};
  opt.progid = progid;
  opt.axs_name = axs;
  opt.axt_name = axt;
  const krbas1_t& cl = krbas1;
  const int log_given = cl.cllog != 0 || cl.cllon != 0 ? 1 : 0;
  opt.templog = log_given != 0 ? 0 : 1;
  krbnf1("page width", opt.page_width, err);
  if (iserr(err)) return peret("FXCOP ");
  krbnf1("page length", opt.page_length, err);
  if (iserr(err)) return peret("FXCOP ");
  fxchel.reset();

  Step s(caller, opt, err);
  s.sti = cl.clsti != 0 ? 'u' : 'n';
  s.log_in_use = log_given;

  bool show = true;
  while (!s.done) {
    if (show) {
      fxdop(s, err);
      if (iserr(err)) return peret("FXCOP ");
    }
    show = false;
    std::string line(70, ' ');
    if (cl.clcmf != 0) {
      line = kr::pad("cmf", 70);
      s.batch = 1;
      krsrec(0);
    } else {
      krto("Your selection >", err);
      if (iserr(err)) return peret("FXCOP ");
      krincs(line, err);
      if (iserr(err)) return peret("FXCOP ");
      fbtrcs(line, "lower", err);
      if (iserr(err)) return peret("FXCOP ");
    }
    if (line.compare(0, 3, "?cr") == 0) line = kr::pad("cr", 70);
    if (kr::rtrim(line).empty()) break;
    if (line[0] == '/') {
      show = true;
      continue;
    }
    if (line[0] == '?') {
      // Help: the screen line of the code after "?", or every line for "??".
      const bool all = line.compare(0, 2, "??") == 0;
      const std::string code = kr::to_upper(kr::rtrim(line.substr(1, 3)));
      for (const auto& l : kScreen) {
        if (!all && code != l.code) continue;
        krto1("%t", std::string(l.code) + "  " + l.text, 0, err);
        if (iserr(err)) return peret("FXCOP ");
      }
      continue;
    }
    const bool on = line[0] != '-';
    const std::string code(kr::rtrim(on ? line.substr(0, 3) : line.substr(1, 3)));
    std::string echo;
    if (!handle_code(s, code, on, echo)) {
      invalid_code(s);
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
  krsbop(s.batch, 0, err);
  if (iserr(err)) return peret("FXCOP ");
  opt.dws2 = opt.dws1;
  opt.warn_equations = s.nwe != 0 ? 0 : 1;
  opt.ma48 = s.m28 != 0 ? 0 : 1;
  if (caller == "fx" && s.nax != 0) {
    opt.axs_name = kr::pad(kr::rtrim(s.axnew), 512);
    opt.axt_name = opt.axs_name;
  }
  opt.endflag1 = 1;
  opt.endflag2 = 0;
}

}  // namespace command_file
