// One selection of a basic option: the files it opens or closes, the run
// settings it changes and the state line it returns.
#include "header_array/ha_put7.h"
#include "options/basic.h"
#include "lifecycle/askname.h"
#include "services/clock.h"
#include "services/cmdline.h"
#include "services/errors.h"
#include "services/files.h"
#include "services/kr_types.h"
#include "lifecycle/logfile.h"
#include "lifecycle/newfiles.h"
#include "lifecycle/register.h"
#include "services/message.h"
#include "lifecycle/openfile.h"
#include "lifecycle/report.h"
#include "services/settings.h"
#include "lifecycle/startup.h"
#include "services/units.h"

namespace options {

using namespace services;
using namespace lifecycle;

krpbop_t krpbop_state;

namespace {

// One call of krpbop.
struct Selection {
  BasicState& s;
  std::string& state;
  std::string_view title;
  std::string& err;
  krpbop_t& keep = krpbop_state;
  const krbas1_t& cl = krbas1;

  void say(std::string_view text) { state = kr::pad(text, 70); }
  // A refusal: its notice, then an error unless a person can answer again.
  void refuse(std::string_view notice) {
    if (!notice.empty()) {
      krto(notice, err);
      if (iserr(err)) return peret("KRPBOP");
    }
    if (s.interactive()) return;
    seterr(err, "E-Unexpected input in non-recovery mode");
    peretm("KRPBOP", err);
  }
  bool failed() {
    if (!iserr(err)) return false;
    peret("KRPBOP");
    return true;
  }
  // The same after an asking whose check has refused the name: the check's
  // refusal has written the traceback line.
  bool asking_failed(bool refused) { return refused || failed(); }
  // A unit from the unit table, with a record width when width > 0.
  bool new_unit(int& unit, int width) {
    krunit("new", unit, err);
    if (!iserr(err) && width > 0) krunit("w" + std::to_string(width), unit, err);
    return !failed();
  }
  static void release(int unit) { give_back_unit(unit); }
  // Asks for a file name after the prompt and opens it, once check has
  // passed it; the unit is handed back when nothing was opened. name
  // receives the name opened.
  bool ask_and_open(int unit, std::string_view prompt, std::string_view status, const NameCheck& check,
                    std::string& name, int& opened) {
    opened = 0;
    if (!prompt.empty()) krto(prompt, err);
    name.assign(512, ' ');
    bool refused = false;
    if (!iserr(err)) opfile(unit, status, "formatted", noting_refusal(check, refused), name, opened, err);
    if (iserr(err) || opened == 0) release(unit);
    return !asking_failed(refused);
  }
  // Asks for the name of a new file of the run (the log, the SIF, the Report
  // file: its key, role and kind in the register of the run's files) after
  // the prompt. The name is checked at once against the files of the run and
  // the file is made only once every file of the run is named
  // (lifecycle/newfiles.h). False after an error; given 0 when no name was
  // given. checked: the last name given passed the check (after an error,
  // one that could not be made, the error met then or in asking again).
  bool checked = false;
  bool ask_new(std::string_view prompt, std::string_view key, Role role, std::string_view kind, std::string& name,
               int& given) {
    given = 0;
    checked = false;
    krto(prompt, err);
    if (failed()) return false;
    name.assign(512, ' ');
    bool refused = false;
    const NameCheck check = noting_refusal(
        [this, key, role, kind](std::string_view n, std::string& e) {
          check_name(key, role, kind, n, true, "KRPBOP", e);
          checked = !iserr(e);
        },
        refused);
    asknew(check, name, given, err);
    if (asking_failed(refused)) return false;
    name = std::string(kr::rtrim(name));
    return true;
  }
  // Closes and deletes the file on a remembered unit and hands the unit back.
  void drop_file(int& unit) {
    if (unit <= 0) return;
    clseq(unit, "delete", err);
    release(unit);
    unit = 0;
  }
};

void deselect(Selection& x, std::string_view code) {
  BasicState& s = x.s;
  if (code == "bat") {
    s.batch = 0;
    x.say("Not running in batch");
  } else if (code == "bpr") {
    s.brief = 0;
    x.say("Full prompts");
  } else if (code == "sti" || code == "asi") {
    if (s.sti != 'n')
      return x.refuse(code == "sti" ? "\\n Cannot turn off Stored-input file input."
                                    : "\\n Cannot turn off adding to Stored-input file.");
    x.say(code == "sti" ? "Not taking inputs from a Stored-input file" : "Not adding to an incomplete Stored-input file");
  } else if (code == "sif") {
    // Only a file this option opened is closed and deleted.
    if (s.sif != 0) {
      forget_named_later(Later::sif);
      x.drop_file(x.keep.siunit);
      if (x.failed()) return;
      krssif(0, 0);
    }
    s.sif = 0;
    x.say("Not storing inputs on a file");
  } else if (code == "log") {
    if (x.cl.cllog != 0 || x.cl.cllon != 0) return x.say("Cannot turn off since -LOG or -LON was on command line");
    if (s.log != 0) {
      // A log not made yet goes with the temporary log that holds its lines.
      forget_named_later(Later::log);
      krslog(0, 0, 'n', x.err);
      if (x.failed()) return;
      if (x.keep.logunit == krtmpl.unit) krtmpl.reset();
      x.drop_file(x.keep.logunit);
      if (x.failed()) return;
    }
    s.log = 0;
    x.say("Not sending output to a log file");
  } else if (code == "rpt") {
    int rpt = 0, unit = 0;
    krrpt(rpt, unit, x.err);
    if (x.failed()) return;
    if (rpt != 0) {
      forget_named_later(Later::report);
      krsrpt(0, 0);
      x.drop_file(unit);
      if (x.failed()) return;
    }
    s.report = 0;
    x.say("Not writing a Report file");
  } else if (code == "klg") {
    s.keeptmp = 0;
    x.say("Not keeping temporary log file");
  } else if (code == "whs") {
    header_array::ha_sparse_switches.whs = 0;
    x.say("Not writing Header Arrays in sparse format");
  } else if (code == "esh") {
    header_array::ha_sparse_switches.esh = 0;
    x.say("Not echoing sparse header reads and writes");
  } else {
    if (x.s.interactive()) return x.say("Invalid option");
    x.refuse("\\n Invalid option");
  }
}

void select_sti(Selection& x, std::string_view code) {
  BasicState& s = x.s;
  std::string& err = x.err;
  if (s.sti != 'n') {
    krto(" Input is already being taken from a Stored-input file.", err);
    if (x.failed()) return;
    seterr(err, "E-Unexpected input in non-recovery mode");
    return peretm("KRPBOP", err);
  }
  const bool fromcl = code == "sti" && x.cl.clsti != 0;
  char logletter = 'b';
  if (code == "sti" && s.log != 0) {
    if (x.cl.clsti != 0) {
      logletter = x.cl.cllon != 0 ? 'l' : 'b';
    } else {
      ask_log_mode(logletter, err);
      if (x.failed()) return;
    }
  }
  int unit = 0;
  if (!x.new_unit(unit, code == "asi" ? 512 : 0)) return;
  if (x.cl.clsti == 0) {
    krto("\\n STORED-INPUT FILE TO USE", err);
    if (iserr(err)) Selection::release(unit);
    if (x.failed()) return;
  }
  // No creation information is echoed for this file; the echo returns to
  // what it was. The file is a file of the run from now on: a name that is
  // one already is refused before it is opened.
  int echo = 1;
  kreci(echo, err);
  if (x.failed()) return;
  krseci(0);
  int opened = 0;
  const Role role = code == "sti" ? Role::stored_input : Role::stored_add;
  const NameCheck check = [role](std::string_view n, std::string& e) {
    name_file("sti", role, "Stored-input", n, false, "KRPBOP", e);
  };
  if (fromcl) {
    krto1("\\n (Opening Stored-input file '%t')", x.cl.stifn, 0, err);
    if (!iserr(err)) check(kr::rtrim(x.cl.stifn), err);
    if (!iserr(err)) opflpn(unit, kr::rtrim(x.cl.stifn), "old", "formatted", opened, err);
    if (iserr(err) || opened == 0) Selection::release(unit);
  } else {
    std::string name;
    if (x.ask_and_open(unit, "", code == "sti" ? "old" : "wro", check, name, opened) && opened != 0)
      krbas1.stifn = std::string(kr::rtrim(name));
  }
  if (opened == 0) forget_file("sti");
  krseci(echo);
  if (iserr(err)) {
    if (fromcl) peret("KRPBOP");
    return;
  }
  if (opened == 0) {
    x.say("(Not taking inputs from a Stored-input file)");
    return x.refuse("");
  }
  char letter = 'u';
  if (code == "sti") {
    x.say("Taking inputs from a Stored-input file");
    if (s.log != 0) {
      char mode = 'n';
      int logunit = 0;
      krlog(mode, logunit, err);
      if (!iserr(err)) krslog(1, logunit, logletter, err);
      if (x.failed()) return;
    }
  } else {
    letter = 'a';
    x.say("Adding to incomplete Stored-input file");
    if (s.sif != 0) {
      // The half-written file of stored inputs is given up.
      s.sif = 0;
      forget_named_later(Later::sif);
      x.drop_file(x.keep.siunit);
      if (x.failed()) return;
      krssif(0, 0);
    }
  }
  s.sti = letter;
  krssti(letter, unit, err);
  if (x.failed()) return;
  s.batch = 1;
  krsrec(0);
}

void select_sif(Selection& x) {
  BasicState& s = x.s;
  std::string& err = x.err;
  int unit = 0, given = 0;
  std::string name;
  if (!x.ask_new("\\n FILE TO STORE INPUTS ON", "sif", Role::sif, "SIF", name, given)) return;
  if (given == 0) {
    x.say("(Not storing inputs on a file)");
    return x.refuse("");
  }
  if (!x.new_unit(unit, 512)) return;
  name_file_later(Later::sif, unit, name, err);
  if (iserr(err)) Selection::release(unit);
  if (x.failed()) return;
  x.say("Storing inputs on a file");
  s.sif = 1;
  x.keep.siunit = unit;
  krssif(1, unit);
  s.batch = 1;
  krsrec(0);
  // A run that takes this file as its Stored-input file starts in batch.
  krtog('f', unit, "%t", "\\x", "\\x", "bat  !  This runs the program in \"batch\" mode", "", "", 0, 0, 0.0f, 0.0f,
        err);
  x.failed();
}

void select_log(Selection& x) {
  BasicState& s = x.s;
  std::string& err = x.err;
  const krbas1_t& cl = x.cl;
  if (s.log != 0) return x.refuse(" There is already a log file in use.");
  char letter = cl.cllon != 0 ? 'l' : 'b';
  if (s.sti != 'n' || s.sif != 0 || s.batch != 0) {
    if (cl.cllog == 0 && cl.cllon == 0) {
      int rec = 0;
      krrec(rec, err);
      if (x.failed()) return;
      krsrec(0);
      ask_log_mode(letter, err);
      krsrec(rec);
      if (x.failed()) return;
    }
  }
  std::string name;
  if (cl.cllog != 0 || cl.cllon != 0) {
    name = std::string(kr::rtrim(cl.logfn));
    krto1("\\n (Opening log file '%t')", name, 0, err);
    if (!iserr(err)) check_name("log", Role::log, "Log", name, true, "KRPBOP", err);
    if (iserr(err)) return;
    int ok = 0;
    krtnew(name, ok, err);
    if (x.failed()) return;
    if (ok == 0) {
      x.say("(Not sending output to a log file)");
      if (!s.interactive()) log_stays_unmade();
      return x.refuse("");
    }
  } else {
    int given = 0;
    if (!x.ask_new("\\n FILE TO WRITE OUTPUT TO", "log", Role::log, "Log", name, given)) {
      // A name that cannot be made, where no other can be asked for: the
      // run stops with its lines in the temporary log, its log.
      if (x.checked && !s.interactive()) log_stays_unmade();
      return;
    }
    if (given == 0) {
      x.say("(Not sending output to a log file)");
      return x.refuse("");
    }
    krbas1.logfn = name;
  }
  // The output goes on into the temporary log until the log is made. When
  // that has gone (a log chosen before and given up), a new one begins the
  // log with its banner.
  const bool fresh = s.tmplog == 0;
  if (fresh) open_temporary_log(err);
  if (!iserr(err)) name_log_later(name, err);
  if (x.failed()) return;
  x.say(letter == 'b' ? "Sending output to a log file (and the terminal)" : "Sending output just to a log file");
  s.log = 1;
  s.tmplog = 0;
  const int unit = krtmpl.unit;
  x.keep.logunit = unit;
  x.keep.logmode = letter;
  krslog(1, unit, letter, err);
  if (x.failed() || !fresh) return;
  log_banner(unit, x.title, true, err);
  x.failed();
}

void select_rpt(Selection& x) {
  std::string& err = x.err;
  int rpt = 0, unit = 0;
  krrpt(rpt, unit, err);
  if (x.failed()) return;
  if (rpt != 0) return x.say("Is already a report file open");
  int given = 0;
  std::string name;
  if (!x.ask_new("\\n FILE TO WRITE REPORTS TO", "report", Role::report, "Report", name, given)) return;
  if (given == 0) return x.say("(Not writing a report file)");
  if (!x.new_unit(unit, 612)) return;
  name_file_later(Later::report, unit, name, err);
  if (iserr(err)) Selection::release(unit);
  if (x.failed()) return;
  x.say("Writing a report file");
  x.s.report = 1;
  auto line = [&](std::string_view tmpl, std::string_view text, int value) {
    if (!iserr(err)) krtog('f', unit, tmpl, "\\x", "\\x", text, "", "", value, 0, 0.0f, 0.0f, err);
  };
  line("%t", "[Result]", 0);
  if (x.failed()) return;
  krsrpt(1, unit);
  std::string release, compiler;
  relinf(release);
  const int krver = krruni.word(kRuniRelease);
  int prver = 0;
  krpvi(prver);
  if (krver > 0) line("KRVer Large = %i", "", krver);
  if (prver > 0) line("PRVer Integer = %i", "", prver);
  if (!iserr(err)) krccmp(compiler, err);
  line("Fortran compiler = %t", compiler, 0);
  line("Full path name of EXE known = %t", x.cl.exeknown != 0 ? "yes" : "no", 0);
  if (x.cl.exeknown != 0) line("Full path name of EXE = %t", kr::pad(x.cl.exepath, 512), 0);
  line("Current directory known = %t", x.cl.dirknown != 0 ? "yes" : "no", 0);
  if (x.cl.dirknown != 0) line("CurrentDirectory = %t", kr::pad(x.cl.curdir, 512), 0);
  x.failed();
}

void select_delete_if(Selection& x, char kind) {
  std::string& err = x.err;
  int flag = 0, unit = 0;
  std::string name(512, ' ');
  krdfro(std::string("?") + kind, flag, unit, name, err);
  if (x.failed()) return;
  if (flag != 0) return x.say(kind == 'o' ? "DRO already chosen" : "DRE already chosen");
  int opened = 0;
  if (!x.new_unit(unit, 0)) return;
  if (!x.ask_and_open(unit, "\\n FILE TO DELETE IF RUN OK", "wro", NameCheck(), name, opened)) return;
  if (opened == 0) return x.say("(Could not open file to delete)");
  x.say(kind == 'o' ? "Deleting specified file if run ok" : "Deleting specified file if run with errors");
  flag = 1;
  name = std::string(kr::rtrim(name));
  krdfro(std::string("s") + kind, flag, unit, name, err);
  x.failed();
}

void select(Selection& x, std::string_view code) {
  BasicState& s = x.s;
  if (code == "bat") {
    s.batch = 1;
    x.say("Running in batch");
  } else if (code == "bpr") {
    s.brief = 1;
    x.say("Brief prompts");
  } else if (code == "sti" || code == "asi") {
    select_sti(x, code);
  } else if (code == "sif") {
    select_sif(x);
  } else if (code == "log") {
    select_log(x);
  } else if (code == "rpt") {
    select_rpt(x);
  } else if (code == "klg") {
    s.keeptmp = 1;
    x.say("Keeping temporary log file");
  } else if (code == "whs") {
    header_array::ha_sparse_switches.whs = 1;
    x.say("Writing Header Arrays in sparse format");
  } else if (code == "esh") {
    header_array::ha_sparse_switches.esh = 1;
    x.say("Echoing sparse header reads and writes");
  } else if (code == "dro" || code == "dre") {
    select_delete_if(x, code[2]);
  } else {
    if (s.interactive()) return x.say("Invalid option");
    x.refuse("\\n Invalid option");
  }
}

}  // namespace

void krpbop(char sign, std::string_view code, BasicState& s, std::string& state, std::string_view title,
            std::string& err) {
  if (sign != '+' && sign != '-') {
    seterr(err, "E-Unexpcted ONOFF");
    krpger(0);
    return peretm("KRPBOP", err);
  }
  Selection x{s, state, title, err};
  const std::string c(kr::rtrim(code.substr(0, std::min<std::size_t>(code.size(), 3))));
  if (sign == '-') return deselect(x, c);
  select(x, c);
}

}  // namespace options
