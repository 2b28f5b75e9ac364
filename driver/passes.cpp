// The calculation of a run: one subinterval of cycles, each cycle of passes.
// A run without a simulation makes one cycle of two passes: the preliminary
// pass (sets and subsets) and the main pass (reads, formulas, writes,
// displays, transfers).
#include "driver/passes.h"

#include <algorithm>
#include <vector>

#include "command_file/optstmts.h"
#include "command_file/progopts.h"
#include "driver/shocks.h"
#include "driver/simpass.h"
#include "driver/simsetup.h"
#include "extra_statements/execute.h"
#include "extra_statements/pass.h"
#include "engine/frame.h"
#include "engine/plan.h"
#include "engine/sequencer.h"
#include "engine/setexec.h"
#include "engine/setrec.h"
#include "engine/subset.h"
#include "run_files/auxfiles.h"
#include "run_files/closefiles.h"
#include "run_files/datafiles.h"
#include "run_files/filenames.h"
#include "run_files/nondata.h"
#include "services/clock.h"
#include "services/constants.h"
#include "services/debugopt.h"
#include "services/errors.h"
#include "services/files.h"
#include "services/fio.h"
#include "services/message.h"
#include "services/settings.h"
#include "services/stop_signals.h"
#include "tables/pvinc1.h"
#include "tables/pvinc5.h"
#include "tables/sizing.h"
#include "tables/stores.h"

namespace driver {

PassState fxpass;

using services::iserr;
using enum run_files::Fxun1Word;
using enum services::DebugSwitch;

namespace {

bool failed(const std::string& err) { return iserr(err); }

void take_open_files();
void give_open_files(int read_file);

// Set elements read from a file are checked in the strict style unless the
// Command file chose "set elements read style = flexible ;".
bool strict_names() { return fxmain.ro.own_style != 0; }

// The range check of coefficient csno: its next check record on the
// Auxiliary Statement file, tested against the program's values.
void range_check(const ProgramEntry& entry, int csno, std::string& err) {
  if (!entry.values) return services::internal_error("E-No values for a range check", "FXPROG", err);
  engine::fxpcuv("fx", run_files::fxun1.w[kUnAuxStatement], entry.values(csno), fxpass.range, err);
}

// The subset statement of the model, of subset number ssno: its kind (the
// letter on its record) chooses the executor.
void subset_statement(int ssno, std::string& err) {
  auto& p = fxpass;
  const int unit = run_files::fxun1.w[kUnAuxStatement];
  // The kind record and the SUBSET record are read to see the kind, then
  // given back to the executor. A failed read ends as the executor's own
  // read of them would, with its text.
  std::vector<unsigned char> rec;
  if (!engine::read_stmt_record(unit, rec, "E--READ ERROR", "FXNISS", err) ||
      !engine::read_stmt_record(unit, rec, "E--READ ERROR", "FXNISS", err))
    return;
  services::fio::RecReader r(rec);
  r.text(4);
  r.i32();
  const int small = r.i32();
  r.i32();
  const std::string kind = r.text(1);
  services::krbsp(unit, 2, err);
  if (iserr(err)) return;
  if (kind == "C")
    engine::fxssc("fx", unit, false, ssno, small, "SSMP", err);
  else if (kind == "i")
    engine::fxiss("fx", unit, ssno, false, err);
  else {
    take_open_files();
    engine::fxniss("fx", unit, ssno, p.rf, false, err);
    give_open_files(p.rf.file);
  }
}

// The logical files open on the two data units are kept in dfunits, which
// the closing of the data files reads; the executors take them from there
// and hand them back.
void take_open_files() {
  const auto& d = run_files::dfunits;
  auto& p = fxpass;
  p.open.read_file = d.lfnord;
  p.open.write_file = d.lfnowr;
  p.open.write_form = d.lffowr;
  p.rf.file = d.lfnord;
}
void give_open_files(int read_file) {
  auto& d = run_files::dfunits;
  const auto& p = fxpass;
  d.lfnord = read_file;
  d.lfnowr = p.open.write_file;
  d.lffowr = p.open.write_form;
}

// Puts logical file lfn, in the version the pass reads, on the read unit.
void open_for_reading(int lfn, engine::ReadUnit& ru, std::string& err) {
  auto& t = tables::pvinc5;
  const int ver = fxpass.rdfsno;
  run_files::fxcfn(t.MMNFL, t.afn, lfn, ver, err);
  if (iserr(err)) return;
  int current = ru.file;
  run_files::fxcofl(kr::rtrim(t.afn(lfn, ver)), ru.unit, current, ' ', 'r', 'h', lfn, ver, t.afs, 0, err);
  ru.file = current;
  ru.version = ver;
}

engine::RwdPass rwd_pass() {
  const auto& p = fxpass;
  engine::RwdPass r;
  r.fstpas = p.fstpas != 0;
  r.later = p.latpas != 0;
  r.pass = p.kstepa;
  r.last_pass = p.npass;
  r.subint = p.ksint;
  r.nsubint = fxmain.sm.subintervals;
  r.rdver = p.rdfsno;
  r.wrver = p.wrfsno;
  r.report = p.echo != 0;
  return r;
}

void rwd_statement(int& kind, int& stmt, std::string& err) {
  auto& p = fxpass;
  bool iswr = false;
  p.rwd.stunit = run_files::fxun1.w[kUnAuxStatement];
  take_open_files();
  engine::fxscrs("fx", 1, p.rwd, rwd_pass(), p.open, iswr, stmt, err);
  give_open_files(p.open.read_file);
  kind = iswr ? 1 : 0;
}

// The settings of the READ, WRITE and DISPLAY executor for the run.
void rwd_settings() {
  auto& m = fxmain;
  auto& r = fxpass.rwd;
  r.rdunit = run_files::dfunits.rdun;
  r.wrunit = run_files::dfunits.wrun;
  r.dspunit = run_files::fxun1.w[kUnDisplay];
  r.numfl = tables::pvinc5.NUMFL;
  std::string err;
  services::krbnf1("mmrlr", r.ha_rec, err);
  services::krbnf1("mmrdr", r.ow_rec, err);
  r.ter_layout = m.opt.twc;
  r.text_labels = m.opt.nel == 0;
  r.display.width = m.opt.page_width;
  r.display.length = m.opt.page_length;
  r.display.decimals = m.opt.decimals;
  r.display.new_page = m.opt.new_page_each != 0;
  r.display.one_row = m.opt.rows_1d != 0;
  r.display.all_rows = m.opt.doi != 0;
  const auto& c = command_file::fxchel;
  r.check_on_read = {.sets = c.sets, .elements = c.elements, .coefficients = c.coefficients, .exact = c.exact};
  fxpass.rf.unit = run_files::dfunits.rdun;
  fxpass.rf.open_file = open_for_reading;
}

// The action plan of the pass.
void plan(std::string& err) {
  const auto& m = fxmain;
  const auto& p = fxpass;
  engine::PlanInput in;
  in.table_unit = run_files::fxun1.w[kUnAuxTable];
  in.kpass = p.counter;
  in.kmstsl = p.kmstsl;
  in.ksint = p.nsbeg;
  in.writes = m.flags.writes;
  in.displays = m.flags.displays;
  in.assertions = m.flags.assertions;
  in.displays_all_steps = m.opt.dws1 != 0;
  in.writes_all_steps = m.opt.dws2 != 0;
  in.simulation = simulating();
  in.equations = m.flags.equations;
  in.startup_sim = m.flags.eq_without_sim != 0;
  in.other1 = services::debug_on(kDebugDoAllReads);
  in.other2 = m.files.usoebc != 0;
  in.all_n = p.fstpas != 0 && (m.files.wrcvl != 0 || run_files::fxslc1.open != 0 || m.closure != 0);
  in.all_p = p.xpass != 0 && m.files.doudc != 0;
  in.bound_l = tables::pvinc1.NUCS;
  in.all_count = m.files.wrcvl != 0;
  in.levels = m.ro.levels_results != 0 && m.dolevl != 0;
  in.assertions_letter = command_file::fxbas1.assertions;
  in.range_test_initial = m.sm.range_test_initial;
  engine::fxrftd(in, err);
}

// An extra SUBSET or TRANSFER statement, its kind record read. A subset
// with a map (a complement, or sets not intertemporal) is first looked at,
// so that its map gets its place in the store, as a sequencer places the
// maps of the model's subsets; then the dispatcher executes it. A failure
// has the traceback line of this program once, at the end of the run.
void extra_subset_or_transfer(int unit, const std::string& actp, std::string& err) {
  auto& p = fxpass;
  const auto& m = fxmain;
  extra_statements::DeacRun run;
  run.rf = &p.rf;
  run.pvswitch = tables::fxprei.prelim;
  run.units = &run_files::dfunits;
  run.transfer.dowr = m.flags.writes;
  run.transfer.doud = m.flags.final_updates;
  run.transfer.fstpas = p.fstpas != 0;
  run.transfer.echo1 = p.echo != 0;
  // A subset reads its file through the reading unit of the pass; a
  // transfer switches the data units' files itself.
  const bool subset = actp == "ss";
  extra_statements::SubsetSelect sel;
  if (subset) extra_statements::fxrssi(unit, true, sel, err);
  if (failed(err)) return;
  if (subset && (sel.type == 'C' || sel.sttp == 'n'))
    if (!engine::place_map(sel.ssno, sel.small, "FXPROG", err) || failed(err)) return;
  if (subset) take_open_files();
  extra_statements::fxdeac("fx", unit, actp, run, false, p.lstxkd, p.lstxno, err);
  if (subset) give_open_files(p.rf.file);
}

}  // namespace

Exit extra_statements(std::string& err) {
  auto& p = fxpass;
  const int unit = run_files::fxun1.w[kUnExs];
  engine::SeqOwn own;
  for (;;) {
    // Between statements: a stop asked for from outside, or a terminal that
    // refused a line, ends the run here.
    services::safe_point("", err);
    if (failed(err)) return Exit::own;
    p.lstxkd = "??";
    p.lstxno = -4;
    std::vector<unsigned char> rec;
    const int status = services::fio::read_record(unit, rec);
    if (status < 0) {
      services::kreofe(unit, err);
      return Exit::own;
    }
    if (status > 0) {
      services::krrerr(unit, status, err);
      return Exit::own;
    }
    services::fio::RecReader r(rec);
    r.text(4);
    const std::string actp = r.text(2);
    if (actp == "dn") return Exit::none;
    if (actp == "3t") {
      bool iswr = false;
      int wrno = 0;
      p.rwd.stunit = unit;
      take_open_files();
      engine::fxscrs("fx", 1, p.rwd, rwd_pass(), p.open, iswr, wrno, err);
      give_open_files(p.open.read_file);
      if (failed(err)) return Exit::callee;
      p.lstxkd = iswr ? "wr" : "??";
      if (iswr) p.lstxno = wrno;
    } else if (actp == "st") {
      services::krbsp(unit, 1, err);
      if (failed(err)) return Exit::callee;
      int setno = 0;
      take_open_files();
      engine::fxst("fx", unit, setno, p.fstpas != 0, strict_names(), p.rf, err);
      give_open_files(p.rf.file);
      if (failed(err)) return Exit::callee;
      p.lstxno = setno;
      p.lstxkd = "st";
    } else if (actp == "ss" || actp == "tr") {
      extra_subset_or_transfer(unit, actp, err);
      if (failed(err)) return Exit::callee;
    } else {
      services::seterr(err, "E-Unexpected ACTP on extra (EXS) file");
      return Exit::internal;
    }
  }
}

namespace {

// "[CPU for %t is %r seconds.]" to the terminal.
void cpu_line(std::string_view what, float seconds, std::string& err) {
  services::krtog('t', 0, " [CPU for %t is %r seconds.]", "\\x", "\\x", what, "", "", 0, 0, seconds, 0.0f, err);
}

// One pass of the cycle, steps P1 to P36; done false when the cycle ends
// at once.
Exit one_pass(const ProgramEntry& entry, const engine::Executors& ex, bool& done) {
  auto& m = fxmain;
  auto& p = fxpass;
  std::string& err = m.err;
  done = false;
  ++p.counter;
  // Nothing in these programs asks for post-simulation passes, so the flags
  // stay clear and post-simulation pass 2 never starts with its results.
  tables::fxpostsim1.pass1 = tables::fxpostsim1.pass2 = tables::fxpostsim1.pass3 = false;
  if (Exit e = postsim_results(entry); e != Exit::none) return e;
  if (Exit e = debug_listing(); e != Exit::none) return e;
  const bool prelim = p.counter == 0;
  tables::fxprei.prelim = prelim;
  ++p.kstepa;
  const bool sim = simulating();

  if (prelim && m.files.usoebc == 0) {
    auto& c = tables::pvinc1;
    auto& t = tables::pvinc5;
    fxbpre(tables::fxtpri.tprcm, tables::fxtpri.tpicm, c.MMNCS, c.NUMCS, c.cssmch, c.cswkst, c.csnind, c.csdim,
           tables::fxtpsi.tpssmp, t.MMNSS, t.NUMSS, t.ssmpst, err);
    if (failed(err)) return Exit::callee;
  }
  if (prelim) {
    tables::allrcm('p', 1, err);
    if (!failed(err)) tables::allicm('p', 1, err);
    if (!failed(err)) tables::allrcmps('p', 1, err);
    if (!failed(err)) tables::allicmps('p', 1, err);
    if (!failed(err)) tables::allucm('p', 1, err);
    if (!failed(err)) tables::allcow('p', 1, err);
    if (!failed(err)) tables::allssm('p', 1, err);
    if (failed(err)) return Exit::callee;
  }

  // The pass message.
  if (prelim) {
    services::krto1("\\n --->  Beginning the preliminary %s", "pass (aimed at sets and subsets).", 0, err);
  } else if (p.kmstsl <= m.sm.NMSTSL && p.extrnd == 0) {
    if (sim)
      services::krto2("\\n --->  Beginning pass number %i", " of %i-pass calculation.", "", "", p.kstepa,
                      p.npass_copy, err);
    else
      services::krto("\\n --->  Beginning the reads, formulas (etc).", err);
  }
  if (failed(err)) return Exit::callee;

  p.latpas = (p.ksint > 1 || p.kstepa > 1) ? 1 : 0;
  p.fstpas = (p.kstepa == 1 && p.kmstsl == 1 && p.ksint == 1) ? 1 : 0;
  if (prelim)
    p.echo = 1;
  else if (sim)
    p.echo = ((p.nsbeg == 1 && p.kstepa == 1 && p.kmstsl == 1) || m.flags.echo_all) ? 1 : 0;
  else
    p.echo = m.flags.echo_all ? 1 : 0;
  engine::fxecho.ECHO1 = p.echo;
  services::krsefo(p.echo);
  if (Exit e = simulation_steps(prelim, p.plankp); e != Exit::none) return e;

  if (p.extrnd != 0) {
    services::krto("\\n ---> Beginning the extrapolation.", err);
    if (failed(err)) return Exit::callee;
    done = true;
    return Exit::none;
  }
  p.fststp = (p.kstepa == 1 && p.kmstsl == 1) ? 1 : 0;
  p.rdfsno = (prelim || p.kstepa == 1) ? 1 : (p.kstepa % 2 == 0 ? 3 : 4);
  p.wrfsno = (p.kstepa == 1 && p.kmstsl == 1 && m.files.usoebc == 0) ? 1 : 0;
  run_files::dfunits.rdfsno = p.rdfsno;
  run_files::dfunits.wrfsno = p.wrfsno;
  services::krseha(p.echo != 0 ? "on" : "off", err);
  if (failed(err)) return Exit::callee;
  if (p.kstepa == 1 && p.kmstsl > 1) {
    done = true;
    return Exit::none;
  }
  // Reused Equations and BCV files: the sets come from the BCV file and
  // the sequencers are not called.
  bool from_bcv = false;
  if (Exit e = bcv_read_back(prelim, from_bcv); e != Exit::none) return e;
  if (from_bcv && prelim) return size_after_prelim(entry);
  if (!from_bcv) {
    // The action plan: computed for the preliminary pass, the first and the
    // second pass, and kept for the later passes of the cycle.
    const bool first_main = p.kstepa == 1 && p.kmstsl == 1;
    if (first_main || prelim || p.plankp == 0 || (p.xpass != 0 && m.files.doudc != 0)) {
      plan(err);
      if (failed(err)) return Exit::callee;
      const bool newton = m.opt.nwt != 0 || command_file::newtrptlog.w[command_file::kNewtReportEnd] != 0;
      if (!prelim && !first_main && (m.ax.NUMCP > 0 || !newton)) p.plankp = 1;
    }

    std::string buffer(4, ' ');
    services::posfil(run_files::fxun1.w[kUnAuxStatement], "BCBC", buffer, err);
    if (failed(err)) return Exit::callee;
    services::krcpu(p.cpu_statements, err);
    if (failed(err)) return Exit::callee;
    engine::pvzdi.dzz = engine::pvzdi.dnz = 0.0f;
    p.lstxkd = "1 ";
    p.lstxno = 0;
    if (p.fstpas != 0) {
      if (Exit e = last_set_statements(); e != Exit::none) return e;
    }
    if (prelim) {
      tables::all_smvlst(std::max(1, tables::pvinc1.NUMCS), err);
      if (failed(err)) return Exit::callee;
    }

    // The statements of the model, then the extra statements. The range
    // checks see the pass counter (0 in the preliminary pass).
    p.range.kpass = p.counter;
    p.range.kmstsl = p.kmstsl;
    p.range.ksint = p.nsbeg;
    for (Sequencer s : entry.sequencers) {
      s(ex, err);
      if (failed(err)) return Exit::callee;
    }
    if (extra_statements::exsrun.has_records) {
      services::krrew(run_files::fxun1.w[kUnExs], err);
      if (failed(err)) return Exit::callee;
      if (Exit e = extra_statements(err); e != Exit::none) return e;
    }
  }

  services::safe_point("", err);
  if (failed(err)) return Exit::own;
  if (p.fstpas != 0) {
    if (Exit e = simulation_checks(); e != Exit::none) return e;
  }

  // The data files of the pass.
  m.close.automatic_accuracy = m.sm.automatic_accuracy;
  m.close.extrapolate = m.sm.extrapolate;
  run_files::fxcdf('c', m.close, err);
  if (failed(err)) return Exit::callee;
  services::krcpu(p.cpu_closed, err);
  if (failed(err)) return Exit::callee;
  if (m.opt.cpu != 0) {
    cpu_line("reads, formulas etc", p.cpu_closed - p.cpu_statements, err);
    if (failed(err)) return Exit::callee;
  }
  bool cycle_ends = false;
  if (Exit e = coefficient_value_files(cycle_ends); e != Exit::none) return e;

  if (p.range.rngok == 0) {
    services::krto2("\\n Values of at least one coefficient are not in the %s.", "\\n (See the earlier message.)",
                    "required range", "", 0, 0, err);
    if (!failed(err)) services::seterr(err, "E-Coeff out of range");
    return Exit::own;
  }
  if (prelim) return size_after_prelim(entry);
  done = cycle_ends;
  return Exit::none;
}

}  // namespace

void range_settings(const run_files::SolutionMethod& sm, engine::RangeRun& run) {
  run.aa = sm.automatic_accuracy != 0;
  run.minsub = sm.minimum_subinterval_length;
  run.minfails = sm.minimum_subinterval_fails;
  run.range_test_updated = sm.range_test_updated;
  run.range_test_initial = sm.range_test_initial;
}

engine::Executors pass_executors(const ProgramEntry& entry) {
  engine::Executors ex;
  ex.set = [](int& setno, std::string& err) {
    take_open_files();
    engine::fxst("fx", run_files::fxun1.w[kUnAuxStatement], setno, fxpass.fstpas != 0, strict_names(), fxpass.rf, err);
    give_open_files(fxpass.rf.file);
  };
  ex.subset = subset_statement;
  ex.rwd = rwd_statement;
  ex.range = [&entry](int csno, std::string& err) { range_check(entry, csno, err); };
  return entry.storage ? entry.storage(ex) : ex;
}

Exit run_passes(const ProgramEntry& entry) {
  auto& m = fxmain;
  auto& p = fxpass;
  std::string& err = m.err;
  p.reset();
  simpass.reset();
  shsolcheck.reset();
  p.ksint = p.nsbeg = 1;
  if (Exit e = subinterval_start(entry); e != Exit::none) return e;
  p.ncycle = m.outer_loops;
  p.range.rngok = 1;
  range_settings(m.sm, p.range);
  p.range.sublen = m.sub_length;
  rwd_settings();
  const engine::Executors ex = pass_executors(entry);
  const bool sim = simulating();

  for (p.kmstsl = 1; p.kmstsl <= p.ncycle; ++p.kmstsl) {
    services::krcpu(p.cpu_cycle, err);
    if (failed(err)) return Exit::callee;
    p.extrnd = 0;
    p.steps = 1;
    if (!sim) {
      p.npass = 1;
    } else if (p.kmstsl == p.ncycle && m.sm.extrapolate != 0) {
      p.npass = 1;
      p.extrnd = 1;
    } else if (m.sm.NMSTSL == 1 && p.kmstsl == 2) {
      p.npass = 1;
    } else {
      p.steps = p.kmstsl <= m.sm.step_counts.size() ? m.sm.step_counts(p.kmstsl) : 1;
      p.npass = p.steps + (m.sm.method == "gragg " ? 1 : 0);
    }
    p.npass_copy = p.npass;
    cycle_start();
    const bool has_prelim = p.kmstsl == 1 && p.nsbeg == 1;
    p.counter = p.kstepa = has_prelim ? -1 : 0;
    p.xpass = 0;
    for (;;) {
      bool ended = false;
      if (Exit e = one_pass(entry, ex, ended); e != Exit::none) return e;
      if (ended) break;
      bool due = false;
      if (Exit e = next_pass_due(due); e != Exit::none) return e;
      if (due) continue;
      // The extra pass of debug option 161.
      if (services::debug_on(kDebugExtraPass) && p.extrnd == 0 && p.xpass == 0 &&
          (simpass.cplog1[kCpApproxRun] == 0 || m.ro.cp_skip_acc_run != 0)) {
        services::krto1("\\n [Doing extra pass to get updated coefficient values\\n%s", "   from this solution.]", 0,
                        err);
        if (failed(err)) return Exit::callee;
        p.xpass = 1;
        ++p.npass;
        continue;
      }
      break;
    }
    if (Exit e = cycle_shock_check(); e != Exit::none) return e;
    float now = 0.0f;
    services::krcpu(now, err);
    if (failed(err)) return Exit::callee;
    if (p.extrnd == 0 && m.opt.cpu != 0) {
      // Without a simulation the calculation is its passes.
      const int steps = sim ? p.steps : p.npass_copy;
      services::krtog('t', 0, " [CPU for all of this %i-step calculation is %r seconds.]", "\\x", "\\x", "", "", "",
                      steps, 0, now - p.cpu_cycle, 0.0f, err);
      if (failed(err)) return Exit::callee;
    }
  }
  return Exit::none;
}

}  // namespace driver
