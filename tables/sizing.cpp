/*
 * Turns set sizes into value counts, positions in the value stores and the totals of those stores.
 * The sizes come from pvinc5.ssz, and most results go into the shared tables of pvinc1. fxapr1
 * hands out the coefficient positions that fxapr3 later reads to total the stores, and fxapr3 also
 * builds on a row count of the kind fxapr2 works out, so those two come first. fxcvc and fxlevc
 * only select variables by status and use component counts already in ncp. Errors travel in err,
 * and a pass that stops early leaves its tables partly filled, so callers must test err before
 * using them.
 */
#include "tables/sizing.h"

#include <algorithm>
#include <climits>
#include <cstdint>

#include "services/alloc.h"
#include "services/constants.h"
#include "services/debugopt.h"
#include "services/errors.h"
#include "services/message.h"
#include "services/run_state.h"
#include "services/settings.h"
#include "tables/pvinc1.h"
#include "tables/pvinc5.h"

namespace tables {

using namespace services;

fxprei_t fxprei;
fxtpri_t fxtpri;
fxtpsi_t fxtpsi;
fxtpei_t fxtpei;
fxpostsim1_t fxpostsim1;
fxrcw1_t fxrcw1;

using services::iserr;
using services::peret;
using services::peretm;
using services::seterr;

namespace {

// The sizes of the nind argument sets listed in stn from position ptr. Set
// lists and set numbers come from the Auxiliary files, so both are checked
// before use; a product beyond the largest 4-byte integer is refused.
bool arg_sizes(int nind, int ptr, const kr::Vec1<int>& stn, int sizes[], int keep, std::int64_t& product,
               std::string_view name, std::string& err, bool refuse_negative = false) {
  const kr::Vec1<int>& ssz = pvinc5.ssz;
  // With nind zero or negative the loop does not run, so a scalar has product 1 and stn is not
  // read.
  product = 1;
  for (int k = 1; k <= nind; ++k) {
    const long pos = long(ptr) + k - 1;
    if (pos < 1 || pos > stn.size()) {
      internal_error("E-Set list position out of range", name, err);
      return false;
    }
    const int st = stn(pos);
    if (st < 1 || st > ssz.size()) {
      internal_error("E-Set number out of range", name, err);
      return false;
    }
    if (refuse_negative && ssz(st) < 0) {
      internal_error("E-Set size should not be negative", name, err);
      return false;
    }
    // Only the first keep sizes are handed back, but every size still enters the product.
    if (k <= keep) sizes[k - 1] = ssz(st);
    // The product was within the 4-byte range before this step and the factor is an int, so the
    // 64-bit multiplication cannot overflow before the test below. A set of size 0 makes the whole
    // product 0.
    product *= ssz(st);
    if (product > INT_MAX || product < INT_MIN) {
      seterr(err, "E-Array size exceeds the largest integer");
      peretm(name, err);
      return false;
    }
  }
  return true;
}

// Gives the product alone. size is written only on success, so after a failure the caller still
// has its old value.
bool product_of(int nind, int ptr, const kr::Vec1<int>& stn, int& size, std::string_view name,
                std::string& err, bool refuse_negative = false) {
  std::int64_t p = 1;
  // With keep 0 nothing is stored here; the array only fills the parameter.
  int unused[1];
  if (!arg_sizes(nind, ptr, stn, unused, 0, p, name, err, refuse_negative)) return false;
  size = int(p);
  return true;
}

// Adds to a store total, refusing a total beyond the largest 4-byte integer.
bool add_total(int& total, int size, std::string_view name, std::string& err) {
  // Adding in 64 bits lets the limit be tested before total changes, so a refused size leaves
  // total as it was.
  const std::int64_t t = std::int64_t(total) + size;
  if (t > INT_MAX) {
    seterr(err, "E-Store size exceeds the largest integer");
    peretm(name, err);
    return false;
  }
  total = int(t);
  return true;
}

// One row of csdim or vcdim: the argument sizes, 1 beyond the last.
bool dim_row(int nind, int ptr, const kr::Vec1<int>& stn, kr::Arr<int>& dim, int row, int& size,
             std::string_view name, std::string& err) {
  // There are seven argument columns. Sizes 5 and 3 give the row 5 3 1 1 1 1 1 and size 15.
  int sizes[7];
  std::int64_t p = 1;
  if (!arg_sizes(nind, ptr, stn, sizes, 7, p, name, err)) return false;
  const int n = std::min(std::max(nind, 0), 7);
  for (int k = 1; k <= 7; ++k) dim(row, k) = k <= n ? sizes[k - 1] : 1;
  size = int(p);
  return true;
}

// The statuses whose variables have simulation results. 'B' counts here, but fxapr2, fxcvc and
// fxlevc pass over it, and fxapr3 leaves it out of xbncol.
bool in_condensed(char st) { return st == 'c' || st == 'b' || st == 'B'; }

}  // namespace

// Unlike the passes that fill csdim and vcdim, this refuses a negative set size. On an error size
// is not set, so callers test err first.
void fxcvsiz(std::string_view kind, int number, int& size, std::string& err) {
  const pvinc1_t& m = pvinc1;
  if (kind == "cs") {
    if (number < 1 || number > m.NUMCS) return internal_error("E - csno out of range", "FXCVSIZ", err);
    product_of(m.csnind(number), m.csstnp(number), m.csstn, size, "FXCVSIZ", err, true);
  } else if (kind == "vc") {
    if (number < 1 || number > m.NUMVC) return internal_error("E - vcno out of range", "FXCVSIZ", err);
    if (!in_condensed(m.vcstat(number))) {
      // Trouble in writing the message goes to priv, which keeps it apart from the error reported
      // in err just below.
      std::string priv;
      services::krtog('t', 0, "Variable %t number %i not in condensed model or backsolved for", "\\x", "\\x",
                      kr::pad(m.vcnam(number), 15), "", "", number, 0, 0.0f, 0.0f, priv);
      return internal_error("E-Bad variable number", "FXCVSIZ", err);
    }
    product_of(m.vcnind(number), m.vcstnp(number), m.vcstn, size, "FXCVSIZ", err, true);
  } else {
    internal_error("E-bad csvctp (cs/vc)", "FXCVSIZ", err);
  }
}

// Fits as many leading arguments as possible whole into one record, then splits the next argument
// over records and repeats that for each combination of the remaining ones. One record is added to
// the data records. An error returns 0 with err set.
int fxcsmr(int csno, std::string& err) {
  int mmrdr = 0;
  services::krbnf1("mmrdr", mmrdr, err);
  if (iserr(err)) {
    peret("FXCSMR");
    return 0;
  }
  const pvinc1_t& m = pvinc1;
  // The limit on the number of values that one data record takes.
  const std::int64_t b = mmrdr - 20;
  const int nind = m.csnind(csno);
  int sizes[64];
  std::int64_t total = 1;
  const int n = std::min(std::max(nind, 0), 64);
  if (!arg_sizes(n, m.csstnp(csno), m.csstn, sizes, n, total, "FXCSMR", err)) return 0;
  std::int64_t p = 1;
  int k = 0;
  while (k < n && p * sizes[k] <= b) p *= sizes[k++];
  // All the values fit in one data record, which with the added record makes 2; a scalar ends here
  // too.
  if (k == n) return 2;
  std::int64_t rest = 1;
  for (int j = k + 1; j < n; ++j) rest *= sizes[j];
  // How many steps of the split argument fit in a record. With b = 100 and sizes 10, 5, 30, 2, the
  // first two give p = 50 and 50 * 30 is too many, so per = 2 and rest = 2. The 30 steps need 29 /
  // 2 + 1 = 15 records, taken twice, and the result is 31.
  const std::int64_t per = b / p;
  return int(1 + ((sizes[k] - 1) / per + 1) * rest);
}

void fxapr1(std::string_view /*caller*/, bool prelim, bool& didpre, int& tprcm, int& tpicm, int& tprcmps,
            int& tpicmps, int sstop, std::string& err) {
  pvinc1_t& m = pvinc1;
  didpre = true;
  // The references pick the pair of totals for the part asked for; the other pair is left
  // untouched.
  int& rtotal = prelim ? tprcm : tprcmps;
  int& itotal = prelim ? tpicm : tpicmps;
  rtotal = 0;
  itotal = 0;
  const char part = prelim ? 'n' : 'y';
  for (int cs = 1; cs <= m.NUMCS; ++cs) {
    if (m.cspostsim(cs) != part) continue;
    int size = 1;
    if (!dim_row(m.csnind(cs), m.csstnp(cs), m.csstn, m.csdim, cs, size, "FXAPR1", err)) return;
    // A position of -1 marks a coefficient that takes no room in the store. It becomes 0, which
    // fxapr3 reads as not stored, while its csdim row is already filled.
    if (prelim && m.cswkst(cs) == -1) {
      m.cswkst(cs) = 0;
      continue;
    }
    int* total = m.cstp(cs) == 'r' ? &rtotal : m.cstp(cs) == 'i' ? &itotal : nullptr;
    if (total == nullptr) return internal_error("E-Unexpected CSTP", "FXAPR1", err);
    // Positions count from 1. Real coefficients of sizes 6, 1 and 4 get positions 1, 7 and 8, and
    // the real total ends at 11. Integer coefficients are numbered separately.
    m.cswkst(cs) = *total + 1;
    if (!add_total(*total, size, "FXAPR1", err)) return;
  }
  pvinc5_t& s = pvinc5;
  // The end marker is written only if ssmpst has an entry beyond the last subset.
  if (s.NUMSS + 1 >= 1 && s.NUMSS + 1 <= s.ssmpst.size()) s.ssmpst(s.NUMSS + 1) = sstop + 1;
}

void fxapr2(std::string_view /*caller*/, bool doit, int& xmnrow, int& ncol, int& mmcomp, std::string& err) {
  // Cleared before the test of doit, so a call with doit false gives three zeros.
  xmnrow = 0;
  ncol = 0;
  mmcomp = 0;
  if (!doit) return;
  pvinc1_t& m = pvinc1;
  // Every variable gets its vcdim row, whatever its status; only the counts below depend on
  // status.
  for (int vc = 1; vc <= m.NUMVC; ++vc) {
    int size = 1;
    if (!dim_row(m.vcnind(vc), m.vcstnp(vc), m.vcstn, m.vcdim, vc, size, "FXAPR2", err)) return;
  }
  for (int eq = 1; eq <= m.NUMEQ; ++eq) {
    if (m.eqstat(eq) != 'c') continue;
    int size = 1;
    if (!product_of(m.eqnind(eq), m.eqstnp(eq), m.eqstn, size, "FXAPR2", err)) return;
    if (!add_total(xmnrow, size, "FXAPR2", err)) return;
  }
  // Starts at 1, so the largest component count is never below 1, even with no condensed variable.
  mmcomp = 1;
  for (int vc = 1; vc <= m.NUMVC; ++vc) {
    const char st = m.vcstat(vc);
    if (st != 'c' && st != 'b') continue;
    int size = 0;
    fxcvsiz("vc", vc, size, err);
    if (iserr(err)) return peret("FXAPR2");
    // Only 'c' variables add columns, while 'b' variables also count towards the largest size.
    if (st == 'c' && !add_total(ncol, size, "FXAPR2", err)) return;
    mmcomp = std::max(mmcomp, size);
  }
}

void fxapr3(std::string_view caller, bool /*prelim*/, bool didpre, bool runtcs, bool pgdsim, bool ucshm,
            int xmnrow, apr3_out& out, std::string& err) {
  // Clearing first means that a call with pgdsim false returns every size as 0.
  services::reset_to_start(out);
  if (!pgdsim) return;
  pvinc1_t& m = pvinc1;
  const std::string_view me = "FXAPR3";
  // Totals of the stores, each started at zero.
  int tprcm = 0, tpicm = 0;
  for (int cs = 1; cs <= m.NUMCS; ++cs) {
    if (m.cspostsim(cs) == 'y') continue;
    int size = 0;
    fxcvsiz("cs", cs, size, err);
    if (iserr(err)) return peret(me);
    // Relies on the positions from fxapr1: a coefficient at position 0 has its size worked out but
    // adds nothing to the store totals.
    if (m.cswkst(cs) > 0) {
      int* total = m.cstp(cs) == 'r' ? &tprcm : m.cstp(cs) == 'i' ? &tpicm : nullptr;
      if (total == nullptr) return internal_error("E-Unexpected CSTP", me, err);
      if (!add_total(*total, size, me, err)) return;
    }
    if (m.csiufm(cs) == 'y') {
      if (ucshm) return internal_error("E-Expect UCSHM to be false", me, err);
      if (!add_total(out.tpucm, size, me, err)) return;
    }
  }
  // Sizes of the condensed variables' simulation results.
  for (int vc = 1; vc <= m.NUMVC; ++vc) {
    if (!in_condensed(m.vcstat(vc))) continue;
    int size = 0;
    fxcvsiz("vc", vc, size, err);
    if (iserr(err)) return peret(me);
    if (!add_total(out.xsmres, size, me, err)) return;
  }
  // Four totals that each fit an int can together exceed one, so the sum is kept wider and cut to
  // INT_MAX only for display.
  const long long tmem = (long long)tpicm + tprcm + out.tpucm + out.xsmres;
  // The figures on the terminal (debug option 97) and the Report file.
  if (services::debug_on(kDebugSizingFigures)) {
    services::krto2(" DRCMEM=%i, DICMEM=%i", "\\x", "", "", tprcm, tpicm, err);
    if (iserr(err)) return peret(me);
    services::krto2(" DUCMEM=%i, DSMRES=%i", "\\x", "", "", out.tpucm, out.xsmres, err);
    if (iserr(err)) return peret(me);
    services::krto1(" TMEM=%i", "", int(std::min<long long>(tmem, INT_MAX)), err);
    if (iserr(err)) return peret(me);
  }
  int rpt = 0, unit = 0;
  services::krrpt(rpt, unit, err);
  if (iserr(err)) return peret(me);
  if (rpt != 0) {
    const char* tmpl[] = {"TPRCM = %i", "TPICM = %i", "TPUCM = %i", "XSMRES = %i", "TMEM = %i"};
    const int vals[] = {tprcm, tpicm, out.tpucm, out.xsmres, int(std::min<long long>(tmem, INT_MAX))};
    for (int k = 0; k < 5; ++k) {
      services::krtog('f', unit, tmpl[k], "\\x", "\\x", "", "", "", vals[k], 0, 0.0f, 0.0f, err);
      if (iserr(err)) return peret(me);
    }
  }
  // The program must be the one the caller code names.
  std::string prname;
  services::krprn(prname, 8);
  // The comparison is exact, so the blanks that fill each name to 8 characters count.
  if ((caller == "pv" && prname != "PALVIN  ") || (caller == "fx" && prname != "FXPROG  ") ||
      (caller != "pv" && caller != "fx"))
    return internal_error("E-Unexpected PRNAME " + prname, me, err);
  // What follows sizes the run-time coefficient stores, which needs the
  // preliminary pass done.
  if (caller == "fx" && !runtcs) return;
  // Caller "pv" needs the preliminary pass even when runtcs is false; "fx" has already returned in
  // that case.
  if (!didpre) {
    seterr(err, "E-Expect DIDPRE to be true here");
    return peretm(me, err);
  }
  if (!runtcs) return;
  // Positions in the updated store (interpreter only).
  if (caller == "pv") {
    int pos = 1;
    for (int cs = 1; cs <= m.NUMCS; ++cs) {
      if (m.csiufm(cs) == 'y') {
        int size = 0;
        fxcvsiz("cs", cs, size, err);
        if (iserr(err)) return peret(me);
        m.ucwkst(cs) = pos;
        pos += size;
      } else {
        m.ucwkst(cs) = 0;
      }
    }
    // The extra last entry holds the last position used, not the next free one: sizes 4 and 3 give
    // positions 1 and 5, then 7 here.
    m.ucwkst(m.NUMCS + 1) = pos - 1;
  }
  // Simulation-result positions.
  int curtop = 0;
  for (int vc = 1; vc <= m.NUMVC; ++vc) {
    if (!in_condensed(m.vcstat(vc))) {
      // Position 0 marks a variable without simulation results.
      m.vcwkst(vc) = 0;
      continue;
    }
    int size = 0;
    fxcvsiz("vc", vc, size, err);
    if (iserr(err)) return peret(me);
    m.vcwkst(vc) = curtop + 1;
    curtop += size;
  }
  // Both figures add up the same variables, once for the store size and once for the positions, so
  // they must agree.
  services::tsteqi(out.xsmres, curtop, "E 1 100", err);
  if (iserr(err)) return peret(me);
  // Here the extra entry is the next free position, unlike ucwkst: sizes 4 and 3 give 1 and 5,
  // then 8.
  m.vcwkst(m.NUMVC + 1) = curtop + 1;
  // Work-file records and the widest updated coefficient.
  int pos = 1, xucmem = 0;
  for (int cs = 1; cs <= m.NUMCS; ++cs) {
    if (m.csiufm(cs) != 'y') {
      m.dwkpos(cs) = 0;
      continue;
    }
    int size = 0;
    fxcvsiz("cs", cs, size, err);
    if (iserr(err)) return peret(me);
    // Counts records, not values: if the first updated coefficient needs 31 records from record 1,
    // the next begins at record 32.
    m.dwkpos(cs) = pos;
    const int recs = fxcsmr(cs, err);
    if (iserr(err)) return peret(me);
    pos += recs;
    xucmem += size;
    // The work store holds one updated coefficient at a time, so it needs the largest size and not
    // the sum.
    out.xrcow = std::max(out.xrcow, size);
  }
  services::tsteqi(out.tpucm, xucmem, "E 1 110", err);
  if (iserr(err)) return peret(me);
  // The condensed-system sizes.
  const int kept = out.xsmres;
  out.xbncol = 0;
  out.xsmres = 0;
  out.xmcndr = xmnrow;
  for (int vc = 1; vc <= m.NUMVC; ++vc) {
    const char st = m.vcstat(vc);
    if (!in_condensed(st)) continue;
    int size = 0;
    fxcvsiz("vc", vc, size, err);
    if (iserr(err)) return peret(me);
    out.xsmres += size;
    // With 'c', 'b' and 'B' variables of sizes 10, 4 and 3, xsmres becomes 17, xbncol 14 and
    // xmcndr xmnrow + 4.
    if (st != 'B') out.xbncol += size;
    if (st == 'b') out.xmcndr += size;
  }
  if (caller == "pv" && out.xsmres != kept) {
    seterr(err, "E-XXSMRS problem");
    return peretm(me, err);
  }
}

void fxobsz(int /*mmn*/, int count, const kr::Vec1<int>& nind, const kr::Vec1<int>& stn, const kr::Vec1<char>& pgch,
            const kr::Vec1<int>& /*ssz*/, kr::Vec1<int>& ncp, std::string& err) {
  int pos = 0;
  for (int ob = 1; ob <= count; ++ob) {
    const char flag = pgch(ob);
    if (flag != 'y' && flag != 'n') return internal_error("E-Unexpected OBINCH", "FXOBSZ", err);
    int size = 0;
    if (flag == 'y' && !product_of(nind(ob), pos + 1, stn, size, "FXOBSZ", err)) return;
    // An object flagged 'n' gets count 0, and its sets are not looked up.
    ncp(ob) = size;
    // The set lists lie end to end, so the position moves on for 'n' objects too. If the first
    // object has 2 arguments, the second list starts at entry 3 whatever the first flag is.
    pos += nind(ob);
  }
}

void fxcvc(char action, std::string& err) {
  pvinc1_t& m = pvinc1;
  if (action != 'c' && action != 'b') return internal_error("E-Unexpected ACTION", "FXCVC ", err);
  int k = 0;
  for (int vc = 1; vc <= m.NUMVC; ++vc) {
    const char st = m.vcstat(vc);
    if (!(st == 'c' || (action == 'b' && st == 'b'))) continue;
    ++k;
    // When either list is full the loop stops with k one past the room, and that k goes into the
    // check against KBVC.
    if (k > m.bvcnam.size() || k > m.bvcncp.size()) break;
    m.bvcnam(k) = m.vcnam(vc);
    m.bvcncp(k) = m.ncp(vc);
  }
  services::tsteqi(k, m.KBVC, "E 1 100", err);
  if (iserr(err)) {
    services::krpger(0);
    return peret("FXCVC ");
  }
}

// Numbers the 'c' and 'b' variables in the order fxcvc uses for action 'b', so entry k of vclvc1
// belongs to entry k of bvcnam. Needs ncp and KBVC to be set beforehand.
void fxlevc(int& tlval, std::string& err) {
  pvinc1_t& m = pvinc1;
  tlval = 0;
  int k = 0;
  for (int vc = 1; vc <= m.NUMVC; ++vc) {
    const char st = m.vcstat(vc);
    if (st != 'c' && st != 'b') continue;
    ++k;
    if (k > m.vclvc1.size()) return internal_error("E-Unexpected KBVC", "FXLVEC", err);
    const bool lev = m.vclev(vc) != 0;
    m.vclvc1(k) = lev ? 'y' : 'n';
    // Adds the variable's component count, so tlval counts single values and not variables.
    if (lev) tlval += m.ncp(vc);
  }
  if (k != m.KBVC) return internal_error("E-Unexpected KBVC", "FXLVEC", err);
}

}  // namespace tables
