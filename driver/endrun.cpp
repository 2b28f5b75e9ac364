// The end of the run: the normal end after the passes (CPU time, data files
// closed, verdicts, non-data files kept or deleted, residual check) and the
// error exits every failure of the main program goes through. Both end in
// lifecycle::krstop, which writes the verdict and exits.
#include "driver/main_program.h"
#include "driver/passes.h"
#include "driver/simpass.h"

#include "command_file/progopts.h"
#include "driver/verdicts.h"
#include "lifecycle/logfile.h"
#include "lifecycle/newfiles.h"
#include "lifecycle/stop.h"
#include "run_files/closefiles.h"
#include "run_files/keepdelete.h"
#include "run_files/nondata.h"
#include "services/clock.h"
#include "services/debugopt.h"
#include "services/errors.h"
#include "services/message.h"
#include "services/stop_signals.h"
#include "sparse/shared.h"
#include "tables/fxmnz.h"
#include "tables/krhmem.h"
#include "tables/memory.h"
#include "tables/pvinc1.h"
#include "tables/pvinc5.h"

namespace driver {

using namespace services;

namespace {

// Data files: closed once. The mark is cleared first, so that a failure
// while closing them does not lead the error exit to close them again.
void close_data_files() {
  auto& m = fxmain;
  if (m.file_tables_ready == 0) return;
  m.file_tables_ready = 0;
  m.close.automatic_accuracy = m.sm.automatic_accuracy;
  m.close.extrapolate = m.sm.extrapolate;
  run_files::fxcdfe(m.close, m.err);
}

// The last step of the non-data files (kept or deleted), once. What fxcmf
// is handed is gathered before the step is marked taken, so that a failure
// to allocate it leaves the step to the error exit. The open marks of the
// files fxcmf has closed are cleared after it, so that an end without
// memory (run_files::drop_work_files) finds open only what it has not.
void close_nondata_files() {
  auto& m = fxmain;
  if (m.nondata_closed != 0) return;
  run_files::EndRunFiles f;
  f.un1 = run_files::fxun1.w;
  const auto& slc = run_files::fxslc1;
  f.slc_unit = slc.unit;
  f.slc_open = slc.open;
  f.slc_complete = slc.complete;
  f.cvl_begun = slc.cvl_begun;
  f.cvl_name = m.files.cvl;
  auto& e2k = run_files::e2wk;
  f.e2k_unit = e2k.unit;
  f.e2k_open = e2k.opened;
  auto& rdt = run_files::rdti;
  f.rdt_unit = rdt.unit;
  f.rdt_open = rdt.opened;
  auto& a = run_files::assert_file;
  f.assert_unit = a.unit;
  f.assert_open = a.open;
  f.assert_count = a.keep;
  f.bcv_name_defaulted = m.files.bcv_name_defaulted;
  f.cdk_name = m.files.cdk;
  f.cdk = m.files.cdk.empty() ? 0 : 1;
  f.usoebc = m.files.usoebc;
  f.simulation_requested = m.flags.simulation;
  f.model_updates = m.ax.L[run_files::kAxUpdates];
  f.subtotals = m.nsubto;
  f.levels_results = m.ro.levels_results != 0 && m.dolevl != 0;
  f.nmstsl = m.sm.NMSTSL;
  f.subintervals = m.sm.subintervals;
  f.automatic_accuracy = m.sm.automatic_accuracy;
  f.complementarities = m.ax.NUMCP;
  f.step_counts.assign(m.sm.step_counts.begin(), m.sm.step_counts.end());
  if (f.step_counts.empty()) f.step_counts = {1};
  const std::string method(kr::rtrim(m.sm.method));
  if (!method.empty()) f.method = method;
  m.nondata_closed = 1;
  run_files::fxcmf(f, m.err);
  e2k.opened = f.e2k_open;
  rdt.opened = f.rdt_open;
  a.open = f.assert_open;
}

}  // namespace

void normal_end() {
  auto& m = fxmain;
  std::string& err = m.err;
  // A stop asked for from outside, or a terminal that refused a line, before
  // the files are closed as complete.
  safe_point("", err);
  if (iserr(err)) error_exit(Exit::own);
  float cpu_end = 0.0f;
  krcpu(cpu_end, err);
  if (iserr(err)) error_exit(Exit::callee);
  if (m.opt.cpu != 0) {
    krtog('t', 0, " [Total CPU is %r seconds.]", "\\x", "\\x", "", "", "", 0, 0, cpu_end - m.cpu_start, 0.0f, err);
    if (iserr(err)) error_exit(Exit::callee);
  }
  close_data_files();
  if (iserr(err)) error_exit(Exit::callee);
  if (Exit e = solver_advice(); e != Exit::none) error_exit(e);

  // The memory the run used, when it solved equations.
  if (m.flags.simulation || m.flags.eq_without_sim != 0) {
    const tables::tmem_in in = tmem_input();
    tables::fxtmem(in, err);
    if (iserr(err)) error_exit(Exit::callee);
  }

  // The convergence summary of a run in several subintervals or with
  // automatic accuracy.
  const auto& p1 = tables::pvinc1;
  const auto& p5 = tables::pvinc5;
  if (m.sm.subintervals > 1 || m.sm.automatic_accuracy != 0) {
    long long total = 0;
    for (int j = 1; j <= p1.KBVC; ++j) total += p1.bvcncp(j);
    if (total > p5.mvsint.size()) total = p5.mvsint.size();
    fxwmve(p1.KBVC, p1.bvcncp, int(total), p5.mvsint, err);
    if (iserr(err)) error_exit(Exit::callee);
  }
  fxerwa(err);
  if (iserr(err)) error_exit(Exit::callee);
  if (fxlowacc.w != 0) {
    fxface("veryend", "b", m.sm.NMSTSL, m.sm.automatic_accuracy, 0, m.sm.subintervals, kMaxFigures, {}, {}, err);
    if (iserr(err)) error_exit(Exit::callee);
  }
  if (Exit e = singular_check(); e != Exit::none) error_exit(e);
  close_nondata_files();
  // The residual check's error reaches the verdict unchanged.
  if (m.flags.simulation && m.opt.warn_equations != 0) dxrens(sparse::dxwens.count, err);
  if (debug_on(kDebugMemoryProbe)) {
    float mb = 0.0f;
    std::string priv;
    tables::krhmem("at the end", mb, priv);
  }
  if (!iserr(err)) {
    if (Exit e = shock_report(); e != Exit::none) error_exit(e);
  }
  lifecycle::krstop(err);
}

void error_exit(Exit how) {
  auto& m = fxmain;
  lifecycle::begin_error_exit();
  std::string& err = m.err;
  std::string priv;
  if (how == Exit::internal) krpger(0);
  // A log named for a later point is made before the Report file records it.
  lifecycle::create_named_files_at_end(err);
  if (m.log_reported == 0) lifecycle::krlfrp(priv);
  if (how == Exit::callee)
    peret("FXPROG");
  else
    peretm("FXPROG", err);
  close_data_files();
  close_nondata_files();
  lifecycle::krstop(err);
}

}  // namespace driver
