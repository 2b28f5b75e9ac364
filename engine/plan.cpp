/*
 * Decides for one pass which statements run and which coefficients must be calculated, and leaves
 * the answer in the shared tables as doig and cscalc. fxrftd clears both, marks the coefficients
 * wanted from outside, and then lets marks_and_flags walk the statements from last to first, so
 * that a statement switched on marks its inputs before the earlier statements that supply them are
 * reached. read_groups and forward_checks correct the flags afterwards and rely on the finished
 * walk. The remaining functions are separate searches that work from their arguments alone.
 */
#include "engine/plan.h"

#include <cstdint>
#include <unordered_map>
#include <vector>

#include "header_array/ha_get.h"
#include "services/debugopt.h"
#include "services/errors.h"
#include "services/message.h"
#include "services/settings.h"
#include "tables/pvinc1.h"
#include "tables/pvinc5.h"
#include "tables/sizing.h"

namespace engine {

using services::iserr;
using services::peret;
using services::internal_error;

namespace {

constexpr const char* kName = "FXRFTD";

// The plan's view of one pass.
struct Pass {
  // Set once in fxrftd and not changed during the walk. first needs the pass, multi-step solution
  // and subinterval counters all to be 1, so it holds once in a whole run of counters.
  bool prelim = false, ps1 = false, ps2 = false, ps3 = false, first = false, doalli = false, pgd = false;
};

// The entries of each statement in csrig: start positions (0-based offsets
// before the statement's first entry), checked against the list.
bool entry_starts(int n, std::vector<std::int64_t>& start, std::string& err) {
  const tables::pvinc5_t& t = tables::pvinc5;
  // The extra element lets start[i - 1] serve statement i and start[n] hold the total: counts 2,
  // 0, 3 give 0, 2, 2, 5. A negative count is refused because it would make later statements
  // overlap earlier ones.
  start.assign(std::size_t(n) + 1, 0);
  for (int i = 1; i <= n; ++i) {
    const int c = t.ncsrig(i);
    if (c < 0) {
      internal_error("E-Unexpected NCSRIG", kName, err);
      return false;
    }
    start[std::size_t(i)] = start[std::size_t(i - 1)] + c;
  }
  // This single comparison of the total covers every later call of entry() with k from 1 to
  // count(i), which has no bound check of its own.
  if (start[std::size_t(n)] > t.csrig.size()) {
    internal_error("E-Unexpected NCSRIG", kName, err);
    return false;
  }
  return true;
}

// t and c refer to the global tables, so need() changes shared state at once. ncs and start must
// be filled before the walk: with ncs still 0, need() would ignore every number.
struct Walk {
  const PlanInput& in;
  Pass p;
  std::vector<std::int64_t> start;
  int ncs = 0;
  tables::pvinc5_t& t = tables::pvinc5;
  tables::pvinc1_t& c = tables::pvinc1;

  // k counts from 1. With the starts 0, 2, 2, 5, entry(3, 1) reads csrig(3).
  int entry(int i, int k) const { return t.csrig(start[std::size_t(i - 1)] + k); }
  int count(int i) const { return t.ncsrig(i); }
  // Numbers outside 1..ncs are ignored, so callers may pass special entries such as -1 without
  // testing them first.
  void need(int k) {
    if (k >= 1 && k <= ncs) c.cscalc(k) = 'y';
  }
  bool needed(int k) const { return k >= 1 && k <= ncs && c.cscalc(k) == 'y'; }
  // An out-of-range number is never kept, so a READ without entries (k = 0) takes the not-kept
  // branch in marks_and_flags.
  bool kept(int k) const { return k >= 1 && k <= ncs && c.csmpdm(k) >= 1 && c.csmpcd(k) >= 1; }
};

// Relies on the descending order: if formula 5 is switched on and uses coefficient 7, the mark is
// there when the walk comes to the READ of 7 at statement 3. False is returned only with err set.
bool marks_and_flags(Walk& w, std::string& err) {
  const PlanInput& in = w.in;
  const Pass& p = w.p;
  tables::pvinc5_t& t = w.t;
  const int n = t.NUMIG;
  // The ordinal of each WRITE among the WRITE statements, in one pass.
  std::vector<int> wr_ordinal(std::size_t(n) + 1, 0);
  for (int i = 1, m = 0; i <= n; ++i)
    if (t.igtp(i) == "wr") wr_ordinal[std::size_t(i)] = ++m;
  // In the other passes DISPLAY and WRITE statements stay at 'n' and mark nothing here;
  // forward_checks settles the WRITEs of the preliminary pass and of ps2 afterwards.
  const bool output_pass = !p.prelim && !p.ps1 && !p.ps2;
  for (int i = n; i >= 1; --i) {
    const bool ps_stmt = t.igpostsim(i) == 'y';
    // With ps2 or ps3 set, only post-simulation statements get past this line; otherwise only the
    // others do. The tests of ps_stmt further down see just that half.
    if ((p.ps2 || p.ps3) != ps_stmt) continue;
    const std::string& kind = t.igtp(i);
    const int ncsiv = w.count(i);
    if (kind == "ds" || kind == "wr") {
      services::tsteqi(ncsiv, 1, "E 1 110", err);
      if (iserr(err)) {
        peret(kName);
        return false;
      }
    }
    if (kind == "ds") {
      if (!output_pass) continue;
      // Statements up to the boundary need their own switch: with boundary 10 and displays_to_b
      // false, statement 10 stays off and 11 may run.
      const bool doit = in.displays && (p.ps3 || in.displays_all_steps || p.first) &&
                        (i > in.boundary || in.displays_to_b);
      if (doit) w.need(w.entry(i, 1));
      t.doig(i) = doit ? 'y' : 'n';
    } else if (kind == "wr") {
      if (!output_pass) continue;
      const bool doit =
          in.writes && (p.ps3 || in.writes_all_steps || p.first) && (i > in.boundary || in.writes_to_b);
      const int k = w.entry(i, 1);
      if (doit && k >= 1) {
        const int m = wr_ordinal[std::size_t(i)];
        // wrvltp is indexed by the ordinal among the WRITEs, not by statement number. An ordinal
        // beyond the list yields a blank, which ends in the internal error below; 'v' is accepted
        // but marks no coefficient.
        const char v = m <= t.wrvltp.size() ? t.wrvltp(m) : ' ';
        if (v == 'c')
          w.need(k);
        else if (v != 'v') {
          internal_error("E-Expect WRVLTP to be c or v", kName, err);
          return false;
        }
      }
      t.doig(i) = doit ? 'y' : 'n';
    } else if (kind == "zd") {
      // Only marks its coefficient; doig stays 'n' for this kind. Having no entry at all is
      // allowed.
      if (ncsiv > 0) {
        if (ncsiv != 1) {
          internal_error("E-NCSIV/zd problem", kName, err);
          return false;
        }
        w.need(w.entry(i, 1));
      }
    } else if (kind == "st") {
      if (ncsiv > 0 && (p.prelim || p.ps2))
        for (int e = 1; e <= ncsiv; ++e) w.need(w.entry(i, e));
    } else if (kind == "rd") {
      const int k = ncsiv >= 1 ? w.entry(i, 1) : 0;
      bool doit = false;
      // A coefficient that is not kept is read again whenever something later in the statement
      // list needs it. A kept one is read at the start, or in the post-simulation passes, whether
      // or not it is marked.
      if (!w.kept(k)) {
        if (p.doalli || w.needed(k))
          doit = true;
        else if (p.ps1)
          doit = !ps_stmt;
        else if (p.ps3)
          doit = ps_stmt;
        else
          doit = p.prelim && ncsiv == 2 && w.entry(i, 2) == -1;
      } else {
        doit = !ps_stmt ? (p.first || p.prelim) : (p.ps2 || p.ps3);
      }
      if (doit) {
        t.doig(i) = 'y';
        // The mark also reaches earlier statements for the same coefficient, which may set other
        // parts of it.
        if (k > 0) w.need(k);
      }
    } else if (kind == "fm") {
      const int k = ncsiv >= 1 ? w.entry(i, 1) : 0;
      bool doit = false;
      // Entry 1 is the coefficient being set, or a special value: -1 has a rule of its own, -100
      // stands for an assertion, and any other number below 1 is an error.
      if (k == -1) {
        doit = ((p.prelim && p.pgd) || (p.first && !p.pgd) || p.ps2) &&
               ((!ps_stmt && (p.prelim || p.first)) || (ps_stmt && p.ps2));
      } else if (k == -100) {
        doit = in.assertions && !p.prelim && !p.ps2;
      } else if (k < 1) {
        internal_error("E-Unexpected CSNO here", kName, err);
        return false;
      } else if (!w.kept(k)) {
        doit = p.doalli || w.needed(k);
      } else {
        doit = ((p.first || p.prelim) && !ps_stmt) || ((p.ps2 || p.ps3) && ps_stmt);
      }
      // Overrides the choice above: in ps3 a post-simulation formula for a real coefficient runs
      // even when nothing needs it. The next rule does the same in ps1 for coefficients up to the
      // bound.
      if (p.ps3 && k > 0 && ps_stmt) doit = true;
      const int bound = in.all_count ? w.ncs : in.bound_l;
      if (p.ps1 && !ps_stmt && k >= 1 && k <= bound) doit = true;
      if (!doit) continue;
      t.doig(i) = 'y';
      // Entries from 2 on are the inputs. They are marked only for formulas that will run, so an
      // unused formula does not pull in the statements that feed it.
      for (int e = 2; e <= ncsiv; ++e) {
        const int r = w.entry(i, e);
        if (r >= 1) {
          w.need(r);
        } else if (!p.ps2 && !p.ps3) {
          internal_error("E-Expect CSRIG positive except on PostSimPass3 or 2", kName, err);
          return false;
        }
      }
      if (k > 0) w.need(k);
    }
  }
  return true;
}

// READ statements of one group are done together: every READ of a group
// below the highest one switched on (all of them in the preliminary pass).
void read_groups(Walk& w) {
  tables::pvinc5_t& t = w.t;
  const int n = t.NUMIG;
  std::unordered_map<int, int> top;  // group -> highest statement switched on
  // The ascending loop overwrites, so the highest statement wins. If a group has READs 2, 5 and 8
  // and only 5 is on, 2 is switched on and 8 stays off; in the preliminary pass all three run.
  for (int i = 1; i <= n; ++i)
    if (t.igtp(i) == "rd" && w.count(i) == 2 && t.doig(i) == 'y') top[w.entry(i, 2)] = i;
  for (int j = 1; j <= n; ++j) {
    if (t.igtp(j) != "rd" || w.count(j) != 2) continue;
    const auto it = top.find(w.entry(j, 2));
    if (it != top.end() && (w.p.prelim || j < it->second)) t.doig(j) = 'y';
  }
}

// Only reads the marks and adds none, so assertions and WRITEs cause no extra calculation here:
// they run if their coefficients are calculated anyway.
void forward_checks(Walk& w) {
  const PlanInput& in = w.in;
  const Pass& p = w.p;
  tables::pvinc5_t& t = w.t;
  tables::pvinc1_t& c = w.c;
  for (int i = 1; i <= t.NUMIG; ++i) {
    const bool ps_stmt = t.igpostsim(i) == 'y';
    // When prelim and ps2 are both set, the preliminary rule decides.
    const bool excluded = (p.prelim && ps_stmt) || (p.ps2 && !p.prelim && !ps_stmt);
    const int ncsiv = w.count(i);
    if (t.igtp(i) == "fm" && ncsiv >= 1 && w.entry(i, 1) == -100) {
      bool doit = in.assertions_letter != 'n' && !excluded;
      for (int e = 2; e <= ncsiv && doit; ++e) {
        const int k = w.entry(i, e);
        if (k < 1 || k > w.ncs) continue;
        // In the preliminary pass one uncalculated coefficient cancels the assertion; otherwise
        // only an uncalculated post-simulation coefficient does.
        if (p.prelim && c.cscalc(k) == 'n') doit = false;
        if (!p.prelim && c.cspostsim(k) == 'y' && c.cscalc(k) == 'n') doit = false;
      }
      t.doig(i) = doit ? 'y' : 'n';
    } else if (t.igtp(i) == "wr") {
      const bool doit = in.writes && !excluded;
      const int k = ncsiv >= 1 ? w.entry(i, 1) : 0;
      if (!doit)
        t.doig(i) = 'n';
      else if (k >= 1)
        t.doig(i) = w.needed(k) ? 'y' : 'n';
    }
  }
}

}  // namespace

void fxrftd(const PlanInput& in, std::string& err) {
  std::string echo(5, ' ');
  services::kreha(echo, err);
  if (iserr(err)) return peret(kName);
  services::krseha("off", err);
  if (iserr(err)) return peret(kName);
  Walk w{in, Pass{}, {}};
  Pass& p = w.p;
  p.prelim = tables::fxprei.prelim;
  p.pgd = tables::fxprei.word1 != 0;
  p.ps1 = tables::fxpostsim1.pass1;
  p.ps2 = tables::fxpostsim1.pass2;
  p.ps3 = tables::fxpostsim1.pass3;
  p.first = in.kpass == 1 && in.kmstsl == 1 && in.ksint == 1;
  p.doalli = services::debug_on(services::kDebugDoAllReads);
  // Refused before any flag in the tables has been touched.
  if (p.prelim && p.doalli) return internal_error("E-PRELIM/DOALLI problem", kName, err);
  tables::pvinc5_t& t = tables::pvinc5;
  tables::pvinc1_t& c = tables::pvinc1;
  const int n = t.NUMIG;
  w.ncs = c.NUMCS;
  // The loops below index these tables up to n and ncs without further checks.
  if (n > t.doig.size() || n > t.igtp.size() || n > t.ncsrig.size() || n > t.igpostsim.size() ||
      w.ncs > c.cscalc.size())
    return internal_error("E-Unexpected NUMIG", kName, err);
  for (int i = 1; i <= n; ++i) t.doig(i) = 'n';
  for (int k = 1; k <= w.ncs; ++k) c.cscalc(k) = 'n';
  if (!entry_starts(n, w.start, err)) return;
  if (p.first && in.range_test_initial != 'n' && w.ncs > 0) {
    std::vector<std::string> flags(std::size_t(w.ncs), " ");
    std::string lname;
    header_array::getcvc(in.table_unit, "CSRC", flags, 1, 1, w.ncs, 1, lname, err);
    if (iserr(err)) return peret(kName);
    // Assigns instead of calling need(), so it has to come before the other marks, which it would
    // wipe out. An empty string counts as 'n'.
    for (int k = 1; k <= w.ncs; ++k) c.cscalc(k) = flags[std::size_t(k - 1)].empty() ? 'n' : flags[std::size_t(k - 1)][0];
  }
  if (in.all_n || in.all_p) {
    // The bound may exceed the table: bound_l 500 with 320 coefficients stops at 320. If both
    // switches are set, all_n decides and post-simulation coefficients are left out.
    const int last = std::min(in.all_count ? w.ncs : in.bound_l, w.ncs);
    for (int k = 1; k <= last; ++k) {
      if (c.csow(k) != 0) continue;
      if (in.all_n ? c.cspostsim(k) == 'n' : true) w.need(k);
    }
  }
  if (in.levels && p.first)
    for (int v = 1; v <= c.NUMVC && v <= c.vclev.size(); ++v)
      if (c.vclev(v) > 0) w.need(c.vclev(v));
  const bool any_ps = p.ps1 || p.ps2 || p.ps3;
  const bool updates = (in.simulation || (in.equations && in.startup_sim && p.first && !in.other1 && !in.other2)) &&
                       !p.prelim && !any_ps;
  if (updates)
    for (int k = 1; k <= w.ncs; ++k)
      if (c.csnud(k) == 'y') w.need(k);
  if (in.equations && !p.prelim && !any_ps) {
    std::int64_t s = 0;
    for (int v = 1; v <= c.NUMVC && v <= c.ncsmvc.size(); ++v) {
      const int nv = c.ncsmvc(v);
      if (c.smnd(v) == 'y')
        for (int e = 1; e <= nv; ++e)
          if (s + e <= c.csmvc.size()) w.need(c.csmvc(s + e));
      // s moves on even for variables that are not wanted, or the next one would read the wrong
      // entries. With counts 2 and 3, variable 2 owns entries 3 to 5 of csmvc.
      s += nv > 0 ? nv : 0;
    }
  }
  if (!marks_and_flags(w, err)) return;
  if (p.first || p.prelim) read_groups(w);
  if (p.prelim || p.ps2) forward_checks(w);
  if (services::debug_on(services::kDebugShowPlan)) {
    services::krto("DOIG values at end of FXRFTD:", err);
    for (int i = 1; i <= n && !iserr(err); ++i) services::krto(std::string(1, t.doig(i)), err);
    if (iserr(err)) return peret(kName);
  }
  services::krseha(std::string(kr::rtrim(echo)), err);
  if (iserr(err)) return peret(kName);
}

void fxlss(int n, const kr::Vec1<std::string>& igtp, int b, std::string& lastkind, int& ordinal, int& nonefromb,
           std::string& /*err*/) {
  lastkind = "1 ";
  ordinal = 0;
  nonefromb = 1;
  for (int j = n; j >= 1; --j) {
    const std::string& k = igtp(j);
    if (k != "st" && k != "ss") continue;
    if (j >= b) nonefromb = 0;
    // The ordinal is counted at the first hit only, which is the last such statement; the loop
    // goes on for the sake of nonefromb. For st, rd, st the result is "st" and 2.
    if (lastkind == "1 ") {
      lastkind = k;
      for (int i = 1; i <= j; ++i) ordinal += igtp(i) == k ? 1 : 0;
    }
  }
}

void fxlssw(int n, const kr::Vec1<std::string>& igtp, int b, const kr::Vec1<int>& wrfln,
            const kr::Vec1<std::string>& fltyp, const kr::Vec1<char>& flfm, bool done, std::string& lastkind,
            int& number, int& noneafterb, std::string& /*err*/) {
  // Ordinal of each WRITE among the WRITE statements.
  std::vector<int> wr(std::size_t(n) + 1, 0);
  for (int i = 1, m = 0; i <= n; ++i)
    if (igtp(i) == "wr") wr[std::size_t(i)] = ++m;
  auto qualifies = [&](int j) {
    const std::string& k = igtp(j);
    if (k == "st" || k == "ss") return true;
    if (k != "wr") return false;
    const int m = wr[std::size_t(j)];
    // A WRITE without an entry in wrfln does not qualify, nor does one whose file number lies
    // outside the file tables.
    if (m > wrfln.size()) return false;
    const int f = wrfln(m);
    if (f == -1) return true;
    return f >= 1 && f <= fltyp.size() && f <= flfm.size() && fltyp(f).substr(0, 3) == "new" && flfm(f) == 't';
  };
  lastkind = "1 ";
  number = 0;
  for (int j = n; j >= 1; --j) {
    if (!qualifies(j)) continue;
    lastkind = igtp(j);
    if (lastkind == "wr") {
      number = j;
    } else {
      for (int i = 1; i <= j; ++i) number += igtp(i) == lastkind ? 1 : 0;
    }
    break;
  }
  noneafterb = 1;
  // Strictly after b, unlike fxlss, where statement b itself counts.
  for (int j = n; j > b; --j)
    if (qualifies(j)) noneafterb = 0;
  // Replaces the kind and number just found but leaves noneafterb as computed.
  if (done) {
    lastkind = "dn";
    number = n + 1;
  }
}

void fxords(int count, const kr::Vec1<char>& stpostsim, kr::Vec1<int>& ordinals, std::string& err) {
  // Flags y, n, n, y, n give 0, 1, 2, 0, 3. Ordinals written before an unexpected flag remain when
  // the error returns.
  int next = 0;
  for (int i = 1; i <= count; ++i) {
    const char c = stpostsim(i);
    if (c == 'y') {
      ordinals(i) = 0;
    } else if (c == 'n') {
      ordinals(i) = ++next;
    } else {
      return internal_error("E-Unexpected STPOSTSIM: " + std::string(1, c), "FXORDS", err);
    }
  }
}

}  // namespace engine
