#include "lifecycle/startup.h"

#include <unistd.h>

#include <cstdlib>
#include <vector>

#include "lifecycle/askname.h"
#include "lifecycle/logfile.h"
#include "lifecycle/newfiles.h"
#include "lifecycle/register.h"
#include "lifecycle/openfile.h"
#include "lifecycle/report.h"
#include "lifecycle/stop.h"
#include "services/arith.h"
#include "services/clock.h"
#include "services/cmdline.h"
#include "services/conversions.h"
#include "services/errors.h"
#include "services/fio.h"
#include "services/kr_types.h"
#include "services/message.h"
#include "services/names.h"
#include "services/run_end.h"
#include "services/settings.h"
#include "services/stop_signals.h"
#include "services/units.h"

namespace lifecycle {

using namespace services;

krenv_t krenv;

namespace {

constexpr std::size_t kMaxEnv = 100;

// Day of the year and year of today's date, the origin of the run's clock;
// both stay -1 when the date text cannot be read.
void start_of_clock() {
  std::string date, priv;
  krdate(date, priv);
  if (date.size() < 11) return;
  int dvalid = 0, day = 0, yvalid = 0, year = 0, month = 0, found = 0;
  krctip(std::string_view(date).substr(0, 2), dvalid, day, priv);
  krctip(std::string_view(date).substr(7, 4), yvalid, year, priv);
  krcmn(std::string_view(date).substr(3, 3), month, found);
  if (dvalid != 1 || yvalid != 1 || found != 1) return;
  krruni.word(kRuniStartDay) = krdno(month, day, year);
  krruni.word(kRuniStartYear) = year;
}

// Basic-option state of the step at start-up.
struct BasicOptions {
  int batch = 0, brief = 0;
  char stiletter = 'n';
  int log = 0, tmplog = 1, keeptmp = 0;
  bool interactive() const { return batch == 0 && stiletter == 'n'; }
};

// A selection that cannot be carried out: refused when input is not typed
// by a person.
void refuse_if_batch(const BasicOptions& s, std::string& err) {
  if (s.interactive()) return;
  seterr(err, "E-Unexpected input in non-recovery mode");
  peretm("KRPBOP", err);
}

// Opens the Stored-input file named on the command line through the shared
// opener. False when it could not be opened (the opener has explained why).
bool open_named(int unit, const std::string& name, std::string_view status, std::string& err) {
  int ok = 0;
  opflpn(unit, name, status, "formatted", ok, err);
  return ok == 1 && !iserr(err);
}

// The log file of the command line. A name that is a file of the run is
// refused at once; any other is made only once every file of the run is
// named (lifecycle/newfiles.h), and until then the output goes on into the
// temporary log in the mode the key asks for.
void select_log(BasicOptions& s, std::string& state, std::string& err) {
  const char letter = krbas1.cllon ? 'l' : 'b';
  krto1("\\n (Opening log file '%t')", krbas1.logfn, 0, err);
  if (iserr(err)) return peret("KRPBOP");
  check_name("log", Role::log, "Log", krbas1.logfn, true, "KRPBOP", err);
  if (iserr(err)) return;
  int ok = 0;
  krtnew(krbas1.logfn, ok, err);
  if (iserr(err)) return peret("KRPBOP");
  if (ok == 0) {
    state = "(Not sending output to a log file)";
    // Where no other name can be asked for (the Command file or the
    // Stored-input file gives the inputs), the run stops with its lines in
    // the temporary log, which stays as its log.
    if (!s.interactive()) log_stays_unmade();
    // Output only to a log file that cannot be made: the run cannot go on
    // as asked, so it ends here rather than carry on without its output.
    if (krbas1.cllon) s.batch = 1;
    return refuse_if_batch(s, err);
  }
  name_log_later(krbas1.logfn, err);
  if (iserr(err)) return peret("KRPBOP");
  state = letter == 'b' ? "Sending output to a log file (and the terminal)" : "Sending output just to a log file";
  s.log = 1;
  s.tmplog = 0;
  krslog(1, krtmpl.unit, letter, err);
  if (iserr(err)) return peret("KRPBOP");
}

// The Stored-input file of the command line.
void select_sti(BasicOptions& s, std::string& state, std::string& err) {
  if (s.log) {
    char letter = 'n';
    int logunit = -1;
    krlog(letter, logunit, err);
    if (iserr(err)) return peret("KRPBOP");
    krslog(1, logunit, krbas1.cllon ? 'l' : 'b', err);
    if (iserr(err)) return peret("KRPBOP");
  }
  int unit = 0;
  krunit("new", unit, err);
  if (iserr(err)) return peret("KRPBOP");
  krseci(0);
  krto1("\\n (Opening Stored-input file '%t')", krbas1.stifn, 0, err);
  if (iserr(err)) return peret("KRPBOP");
  const bool ok = open_named(unit, krbas1.stifn, "old", err);
  krseci(1);
  if (iserr(err)) return peret("KRPBOP");
  if (!ok) {
    state = "(Not taking inputs from a Stored-input file)";
    give_back_unit(unit);
    return refuse_if_batch(s, err);
  }
  state = "Taking inputs from a Stored-input file";
  s.stiletter = 'u';
  krssti('u', unit, err);
  if (iserr(err)) return peret("KRPBOP");
  s.batch = 1;
  krsrec(0);
}

}  // namespace

void give_back_unit(int unit) {
  close_left_file(unit);
  std::string priv;
  krunit("end", unit, priv);
}

void relinf(std::string& text) {
  text = "<KORIMAT  Release 9.0-002  November 2005>";
  krruni.word(kRuniRelease) = 90020;
}

void krsbop(int batch, int brief, std::string& /*err*/) {
  if (batch != 0) krsrec(0);
  if (brief != 0) krsfpr(0);
}

void krcbop(std::string_view /*title*/, int value, int nomenu, std::string& err) {
  BasicOptions s;
  const krbas1_t& b = krbas1;
  const bool cmdline = value != 0 && (b.clsti || b.clcmf || b.cllog || b.cllon);
  if (cmdline) {
    krto("\\n (Processing command line options.)\\n", err);
    if (iserr(err)) return peret("KRCBOP");
    if (b.clsti || b.clcmf) s.batch = 1;
    std::string state;
    if (b.cllog || b.cllon) {
      select_log(s, state, err);
      if (iserr(err)) return peret("KRCBOP");
      krto1("%t\\n", state, 0, err);
      if (iserr(err)) return peret("KRCBOP");
    }
    if (b.clsti) {
      select_sti(s, state, err);
      if (iserr(err)) return peret("KRCBOP");
      krto1("%t\\n", state, 0, err);
      if (iserr(err)) return peret("KRCBOP");
    }
  }
  // The basic-options screen is offered by the options subsystem; here the
  // step ends once the command-line keys are applied.
  krsbop(s.batch, s.brief, err);
  if (iserr(err)) return peret("KRCBOP");
  if (nomenu != 0 && b.cllog == 0 && b.cllon == 0) return;  // the caller's own options step goes on
  krtlg(s.tmplog, s.keeptmp, err);
  if (iserr(err)) return peret("KRCBOP");
}

void krlahenv(std::string_view action, std::string& dir, int& length, std::string& err) {
  const std::string_view a = kr::rtrim(action);
  if (a == "s") {
    krenv.envkn = 'n';
    return;
  }
  if (a != "c") {
    return internal_error("E-Unexpected ACTION", "KRLAHENV", err);
  }
  if (krenv.envkn == 'n') {
    krenv.envkn = 'y';
    const char* v = std::getenv("krdir");
    std::string value = v ? std::string(v).substr(0, kMaxEnv) : std::string();
    if (kr::rtrim(value).empty() || kr::rtrim(value) == "\"\"") value = std::string(kDefaultInstallDir);
    const std::string quoted = "\"" + std::string(kr::rtrim(value)) + "\"";
    if (quoted.size() > kMaxEnv) {
      krenv.envkn = 'n';
      return internal_error("E-ENV2 too short", "KRLAHENV", err);
    }
    krenv.dir = quoted.substr(1, quoted.size() - 2);
  } else if (krenv.envkn != 'y') {
    return internal_error(std::string("E-Unexpected ENVKN ") + krenv.envkn, "KRLAHENV", err);
  }
  dir = krenv.dir;
  length = int(krenv.dir.size());
}

void krpncd(std::string& err) {
  krbas1_t& b = krbas1;
  b.exepath.clear();
  b.curdir.clear();
  b.exeknown = b.dirknown = 0;
  std::vector<char> buf(kMaxFileName + 1);
  ssize_t n = readlink("/proc/self/exe", buf.data(), buf.size());
  if (n > 0 && std::size_t(n) <= kMaxFileName) {
    b.exepath.assign(buf.data(), std::size_t(n));
    b.exeknown = 1;
    krto1("\\n Full path name of running EXE is: %s", b.exepath, 0, err);
  } else {
    krto("\\n Cannot find full pathname of running EXE.", err);
  }
  if (iserr(err)) {
    peret("KRLAPNCD");
    return peret("KRPNCD");
  }
  if (getcwd(buf.data(), buf.size()) != nullptr) {
    b.curdir = buf.data();
    b.dirknown = 1;
    krto1("\\n Current directory is: %s\\n", b.curdir, 0, err);
  } else {
    krto("\\n Cannot find current directory.\\n", err);
  }
  if (iserr(err)) {
    peret("KRLAPNCD");
    return peret("KRPNCD");
  }
}

void echprv(std::string_view title, std::string& err) {
  std::string release;
  relinf(release);
  krto1("\\n%t", title, 0, err);
  if (!iserr(err)) krto1("  This program accesses some of the routines in the %s", "KORIMAT software release", 0, err);
  if (!iserr(err)) krto1("%t\\n", release, 0, err);
  if (iserr(err)) return peret("ECHPRV");
}

void krstrt(std::string_view title, int options, std::string_view progname, int version, std::string& err) {
  err.clear();
  // A stop asked for from outside ends the run through its error path.
  catch_stop_signals();
  // The formatter in the core ends the run through the full sequence.
  set_run_end(&krstop);
  krrun.krrcon.assign(128, '?');
  for (int i = 1; i <= kRuniPresetWords; ++i) krruni.word(i) = -1;
  krspvi(version);
  krsapn(' ');
  char ch = ' ';
  int i1 = 0, i2 = 0, count = 0;
  krstil('b', 'n', ch, i1, i2, count, err);
  if (iserr(err)) return peret("KRSTRT");
  start_of_clock();
  krsprn(std::string(progname), err);
  if (iserr(err)) return peret("KRSTRT");

  krsstp(0);
  int zero = 0;
  krwrn("st", zero);
  int unit = 0;
  krunit("begin", unit, err);
  if (iserr(err)) return peret("KRSTRT");

  krslog(0, 0, 'n', err);
  krsrec(1);
  krsscc(0);
  krsfpr(1);
  krscmf(0);
  krssti('n', 0, err);
  krssif(0, 0);
  krseha("on", err);
  krsefo(1);
  krseci(1);
  krsrpt(0, 0);
  krswer(0);
  krstlf(1);
  krsclf(1, 1);
  if (iserr(err)) return peret("KRSTRT");
  begin_run();

  int flag = 0, dunit = 0;
  std::string dname;
  krdfro("so", flag, dunit, dname, err);
  krdfro("se", flag, dunit, dname, err);
  krscmp(err);
  if (iserr(err)) return peret("KRSTRT");
  // The duplicate-header policy of the Header Array files takes its
  // defaults here (delete duplicates, nothing found yet).
  {
    char policy = 'd', occurred = 'n';
    services::krdphs('s', policy, occurred, 0, err);
    if (iserr(err)) return peret("KRSTRT");
  }

  krtlog(title, err);
  if (iserr(err)) return peret("KRSTRT");
  std::string dir;
  int len = 0;
  krlahenv("s", dir, len, err);

  krpcml(progname, err);
  if (iserr(err)) return peret("KRSTRT");

  const krbas1_t& b = krbas1;
  if (options != 0 || b.clsti || b.cllog || b.cllon) {
    const bool words = !b.infn.empty() || !b.outfn.empty() || !b.othwd.empty();
    krcbop(title, 1, (options == 0 || words) ? 1 : 0, err);
    if (iserr(err)) return peret("KRSTRT");
  }

  echprv(title, err);
  if (iserr(err)) return peret("KRSTRT");
  krpncd(err);
  if (iserr(err)) return peret("KRSTRT");
  std::string compiler;
  krccmp(compiler, err);
  if (iserr(err)) return peret("KRSTRT");
  krto1(" Built with the C++ compiler = %t", compiler, 0, err);
  if (iserr(err)) return peret("KRSTRT");
  // Arithmetic problems are fatal until the Command file says otherwise,
  // and none has been counted yet.
  krapr.reset();
}

}  // namespace lifecycle
