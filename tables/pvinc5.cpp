// Allocation of the set, file, subset, statement, shock and closure tables.
#include "tables/pvinc5.h"

#include <algorithm>

#include "services/alloc.h"

namespace tables {

using namespace services;

// The one instance of the module; the routines below fill it and its free_ methods empty it.
pvinc5_t pvinc5;

// Empties the set tables and clears their flag in one step, as the other free_ methods do for
// their groups. A list added to allst must be added here too, or it would keep its storage after
// the flag says the group is gone.
void pvinc5_t::free_st() {
  clear_all(ssz, szub, stist, elad, stiscn, stiecn, stisin, stiein, stelfn, sttp, stelst, stpostsim, stnm, stlb, stistm,
            stelhd);
  st_allocated = false;
}

void pvinc5_t::free_fl() {
  clear_all(afn, afs, fltyp, fllnam, flanam, fltoo, flfm, fludst, flstat, flspsp, fltempcopy, flrls, flsm, fludh1,
            flntru);
  fl_allocated = false;
}

void pvinc5_t::free_ss() {
  clear_all(ssios, ssltsn, ssbgsn, ssmpst, ssenfn, ssenhd, sspostsim);
  ss_allocated = false;
}

void pvinc5_t::free_wr() {
  clear_all(wrfln, wrhd, wrvltp);
  wr_allocated = false;
}

void pvinc5_t::free_tr() {
  clear_all(trfln1, trfln2, trhd);
  tr_allocated = false;
}

// Covers the list ncsrig but not csrig, which allrig allocates under a flag of its own.
void pvinc5_t::free_ig() {
  clear_all(ncsrig, igtp, doig, igpostsim);
  ig_allocated = false;
}

void pvinc5_t::free_mli() {
  clear_all(exlst, endlst, shlst, sblist);
  mli_allocated = false;
}

// Allocates or otherwise handles the set tables as action asks. Only these tables and the subset
// tables take an action; the other groups have just the size form.
void allst(char action, int n, std::string& err) {
  pvinc5_t& m = pvinc5;
  auto drop = [&] { m.free_st(); };
  // Any outcome but Step::allocate ends the call here, before the capacity is changed.
  if (take_action(action, "pd", n, m.st_allocated, m.ssz.size(), drop, "ALLST ", err) != Step::allocate)
    return;
  // At least one entry is kept, so n = 0 gives MMNST = 1, and the byte figure is worked out from
  // this raised size.
  m.MMNST = std::max(n, 1);
  const std::int64_t e = m.MMNST;
  const std::size_t x = ext(e);
  const std::int64_t bytes = bytes_of<int>(e) * 9 + e * 3 + text_bytes(e, 12) + text_bytes(e, 80) +
                             text_bytes(e, 6) + text_bytes(e, 4);
  allocate_step(
      m.st_allocated, bytes,
      [&] {
        // Starts at -1, so an entry not yet filled differs from a size of 0. It is the ninth
        // integer list counted in bytes, beside the eight set to 0 in the loop.
        m.ssz.assign(x, -1);
        for (auto* v : {&m.szub, &m.stist, &m.elad, &m.stiscn, &m.stiecn, &m.stisin, &m.stiein, &m.stelfn})
          v->assign(x, 0);
        for (auto* v : {&m.sttp, &m.stelst, &m.stpostsim}) v->assign(x, ' ');
        blank_texts(m.stnm, e, 12);
        blank_texts(m.stlb, e, 80);
        blank_texts(m.stistm, e, 6);
        blank_texts(m.stelhd, e, 4);
      },
      drop, "ALLST ", err);
}

// Allocates the subset tables. Unlike allst it records n as given, without raising it to 1.
void allss(char action, int n, std::string& err) {
  pvinc5_t& m = pvinc5;
  auto drop = [&] { m.free_ss(); };
  if (take_action(action, "pd", n, m.ss_allocated, m.ssios.size(), drop, "ALLSS ", err) != Step::allocate)
    return;
  m.MMNSS = n;
  const std::size_t x = ext(n);
  // Five integer lists, and 4 bytes for the extra entry of ssmpst.
  const std::int64_t bytes = bytes_of<int>(n) * 5 + 4 + n + text_bytes(n, 4);
  allocate_step(
      m.ss_allocated, bytes,
      [&] {
        m.ssios.assign(x, -9653);
        for (auto* v : {&m.ssltsn, &m.ssbgsn, &m.ssenfn}) v->assign(x, 0);
        // The end marker after the last map is set by the sizing routines.
        m.ssmpst.assign(x + 1, -9653);
        // The index starts at 1, so this is the last of the x + 1 entries: with x = 20 it is entry
        // 21. It must follow the assign, whose fill would overwrite it.
        m.ssmpst(long(x) + 1) = 0;
        blank_texts(m.ssenhd, n, 4);
        m.sspostsim.assign(x, ' ');
      },
      drop, "ALLSS ", err);
}

// Allocates the file tables, by far the widest for each entry because every file has nine names of
// 512 characters.
void allfl(int n, std::string& err) {
  pvinc5_t& m = pvinc5;
  m.MMNFL = n;
  // The bytes are counted from the extent really allocated, while MMNFL keeps n as given. The
  // 64-bit type also keeps the products below from overflowing.
  const std::int64_t e = ext(n);
  const std::size_t x = ext(n);
  const std::int64_t bytes = text_bytes(e * 9, 512) + e * 9 + text_bytes(e, 3) * 2 + text_bytes(e, 20) +
                             text_bytes(e, 40) + e * 5 + bytes_of<int>(e) * 4;
  allocate_step(
      m.fl_allocated, bytes,
      [&] {
        // Two-dimensional in use, file by nine; the other five extents are 1. Ten files make 90
        // names, or 46080 characters.
        m.afn = kr::Arr<std::string>({long(x), 9, 1, 1, 1, 1, 1}, std::string(512, ' '));
        m.afs = kr::Arr<char>({long(x), 9, 1, 1, 1, 1, 1}, ' ');
        blank_texts(m.fltyp, e, 3);
        blank_texts(m.fllnam, e, 20);
        blank_texts(m.flanam, e, 40);
        blank_texts(m.fltoo, e, 3);
        for (auto* v : {&m.flfm, &m.fludst, &m.flstat, &m.flspsp, &m.fltempcopy}) v->assign(x, ' ');
        for (auto* v : {&m.flrls, &m.flsm, &m.fludh1, &m.flntru}) v->assign(x, 0);
      },
      [&] { m.free_fl(); }, "ALLFL ", err);
}

void allwr(int n, std::string& err) {
  pvinc5_t& m = pvinc5;
  m.MMNWR = n;
  const std::size_t x = ext(n);
  allocate_step(
      m.wr_allocated, bytes_of<int>(n) + text_bytes(n, 4) + std::int64_t(x),
      [&] {
        m.wrfln.assign(x, 0);
        blank_texts(m.wrhd, n, 4);
        m.wrvltp.assign(x, ' ');
      },
      [&] { m.free_wr(); }, "ALLWR ", err);
}

void alltr(int n, std::string& err) {
  pvinc5_t& m = pvinc5;
  m.MMNTR = n;
  const std::size_t x = ext(n);
  allocate_step(
      m.tr_allocated, bytes_of<int>(n) * 2 + text_bytes(n, 4),
      [&] {
        m.trfln1.assign(x, 0);
        m.trfln2.assign(x, 0);
        blank_texts(m.trhd, n, 4);
      },
      [&] { m.free_tr(); }, "ALLTR ", err);
}

// Allocates the tables with one entry for each n: an integer, a two-character text and two single
// characters. The list csrig is sized on its own by allrig.
void allig(int n, std::string& err) {
  pvinc5_t& m = pvinc5;
  m.MMNIG = n;
  const std::size_t x = ext(n);
  allocate_step(
      m.ig_allocated, bytes_of<int>(n) + text_bytes(n, 2) + 2 * std::int64_t(x),
      [&] {
        m.ncsrig.assign(x, 0);
        blank_texts(m.igtp, n, 2);
        m.doig.assign(x, ' ');
        m.igpostsim.assign(x, ' ');
      },
      [&] { m.free_ig(); }, "ALLIG ", err);
}

void allrig(int n, std::string& err) {
  pvinc5_t& m = pvinc5;
  m.DCSRIG = n;
  alloc_one(m.csrig, m.rig_allocated, n, 0, "ALLRIG", err);
}

// The fill is 0.0f, so every shock is zero until a value is stored.
void allsh(int n, std::string& err) {
  pvinc5_t& m = pvinc5;
  m.MMSHK = n;
  alloc_one(m.shock, m.sh_allocated, n, 0.0f, "ALLSH ", err);
}

// Allocates four integer lists of equal length, the same four for each entry that fxmem1 counts in
// MMLISTMEM: n = 51 gives 204 integers.
void allmli(int n, std::string& err) {
  pvinc5_t& m = pvinc5;
  m.MMLIST = n;
  allocate_step(
      m.mli_allocated, bytes_of<int>(n) * 4,
      [&] {
        for (auto* v : {&m.exlst, &m.endlst, &m.shlst, &m.sblist}) v->assign(ext(n), 0);
      },
      [&] { m.free_mli(); }, "ALLMLI", err);
}

}  // namespace tables
