/*
 * Allocates, fills and frees the solution and simulation arrays held in the globals pvinc5,
 * pvinc5b and simres0. An allocate procedure passes the group's allocated flag and its size to the
 * allocation service, with a filling and an undo step for the groups that alloc_one does not
 * cover. The per-subtotal tables take their second dimension from NSUBT, mstsol its third from
 * NMSTSL, and rhs its length from NMNR, so these must be set before the procedures that use them
 * run. Apart from DMSTSOL, the free procedures leave the recorded sizes alone.
 */
#include "tables/pvinc5_sim.h"

#include <algorithm>

#include "services/alloc.h"

namespace tables {

using namespace services;

pvinc5b_t pvinc5b;
simres0_t simres0;

// NBNC is kept, because fxarsimwk allocates both vectors again at that size.
void pvinc5_t::free_bnc() {
  clear_all(endsol, pndsol);
  bnc_allocated = false;
}
// Touches neither colptr, shenv nor mnc_allocated, so the group can be refilled while the rest of
// allmnc's arrays stay in place. A vector added here must also be added to free_column_group and
// to the byte counts in allmnc and fxarsimwk.
void pvinc5_t::make_column_group(std::size_t x) {
  for (auto* v : {&xshock, &xshoc2, &xshoc3, &cpfsol}) v->assign(x, 0.0f);
  lhsmap.assign(x, 0);
  for (auto* v : {&env, &bgset1, &sbset1, &cpxnap, &cpshap}) v->assign(x, ' ');
}
// mnc_allocated stays true here; free_mnc is the one that ends the whole allmnc group.
void pvinc5_t::free_column_group() {
  clear_all(lhsmap, xshock, xshoc2, xshoc3, cpfsol, env, bgset1, sbset1, cpxnap, cpshap);
}
void pvinc5_t::free_mnc() {
  free_column_group();
  clear_all(colptr, shenv);
  mnc_allocated = false;
}
void pvinc5_t::free_lva() {
  clear_all(prelev, pstlev, prelvi, pstlvi);
  lva_allocated = false;
}
void pvinc5_t::free_mv() {
  clear_all(mvmaxp, mvmaxc, mvmeap, mvmeac, mvsint, mvxtpc);
  mv_allocated = false;
}
void pvinc5_t::free_sol1() {
  clear_all(fulsol, cpmsol);
  sol1_allocated = false;
}
void pvinc5_t::free_sim1() {
  clear_all(rhs, itrefy, itrefr, itrfar, itrfdr, iww, ikeep1);
  sim1_allocated = false;
}

namespace {

pvinc5_t& m = pvinc5;

// A group of one real array of n x (S + 1) x sols elements, zero.
void subtotal_table(kr::Arr<float>& a, bool& allocated, int n, long sols, std::string_view name, std::string& err) {
  // The first index runs fastest, then the subtotal, then the solution. With n = 100, S = 2 and
  // sols = 3 the table is 100 x 3 x 3, that is 900 elements.
  const long cols = m.subtotal_columns();
  allocate_step(
      allocated, bytes_of<float>(n) * cols * sols,
      [&] { a = kr::Arr<float>({long(ext(n)), cols, sols, 1, 1, 1, 1}, 0.0f); },
      [&] {
        clear_all(a);
        allocated = false;
      },
      name, err);
}

}  // namespace

void allbnc(int n, std::string& err) {
  m.NBNC = n;
  allocate_step(
      m.bnc_allocated, bytes_of<float>(n) * 2,
      [&] {
        m.endsol.assign(ext(n), 0.0f);
        m.pndsol.assign(ext(n), 0.0f);
      },
      [&] { m.free_bnc(); }, "ALLBNC", err);
}

void allmnr(int n, std::string& err) {
  m.NMNR = n;
  subtotal_table(m.cumcol, m.mnr_allocated, n, 1, "ALLMNR", err);
}

void allmnc(int n, std::string& err) {
  m.NMNC = n;
  const long cols = m.subtotal_columns();
  const std::size_t x = ext(n);
  // The terms are lhsmap and colptr with its extra element, the four real vectors, then the five
  // code vectors and shenv at one byte an element. For n = 1000 and S = 0 that is 8000 + 4 + 16000
  // + 6000 = 30004 bytes.
  allocate_step(
      m.mnc_allocated, bytes_of<int>(n) * 2 + 4 + bytes_of<float>(n) * 4 + std::int64_t(x) * (5 + cols),
      [&] {
        m.colptr.assign(x + 1, 0);
        m.make_column_group(x);
        m.shenv = kr::Arr<char>({long(x), cols, 1, 1, 1, 1, 1}, ' ');
      },
      [&] { m.free_mnc(); }, "ALLMNC", err);
}

void allsrw(int n, std::string& err) {
  // The old array goes first, so a repeated call can change the size.
  if (m.srw_allocated) m.simrw.clear(), m.srw_allocated = false;
  m.DSRW = n;
  alloc_one(m.simrw, m.srw_allocated, n, 0.0f, "ALLSRW", err);
}

void alllva(int n, bool zero, std::string& err) {
  if (m.lva_allocated) m.free_lva();
  // DLVA is the allocated length only. TLVAL, the count in use, is not changed, so fxwdsimwk can
  // shrink the arrays to one element and fxarsimwk can still restore them.
  m.DLVA = n;
  // Without the zero flag the values are left undefined; they are zero here.
  (void)zero;
  allocate_step(
      m.lva_allocated, bytes_of<float>(n) * 4,
      [&] {
        for (auto* v : {&m.prelev, &m.pstlev, &m.prelvi, &m.pstlvi}) v->assign(ext(n), 0.0f);
      },
      [&] { m.free_lva(); }, "ALLLVA", err);
}

// The counts of the FGA and MV groups follow the size they are filled at, so
// that a save before any read-back writes the group.
void allfga(int n, std::string& err) {
  m.DFGA = n;
  m.NFGA = std::max(n, 0);
  alloc_one(m.vnfga, m.fga_allocated, n, std::string(6, ' '), "ALLFGA", err);
}

void allmv(int n, std::string& err) {
  m.DMV = n;
  // This overwrites the count in use, so a caller that allocates at another size has to put its
  // own count back, as allocate_again does.
  m.NMV = std::max(n, 0);
  const std::size_t x = ext(n);
  // The five four-byte vectors are the four real ones and mvsint; mvxtpc adds one byte an element.
  allocate_step(
      m.mv_allocated, bytes_of<float>(n) * 5 + std::int64_t(x),
      [&] {
        for (auto* v : {&m.mvmaxp, &m.mvmaxc, &m.mvmeap, &m.mvmeac}) v->assign(x, 0.0f);
        m.mvsint.assign(x, 0);
        m.mvxtpc.assign(x, ' ');
      },
      [&] { m.free_mv(); }, "ALLMV ", err);
}

void all_levres(int n, std::string& err) {
  m.DLEVRES = n;
  alloc_one(m.levres, m.levres_allocated, n, 0.0f, "ALL_LEVRES", err);
}

void all_sol1(int n, std::string& err) {
  allocate_step(
      m.sol1_allocated, bytes_of<float>(n) * 2,
      [&] {
        m.fulsol.assign(ext(n), 0.0f);
        m.cpmsol.assign(ext(n), 0.0f);
      },
      [&] { m.free_sol1(); }, "ALL_SOL1", err);
}

void all_lstsol(int n, std::string& err) {
  m.DLSTSOL = n;
  subtotal_table(m.lstsol, m.lstsol_allocated, n, 1, "ALL_LSTSOL", err);
}

void all_mstsol(int n, std::string& err) {
  m.DMSTSOL = n;
  // A negative NMSTSL counts as no solutions. NSUBT and NMSTSL must keep their values while the
  // table lives, since the offsets into it are worked out from them.
  subtotal_table(m.mstsol, m.mstsol_allocated, n, m.NMSTSL < 0 ? 0 : m.NMSTSL, "ALL_MSTSOL", err);
}

void all_scal(int n, std::string& err) {
  if (m.scal_allocated) clear_all(m.rscal, m.cscal), m.scal_allocated = false;
  m.DSCAL = n;
  allocate_step(
      m.scal_allocated, bytes_of<float>(n) * 2,
      [&] {
        m.rscal.assign(ext(n), 0.0f);
        m.cscal.assign(ext(n), 0.0f);
      },
      [&] {
        clear_all(m.rscal, m.cscal);
        m.scal_allocated = false;
      },
      "ALL_SCAL", err);
}

void all_sim1(int n, std::string& err) {
  if (m.sim1_allocated) m.free_sim1();
  // Worked out in 64 bits so that the product cannot overflow before it is used as a length; n =
  // 100 gives 1007.
  const std::int64_t keep = 10 * std::int64_t(n) + 7;
  m.DSIM1 = int(keep);
  const std::size_t x = ext(n);
  allocate_step(
      m.sim1_allocated,
      bytes_of<float>(m.NMNR) + bytes_of<float>(n) * 3 + bytes_of<double>(n) + bytes_of<int>(9 * std::int64_t(n)) +
          bytes_of<int>(keep),
      [&] {
        // Sized by rows, not by n, so allmnr must have recorded NMNR before this call.
        m.rhs.assign(ext(m.NMNR), 0.0f);
        for (auto* v : {&m.itrefy, &m.itrefr, &m.itrfar}) v->assign(x, 0.0f);
        m.itrfdr.assign(x, 0.0);
        m.iww.assign(ext(9 * std::int64_t(n)), 0);
        m.ikeep1.assign(ext(keep), 0);
      },
      [&] { m.free_sim1(); }, "ALL_SIM1", err);
}

void all_newterr(int n, std::string& err) {
  m.DNEWT = n;
  alloc_one(m.NewtErr, m.newt_allocated, n, 0.0f, "ALL_NewtErr", err);
}

void allmco1(int n, std::string& err) {
  pvinc5b_t& b = pvinc5b;
  // Serves both to free an earlier allocation and as the undo step below.
  auto drop = [&] {
    clear_all(b.lrw, b.adr, b.icn, b.ent);
    b.allocated = false;
  };
  if (b.allocated) drop();
  b.DMCO = n;
  allocate_step(
      b.allocated, bytes_of<int>(n) * 4,
      [&] {
        for (auto* v : {&b.lrw, &b.adr, &b.icn}) v->assign(ext(n), 0);
        b.ent.assign(ext(n), 0.0f);
      },
      drop, "ALLMCO", err);
}

void allsmr(int n, std::string& err) {
  simres0.DSMRES = n;
  alloc_one(simres0.simres, simres0.allocated, n, 0.0f, "ALLSMR", err);
}

void dallbnc(std::string&) { m.free_bnc(); }
void dalfga(std::string&) {
  m.vnfga.clear();
  m.fga_allocated = false;
}
void dallmv(std::string&) { m.free_mv(); }
void dall_levres(std::string&) {
  m.levres.clear();
  m.levres_allocated = false;
}
void dall_sol1(std::string&) { m.free_sol1(); }
void dall_lstsol(std::string&) {
  clear_all(m.lstsol);
  m.lstsol_allocated = false;
}
void dall_mstsol(std::string&) {
  clear_all(m.mstsol);
  m.mstsol_allocated = false;
  // Clears the recorded size too, unlike the other free procedures here.
  m.DMSTSOL = 0;
}
void dall_newterr(std::string&) {
  m.NewtErr.clear();
  m.newt_allocated = false;
}

}  // namespace tables
