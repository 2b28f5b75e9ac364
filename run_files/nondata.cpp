#include "run_files/nondata.h"

#include <cerrno>
#include <new>

#include "command_file/access.h"
#include "command_file/optstmts.h"
#include "command_file/progopts.h"
#include "command_file/stmtnames.h"
#include "run_files/auxfiles.h"
#include "run_files/eqbcv.h"
#include "run_files/identity.h"
#include "run_files/ondf_util.h"
#include "services/alloc.h"
#include "services/answers.h"
#include "lifecycle/askname.h"
#include "lifecycle/register.h"
#include "services/clock.h"
#include "services/cmdline.h"
#include "services/constants.h"
#include "lifecycle/creation.h"
#include "services/debugopt.h"
#include "services/errors.h"
#include "services/files.h"
#include "services/fio.h"
#include "services/kr_types.h"
#include "services/message.h"
#include "services/names.h"
#include "lifecycle/openfile.h"
#include "services/output.h"
#include "lifecycle/report.h"
#include "services/run_state.h"
#include "services/settings.h"
#include "services/units.h"
#include "tables/memory.h"

namespace run_files {

using namespace services;
using namespace lifecycle;
using command_file::fxlg1;
using tables::krcm_t;

fxun1_t fxun1;
fxslc1_t fxslc1;
e2wk_t e2wk;
rdti_t rdti;
fxaal_t fxaal;
assert_file_t assert_file;

void reset_run_file_state() {
  fxun1.reset();
  fxslc1.reset();
  e2wk.reset();
  rdti.reset();
  fxaal.reset();
  assert_file.reset();
}

std::string cmroot(std::string_view cmfname) {
  int ok = 0;
  std::string root;
  command_file::cmf_root(cmfname, ok, root);
  return ok != 0 ? root : std::string();
}

namespace {

constexpr const char* kName = "FXONDF";

void back() { ondf_back(); }
void fail(std::string_view text, std::string& err) { ondf_fail(text, err); }
void internal(std::string_view text, std::string& err) { ondf_internal(text, err); }

// Reserves a unit under its six-character description.
void reserve(std::string_view desc, int& unit, std::string& err) {
  std::string d(desc);
  kruni2("new", unit, d, err);
}

// A new file named root + suffix on unit; the error text when it is not
// opened.
void open_named_new(int unit, const std::string& name, std::string_view type, std::string_view errtext, int& ok,
                    std::string& err) {
  opflpn(unit, name, "new", type, ok, err);
  if (iserr(err)) return back();
  if (ok == 0) fail(errtext, err);
}

// A new work file: created exclusively under its name, or under a fresh
// temporary name with the same suffix when a file of that name exists, so
// that no file the run did not create is replaced. Any other failure of the
// opening is a failure. name receives the name
// used.
// spec gives the form (unformatted unless said) and, for a direct-access
// file, the record length.
fio::OpenSpec unformatted_spec() {
  fio::OpenSpec spec;
  spec.form = fio::Form::unformatted;
  return spec;
}

void open_work(int unit, std::string& name, std::string_view errtext, int& ok, std::string& err,
               fio::OpenSpec spec = unformatted_spec()) {
  spec.name = name;
  spec.status = "new";
  const int rc = fio::open(unit, spec);
  ok = rc == 0 ? 1 : 0;
  if (rc == EEXIST) {
    const std::size_t dot = name.rfind('.');
    ok = open_temporary(unit, dot == std::string::npos ? "" : std::string_view(name).substr(dot), spec, name);
  } else {
    report_not_created(name, rc);
  }
  if (ok == 0 && !errtext.empty()) fail(errtext, err);
}

// The Solution file.
void solution_file(const std::string& root, int cmf, krcm_t& cm, RunFiles& rf, std::string& err) {
  int& unit = fxun1.w[kUnSolution];
  std::string actual(512, ' ');
  int ok = 0;
  if (cmf != 0) {
    int found = 0;
    std::string name = statement_file_name("solution file =", 4, "the Solution file", root, ".sl4", found, cm, err);
    if (iserr(err)) return back();
    if (found == 0) {
      if (root.empty()) {
        krtog('t', 0, "\\n \\%\\% Solution file name has not been specified.", "\\n (Put a statement of the form",
              "\\n  \"solution file = <file_name> ;\"\\n%s", " in your Command file.)", "", "", 0, 0, 0.0f, 0.0f, err);
        if (iserr(err)) return back();
        krtog('t', 0, "(Alternatively, change Command file name suffix to \".CMF\".",
              "\\n Then Solution file will be given same name as %s.)", "\\x", "Command file", "", "", 0, 0, 0.0f, 0.0f,
              err);
        if (iserr(err)) return back();
        return fail("E-Solution file name not specified", err);
      }
      name = root;
    }
    opflps(unit, "new", "unformatted", name, ".sl4", actual, ok, err);
    if (iserr(err)) return back();
    if (ok != 0) kriefn(0, unit, "Solution file is", err);
  } else {
    krto1("\\n Solution file\\n%s", " -------------", 0, err);
    if (iserr(err)) return back();
    opapps(unit, "new", "unformatted", ".sl4", actual, ok, err);
  }
  if (iserr(err)) return back();
  if (ok == 0) return fail("E-Unable to open Solution file", err);
  fxlg1.w[command_file::kLgSolution] = 1;
  rf.sln = std::string(kr::rtrim(actual));
}

// The statement that asks for a CVL file, "CVL file = <name>|yes ;".
constexpr const char* kCvlStatement = "CVL file =";

// The statement that says whether the SLC or CVL file (kind "slc" or "cvl")
// holds the system-initiated coefficients.
std::string system_coefficients_statement(std::string_view kind) {
  return std::string(kind) + " system_coefficients";
}

// The CVL file's name as the run makes it from its statement: the name
// given ("yes": the Command file's name less ".cmf") less ".cvl", refused
// when it does not read or is too long with the suffix, and ".cvl" appended.
std::string cvl_file_name(const command_file::NameStatement& v, const command_file::CmfStem& stem, std::string& err) {
  const command_file::GivenName given =
      kr::same_text_nocase(v.word, "yes") ? command_file::given_name("<cmf>", stem) : v.name;
  const std::string name = given_stem(given, "the CVL file", ".cvl", err);
  if (iserr(err)) {
    back();
    return "";
  }
  return name + ".cvl";
}

// The CVL file entered in the register of the run's files, as a file the
// run writes.
void enter_cvl(const std::string& name, std::string& err) {
  name_file("cvl", Role::written, "CVL", name, false, kName, err);
}

// The coefficient-value files.
void coefficient_files(int simulation, int cmf, const std::string& root, const std::string& sroot,
                       const std::string& stamp, const SolutionOverrides& cl, NonDataPlan& plan, krcm_t& cm,
                       RunFiles& rf, std::string& err) {
  rf.doslc = simulation != 0 ? 1 : 0;
  rf.doudc = rf.doavc = rf.wrcvl = 0;
  if (simulation != 0 && cmf != 0) {
    command_file::cmpyn("slc file", rf.doslc, "Will produce SLC file", "Will not produce SLC file", cm, err);
    if (iserr(err)) return back();
    if (cl.udc_given != 0) {
      rf.doudc = 1;
      krto("[Will produce UDC file (command line).]", err);
    } else {
      command_file::cmpyn("udc file", rf.doudc, "Will produce UDC file", "Will not produce UDC file", cm, err);
    }
    if (iserr(err)) return back();
    command_file::cmpyn("avc file", rf.doavc, "Will produce AVC file", "Will not produce AVC file", cm, err);
    if (iserr(err)) return back();
    if (rf.doavc != 0 && (rf.doslc == 0 || rf.doudc == 0)) {
      krto1("\\n \\%\\% Can only write AVC file if producing both %t.\\n", "SLC and UDC files", 0, err);
      if (iserr(err)) return back();
      return fail("E-AVC/SLC/UDC problem", err);
    }
  }
  const command_file::CmfStem stem = root_stem(root);
  command_file::NameStatement cvl;
  if (cmf != 0) {
    cvl = command_file::take_name_statement(kCvlStatement, 4, stem, cm, err);
    if (iserr(err)) return back();
    if (cvl.found) {
      rf.wrcvl = 1;
      if (simulation != 0) {
        rf.wrcvl = 0;
        krto1("\\n Ignoring request to write CVL file since %t.\\n", "are doing simulation", 0, err);
        if (iserr(err)) return back();
      }
    }
  }
  if (rf.doslc != 0 && rf.wrcvl != 0) return internal("E-DOSLC/WRCVL problem", err);
  if (rf.doslc != 0 || rf.wrcvl != 0) {
    const std::string kind = rf.doslc != 0 ? "slc" : "cvl";
    const std::string upper = kr::to_upper(kind);
    command_file::cmpyn(system_coefficients_statement(kind), rf.write_system_coeffs,
                        "Will write system-initiated coefficients to " + upper + " file",
                        "Will not write system-initiated coefficients to " + upper + " file", cm, err);
    if (iserr(err)) return back();
    reserve(rf.doslc != 0 ? "SLCUN " : "CVLUN ", fxslc1.unit, err);
    if (iserr(err)) return back();
  }
  int ok = 0;
  if (rf.wrcvl != 0) {
    krto("\\n (Will write CVL file)", err);
    if (iserr(err)) return back();
    rf.cvl = cvl_file_name(cvl, stem, err);
    if (!iserr(err)) enter_cvl(rf.cvl, err);
    if (iserr(err)) return;
    open_named_new(fxslc1.unit, rf.cvl, "header", "E-Unable to open CVL file", ok, err);
    // Made by this run once its unit has it, whatever failed after.
    if (fio::connected(fxslc1.unit)) fxslc1.cvl_begun = 1;
    if (iserr(err)) return;
    std::string now(40, ' ');
    krtdc(now, err);
    if (iserr(err)) return back();
    stamp_style_headers(fxslc1.unit, plan.sol_style, now, "when CVL file created", err);
    if (iserr(err)) return;
  }
  if (rf.doslc != 0) {
    rf.slc = sroot + ".slc";
    open_named_new(fxslc1.unit, rf.slc, "unformatted", "E-Unable to open SLC file", ok, err);
    if (iserr(err)) return;
    fxslc1.open = 1;
  }
  if (rf.doslc != 0 || rf.wrcvl != 0) {
    wrcref(fxslc1.unit, plan.progid, "header", err);
    if (iserr(err)) return back();
  }
  struct Extra {
    int want;
    const char* desc;
    const char* suffix;
    std::string& name;
    int& unit;
    const char* errtext;
  };
  const Extra extras[] = {{rf.doudc, "UDCUN ", ".udc", rf.udc, rf.udc_unit, "E-Unable to open UDC file"},
                          {rf.doavc, "AVCUN ", ".avc", rf.avc, rf.avc_unit, "E-Unable to open AVC file"}};
  for (const Extra& x : extras) {
    if (x.want == 0) continue;
    reserve(x.desc, x.unit, err);
    if (iserr(err)) return back();
    x.name = sroot + x.suffix;
    open_named_new(x.unit, x.name, "unformatted", x.errtext, ok, err);
    if (iserr(err)) return;
    wrcref(x.unit, plan.progid, "header", err);
    if (iserr(err)) return back();
  }
  // The rest of their identity headers, with the Solution file's stamp.
  IdentityTargets t;
  t.solution = simulation != 0 ? fxun1.w[kUnSolution] : 0;
  if (rf.doslc != 0 || rf.wrcvl != 0) t.slc_or_cvl = fxslc1.unit;
  if (rf.doudc != 0) t.udc = rf.udc_unit;
  if (rf.doavc != 0) t.avc = rf.avc_unit;
  if (rf.doslc != 0) stamp_style_headers(t.slc_or_cvl, plan.sol_style, stamp, "when SL4 and SLC files created", err);
  if (!iserr(err) && t.udc != 0) stamp_style_headers(t.udc, plan.sol_style, stamp, "when SL4 and UDC files created", err);
  if (!iserr(err) && t.avc != 0) stamp_style_headers(t.avc, plan.sol_style, stamp, "when SL4 and AVC files created", err);
  if (iserr(err)) return;
  identity_copies(fxun1.w[kUnAuxTable] != 0 ? fxun1.w[kUnAuxTable] : fxaxf.axtun, t, plan.sol_style, cmf, err);
}

// The Extrapolation Accuracy file and the SWK and PWK work files.
void simulation_files(int cmf, const std::string& sroot, const SolutionMethod& sm, NonDataPlan& plan, krcm_t& cm,
                      RunFiles& rf, std::string& err) {
  rf.ewk = sroot + ".ewk";
  rf.uwk = sroot + ".uwk";
  fxlg1.w[command_file::kLgExtrapolationAccuracy] = 0;
  const bool debug1 = debug_on(kDebugPartialResults);
  if (sm.extrapolate != 0 || debug1) {
    char answer = 'n';
    if (cmf != 0) {
      int found = 0;
      command_file::cmpsoc("extrapolation accuracy file =", 5, "yn", found, answer, cm, err);
      if (iserr(err)) return back();
      if (found == 0) answer = 'n';
    } else {
      krto("\\n Do you want an Extrapolation Accuracy file?  [y/N]  ", err);
      if (iserr(err)) return back();
      ansck(answer, " yn", err);
      if (iserr(err)) return back();
    }
    if (answer == 'y') {
      const int unit = fxun1.w[kUnExtrapolationAccuracy];
      int ok = 0;
      opflpn(unit, sroot + ".xac", "new", "formatted", ok, err);
      if (iserr(err)) return back();
      fxlg1.w[command_file::kLgExtrapolationAccuracy] = ok;
      if (ok == 0 && cmf != 0) return fail("E-Could not open XAC file", err);
      if (ok != 0) {
        // The lines as they stand (their leading blanks are their own).
        auto line = [&](const std::string& text) {
          const int rc = fio::write_line(unit, text);
          if (rc != 0 && !iserr(err)) krwerr(unit, rc, err);
        };
        if (sm.extrapolate != 0) {
          line(" Results shown in the extrapolation part of this file are");
          std::string steps = "  ";
          for (int i = 1; i <= sm.NMSTSL; ++i)
            steps += (i > 1 ? ",  " : "") + std::to_string(sm.step_counts(i)) + "-step";
          line(steps + "  and extrapolated results.");
          if (debug1) line(" (Partial results from each step are also shown here.)");
        } else if (debug1) {
          line(" (Partial results from each of the " + std::to_string(sm.step_counts(1)) + " steps are shown here.)");
        }
        if (!iserr(err)) kriefn(unit, unit, "This Extrapolation Accuracy file is", err);
        if (!iserr(err)) wrcref(unit, plan.progid, "print", err);
        if (!iserr(err)) kriefn(0, unit, "Extrapolation Accuracy file is", err);
        if (iserr(err)) return back();
      } else {
        krto(" (Not creating an Extrapolation Accuracy file)", err);
        if (iserr(err)) return back();
      }
    }
  }
  krsefo(0);
  int ok = 0;
  rf.swk = sroot + ".swk";
  open_work(fxun1.w[kUnSwk], rf.swk, "E-Unable to open SWK file", ok, err);
  fxlg1.w[command_file::kLgSwk] = ok;
  if (!iserr(err)) {
    std::string pwk = sroot + ".pwk";
    open_work(fxun1.w[kUnPwk], pwk, "E-Unable to open PWK file", ok, err);
    fxlg1.w[command_file::kLgPwk] = ok;
  }
  krsefo(1);
}

// A Command file that names no Display file, and whose own name gives none.
void refuse_unnamed_display(std::string& err) {
  krtog('t', 0, "\\n \\%\\% Display file name has not been specified.", "\\n (Put a statement of the form",
        "\\n  \"display file = <file_name> ;\"\\n%s", " in your Command file.)", "", "", 0, 0, 0.0f, 0.0f, err);
  if (iserr(err)) return back();
  krtog('t', 0, "(Alternatively, change Command file name suffix to \".CMF\".",
        "\\n Then Display file will be given same root name as %s.)", "\\x", "the Command file", "", "", 0, 0, 0.0f,
        0.0f, err);
  if (iserr(err)) return back();
  fail("E-Display file name not specified", err);
}

// The Display file's name on a Command file, read as the register of the
// run's files learnt it when the Command file was read
// (command_file::display_file_name): the "display file" statement's, else
// the Command file's root with ".dis"; refused when neither is there. The
// statement is taken here as every single statement is: a repeat, or one
// without a name after "=", is refused. The name is entered in the register
// as the Display file the run makes.
std::string cmf_display_name(krcm_t& cm, std::string& err) {
  const command_file::CmfStem stem = command_file::cmf_stem();
  const command_file::DisplayName display = command_file::display_file_name(cm, stem, err);
  if (!iserr(err)) command_file::statement_value("display file =", 'c', 4, 512, cm, err);
  if (!iserr(err)) command_file::refuse_given_name(display.name, "the Display file", err);
  if (iserr(err)) {
    back();
    return "";
  }
  if (!display.found && stem.has == 0) {
    refuse_unnamed_display(err);
    return "";
  }
  name_file("display", Role::display, "Display", display.name.name, false, kName, err);
  return iserr(err) ? "" : display.name.name;
}

// The Display file just opened on unit: its flags, its own name and the
// creation information written into it, its record width. A step of its
// callers, which write the traceback line of a failure.
void display_opened(int unit, int page_width, const std::string& progid, std::string& err) {
  fxlg1.w[command_file::kLgDisplay] = fxlg1.w[command_file::kLgDisplayInUse] = 1;
  kriefn(unit, unit, "This Display file is", err);
  if (!iserr(err)) wrcref(unit, progid, "print", err);
  if (iserr(err)) return;
  int u = unit;
  krunit("w" + std::to_string(page_width), u, err);
}

// The Display file. Its name asked at the terminal is entered in the
// register of the run's files at once (a log, SIF or Report file named
// before under that name is refused then, and never made), and the file is
// created only once the data files are named and checked against it
// (open_display): a name that turns out to be an input's is refused before
// that input is lost. Its Report line and
// count are written now, in their place before the data files'.
void display_file(int cmf, NonDataPlan& plan, krcm_t& cm, RunFiles& rf, std::string& err) {
  const int unit = fxun1.w[kUnDisplay];
  int ok = 0;
  if (cmf == 0) {
    krto1(" Name of the Display file \\n%s", " ------------------------", 0, err);
    if (iserr(err)) return back();
    // Not essential to the run's start: a name no file can have (or a blank
    // one) is asked again in recovery mode; giving up leaves ok 0. A name
    // that is a file of the run is refused, as on the Command file: that
    // ends the run.
    bool refused = false;
    const NameCheck check = noting_refusal(
        [&](std::string_view typed, std::string& e) {
          check_name("display", Role::display, "Display", typed, false, kName, e);
        },
        refused);
    std::string actual(512, ' ');
    asknew(check, actual, ok, err);
    if (refused) return;
    if (iserr(err)) return back();
    if (ok == 0) return fail("E-Display file not opened", err);
    rf.dsp = std::string(kr::rtrim(actual));
    name_file("display", Role::display, "Display", rf.dsp, false, kName, err);
    if (iserr(err)) return;
    rf.dsp_pending = 1;
    int rpt = 0, rptunit = -1;
    krrpt(rpt, rptunit, err);
    if (iserr(err)) return back();
    if (rpt != 0) krtowe('f', rptunit, 'a', "display file = " + rf.dsp);
    niouf.count += 1;
    return;
  }
  const std::string name = cmf_display_name(cm, err);
  if (iserr(err)) return;
  int recl = 0;
  opsfpn(unit, name, "new", "formatted", plan.page_width, recl, ok, err);
  if (iserr(err)) return back();
  rf.dsp = name;
  if (ok != 0) kriefn(0, unit, "Display file is", err);
  if (iserr(err)) return back();
  if (ok == 0) return fail("E-Display file not opened", err);
  file_made("display");
  display_opened(unit, plan.page_width, plan.progid, err);
  if (!iserr(err)) krfnrp("display file", unit, err);
  if (iserr(err)) return back();
  niouf.count += 1;
}

// The terminal-data, Assert Fail and work files.
void work_files(int simulation, const std::string& root, const std::string& sroot, const SolutionMethod& sm,
                NonDataPlan& plan, RunFiles& rf, std::string& err) {
  int ok = 0;
  std::string rdt;
  if (simulation != 0) {
    rdt = sroot + ".rdt";
    open_work(rdti.unit, rdt, "E-Unable to open RDT file", ok, err);
    if (iserr(err)) return;
  } else {
    ok = open_temporary(rdti.unit, ".rdt", fio::Form::unformatted, rdt);
  }
  if (ok == 0) return fail("E-Unable to open RDT file", err);
  rdti.opened = 1;
  if (plan.model_has_assertions != 0) {
    reserve("ASFLUN", assert_file.unit, err);
    if (iserr(err)) return back();
    std::string stem = rdt;
    kromsf(stem, ".rdt", err);
    if (iserr(err)) return back();
    stem = std::string(kr::rtrim(stem));
    if (stem.size() > 496) stem.resize(496);
    const std::string name = stem + "-assert-fail.har";
    if (simulation != 0) {
      opflpn(assert_file.unit, name, "new", "header", ok, err);
      if (iserr(err)) return back();
    } else {
      // Beside a temporary file, the name is the run's own only when it is
      // created here.
      fio::OpenSpec spec;
      spec.name = name;
      spec.form = fio::Form::unformatted;
      spec.status = "new";
      const int rc = fio::open(assert_file.unit, spec);
      ok = rc == 0 ? 1 : 0;
      report_not_created(name, rc);
    }
    if (ok == 0) return fail("E-Unable to open Assert Fail file", err);
    assert_file.open = 1;
    assert_file.name = kr::pad(name, 512);
  }
  const std::string method(kr::rtrim(sm.method));
  if (method == "gragg" || method == "midpt") {
    int mmrdr = 0;
    krbnf1("mmrdr", mmrdr, err);
    if (iserr(err)) return back();
    // Direct access, records of mmrdr reals; created like the other work
    // files, so that an existing file of the name is never removed.
    if (mmrdr < 1 || mmrdr > 0x1fffffff) return internal("E-Unexpected record length", err);
    rf.dwk = sroot + ".dwk";
    fio::OpenSpec spec;
    spec.form = fio::Form::direct;
    spec.recl = 4 * mmrdr;
    open_work(fxun1.w[kUnDwk], rf.dwk, "E-Unable to open DWK file", ok, err, spec);
    if (iserr(err)) return;
    fxlg1.w[command_file::kLgDwk] = 1;
  }
  if (sm.subintervals >= 2 || sm.automatic_accuracy != 0 || command_file::newtrptlog.w[command_file::kNewtReportEnd] != 0) {
    std::string iwk = sroot + ".iwk";
    open_work(fxun1.w[kUnIwk], iwk, "E-Unable to open IWK file", ok, err);
    if (iserr(err)) return;
    fxlg1.w[command_file::kLgIwk] = 1;
  }
  if (plan.model_has_equations != 0) {
    if (plan.l9 != 0 || (sm.automatic_accuracy != 0 && !debug_on(kDebugNoAccuracyEwk))) {
      std::string priv;
      open_work(fxun1.w[kUnEwk], rf.ewk, "", fxlg1.w[command_file::kLgEwk], priv);
      if (fxlg1.w[command_file::kLgEwk] == 0) return internal("E-EWK file not opened", err);
    }
    if (e2wk.wanted != 0) {
      std::string name;
      if (!root.empty()) {
        name = root + ".e2k";
        std::string priv;
        open_work(e2wk.unit, name, "", e2wk.opened, priv);
      } else {
        e2wk.opened = open_temporary(e2wk.unit, ".e2k", fio::Form::unformatted, name);
      }
      if (e2wk.opened == 0) return internal("E-E2K file not opened", err);
    }
  }
}

// The memory-sharing work files.
void memory_sharing(int simulation, const std::string& sroot, const SolutionMethod& sm, NonDataPlan& plan,
                    RunFiles& rf, std::string& err) {
  tables::fxmemwf_t& m = tables::fxmemwf;
  const int neweq = plan.new_equations_file;
  if (neweq == 0 && simulation == 0 && (m.coefshare != 0 || m.master != 0)) {
    krto1("\\n [Memory sharing not relevant since not doing %t.]", "simulation or saving Equations file", 0, err);
    if (iserr(err)) return back();
    m.coefshare = m.master = 0;
  }
  if (m.master != 0 && simulation != 0 && neweq != 0) {
    krtog('t', 0, "\\n \\%\\% When sharing memory, cannot save an %t", "\\n  and do a simulation on the same run. \\n %t.",
          "\\x", "Equations file", "Please choose one or the other", "", 0, 0, 0.0f, 0.0f, err);
    if (iserr(err)) return back();
    return fail("E-Sharing memory. Do sim or save Eq file (not both)", err);
  }
  if ((m.master != 0 || m.coefshare != 0) && rf.usoebc != 0) {
    krto1("\\n \\%\\% Cannot share memory when use %t.", "existing Eq and BCV files", 0, err);
    if (iserr(err)) return back();
    return fail("E-Sharing memory not compatible with old EQ,BCV files", err);
  }
  m.share3 = m.master;
  m.share4 = plan.caller == "fx" ? m.master : 0;
  const bool sim = m.master != 0 && simulation != 0;
  const bool accurate = sim && (sm.automatic_accuracy != 0 || sm.subintervals >= 2);
  struct Group {
    tables::memgroup_t& g;
    bool use;
    const char* desc;
    const char* suffix;
    const char* errtext;
  };
  const Group groups[] = {
      {m.fga, accurate, "FGAWUN", ".fak", "E-Unable to open FGA work file"},
      {m.mv, accurate, "MVWKUN", ".mvk", "E-Unable to open MV work file"},
      {m.sol1, sim, "SL1WKU", ".s1k", "E-Unable to open SOL1 work file"},
      {m.mstsol, sim, "MSTSLK", ".msk", "E-Unable to open MSTSOL work file"},
      {m.sim, sim, "SIMWK ", ".smk", "E-Unable to open Simulation work file"},
  };
  for (const Group& gr : groups) {
    gr.g.share = gr.use ? 1 : 0;
    gr.g.open = 0;
    if (!gr.use) continue;
    reserve(gr.desc, gr.g.unit, err);
    if (iserr(err)) return back();
    std::string name = sroot + gr.suffix;
    int ok = 0;
    open_work(gr.g.unit, name, gr.errtext, ok, err);
    if (iserr(err)) return;
    gr.g.file = kr::pad(name, 512);
    gr.g.open = 1;
  }
  rf.cdk = simulation != 0 ? sroot + ".cdk" : "";
}

// "complementarity do_acc_run = no ;" (no_accurate_run) leaves out the
// accurate run of the complementarities: refused unless the run does a
// single multi-step Euler solve over one subinterval without automatic
// accuracy (sm as settled for the run).
void check_accurate_run(int no_accurate_run, const SolutionMethod& sm, std::string& err) {
  if (no_accurate_run == 0 ||
      (sm.NMSTSL == 1 && kr::rtrim(sm.method) == "euler" && sm.subintervals == 1 && sm.automatic_accuracy == 0))
    return;
  krtog('t', 0, "\\n \"complementarity do_acc_run = no ;\" is only allowed\\n%t",
        "\\n  subinterval without automatic accuracy. Since this\\n%t", "\\n [See section 16.5.6 of KRD-3.]\\n",
        "  if are doing single multi-step Euler solve over one", "  not the case here, will not continue.", "", 0, 0,
        0.0f, 0.0f, err);
  if (iserr(err)) return back();
  fail("E-Problem setting up not to do accurate run", err);
}

// What fxondf reads of a Command file and may refuse, for a run without a
// simulation, read by its own readings in its order; the statements are
// taken here as fxondf takes them, the caller keeping them unprocessed. The
// Display file's name is returned (blank: none).
std::string nondata_look(const NonDataPlan& plan, krcm_t& cm, std::string& err) {
  // A file the run makes, tried: one that cannot be made fails with the
  // messages of its opening and the step's refusal, before any earlier
  // output is replaced.
  auto tried = [&](const std::string& name, NewFile what, std::string_view refusal) {
    int ok = 0;
    krtnew(name, what, ok, err);
    if (iserr(err)) back();
    if (!iserr(err) && ok == 0) fail(refusal, err);
    return !iserr(err);
  };
  // The solution method: of its statements only this one is read.
  initial_range_test(cm, err);
  if (iserr(err)) return "";
  // The CVL file, entered where the run makes it.
  const command_file::CmfStem stem = command_file::cmf_stem();
  const command_file::NameStatement cvl = command_file::take_name_statement(kCvlStatement, 4, stem, cm, err);
  if (!iserr(err) && cvl.found) command_file::take_yes_no(system_coefficients_statement("cvl"), cm, err);
  if (iserr(err)) {
    back();
    return "";
  }
  if (cvl.found) {
    const std::string name = cvl_file_name(cvl, stem, err);
    if (!iserr(err)) enter_cvl(name, err);
    if (iserr(err) || !tried(name, NewFile::binary, "E-Unable to open CVL file")) return "";
  }
  std::string display;
  if (plan.model_has_displays != 0) {
    display = cmf_display_name(cm, err);
    if (iserr(err) || !tried(display, NewFile::stream, "E-Display file not opened")) return "";
  }
  // Without a simulation there is no solution method (fxondf_method leaves
  // it blank), so the accurate run cannot be left out.
  check_accurate_run(plan.no_accurate_run, SolutionMethod{}, err);
  return iserr(err) ? "" : display;
}

}  // namespace

void fxondf(NonDataPlan& plan, SolutionMethod& sm, const SolutionOverrides& cl, int& nwt, krcm_t& cm, RunFiles& rf,
            std::string& err) {
  // A unit for every file of the step, reserved before anything else.
  struct Reservation {
    const char* desc;
    int* unit;
  };
  fxun1.w[kUnNone2] = fxun1.w[kUnNone4] = -1;
  const Reservation reservations[] = {
      {"EQSUN ", &fxun1.w[kUnEquations]},
      {"DSPUN ", &fxun1.w[kUnDisplay]},
      {"BCVUN ", &fxun1.w[kUnBcv]},
      {"CWKUN ", &fxun1.w[kUnCwk]},
      {"SWKUN ", &fxun1.w[kUnSwk]},
      {"PWKUN ", &fxun1.w[kUnPwk]},
      {"SLNUN ", &fxun1.w[kUnSolution]},
      {"DWKUN ", &fxun1.w[kUnDwk]},
      {"IWKUN ", &fxun1.w[kUnIwk]},
      {"SLXUN ", &fxun1.w[kUnExtrapolationAccuracy]},
      {"EWKUN ", &fxun1.w[kUnEwk]},
      {"UWUN  ", &fxun1.w[kUnUwk]},
      {"ENVUN ", &fxun1.w[kUnEnvironment]},
      {"SHUN  ", &fxun1.w[kUnSh]},
      {"UXUN1 ", &fxun1.w[kUnUx1]},
      {"UXUN2 ", &fxun1.w[kUnUx2]},
      {"UXUN3 ", &fxun1.w[kUnUx3]},
      {"UXUN4 ", &fxun1.w[kUnUx4]},
      {"RDTUN ", &rdti.unit},
      {"E2KUN ", &e2wk.unit},
      {"PNSUN ", &fxun1.w[kUnPn]},
      {"ENSUN ", &fxun1.w[kUnEn]},
      {"SBTUN ", &fxun1.w[kUnSbt]},
  };
  for (const Reservation& r : reservations) {
    reserve(r.desc, *r.unit, err);
    if (iserr(err)) return back();
  }
  const std::string root = cmroot(krbas1.cmffn);
  niouf.count = 0;
  services::reset_to_start(rf);
  if (plan.eq_style.empty()) plan.eq_style = model_file_style();
  if (plan.sol_style.empty()) plan.sol_style = model_file_style();

  fxondf_method(plan.simulation_requested, sm, cl, nwt, cm, err);
  if (iserr(err)) return;
  int cmf = 0;
  krcmdf(cmf, err);
  if (iserr(err)) return back();
  const int simulation = plan.simulation_requested;

  // The Equations and BCV files.
  if (plan.model_has_equations != 0) {
    eqbcv_files(plan, cmf, root, cm, rf, err);
    if (iserr(err)) return;
    if (plan.new_equations_file != 0 && !rf.eq.empty()) {
      std::string stem = rf.eq;
      if (stem.size() <= 4) return internal("E-EWK length error", err);
      rf.ewk = stem.substr(0, stem.size() - 4) + ".ewk";
    }
    if (rf.usoebc == 0 && plan.new_equations_file != 0 && fxlg1.w[command_file::kLgEquations] != 0)
      equations_identity(fxun1.w[kUnEquations], plan.eq_style, plan.progid, err);
    if (!iserr(err) && rf.usoebc == 0 && plan.can_simulate != 0 && fxlg1.w[command_file::kLgBcv] != 0)
      bcv_identity(fxun1.w[kUnBcv], plan.progid, err);
    if (iserr(err)) return;
  }
  std::string sroot, stamp(40, ' ');
  if (simulation != 0) {
    solution_file(root, cmf, cm, rf, err);
    if (iserr(err)) return;
    sroot = rf.sln.size() > 4 ? rf.sln.substr(0, rf.sln.size() - 4) : rf.sln;
    solution_identity(fxun1.w[kUnSolution], plan.sol_style, plan.progid, stamp, err);
    if (iserr(err)) return;
  }
  coefficient_files(simulation, cmf, root, sroot, stamp, cl, plan, cm, rf, err);
  if (iserr(err)) return;
  if (simulation != 0) {
    simulation_files(cmf, sroot, sm, plan, cm, rf, err);
    if (iserr(err)) return;
  }
  if (plan.model_has_displays != 0 && rf.usoebc == 0) {
    display_file(cmf, plan, cm, rf, err);
    if (iserr(err)) return;
  }
  krsefo(0);
  work_files(simulation, root, sroot, sm, plan, rf, err);
  krsefo(1);
  if (iserr(err)) return;

  // The existing-Equations/BCV switch, the subintervals, and the SVI file
  // refused with existing Equations/BCV files.
  fxlg1.w[command_file::kLgEquationsComplete] = rf.usoebc;
  if (sm.extrapolate == 0 && kr::rtrim(sm.method) != "path") sm.subintervals = 1;
  if (rf.usoebc != 0 && plan.wrsvi != 0) {
    krto1("\\n \\%\\% Writing SVI file is not allowed when %s.", "using existing Equations/BCV files", 0, err);
    if (iserr(err)) return back();
    return fail("E-WRSVI,USOEBC incompatible", err);
  }
  // The subtotal work files.
  if (plan.nsubto >= 1) {
    int ok = 0;
    if (sm.automatic_accuracy != 0 || sm.subintervals >= 2) {
      std::string pn = sroot + ".pn0";
      open_work(fxun1.w[kUnPn], pn, "E-Unable to open PN work file", ok, err);
      if (iserr(err)) return;
      fxlg1.w[command_file::kLgPn] = 1;
    }
    std::string en = sroot + ".en0";
    open_work(fxun1.w[kUnEn], en, "E-Unable to open EN work file", ok, err);
    if (iserr(err)) return;
    fxlg1.w[command_file::kLgEn] = 1;
  }
  // The AAL file, created now and written by the accuracy summaries.
  fxaal.in_use = 0;
  fxaal.name = std::string(512, ' ');
  if (sm.automatic_accuracy != 0 && simulation != 0) {
    fxaal.in_use = 1;
    rf.aal = sroot + ".aal";
    fxaal.name = kr::pad(rf.aal, 512);
    int unit = 0, ok = 0;
    reserve("AA1UN ", unit, err);
    if (iserr(err)) return back();
    opflpn(unit, rf.aal, "new", "formatted", ok, err);
    if (iserr(err)) return back();
    if (ok == 0) return fail("E-Could not open AAL file", err);
    clseq(unit, "keep", err);
    if (!iserr(err)) krunit("end", unit, err);
    if (iserr(err)) return back();
  }
  check_accurate_run(plan.no_accurate_run, sm, err);
  if (iserr(err)) return;
  memory_sharing(simulation, sroot, sm, plan, rf, err);
  if (iserr(err)) return;
  // The Current Step Subtotals file.
  rf.css_open = 0;
  rf.css_unit = 0;
  if (plan.complementarity != 0 && simulation != 0) {
    reserve("CSTSUN", rf.css_unit, err);
    if (iserr(err)) return back();
    int ok = 0;
    std::string css = sroot + ".css";
    open_work(rf.css_unit, css, "E-Unable to open Current Step Subtotals work file", ok, err);
    if (iserr(err)) return;
    rf.css_open = 1;
  }
}

std::string nondata_ahead(const NonDataPlan& plan, krcm_t& cm, std::string& err) {
  int cmf = 0;
  krcmdf(cmf, err);
  if (iserr(err)) {
    back();
    return "";
  }
  if (cmf == 0) return "";
  // Only a look: the statements stay unprocessed for fxondf.
  kr::Vec1<int> marks;
  try {
    marks = cm.cmst;
  } catch (const std::bad_alloc&) {
    alloc_failed(kStatNoMemory, kName, err);
    return "";
  }
  std::string display = nondata_look(plan, cm, err);
  cm.cmst = std::move(marks);
  return display;
}

void open_display(int page_width, const std::string& progid, RunFiles& rf, std::string& err) {
  if (rf.dsp_pending == 0) return;
  const int unit = fxun1.w[kUnDisplay];
  int ok = 0, recl = 0;
  check_before_making("display", kName, err);
  if (iserr(err)) return;
  opsfpn(unit, rf.dsp, "new", "formatted", page_width, recl, ok, err);
  if (iserr(err)) return back();
  if (ok == 0) return fail("E-Display file not opened", err);
  file_made("display");
  rf.dsp_pending = 0;
  display_opened(unit, page_width, progid, err);
  if (iserr(err)) back();
}

}  // namespace run_files
