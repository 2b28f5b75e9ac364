// The run set-up: the model's tables read from the Auxiliary files, the
// set elements, what the run will do (reported, and refused when nothing),
// the non-data and data files opened, and the start values of the passes.
#include "driver/main_program.h"

#include "command_file/comptol.h"
#include "command_file/fxsnz.h"
#include "command_file/progopts.h"
#include "driver/verdicts.h"
#include "extra_statements/pass.h"
#include "lifecycle/logfile.h"
#include "lifecycle/newfiles.h"
#include "lifecycle/register.h"
#include "run_files/axt_tables.h"
#include "run_files/datafiles.h"
#include "run_files/elements.h"
#include "run_files/filenames.h"
#include "run_files/nondata.h"
#include "services/debugopt.h"
#include "services/errors.h"
#include "services/message.h"
#include "services/run_state.h"
#include "services/settings.h"
#include "services/words.h"
#include "tables/fxmnz.h"
#include "tables/krcm.h"
#include "tables/pvinc1.h"
#include "tables/pvinc5.h"
#include "tables/stores.h"

namespace driver {

using namespace services;
using enum run_files::AxFlag;
using enum command_file::Fxlg1Word;

namespace {

bool failed(const std::string& err) { return iserr(err); }

// The model's tables from the Auxiliary Table file, after the creation
// times of both files and of the program have been compared.
Exit model_tables(const ProgramEntry& entry) {
  auto& m = fxmain;
  std::string& err = m.err;
  const int axtun = run_files::fxaxf.axtun;
  krseha("off", err);
  if (failed(err)) return Exit::callee;
  if (!debug_on(kDebugSkipAuxTimeCheck)) {
    run_files::fxcaxd(m.caller, m.ax.dtxt, m.axt_time, axtun, kr::pad(entry.created, 40), err);
    if (failed(err)) return Exit::callee;
  }
  int tpcr = 0;
  if (m.ax.NUMCS > 0) run_files::rdtpcr(axtun, tpcr, err);
  if (!failed(err)) tables::alcsvr(tpcr < 1 ? 1 : tpcr, err);
  std::string time_text;
  if (!failed(err)) run_files::fxrxt1(axtun, m.caller, time_text, m.ax, err);
  if (!failed(err) && (m.ax.L[kAxEquations] || m.ax.NUMVC > 0)) run_files::fxrxt2(axtun, m.caller, m.ax, err);
  if (!failed(err) && m.ax.NUMCP > 0) command_file::fxcpbt(m.opt.cmf, tables::krcm, err);
  auto& p5 = tables::pvinc5;
  if (!failed(err)) run_files::fxrfe(axtun, p5.MMNST, p5.NUMST, p5.stelst, p5.elad, p5.szub, m.el2un, err);
  if (!failed(err)) krseha("on", err);
  return failed(err) ? Exit::callee : Exit::none;
}

// The extra statements of the Command file: checked, entered in the model's
// tables and written to the EXS work file, which the passes read back. The
// counts they raise are those the run plan reads.
Exit extra_statements_step() {
  auto& m = fxmain;
  std::string& err = m.err;
  auto& open = command_file::fxlg1.w[kLgExs];
  open = 0;
  extra_statements::exsrun.has_records = false;
  if (m.opt.cmf == 0) return Exit::none;
  bool opened = false;
  int ndisp = m.ax.NUMDS;
  extra_statements::fxpeac(run_files::fxun1.w[run_files::kUnExs], opened, extra_statements::exsrun.has_records,
                           m.ax.L[kAxExtraStatements], tables::krcm, m.el2un, ndisp, err);
  open = opened ? 1 : 0;
  if (failed(err)) return Exit::callee;
  auto& h = m.ax;
  const auto& p5 = tables::pvinc5;
  h.NUMDS = ndisp;
  h.NUMWR = p5.NUMWR;
  h.NUMTR = p5.NUMTR;
  h.NUMFL = p5.NUMFL;
  if (h.NUMDS > h.NUMDS0) h.L[kAxDisplays] = true;
  if (h.NUMWR > h.NUMWR0 || h.NUMTR > h.NUMTR0) h.L[kAxWrites] = true;
  return Exit::none;
}

// What the run will do, the banner and the list of its actions.
Exit plan_step() {
  auto& m = fxmain;
  std::string& err = m.err;
  const auto& h = m.ax;
  auto& p5 = tables::pvinc5;
  auto& f = m.flags;
  services::reset_to_start(f);
  f.equations = h.L[kAxEquations];
  f.displays = h.L[kAxDisplays];
  f.writes = h.L[kAxWrites];
  f.simulation = h.L[kAxCondensed];
  f.updates = h.L[kAxUpdates];
  f.assertions = h.L[kAxAssertions];
  const run_files::PlanOptions o = plan_options(m.opt);
  auto& c = m.counts;
  c.numds = h.NUMDS;
  c.numds0 = h.NUMDS0;
  c.ds_todo = h.DSTODO;
  c.numwr = h.NUMWR;
  c.numwr0 = h.NUMWR0;
  c.wr_todo = h.WRTODO;
  c.numas = h.NUMAS;
  c.numas0 = h.NUMAS0;
  c.as_todo = h.ASTODO;
  c.numtr = h.NUMTR;
  run_files::fxpop(f, h.NUMCP > 0, o, c, err);
  if (!failed(err)) run_files::fxmels(p5.MMNST, p5.NUMST, p5.stelst, err);
  if (failed(err)) return Exit::callee;

  m.closure = m.shocks = m.shock_levels = 0;
  if (m.opt.cmf != 0 && f.simulation) run_files::fxclos(m.closure, m.shocks, m.shock_levels, tables::krcm, err);
  if (!failed(err)) run_files::fxcsbt(m.opt.cmf, f.simulation, tables::krcm, m.nsubto, err);
  if (failed(err)) return Exit::callee;
  // The approximate run of a complementarity model as a subtotal.
  char letter = ' ';
  const char opt_letter = m.ro.cp_approx_subtotal;
  if (m.cpflag == 0 || m.ro.cp_subtotals_approx == 0 || opt_letter == 'n') {
    letter = ' ';
  } else if (opt_letter != ' ') {
    letter = opt_letter;
  } else if (m.nsubto > 0 && m.ro.cp_approx_run != 0) {
    letter = 'f';
    krto("\\n (Approximate solution will be first subtotal.)", err);
    if (failed(err)) return Exit::callee;
  }
  m.approx_subtotal = letter;
  if (letter != ' ') ++m.nsubto;
  p5.NSUBTO = m.nsubto;

  if (!f.equations) m.ax.NEQFIL = 0;
  if (!f.displays) c.ds_todo = 0;
  if (!f.writes) c.wr_todo = 0;
  if (!f.assertions) c.as_todo = 0;

  krtog('t', 0, "\\n++++++++++++++++++++++++++++++++++++++++++++++++++",
        "\\n This program was written by the KORIMAT program FENRO ", "\\n as described in the Information file\\n '%t'",
        h.infofile, "", "", 0, 0, 0.0f, 0.0f, err);
  if (!failed(err)) krto("\\n This run of the FENRO-generated program", err);
  if (failed(err)) return Exit::callee;
  run_files::fbcdpd(0, m.ax.NEQFIL, h.NEQCMP, h.NUMEQ, c.ds_todo, c.wr_todo, c.as_todo, c.numtr, h.L[kAxEquationsFile],
                    f.simulation, m.closure == 0, err);
  if (failed(err)) return Exit::callee;
  krto("\\n++++++++++++++++++++++++++++++++++++++++++++++++++", err);
  return failed(err) ? Exit::callee : Exit::none;
}

// What the naming of the non-data files is told.
run_files::NonDataPlan nondata_plan(const ProgramEntry& entry) {
  const auto& m = fxmain;
  run_files::NonDataPlan plan;
  plan.model_has_equations = m.flags.equations;
  plan.model_has_displays = m.flags.displays;
  plan.model_has_assertions = m.flags.assertions;
  plan.simulation_requested = m.flags.simulation;
  plan.can_simulate = m.simulation0;
  plan.new_equations_file = m.flags.equations && m.ax.NEQFIL > 0;
  plan.nsubto = m.nsubto;
  plan.complementarity = m.ax.NUMCP > 0;
  plan.l9 = m.ax.L[kAxLowMemory9];
  plan.no_accurate_run = m.ro.cp_skip_acc_run;
  plan.progid = kr::pad(entry.identification, 70);
  plan.page_width = m.opt.page_width;
  plan.caller = m.caller;
  plan.eq_style = m.eq_style;
  plan.sol_style = m.sol_style;
  return plan;
}

// The solution method and the non-data files.
Exit nondata_step(const ProgramEntry& entry) {
  auto& m = fxmain;
  std::string& err = m.err;
  run_files::NonDataPlan plan = nondata_plan(entry);
  const run_files::SolutionOverrides cl = solution_overrides(m.cl);
  run_files::fxondf(plan, m.sm, cl, m.opt.nwt, tables::krcm, m.files, err);
  return failed(err) ? Exit::callee : Exit::none;
}

// Post-simulation statements are done only with a simulation that writes
// updated data.
Exit postsim_step() {
  auto& m = fxmain;
  std::string& err = m.err;
  auto& ps = tables::psimmod1;
  const auto& p5 = tables::pvinc5;
  ps.postsim_statements = false;
  for (int i = 1; i <= p5.NUMIG; ++i)
    if (p5.igpostsim(i) == 'y') ps.postsim_statements = true;
  auto ignored = [&](std::string_view why_line, std::string_view text) {
    krtog('t', 0, "\\n %s", why_line, "\\n     statements will be ignored.", "%%WARNING. ", "", "", 0, 0, 0.0f, 0.0f,
          err);
    if (failed(err)) return false;
    int one = 1;
    krwrn("in", one);
    err = std::string(text);
    ps.postsim_statements = false;
    return true;
  };
  if (ps.postsim_statements && !m.simulation0) {
    if (!ignored("\\n    There are no EQUATIONs or UPDATEs so the postsim",
                 "W-Postsim actions will be ignored (no Eq etc)"))
      return Exit::callee;
  } else if (ps.postsim_statements && !m.flags.simulation) {
    if (!ignored("\\n    Are not doing a simulation so the postsim", "W-Postsim actions will be ignored (not doing sim)"))
      return Exit::callee;
  }
  ps.do_postsim = ps.postsim_statements;
  if (m.flags.simulation && ps.do_postsim && !m.flags.final_updates) {
    krto2("\\n \\%\\% Cannot do postsim statements since you are %t.",
          "  [Remove \"nud = yes ;\" from your Command file if %t.]", "not writing updated data", "it is there", 0, 0,
          err);
    if (failed(err)) return Exit::callee;
    seterr(err, "E-Must do updated data for postsim statements");
    return Exit::own;
  }
  if (m.cl.nps) {
    m.ro.skip_postsim = 1;
    krto("[Postsim processing suppressed (from command line)]", err);
    if (failed(err)) return Exit::callee;
  }
  if (m.ro.skip_postsim != 0) ps.do_postsim = false;
  if (ps.do_postsim) ps.postsim_values_needed = ps.postsim_pass2 = ps.postsim_pass3 = true;
  return Exit::none;
}

// The Newton variable "$del_Newton" of a model with equations.
Exit newton_step() {
  auto& m = fxmain;
  std::string& err = m.err;
  m.newton_found = 0;
  m.newton_var = -1;
  if (!m.flags.equations) return Exit::none;
  const auto& p1 = tables::pvinc1;
  int found = 0, index = 0;
  gicfd("$del_Newton", int(p1.vcnam.size()), p1.vcnam, 1, p1.NUMVC, found, index, err);
  if (failed(err)) return Exit::callee;
  if (found == 1) {
    m.newton_found = 1;
    m.newton_var = index;
    return Exit::none;
  }
  if (command_file::newtl.w[command_file::kNewtlInUse] != 0) {
    krto2("\\n \\%\\% The Newton variable \"$del_Newton\" is not %s.",
          "\\n   Did you use option NWT when you ran FENRO?\\n%s", "in the model",
          "   [See section 7.5 of KRD-3 for more details.]", 0, 0, err);
    if (failed(err)) return Exit::callee;
    seterr(err, "E-Newton variable not found");
    return Exit::own;
  }
  command_file::newtl.w[command_file::kNewtlInUse] = 0;
  command_file::newtrptlog.set_all(0);
  return Exit::none;
}

// What the naming of the data files is told.
run_files::DataFilePlan data_plan(const ProgramEntry& entry) {
  const auto& m = fxmain;
  run_files::DataFilePlan plan;
  plan.model_updates = m.ax.L[kAxUpdates];
  plan.final_updates = m.flags.final_updates;
  plan.writes_done = m.flags.writes;
  plan.simulation_requested = m.flags.simulation;
  plan.usoebc = m.files.usoebc;
  plan.method = std::string(kr::rtrim(m.sm.method));
  plan.step_counts.assign(m.sm.step_counts.begin(), m.sm.step_counts.end());
  if (plan.step_counts.empty()) plan.step_counts = {1};
  plan.nmstsl = m.sm.NMSTSL;
  plan.subintervals = m.sm.subintervals;
  plan.automatic_accuracy = m.sm.automatic_accuracy;
  plan.progid = kr::pad(entry.identification, 70);
  // The Display file open, or named and waiting to be created.
  if (command_file::fxlg1.w[kLgDisplay] != 0 || m.files.dsp_pending != 0) plan.display = m.files.dsp;
  plan.display_pending = m.files.dsp_pending;
  return plan;
}

// The names of the data files known before any is opened, checked before
// the first of them is created: before the non-data files too when the
// model has no equations, after a look at what their naming takes of the
// Command file (the Display file among them); with equations, whether
// existing Equations and BCV files stand in for the data is known only once
// the non-data files are named, so the check waits for them.
Exit names_step(const ProgramEntry& entry) {
  auto& m = fxmain;
  std::string& err = m.err;
  run_files::DataFilePlan plan = data_plan(entry);
  if (!m.flags.equations) {
    plan.display = run_files::nondata_ahead(nondata_plan(entry), tables::krcm, err);
    if (failed(err)) return Exit::callee;
  }
  run_files::check_data_names(plan, err);
  if (failed(err)) return Exit::callee;
  // The "start with" statements (the first sizes of the matrix store),
  // taken here so that a refusal comes before any output is made.
  auto& st = m.start_mmnz;
  command_file::fxsnz(m.caller, m.opt.ma48 != 0, st[0], st[1], st[2], tables::krcm, err);
  if (failed(err)) return Exit::callee;
  // With a Command file every name it gives is known and looked at by now:
  // a log, SIF or Report file named before is checked against them all and
  // made, before the first output.
  if (m.opt.cmf != 0) lifecycle::create_named_files(err);
  return failed(err) ? Exit::callee : Exit::none;
}

// The logical data files, and the Display file checked against them; a
// Display file named at the terminal is created only then.
Exit data_files_step(const ProgramEntry& entry) {
  auto& m = fxmain;
  std::string& err = m.err;
  if (m.flags.equations) {
    if (Exit e = names_step(entry); e != Exit::none) return e;
  }
  run_files::DataFilePlan plan = data_plan(entry);
  run_files::fxoadf(plan, err);
  if (failed(err)) return Exit::callee;
  const auto& p5 = tables::pvinc5;
  const std::string dsp(kr::rtrim(m.files.dsp));
  const int display = command_file::fxlg1.w[kLgDisplay] != 0 || m.files.dsp_pending != 0 ? 1 : 0;
  run_files::fxntds(p5.MMNFL, p5.NUMFL, p5.afn, p5.fltyp, p5.fllnam, display, dsp, int(dsp.size()), err);
  if (!failed(err)) run_files::open_display(m.opt.page_width, kr::pad(entry.identification, 70), m.files, err);
  return failed(err) ? Exit::callee : Exit::none;
}

}  // namespace

run_files::PlanOptions plan_options(const command_file::ProgramOptions& opt) {
  run_files::PlanOptions o;
  o.neq = opt.neq != 0;
  o.nds = opt.nds != 0;
  o.nwr = opt.nwr != 0;
  o.nosim = opt.nsm != 0;
  o.nud = opt.nud != 0;
  o.nas = opt.nas != 0;
  o.eaa = opt.eaa;
  return o;
}

run_files::SolutionOverrides solution_overrides(const CommandLineOptions& o) {
  run_files::SolutionOverrides cl;
  cl.aa_given = o.aa;
  cl.figures_given = o.af;
  cl.figures = o.af_value;
  cl.percent_given = o.ap;
  cl.percent = o.ap_value;
  cl.criterion_given = o.ac;
  cl.criterion = o.ac_value;
  cl.method_given = o.meth;
  cl.method = o.meth_value;
  cl.steps_given = o.steps;
  cl.steps = o.steps_value;
  cl.msc_given = o.msc;
  cl.msc = o.msc_value;
  cl.subintervals_given = o.si;
  cl.subintervals = o.si_subintervals;
  cl.udc_given = o.udc;
  return cl;
}

Exit run_setup(const ProgramEntry& entry) {
  auto& m = fxmain;
  std::string& err = m.err;
  if (Exit e = model_tables(entry); e != Exit::none) return e;
  // The data files of the Command file are now known as inputs or outputs.
  run_files::enter_data_roles(err);
  if (failed(err)) return Exit::callee;
  if (Exit e = extra_statements_step(); e != Exit::none) return e;
  auto& p5 = tables::pvinc5;
  run_files::fxtem(p5.MMNST, p5.NUMST, p5.stelst, p5.elad, p5.szub, m.el2un, err);
  if (failed(err)) return Exit::callee;
  if (Exit e = plan_step(); e != Exit::none) return e;
  if (!m.flags.equations) {
    if (Exit e = names_step(entry); e != Exit::none) return e;
  }
  if (Exit e = nondata_step(entry); e != Exit::none) return e;
  // The Display file is named by now when the run makes one: a run without
  // displays, or one that starts from existing Equations and BCV files,
  // makes none, and the one its Command file names is not a file of the run
  // (an input may have that name).
  lifecycle::forget_provisional("display");
  if (Exit e = postsim_step(); e != Exit::none) return e;

  p5.NMSTSL = m.sm.NMSTSL;
  if (m.flags.simulation) {
    krwiacs("i", 0, 0, err);
    if (failed(err)) return Exit::callee;
  }
  if (p5.NUMIG > m.ax.NUMIG0 && m.files.usoebc != 0) {
    krto1("\\n Using existing BCV file is not compatible with\\n%s", "  extra FENRO-like statements on Command file.", 0,
          err);
    if (failed(err)) return Exit::callee;
    seterr(err, "E-BCV and extra statements not compatible");
    return Exit::own;
  }
  if (m.sm.automatic_accuracy != 0) {
    run_files::fxcaa(command_file::newtl.w[command_file::kNewtlInUse], m.ax.L[kAxLowMemory7], 0, m.ax.L[kAxLowMemory9],
                     m.ax.L[kAxLowMemory13], m.flags.final_updates, m.ro.sup, m.ro.ssl, err);
    if (failed(err)) return Exit::callee;
  }
  // Levels results need a simulation and variables with a levels form.
  bool levels = false;
  for (int i = 1; i <= tables::pvinc1.NUMVC; ++i)
    if (tables::pvinc1.vclev(i) != 0) levels = true;
  m.dolevl = m.dolevl != 0 && m.flags.simulation && levels ? 1 : 0;
  if (m.dolevl != 0 && m.files.usoebc != 0) {
    if (m.ro.levels_results != 0) {
      krto1("\\n Levels results will not be available since are\\n%s.",
            " starting from existing Equations and BCV files", 0, err);
      if (failed(err)) return Exit::callee;
    }
    m.dolevl = 0;
  }
  if (!m.flags.simulation) m.cpflag = 0;
  if (Exit e = newton_step(); e != Exit::none) return e;
  if (command_file::newtrptlog.w[command_file::kNewtReportEnd] != 0) tables::psimmod1.postsim_values_needed = true;
  if (Exit e = data_files_step(entry); e != Exit::none) return e;
  // The data files are named: a log, SIF or Report file named before them
  // (without a Command file) is checked against them and made.
  lifecycle::create_named_files(err);
  if (failed(err)) return Exit::callee;

  fxirwa(err);
  if (m.flags.equations)
    for (int i = 1; i <= tables::pvinc1.NUMVC; ++i) tables::pvinc1.smnd(i) = 'y';
  for (int i = 1; i <= tables::pvinc1.NUMRD; ++i) {
    tables::pvinc1.rdtxor(i) = ' ';
    tables::pvinc1.rdlnm(i) = std::string(70, ' ');
  }
  lifecycle::krtlg(m.templog, m.keep_templog, err);
  if (failed(err)) return Exit::callee;
  m.log_reported = 1;

  m.outer_loops = m.flags.equations && m.flags.simulation ? m.sm.NMSTSL + 1 : 1;
  if (!(m.flags.equations || m.flags.simulation)) m.sm.extrapolate = 0;
  if (m.sm.subintervals > 1 && (m.ro.ssl != 'n' || m.ro.sup != 'n')) {
    krto2("\\n \\%\\% Options SSL and SUP (see section 7.7.1 of KRD-3) %t",
          "   allowed when you have more than one subinterval.\\n", "are not", "", 0, 0, err);
    if (failed(err)) return Exit::callee;
    seterr(err, "E-SSL/SUP incompatible with more than one subinterval");
    return Exit::own;
  }
  if (m.sm.NMSTSL == 1) m.ro.ssl = m.ro.sup = 'n';
  if (m.sm.automatic_accuracy != 0) {
    m.sub_length = 1.0 / double(m.sm.subintervals);
    m.sub_start = 0.0;
    m.sub_end = m.sub_length;
  }
  return Exit::none;
}

}  // namespace driver
