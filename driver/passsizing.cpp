// The sizing after the preliminary pass: once the SET and SUBSET statements
// have run, every coefficient gets its place in the coefficient stores, the
// sizes of the simulation stores are worked out, the memory is reported and
// the stores whose sizes are now known are allocated.
#include <algorithm>
#include <cstdint>

#include "driver/passes.h"
#include "driver/simpass.h"
#include "services/errors.h"
#include "tables/fxmnz.h"
#include "tables/memory.h"
#include "tables/pvinc1.h"
#include "tables/pvinc5.h"
#include "tables/pvinc5_sim.h"
#include "tables/sizing.h"
#include "tables/stores.h"

namespace driver {

using services::iserr;

namespace {

// A store size never below 1, refused when it passes the largest integer.
int at_least_1(std::int64_t n, std::string& err) {
  // Callers form their sums in 64 bits, so an oversized total arrives here intact instead of
  // wrapping to a small or negative int.
  if (n > INT32_MAX) {
    services::seterr(err, "E-Array size exceeds the largest integer");
    // The refusal travels in err alone. The returned 1 looks like an ordinary size, so callers
    // have to test err.
    return 1;
  }
  return int(std::max<std::int64_t>(n, 1));
}

}  // namespace

// Gathers what fxtmem needs from the global tables. It only reads them, so its values are those in
// force at the moment of the call.
tables::tmem_in tmem_input() {
  const auto& m = fxmain;
  const auto& nz = tables::fxmnz;
  const auto& big = tables::fxnzbg;
  tables::tmem_in in;
  in.autoacc = m.sm.automatic_accuracy != 0;
  in.nsubint = m.sm.subintervals;
  in.sim = m.flags.simulation;
  in.eqfile = m.flags.eq_without_sim != 0;
  in.mmnz = nz.MMNZ;
  in.mmnz1 = nz.MMNZ1;
  in.mmnz2 = nz.MMNZ2;
  // With a nonzero master, the three share sizes come from fxnzbg. Otherwise they repeat this
  // program's own fxmnz sizes, so the share fields are filled either way.
  const bool shared = tables::fxmemwf.master != 0;
  in.share_mmnz = shared ? big.mmnz : nz.MMNZ;
  in.share_mmnz1 = shared ? big.mmnz1 : nz.MMNZ1;
  in.share_mmnz2 = shared ? big.mmnz2 : nz.MMNZ2;
  in.ma48 = m.opt.ma48 != 0;
  in.lhsnzbig = big.lhsnzbig;
  return in;
}

// Sizes the simulation stores one after another. A store the run does not need is still allocated,
// with size 1, except those of allucm and allcow, whose calls are skipped. Each later call is
// guarded by iserr, so the first error stops the chain and comes back as Exit::callee.
Exit simulation_stores(bool sim, bool shocks, const tables::apr3_out& a3, int mmnrow, int mmncol, int mmcomp) {
  auto& m = fxmain;
  std::string& err = m.err;
  const bool gm = tables::gragg_or_midpoint(m.sm.method);
  const auto& wf = tables::fxmemwf;
  const bool several = m.sm.subintervals > 1 || m.sm.automatic_accuracy != 0;
  // With mmcomp 500, mmncol 120 and mmnrow 100 the size is 521. Widening mmcomp first makes the
  // whole sum 64-bit.
  tables::allsh(shocks ? at_least_1(std::int64_t(mmcomp) + mmncol - mmnrow + 1, err) : 1, err);
  if (!iserr(err) && sim) tables::allucm('d', at_least_1(std::int64_t(std::max(a3.tpucm, 1)) + 1, err), err);
  if (!iserr(err)) tables::allsmr(sim ? at_least_1(std::int64_t(a3.xsmres) + 1, err) : 1, err);
  if (!iserr(err)) tables::allbnc(shocks ? at_least_1(std::int64_t(a3.xbncol) + 1, err) : 1, err);
  // The solution length is the size of the end solution just allocated;
  // the simulation vectors take the row count of the left-hand side.
  const std::int64_t full = tables::pvinc5.NBNC;
  // Both lengths are read only here because allbnc above settles NBNC. Reading them at the top of
  // the function would give the solution stores an outdated length.
  const std::int64_t rows = tables::pvinc5.NMNR;
  // A nonzero share flag brings the store down to size 1 even in a simulation. The same test
  // governs the other stores that have a share flag.
  if (!iserr(err)) tables::all_sol1(sim && wf.sol1.share == 0 ? at_least_1(full, err) : 1, err);
  if (!iserr(err)) tables::all_lstsol(sim && wf.sol1.share == 0 && gm ? at_least_1(full, err) : 1, err);
  if (!iserr(err)) tables::all_mstsol(sim && wf.mstsol.share == 0 ? at_least_1(full, err) : 1, err);
  if (!iserr(err)) tables::all_levres(sim ? at_least_1(full, err) : 1, err);
  // The 5LL keeps the product in 64 bits: 500,000,000 rows give 2,500,000,000, which at_least_1
  // refuses instead of letting it wrap.
  if (!iserr(err)) tables::allsrw(sim && wf.sim.share == 0 ? at_least_1(5LL * mmnrow, err) : 1, err);
  if (!iserr(err) && sim && (gm || simpass.cplog1[kCpApproxRun] != 0))
    tables::allcow('d', at_least_1(a3.xrcow, err), err);
  // This store and the next get their full length only when the run has several subintervals or
  // uses automatic accuracy.
  if (!iserr(err)) tables::allfga(several && sim && wf.fga.share == 0 ? at_least_1(full, err) : 1, err);
  if (!iserr(err)) tables::allmv(several && sim ? at_least_1(full, err) : 1, err);
  const bool sim1 = sim && wf.sim.share == 0;
  if (!iserr(err)) tables::all_sim1(sim1 ? at_least_1(rows, err) : 1, err);
  if (!iserr(err)) tables::all_scal(sim1 && m.sm.scale_equations != 0 ? at_least_1(rows, err) : 1, err);
  return iserr(err) ? Exit::callee : Exit::none;
}

// Works in a fixed order: the three fxapr steps produce the counts, the memory reports use them,
// and only then are stores allocated. Any failure returns at once, so a refused run leaves the
// later stores unallocated.
Exit size_after_prelim(const ProgramEntry& entry) {
  auto& m = fxmain;
  std::string& err = m.err;
  auto& p5 = tables::pvinc5;
  const auto& p1 = tables::pvinc1;
  // The simulation flag alone is not enough: without equations the run is sized as if it had no
  // simulation.
  const bool sim = m.flags.simulation && m.flags.equations;
  const bool condensed = m.flags.equations || m.closure != 0;
  const bool shocks = sim || m.shocks != 0;
  // Newton error reports go with Newton corrections, which need a simulation.
  const bool newton_reports = sim && m.opt.nwt != 0;

  auto& pr = tables::fxprei;
  auto& ps = tables::psimmod2;
  tables::fxapr1("fx", pr.prelim, pr.didpre, tables::fxtpri.tprcm, tables::fxtpri.tpicm, ps.tprcmps, ps.tpicmps,
                 tables::fxtpsi.tpssmp, err);
  if (iserr(err)) return Exit::callee;
  int mmnrow = 0, mmncol = 0, mmcomp = 0;
  // Fills the row, column and component counts. It has to precede fxapr3, which takes mmnrow, and
  // the allocations below, which use all three.
  tables::fxapr2("fx", condensed, mmnrow, mmncol, mmcomp, err);
  if (iserr(err)) return Exit::callee;
  tables::apr3_out a3;
  tables::fxapr3("fx", pr.prelim, pr.didpre, tables::fxtpri.runtcs, true, false, mmnrow, a3, err);
  if (iserr(err)) return Exit::callee;
  if (sim) {
    tables::fxcvc('b', err);
    if (iserr(err)) return Exit::callee;
  }
  // Cleared first so that a run without levels results reports zero, since fxlevc is called only
  // under the condition below.
  p5.TLVAL = 0;
  if (sim && m.ro.levels_results != 0 && m.dolevl != 0) {
    tables::fxlevc(p5.TLVAL, err);
    if (iserr(err)) return Exit::callee;
  }

  // The memory reports.
  tables::mem1_in m1;
  m1.sim = sim;
  m1.shock = m.shocks != 0;
  m1.method = m.sm.method;
  m1.haseq = m.flags.equations;
  m1.cond = condensed;
  m1.scal = m.sm.scale_equations != 0;
  m1.R0 = tables::fxtpri.tprcm;
  m1.I0 = tables::fxtpri.tpicm;
  m1.tlval = p5.TLVAL;
  m1.K = mmncol;
  m1.M = mmnrow;
  m1.V = mmcomp;
  m1.tpucm = a3.tpucm;
  m1.xsmres = a3.xsmres;
  m1.B = a3.xbncol;
  m1.xrcow = a3.xrcow;
  m1.xmcndr = a3.xmcndr;
  m1.nsubint = m.sm.subintervals;
  m1.autoacc = m.sm.automatic_accuracy != 0;
  m1.nmsol = m.sm.NMSTSL;
  // Keeps the largest step count of the multi-step solutions: counts of 2, 4 and 6 raise m1.S to
  // 6.
  for (int k = 1; k <= m.sm.step_counts.size(); ++k) m1.S = std::max<std::int64_t>(m1.S, m.sm.step_counts(k));
  tables::fxmem1("fx", m1, err);
  if (iserr(err)) return Exit::callee;
  const auto& x = m.extra;
  tables::mem2_in m2;
  m2.haseq = m.flags.equations;
  m2.sim = sim;
  m2.ncsmvc = m.ax.NCSMVC;
  // The counts raised by extra statements are added to the model's own, widened to 64 bits before
  // the addition.
  m2.P = std::int64_t(p5.NUMIG) + x.nextr;
  // Each unit of nexst counts twice here. With nexst 3, nexwr 2, nexds 1 and NCSRIG 40 the total
  // is 49.
  m2.ncsrig = 2LL * x.nexst + x.nexwr + x.nexds + m.ax.NCSRIG;
  m2.G = std::int64_t(p5.NUMST) + x.nexst;
  m2.H = std::int64_t(p5.NUMSS) + x.nexss;
  m2.numcs = p1.NUMCS;
  m2.ncsstn = m.ax.NCSSTN;
  m2.mmnwr = std::int64_t(m.ax.NUMWR) + x.nexwr;
  m2.numrd = m.ax.NUMRD;
  m2.mmnfl = std::int64_t(m.ax.NUMFL) + x.nexfl + 3;
  m2.numvc = m.ax.NUMVC;
  m2.nvcstn = m.ax.NVCSTN;
  m2.numeq = m.ax.NUMEQ;
  m2.neqstn = m.ax.NEQSTN;
  m2.Q = m.ax.NCVC;
  m2.kbvc = p1.KBVC;
  m2.ncvcstn = m.ax.NCVCSTN;
  m2.nbvcstn = m.ax.NBVCSTN;
  tables::fxmem2("fx", m2, err);
  if (iserr(err)) return Exit::callee;
  tables::fxtmem(tmem_input(), err);
  if (iserr(err)) return Exit::callee;

  // The stores whose sizes are now known.
  if (condensed) {
    // Held at 1 or more, like the store sizes, even when fxapr2 counts no components.
    simpass.mmcomp = std::max(mmcomp, 1);
    tables::allmnr(at_least_1(std::int64_t(mmnrow) + 1, err), err);
    // Unlike its neighbours this store shrinks to 1 when no Newton reports are due, and it takes
    // two places beyond the row count instead of one.
    if (!iserr(err)) tables::all_newterr(newton_reports ? at_least_1(std::int64_t(mmnrow) + 2, err) : 1, err);
    if (!iserr(err)) tables::allmnc(at_least_1(std::int64_t(mmncol) + 1, err), err);
    if (!iserr(err)) tables::allmli(at_least_1(std::int64_t(mmncol) + 1, err), err);
    if (iserr(err)) return Exit::callee;
  }
  // Called whether or not the run is condensed, because the stores it does not need must still get
  // their size of 1.
  if (Exit e = simulation_stores(sim, shocks, a3, mmnrow, mmncol, mmcomp); e != Exit::none) return e;
  return reused_files_sizing(entry, mmnrow, mmncol);
}

}  // namespace driver
