// The simulation branch of the passes. A run without a simulation meets
// only the parts every run has: the fractions of its one subinterval, the
// debug listing of sets and maps, the coefficient-value files after the
// first main pass and the closing checks; everything else waits for a
// model with equations.
#include "driver/simpass.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

#include "command_file/optstmts.h"
#include "command_file/progopts.h"
#include "driver/bcvread.h"
#include "driver/complementarity.h"
#include "driver/newton.h"
#include "driver/passes.h"
#include "driver/shocks.h"
#include "driver/simsetup.h"
#include "driver/verdicts.h"
#include "engine/plan.h"
#include "engine/storage.h"
#include "engine/wcvv.h"
#include "header_array/model_ident.h"
#include "run_files/cvlfiles.h"
#include "run_files/nondata.h"
#include "services/debugopt.h"
#include "services/errors.h"
#include "services/files.h"
#include "services/fio.h"
#include "services/message.h"
#include "services/strings.h"
#include "tables/fxincp.h"
#include "tables/fxmnz.h"
#include "tables/krhmem.h"
#include "tables/memory.h"
#include "tables/pvinc1.h"
#include "tables/pvinc5.h"
#include "tables/pvinc5_sim.h"
#include "tables/sizing.h"
#include "tables/stores.h"

namespace driver {

// State that outlives one call: the complementarity switches, the fractions done, the saved user
// settings and the work-file flag are set in one function and read in another, so the functions
// below depend on the order in which they are called.
simpass_t simpass;

using services::iserr;
using enum run_files::Fxun1Word;
using enum command_file::Fxlg1Word;
using enum services::DebugSwitch;

// Both flags are required. A run can have equations without a simulation, and subinterval_start
// tests for exactly that case.
bool simulating() { return fxmain.flags.simulation && fxmain.flags.equations; }

namespace {

bool failed(const std::string& err) { return iserr(err); }

bool newton_used() { return fxmain.opt.nwt != 0; }

// The main program's own error: the text, then the own-error exit.
Exit own(std::string_view text) {
  // The text goes into the shared fxmain.err. Exit::own marks an error raised here, while
  // Exit::callee is returned when a called routine has already filled err.
  services::seterr(fxmain.err, text);
  return Exit::own;
}

// An internal error of the main program (the program-error notice comes
// with the internal-error exit).
Exit internal(std::string_view text) {
  services::seterr(fxmain.err, text);
  return Exit::internal;
}

// The components of the condensed and backsolved variables, in 64 bits.
std::int64_t condensed_components() {
  // Negative counts add nothing, so counts 3, -1 and 4 give 7. The 64-bit sum lets callers compare
  // with INT32_MAX before they narrow it to int.
  const auto& p1 = tables::pvinc1;
  std::int64_t n = 0;
  for (int j = 1; j <= p1.KBVC && j <= p1.bvcncp.size(); ++j) n += std::max(p1.bvcncp(j), 0);
  return n;
}

// The user's solution settings kept for the accurate run of a
// complementarity simulation, and the subtotal settings of the user's run.
void keep_user_settings() {
  auto& s = simpass;
  // Settings are kept once per run. complementarity_start comes back here on later calls, when it
  // may itself have set nsubto to 0, and a second save would lose the user's number.
  if (s.saved != 0) return;
  s.saved = 1;
  const auto& m = fxmain;
  cpch1.method = m.sm.method;
  cpin1.nmstsl = m.sm.NMSTSL;
  cpin1.steps = m.sm.step_counts;
  cplog4.autoacc = m.sm.automatic_accuracy;
  s.nsubto_saved = m.nsubto;
  s.subtotal_files_saved = {command_file::fxlg1.w[kLgPn], command_file::fxlg1.w[kLgEn]};
}

// The approximate run of a complementarity simulation, then the
// accurate one; the subtotals go with the run the user asked them for.
Exit complementarity_start() {
  auto& m = fxmain;
  auto& s = simpass;
  std::string& err = m.err;
  // This must come before fxcppr and before the subtotal settings are zeroed, because both work on
  // the values being kept.
  keep_user_settings();
  // Successive calls alternate: the first call, or one after an accurate run, starts an
  // approximate run, and a call after an approximate run starts the accurate one.
  if (s.cplog1[kCpApproxRun] != 0) {
    s.cplog1[kCpApproxRun] = 0;
    s.cplog1[kCpAccurateRun] = 1;
  } else {
    // The two flags are booleans but travel through CpRunSettings as ints, so they pass through
    // locals and are copied back only when fxcppr has succeeded.
    int writes = m.flags.writes ? 1 : 0, displays = m.flags.displays ? 1 : 0;
    CpRunSettings r{m.sm.method,       m.sm.NMSTSL,  m.sm.step_counts, m.outer_loops, m.sm.extrapolate,
                    m.sm.automatic_accuracy, m.flags.eq_without_sim, m.opt.dws1, m.opt.dws2, writes, displays,
                    m.dolevl, m.files.usoebc, fxpass.nsbeg};
    fxcppr("approx", m.ro.cp_euler_steps, m.ro.cp_skip_acc_run, r, err);
    if (failed(err)) return Exit::callee;
    m.flags.writes = writes != 0;
    m.flags.displays = displays != 0;
    s.cplog1[kCpApproxRun] = 1;
    s.cplog1[kCpAccurateRun] = 0;
    // cplog2 makes cycle_start and next_pass_due work by the fraction done instead of a fixed
    // number of passes. With the debug switch on, cplog2 is left as it is and the two fractions
    // are zeroed.
    if (!services::debug_on(kDebugZeroCpdbl2))
      s.cplog2 = 1;
    else
      s.cpdbl2[kCpDone] = s.cpdbl2[kCpDoneAfterNext] = 0.0;
  }
  // cp_subtotals_approx chooses the run that computes subtotals. When it is 0, the approximate run
  // gets nsubto 0 and no subtotal files, and the accurate run gets the saved settings back; when
  // it is nonzero, the roles are swapped.
  const bool cplog8 = m.ro.cp_subtotals_approx != 0;
  const bool approx = s.cplog1[kCpApproxRun] != 0, accurate = s.cplog1[kCpAccurateRun] != 0;
  auto& lg = command_file::fxlg1;
  if ((cplog8 && approx) || (!cplog8 && accurate)) {
    m.nsubto = s.nsubto_saved;
    lg.w[kLgPn] = s.subtotal_files_saved[0];
    lg.w[kLgEn] = s.subtotal_files_saved[1];
  } else if (approx != accurate) {
    m.nsubto = 0;
    lg.w[kLgPn] = lg.w[kLgEn] = 0;
  }
  // The table copy must follow m.nsubto, because simulation_steps tests NSUBTO and not the setting
  // in fxmain.
  tables::pvinc5.NSUBTO = m.nsubto;
  return Exit::none;
}

}  // namespace

Exit subinterval_start(const ProgramEntry& entry) {
  auto& m = fxmain;
  auto& s = simpass;
  const auto& p = fxpass;
  std::string& err = m.err;
  const bool aa = m.sm.automatic_accuracy != 0;
  // The switch is read before complementarity_start flips it, so it still describes the run just
  // finished. The heading is therefore left out when the accurate run is about to follow the
  // approximate one.
  if ((m.sm.subintervals > 1 || aa) && s.cplog1[kCpApproxRun] == 0) {
    services::krto1("\\n +++>  Beginning subinterval number %i.", "", p.ksint, err);
    if (failed(err)) return Exit::callee;
  }
  // The subinterval as fractions of the whole simulation.
  const int n = std::max(m.sm.subintervals, 1);
  // Without automatic accuracy the subintervals are equal: for n = 4 and ksint = 3 the start is
  // 0.5, the length 0.25 and the end 0.75. A subinterval count of 0 is treated as 1, which also
  // avoids a division by zero.
  if (!aa) {
    m.sub_start = double(p.ksint - 1) / double(n);
    m.sub_length = 1.0 / double(n);
    m.sub_end = p.ksint == n ? 1.0 : double(p.ksint) / double(n);
  } else if (m.sub_end < 1.0 - std::ldexp(1.0, -21)) {
    // With automatic accuracy the total is not known in advance. While sub_end is below 1 by more
    // than 2^-21 (about 4.8e-7), one more subinterval is expected: ksint = 3 with sub_end = 0.7
    // gives 4.
    m.sm.subintervals = p.ksint + 1;
  } else {
    // An end within that tolerance counts as the whole simulation, so this subinterval becomes the
    // last one and rounding left in sub_end is removed.
    m.sm.subintervals = p.ksint;
    m.sub_end = 1.0;
  }
  // Only automatic accuracy asks for the rewind, and neither the debug switch nor a run with
  // equations but no simulation may have it. simulation_steps acts on the flag and clears it after
  // the first pass.
  s.ewk_rewind = aa && !services::debug_on(kDebugNoAccuracyEwk) && !(m.flags.equations && !simulating()) ? 1 : 0;
  if (m.ax.NUMCP > 0) {
    if (Exit e = complementarity_start(); e != Exit::none) return e;
  }
  // A generated program whose updated-coefficient store is shared through
  // a work file is told so before the first cycle.
  if (tables::fxmemwf.coefshare != 0 && tables::fxtpri.runtcs && entry.ssdauc) {
    entry.ssdauc(err);
    if (failed(err)) return Exit::callee;
  }
  return Exit::none;
}

void cycle_start() {
  auto& s = simpass;
  // Outside an approximate run driven by fractions, both step fractions keep their old values.
  if (s.cplog2 == 0) return;
  // With 4 steps the fraction is 0.25. A step count of 0 is raised to 1 so that the division is
  // defined.
  const double f = 1.0 / double(std::max(fxpass.steps, 1));
  s.cpdbl2[kCpStepFraction] = f;
  s.cpdbl3 = f;
}

Exit postsim_results(const ProgramEntry& entry) {
  if (!tables::fxpostsim1.pass2) return Exit::none;
  std::string& err = fxmain.err;
  const auto& v = tables::pvinc1;
  const auto& t = tables::pvinc5;
  auto& r = tables::simres0;
  // The results must be in r before ssvfts is called, since the generated program is handed the
  // same arrays. A program without ssvfts skips that second part.
  fxetsp(v.MMNVC, v.NUMVC, v.vcstat, v.vcwkst, t.NBNC, t.endsol, r.DSMRES, r.simres, err);
  if (failed(err)) return Exit::callee;
  if (entry.ssvfts) {
    entry.ssvfts('F', v.NUMVC, v.vcstat, r.DSMRES, r.simres.raw(), err);
    if (failed(err)) return Exit::callee;
  }
  return Exit::none;
}

Exit debug_listing() {
  auto& m = fxmain;
  std::string& err = m.err;
  // The listing appears in the first pass only, even if the debug switch stays on.
  if (!services::debug_on(kDebugSetCounts) || fxpass.fstpas != 1) return Exit::none;
  const auto& t = tables::pvinc5;
  const auto& el = tables::pvinc3;
  const auto& mp = tables::pvinc6;
  services::krto2(" NUMST=%i, NUMSS=%i", "\\x", "", "", t.NUMST, t.NUMSS, err);
  if (!failed(err))
    services::krto2(" TPSTEL=%i, NSSMP=%i", "\\x", "", "", el.TPSTEL, tables::fxtpsi.tpssmp, err);
  if (failed(err)) return Exit::callee;
  // The loop is bounded by the array as well as by NUMST, so a count larger than the storage does
  // not lead to a read past its end.
  const int nst = std::min<long>(t.NUMST, t.ssz.size());
  for (int i = 1; i <= nst; ++i) {
    // Elements are listed only for sets with status 'k'; the others are passed over without a
    // message.
    if (t.stelst(i) != 'k') continue;
    services::krtog('t', 0, "I=%i, STNM(I)=\"%t\", ELAD(I)=%i", "\\x", "\\x", kr::rtrim(t.stnm(i)), "", "", i,
                    t.elad(i), 0.0f, 0.0f, err);
    if (failed(err)) return Exit::callee;
    for (int j = 1; j <= t.ssz(i); ++j) {
      // elad(i) is the position of the set's first element, so with elad(i) = 11 the third element
      // is at 13. The sum is formed in 64 bits and checked before it is narrowed to an index.
      const std::int64_t at = std::int64_t(t.elad(i)) + j - 1;
      if (at < 1 || at > el.stel.size()) return internal("E-Unexpected ELAD");
      services::krto2("J=%i, STEL(TMPI1)=\"%t\"", "\\x", kr::rtrim(el.stel(int(at))), "", j, 0, err);
      if (failed(err)) return Exit::callee;
    }
  }
  const int nss = std::min<long>(t.NUMSS, t.ssmpst.size());
  for (int i = 1; i <= nss; ++i) {
    // Both numbers index the set tables just below, so they are checked against the same bound as
    // the set loop above.
    const int small = t.ssltsn(i), big = t.ssbgsn(i);
    if (small < 1 || small > nst || big < 1 || big > nst) return internal("E-Unexpected set number");
    services::krto2("Subset mapping from %t to %t", "\\x", kr::rtrim(t.stnm(small)), kr::rtrim(t.stnm(big)), 0, 0,
                    err);
    if (!failed(err))
      services::krto2("This is subset mapping %i. SSMPST=%i", "\\x", "", "", i, t.ssmpst(i), err);
    if (failed(err)) return Exit::callee;
    // A start that is not positive means there are no map entries to list. Past this test the
    // position is at least 1, which is why the loop checks only the upper bound.
    if (t.ssmpst(i) <= 0) continue;
    for (int j = 1; j <= t.ssz(small); ++j) {
      const std::int64_t at = std::int64_t(t.ssmpst(i)) + j - 1;
      if (at > mp.ssmp.size()) return internal("E-Unexpected SSMPST");
      services::krto2("J=%i, SSMP(TMPI1)=%i", "\\x", "", "", j, mp.ssmp(int(at)), err);
      if (failed(err)) return Exit::callee;
    }
  }
  return Exit::none;
}

Exit simulation_steps(bool prelim, int& plan_kept) {
  auto& m = fxmain;
  auto& s = simpass;
  auto& p = fxpass;
  std::string& err = m.err;
  const bool sim = simulating();
  // The EWK work file is rewound in the preliminary and the first pass.
  if (!prelim && !(p.kstepa == 1 && p.kmstsl == 1)) s.ewk_rewind = 0;
  // Once cleared, the rewind flag stays 0 until subinterval_start sets it again. The unit must
  // also be positive and connected, otherwise the rewind is skipped without an error.
  const int ewk = run_files::fxun1.w[kUnEwk];
  if (s.ewk_rewind != 0 && ewk > 0 && services::fio::connected(ewk)) {
    services::krrew(ewk, err);
    if (failed(err)) return Exit::callee;
  }
  // The flag of the last step has to be moved before the next line clears it. In step 1 there is
  // no earlier step in this solution, so the previous flag is not touched.
  if (p.kstepa > 1) s.cplog9[kCpPreviousStep] = s.cplog9[kCpThisStep];
  s.cplog9[kCpThisStep] = 0;

  // Usual shocks or a Newton correction for the coming step.
  if (m.flags.equations) {
    NewtonPass np;
    np.extrnd = p.extrnd;
    np.has_equations = 1;
    np.newton = newton_used() ? 1 : 0;
    np.kstepa = p.kstepa;
    np.method = m.sm.method;
    np.kmstsl = p.kmstsl;
    np.nmstsl = m.sm.NMSTSL;
    np.ksint = p.ksint;
    np.nsubint = m.sm.subintervals;
    np.prelim = prelim ? 1 : 0;
    np.simulation = sim ? 1 : 0;
    int made = 0, count = 0;
    char letter = ' ';
    fxnewt(np, made, letter, count, p.npass, err);
    if (failed(err)) return Exit::callee;
  }

  // The progress message starts at the second step, since nothing has been completed before the
  // first.
  if (s.cplog2 != 0 && p.kstepa >= 2) {
    services::krtog('t', 0, "\\n Have completed %r of the approximate run so far.",
                    "\\n If do not redo this next step, will have done", "\\n  %r by the end of this next step.", "",
                    "", "", 0, 0, float(s.cpdbl2[kCpDone]), float(s.cpdbl2[kCpDoneAfterNext]), err);
    if (failed(err)) return Exit::callee;
  }

  // Newton error reports.
  if (m.newton_found != 0) {
    // Newton errors start from zero in each main pass; the preliminary pass leaves them alone.
    if (!prelim) std::fill(tables::pvinc5.NewtErr.begin(), tables::pvinc5.NewtErr.end(), 0.0f);
    const bool first = p.kmstsl == 1 && p.kstepa == 1;
    using enum command_file::NewtrptlogWord;
    auto on = [](command_file::NewtrptlogWord w) { return command_file::newtrptlog.w[w] != 0; };
    // The start and subinterval choices apply only to the first step of the first solution: with
    // only kNewtReportStart on, ksint = 1 reports there and ksint = 2 does not. The end choice
    // also needs kNewtReportDriver, and kNewtReportAll reports in every pass.
    s.delnewtl[kDelNewtonReportNow] = ((on(kNewtReportStart) && p.ksint == 1 && first) ||
                                       (on(kNewtReportSubintervals) && p.ksint > 1 && first) ||
                                       (on(kNewtReportEnd) && on(kNewtReportDriver)) || on(kNewtReportAll))
                                          ? 1
                                          : 0;
  }
  auto& p1 = tables::pvinc1;
  // A newton_var of 0 or beyond the tables changes nothing. Otherwise the variable is marked 'y'
  // when a report is due or Newton's method is in use, and 'n' only if newton_found is set; in the
  // remaining case its old mark stands.
  if (m.newton_var >= 1 && m.newton_var <= std::min<long>(p1.NUMVC, p1.smnd.size())) {
    if (s.delnewtl[kDelNewtonReportNow] != 0 || newton_used())
      p1.smnd(m.newton_var) = 'y';
    else if (m.newton_found != 0)
      p1.smnd(m.newton_var) = 'n';
  }

  // Subtotals go with neither reused Equations files nor Newton's method.
  if (tables::pvinc5.NSUBTO > 0) {
    if (m.files.usoebc != 0) return own("E-Subtotals and reusing old Eq file not compatible");
    if (newton_used()) return own("E-Subtotals and Newton's method not compatible");
  }

  // Complementarity runs: the condensed variables the first pass computes.
  const bool first_pass = p.kstepa == 1 && p.kmstsl == 1;
  // The marks are rebuilt only in the first pass of a run, and then only after the program's first
  // pass or in an accurate run that is not to be skipped.
  if (m.ax.NUMCP > 0 && first_pass &&
      (p.fstpas == 0 || (s.cplog1[kCpAccurateRun] != 0 && m.ro.cp_skip_acc_run == 0))) {
    int g = 0;  // condensed variables in variable order
    const int nvc = std::min<long>(p1.NUMVC, std::min(p1.smnd.size(), p1.vcstat.size()));
    for (int v = 1; v <= nvc; ++v) {
      bool wanted = false;
      if (p1.vcstat(v) == 'c') {
        // g must advance for each variable with status 'c', wanted or not, because cvcncp, excmp
        // and shcomp are indexed by this running number and not by v.
        ++g;
        if (g > p1.cvcncp.size() || g > p1.excmp.size() || g > p1.shcomp.size())
          return internal("E-Unexpected condensed variable");
        // A variable is needed if it has more components than excmp counts, or has shocks. With 5
        // components and excmp 5 it is marked 'n' when shcomp is 0, but 'y' when shcomp is 2.
        wanted = p1.cvcncp(g) - p1.excmp(g) > 0 || p1.shcomp(g) > 0;
      }
      p1.smnd(v) = wanted ? 'y' : 'n';
    }
    // The marks in smnd have just been rewritten, so the caller is told not to keep its plan. On
    // the other paths plan_kept is not assigned.
    plan_kept = 0;
  }

  // The subtotal columns between the two subtotal work files.
  const auto& lg = command_file::fxlg1;
  if (lg.w[kLgPn] != 0) {
    bool due = false;
    if (m.ax.NUMCP > 0 && m.ro.cp_subtotals_approx != 0 && s.nsubto_saved >= 1) {
      // In this case subtotals belong to the approximate run, and the check that follows confirms
      // that complementarity_start has put the user's number back.
      due = s.cplog1[kCpApproxRun] != 0;
      if (due && tables::pvinc5.NSUBTO != s.nsubto_saved) return internal("E-Expect NSUBTO=NSUBTOAC here");
    } else {
      // Otherwise the columns are moved at solution 2 when there is a single solution, or in the
      // extrapolation pass.
      due = (m.sm.NMSTSL == 1 && p.kmstsl == 2) || p.extrnd != 0;
    }
    if (due) {
      // fxceps takes the component count as an int, so a sum that does not fit ends the run
      // instead of wrapping round.
      const std::int64_t ncomp = condensed_components();
      if (ncomp > INT32_MAX) return internal("E-Unexpected component count");
      auto& t5 = tables::pvinc5;
      const auto& un = run_files::fxun1.w;
      fxceps(int(std::min<long>(t5.pndsol.size(), INT32_MAX)), t5.pndsol, un[kUnEn], un[kUnPn], lg.w[kLgEn],
             lg.w[kLgPn], int(ncomp), t5.NSUBTO, m.sm.automatic_accuracy, 0, p.ksint, err);
      if (failed(err)) return Exit::callee;
    }
  }
  return Exit::none;
}

Exit bcv_read_back(bool prelim, bool& taken) {
  auto& m = fxmain;
  const auto& p = fxpass;
  std::string& err = m.err;
  taken = false;
  const bool first_main = p.kstepa == 1 && p.kmstsl == 1;
  if (m.files.usoebc == 0 || !(prelim || first_main)) return Exit::none;
  // The caller learns that the old files supply the sets even when the preliminary pass has
  // already read them and nothing is read again here.
  taken = true;
  if (tables::fxprei.didpre) return Exit::none;
  auto& t = tables::pvinc5;
  const int unit = run_files::fxun1.w[kUnBcv];
  int numstf = 0, numssf = 0, nssmpf = 0;
  // Only the counts are read at this point. The stores have to be enlarged from them before fxrtb1
  // reads the tables, and all three readers work on the same unit, so their order must be kept.
  fxntb1(unit, t.NUMST, t.NUMSS, numstf, numssf, nssmpf, err);
  if (failed(err)) return Exit::callee;
  if (numstf > t.NUMST) {
    tables::allst('d', numstf, err);
    if (!failed(err)) services::incpar(numstf, t.MMNST, "MMNST", err);
    if (failed(err)) return Exit::callee;
  }
  if (numssf > t.NUMSS) {
    tables::allss('d', numssf, err);
    if (failed(err)) return Exit::callee;
    t.NUMSS = numssf;
  }
  services::incpar(t.NUMSS, t.MMNSS, "MMNSS", err);
  if (failed(err)) return Exit::callee;
  auto& mp = tables::pvinc6;
  // The total is recorded in each case, while the map store is enlarged only if the file needs
  // more than it holds.
  tables::fxtpsi.tpssmp = nssmpf;
  if (nssmpf > mp.DSSMP) {
    tables::allssm('d', nssmpf, err);
    if (failed(err)) return Exit::callee;
  }
  services::incpar(nssmpf, mp.DSSMP, "DSSMP", err);
  if (failed(err)) return Exit::callee;
  BcvSetTables v{t.ssz, t.szub, t.stelst, t.stist, t.stnm, t.sttp, t.ssios, t.ssmpst, t.ssltsn, t.ssbgsn, mp.ssmp};
  int nknown = 0;
  const bool echo = fxpass.echo != 0;
  fxrtb1(unit, t.MMNST, numstf, t.MMNSS, t.NUMSS, mp.DSSMP, nssmpf, v, echo, nknown, err);
  if (failed(err)) return Exit::callee;
  // fxszub takes the file's bounds as well as the table it may change, so the bounds left by
  // fxrtb1 are held under a name of their own.
  const kr::Vec1<int> szubf = t.szub;
  fxszub("e", t.MMNST, t.NUMST, numstf, t.ssz, t.szub, szubf, err);
  if (failed(err)) return Exit::callee;
  auto& el = tables::pvinc3;
  // The number of known elements comes out of fxrtb1, so the element store can be sized only now,
  // before fxrtb2 fills it. INT32_MAX is refused because nknown + 1 would overflow.
  if (nknown > el.TPSTEL) {
    if (nknown == INT32_MAX) return internal("E-Unexpected element count");
    tables::allel('d', nknown + 1, err);
    if (failed(err)) return Exit::callee;
  }
  fxrtb2(unit, t.MMNST, t.NUMST, nknown, t.szub, t.elad, t.stelst, el.MMEL, el.stel, echo, err);
  if (failed(err)) return Exit::callee;
  return Exit::none;
}

Exit last_set_statements() {
  auto& m = fxmain;
  auto& s = simpass;
  std::string& err = m.err;
  // With neither equations nor a closure the search is skipped and the recorded statement numbers
  // stay as they were.
  if (!(m.flags.equations || m.closure != 0)) return Exit::none;
  const auto& t = tables::pvinc5;
  engine::fxlss(t.NUMIG, t.igtp, 0, s.lss_kind, s.lss_ordinal, s.lss_none, err);
  if (!failed(err))
    engine::fxlssw(t.NUMIG, t.igtp, 0, t.wrfln, t.fltyp, t.flfm, false, s.lssw_kind, s.lssw_number, s.lssw_none,
                   err);
  return failed(err) ? Exit::callee : Exit::none;
}

Exit simulation_checks() {
  auto& m = fxmain;
  const auto& s = simpass;
  if (!m.flags.equations) return Exit::none;
  if (s.szendn == 0) return internal("E-Expect SZENDN  true");
  // Shocks are demanded only of a real simulation, and fxpf1_13 lifts the demand. The SZENDN test
  // above holds for any run with equations.
  if (simulating() && s.shdone == 0 && s.fxpf1_13 == 0) return internal("E-Expect SHDONE true");
  return Exit::none;
}

namespace {

// The values of one coefficient for the coefficient-value files: copied
// out of the program's storage into the stores from position 1, then
// written by the engine's writer of one coefficient.
void write_coefficient(int number, int unit, std::string_view header, std::string_view long_name, bool ints_as_reals,
                       std::string& err) {
  int size = 0;
  tables::fxcvsiz("cs", number, size, err);
  if (failed(err)) return;
  // A coefficient of size 0 still asks for one position, so the allocators are never called with
  // zero.
  const int room = std::max(size, 1);
  if (tables::pvinc1.cstp(number) == 'i')
    tables::allicm('?', room, err);
  else
    tables::allrcm('?', room, err);
  if (failed(err)) return;
  auto& s = tables::pvinc4;
  const auto& t = tables::pvinc5;
  // The spans are formed after the allocation, because enlarging a store can change its address
  // and size. Type 'i' has just made room in the integer store, the other types in the real one.
  engine::ssctri(t.NUMST, t.ssz, number, {s.rcmem.data(), std::size_t(s.rcmem.size())},
                 {s.icmem.data(), std::size_t(s.icmem.size())}, err);
  if (failed(err)) return;
  engine::fxwcvv("fx", "cs", number, "har", unit, header, long_name, false, ints_as_reals, engine::PageWriters{},
                 err);
}

// Apart from the two arguments, the fields are taken from the shared state at the moment of the
// call, so the result should be built right before it is used.
run_files::CoefValueCall value_call(std::string_view acttp, std::string_view stssact) {
  const auto& m = fxmain;
  const auto& p = fxpass;
  run_files::CoefValueCall c;
  c.stssact = std::string(stssact);
  c.acttp = std::string(acttp);
  c.udc_unit = m.files.udc_unit;
  c.udc_name = m.files.udc;
  c.avc_unit = m.files.avc_unit;
  c.solution_number = p.kmstsl;
  c.last_coef = tables::pvinc1.NUCS;
  c.all_coefs = m.files.wrcvl != 0;
  c.first_pass = p.fstpas != 0;
  c.cvl_wanted = m.files.wrcvl != 0;
  c.report = p.echo != 0;
  c.no_values = simpass.cplog1[kCpAccurateRun] != 0;
  c.complementarity = m.ax.NUMCP > 0;
  return c;
}

}  // namespace

Exit coefficient_value_files(bool& cycle_ends) {
  auto& m = fxmain;
  const auto& p = fxpass;
  std::string& err = m.err;
  cycle_ends = false;
  const auto& f = m.files;
  // These files are written once, in the first pass, and not at all when the run begins at a later
  // subinterval than the first.
  if ((f.doslc != 0 || f.wrcvl != 0 || f.doudc != 0) && p.nsbeg == 1 && p.fstpas != 0) {
    // When values are needed after the simulation, the narrower choice "notstss" replaces "all".
    const char* sets = tables::psimmod1.postsim_values_needed ? "notstss" : "all";
    run_files::fxwacv(value_call("slc", sets), write_coefficient, err);
    if (failed(err)) return Exit::callee;
  }
  if (p.xpass != 0 && f.doudc != 0) {
    run_files::fxwacv(value_call("udctmp", "all"), write_coefficient, err);
    if (failed(err)) return Exit::callee;
    // The cycle ends once the updated coefficients are written, unless a Newton report at the end
    // is wanted and the pass has to go on.
    cycle_ends = command_file::newtrptlog.w[command_file::kNewtReportEnd] == 0;
  }
  return Exit::none;
}

Exit next_pass_due(bool& due) {
  auto& p = fxpass;
  auto& s = simpass;
  if (s.cplog2 == 0) {
    // With a fixed number of passes, npass = 6 allows another pass at counter 5 and none at
    // counter 6.
    due = p.counter < p.npass;
    return Exit::none;
  }
  // The number of passes is open in this mode, so the copy is kept at least one ahead of the
  // counter and never shrinks.
  p.npass_copy = std::max(p.counter + 1, p.npass_copy);
  due = s.cpdbl2[kCpDone] < 1.0;
  if (due) {
    // The fraction done must grow strictly from call to call, or the loop would not end: 0.25
    // followed by 0.25 is an error. A negative done_seen means there is no earlier value to
    // compare with.
    if (s.done_seen >= 0.0 && !(s.cpdbl2[kCpDone] > s.done_seen))
      return internal("E-Approximate run does not move on");
    s.done_seen = s.cpdbl2[kCpDone];
    // Another step follows, so the coming pass cannot be the extra one.
    p.xpass = 0;
  }
  return Exit::none;
}

Exit cycle_shock_check() {
  auto& m = fxmain;
  const auto& p = fxpass;
  std::string& err = m.err;
  // The extrapolation pass is not checked, nor is a run without a simulation.
  if (!simulating() || p.extrnd != 0) return Exit::none;
  const std::int64_t ncomp = condensed_components();
  if (ncomp > INT32_MAX) return internal("E-Unexpected component count");
  auto& p1 = tables::pvinc1;
  auto& t5 = tables::pvinc5;
  const auto& s = simpass;
  // Component names as the end-of-run reports give them.
  auto name = [](int v, int k, std::string& e) {
    // The name is built in a buffer of 79 blanks and cut to the length fxcvac returns; a negative
    // length gives an empty name.
    std::string text(79, ' ');
    int len = 0;
    fxcvac("vc", v, 1, k, {}, ",", 0, text, len, e);
    return text.substr(0, std::size_t(std::max(len, 0)));
  };
  // The values are matched to the fields by position, and several neighbours have the same type,
  // so two swapped entries would still compile. Keep this order equal to that of ShockCheckTables.
  ShockCheckTables t{p1.NUMVC,  p1.vcstat, p1.ncp,      m.ax.NCVC, p1.cvcncp, p1.cvcnam, p1.cvctp,
                     p1.excmp,  t5.exlst,  s.nexlst,    p1.shcomp, t5.shlst,  s.nshlst,  t5.MMLIST,
                     t5.MMSHK,  int(ncomp), t5.endsol, t5.mstsol, name};
  // sub_start and sub_length tell the check which part of the shocks to expect, and must be those
  // subinterval_start has prepared for the current ksint.
  fxcshs("endmstsl", run_files::fxun1.w[kUnSwk], p.kmstsl, p.ksint, s.cplog1[kCpAccurateRun], m.sub_start,
         m.sub_length, t, err);
  return failed(err) ? Exit::callee : Exit::none;
}

Exit reused_files_sizing(const ProgramEntry& entry, int mmnrow, int mmncol) {
  auto& m = fxmain;
  std::string& err = m.err;
  if (m.files.usoebc == 0) return Exit::none;
  // The preliminary pass ran no sequencer: every coefficient is allocated
  // here by the program's own storage.
  const engine::Executors ex = pass_executors(entry);
  // A missing allocator matters only if there are coefficients; with NUMCS at 0 the loop does not
  // run.
  if (tables::pvinc1.NUMCS > 0 && !ex.alloc) return internal("E-No storage for the coefficients");
  for (int k = 1; k <= tables::pvinc1.NUMCS; ++k) {
    ex.alloc(k, err);
    if (failed(err)) return Exit::callee;
  }
  header_array::EqSizes z;
  header_array::rdneq(run_files::fxun1.w[kUnEquations], 0, "", z, err);
  if (failed(err)) return Exit::callee;
  // The column pointers of the Equations file have one entry more than
  // the columns.
  if (z.s.numvc != m.ax.NCVC || z.nrow != mmnrow || z.ncptr - 1 != mmncol) {
    services::krto2("\\n Is count mismatch between some features of the",
                    "\\n  Equations file being used and the Auxiliary files.", "", "", 0, 0, err);
    if (failed(err)) return Exit::callee;
    return own("E-Eq file not compatible with Auxiliary files");
  }
  // A negative count is taken as 0, and doubling is done in 64 bits: 1.2e9 nonzeros would need
  // 2.4e9 places, which an int cannot hold.
  const std::int64_t nz = std::max(z.nonz, 0);
  const std::int64_t twice = 2 * nz;
  if (twice > INT32_MAX) return own("E-Array size exceeds the largest integer");
  const auto& start = m.start_mmnz;
  auto& d = simpass.dxnz2;
  const bool sim = simulating();
  const bool accurate_run = sim && simpass.cplog1[kCpAccurateRun] != 0;
  if (sim && !accurate_run) {
    // Each array gets the larger of twice the nonzeros and its starting size. For 1000 nonzeros
    // and starting sizes 5000, 1500 and 0 the requests are 5000, 2000 and 2000.
    const int n1 = std::max(int(twice), start[0]), n2 = std::max(int(twice), start[1]),
              n3 = std::max(int(twice), start[2]);
    tables::allmnz2('p', n1, n2, n3, err);
    if (failed(err)) {
      // MMNZ is set to the size that could not be had, so that the memory total takes it into
      // account. That call uses its own error string, which keeps the allocation error as the one
      // returned.
      tables::fxmnz.MMNZ = n1;
      std::string keep = err, e2;
      tables::fxtmem(tmem_input(), e2);
      err = keep;
      return Exit::callee;
    }
    // dxnz2 keeps the largest need seen so far, and solver_advice prints it as the minimum for
    // success.
    d[1] = std::max(int(twice), d[1]);
    d[2] = std::max(int(twice), d[2]);
  } else if (!sim) {
    // Without a simulation one place per nonzero is enough here, in two arrays instead of three.
    tables::allmnz('p', int(nz), int(nz), err);
    if (failed(err)) {
      tables::fxmnz.MMNZ = std::max(int(twice), start[0]);
      std::string keep = err, e2;
      tables::fxtmem(tmem_input(), e2);
      err = keep;
      return Exit::callee;
    }
    d[1] = std::max(d[1], int(nz));
    d[2] = std::max(d[2], int(nz));
  }
  // The accurate run allocates no matrix arrays above, so the memory total is not worked out
  // again.
  if (!accurate_run) {
    tables::fxtmem(tmem_input(), err);
    if (failed(err)) return Exit::callee;
  }
  if (services::debug_on(kDebugMemoryProbe)) {
    float mb = 0.0f;
    std::string priv;
    tables::krhmem("after preliminary allocation of MMNZ,MMNZ1 (USOEBC case)", mb, priv);
  }
  simpass.nwnz3 = 1;
  return Exit::none;
}

Exit solver_advice() {
  auto& m = fxmain;
  const auto& s = simpass;
  std::string& err = m.err;
  // The time is meaningful only when CPU time is known, and the hint is held back up to 150
  // seconds.
  if (s.cpu_known != 0 && s.compress_seconds > 150.0f) {
    services::krtog('t', 0, "\\n Total CPU time for compressions %t %r seconds.",
                    "\\n  You might like to consider not allowing compressions\\n%t",
                    "\\n  [See the section in KRD-5 about compressions in MA48.]", "in MA48A was about",
                    "   {though larger values of MMNZ may then be needed).", "", 0, 0, s.compress_seconds, 0.0f, err);
    if (failed(err)) return Exit::callee;
  }
  if (!simulating()) return Exit::none;
  auto d = s.dxnz2;
  // With ma48 at 0 the third minimum is not used; the value for MMNZ1 is shown for MMNZ2 instead.
  if (m.opt.ma48 == 0) d[3] = d[2];
  std::string digits(12, ' ');
  int nd = 0;
  // krto2 takes only two integers, so the third minimum is turned into digits first and printed as
  // text.
  services::krpitc(std::max(d[3], 0), digits, nd, err);
  if (failed(err)) return Exit::callee;
  services::krto2("\\n (Minimum values for successful completion seem to be:", "\\n   MMNZ=%i, MMNZ1=%i, MMNZ2=%t.)",
                  digits.substr(0, std::size_t(nd)), "", d[1], d[2], err);
  if (!failed(err) && tables::fxma48.compress != "no ")
    services::krto1("  (But if you reset these parameters,\\n %t", "   ideally set them a few percent higher.)", 0,
                    err);
  if (failed(err)) return Exit::callee;
  // The advice that follows concerns reallocations only, so a run without them ends after the
  // minimum values.
  if (s.reallocations <= 0) return Exit::none;
  services::krto2("\\n \\%\\% ADVICE. During this run MMNZ,MMNZ1 were", "\\n      reallocated %i times. This may have\\n %t.",
                  "   slowed down this run considerably", "", s.reallocations, 0, err);
  if (failed(err)) return Exit::callee;
  // The added time is reported above 200 seconds when CPU time is known; the debug switch lowers
  // the limit to any positive time.
  if ((s.cpu_known != 0 && s.realloc_seconds > 200.0f) ||
      (services::debug_on(kDebugReallocTime) && s.realloc_seconds > 0.0f)) {
    services::krtog('t', 0, "  These reallocations added about %r seconds to", "\\n   the total CPU time for this run.",
                    "\\x", "", "", "", 0, 0, s.realloc_seconds, 0.0f, err);
    if (failed(err)) return Exit::callee;
  }
  services::krto2("  We strongly suggest that you include an appropriate", "\\n    statement of the form %t\\n    %t.",
                  "\"start with mmnz = <value> ;\"", " (see section 13.3 of KRD-3) in your Command file", 0, 0, err);
  if (!failed(err)) services::krto("  [Be guided by the minimum values shown just above.]", err);
  return failed(err) ? Exit::callee : Exit::none;
}

Exit singular_check() {
  auto& m = fxmain;
  std::string& err = m.err;
  if (simpass.orsng == 0) return Exit::none;
  services::krtog('t', 0, "\\n \\%\\% LHS Matrix was structurally singular and have\\n%t.",
                  "\\n  [See section 15.2 of KRD-3.]\\n%t", "\\n  Keep this in mind when looking at the simulation\\n%t\\n",
                  "   modified one or more equations in order to solve the model",
                  "  Check the LOG file to see the details.", "   results and updated data.", 0, 0, 0.0f, 0.0f, err);
  if (failed(err)) return Exit::callee;
  // The explanation is printed first, and the run then ends with an error although the model was
  // solved with modified equations.
  return own("E-LHS Structurally Singular");
}

Exit shock_report() {
  auto& m = fxmain;
  std::string& err = m.err;
  const auto& c = shsolcheck;
  if (c.failed == 0) return Exit::none;
  services::krto(" ", err);
  for (const std::string& line : c.lines) {
    if (failed(err)) break;
    // Unused description lines are blank and are not printed; the loop stops at the first output
    // error.
    if (!kr::rtrim(line).empty()) services::krto1("%t", kr::rtrim(line), 0, err);
  }
  if (!failed(err))
    services::krtog('t', 0, " [Size of error is %r.]", "\\x", "\\x", "", "", "", 0, 0, c.size, 0.0f, err);
  // The recorded lines describe one failure only, so the total is added when there were more.
  if (!failed(err) && c.count > 1)
    services::krto2("There were a total of %i such errors during the run.",
                    "The information above relates to the first of these.", "", "", c.count, 0, err);
  if (!failed(err)) services::krto1("%t above probably indicates a bug in this program.", "Sorry, the", 0, err);
  if (failed(err)) return Exit::callee;
  // A mismatch ends the run as an internal error, but only after the whole report is out; if
  // printing fails, that error is returned instead.
  return internal("E-Shock/Solution check problem");
}

}  // namespace driver
