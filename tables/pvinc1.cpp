// Allocation of the coefficient, READ, variable and equation tables.
#include "tables/pvinc1.h"

#include "services/alloc.h"

namespace tables {

using namespace services;

// The one instance of the module. Each routine below records its capacity here and then allocates
// the lists of its group.
pvinc1_t pvinc1;

namespace {

// One integer list of the module, allocated once at size n.
void int_list(kr::Vec1<int>& v, bool& allocated, int& recorded, int n, std::string_view name,
              std::string& err) {
  // The size is recorded before the allocation is tried, so it holds the requested length even if
  // err comes back set. Entries start at 0.
  recorded = n;
  alloc_one(v, allocated, n, 0, name, err);
}

}  // namespace

// Allocates the coefficient tables in the pattern the other multi-list routines follow: record the
// capacity, work out the bytes, and hand allocate_step one function that fills the lists and one
// that empties them.
void allcs(int n, std::string& err) {
  pvinc1_t& m = pvinc1;
  m.MMNCS = n;
  const std::size_t x = ext(n);
  // Seventeen integers for each coefficient: nine plain lists, ucwkst and the seven columns of
  // csdim. The 4 is the extra entry of ucwkst, so n = 100 means 1701 integers. The factor 7 counts
  // the one-character lists. A list added below must be added here and in drop as well.
  const std::int64_t bytes = bytes_of<int>(n) * 17 + 4 + n * 7 + text_bytes(n, 12) + text_bytes(n, 80);
  // Empties the lists and clears the flag together, so that cs_allocated does not stay true over
  // empty tables.
  auto drop = [&] {
    clear_all(m.csnind, m.csstnp, m.cswkst, m.ucwkst, m.dwkpos, m.csdif, m.csow, m.csmpdm, m.csmpcd, m.csvrp,
              m.csdim, m.cstp, m.csas, m.csiufm, m.cssmch, m.cscalc, m.csnud, m.cspostsim, m.csnam, m.cslb);
    m.cs_allocated = false;
  };
  allocate_step(
      m.cs_allocated, bytes,
      [&] {
        for (auto* v : {&m.csnind, &m.csstnp, &m.cswkst, &m.dwkpos, &m.csdif, &m.csow, &m.csmpdm, &m.csmpcd,
                        &m.csvrp})
          v->assign(x, 0);
        // One entry longer than its neighbours, which is why it stays out of the loop above.
        m.ucwkst.assign(x + 1, 0);
        assign_n7(m.csdim, n);
        for (auto* v : {&m.cstp, &m.csas, &m.csiufm, &m.cssmch, &m.cscalc, &m.csnud, &m.cspostsim})
          v->assign(x, ' ');
        blank_texts(m.csnam, n, 12);
        blank_texts(m.cslb, n, 80);
      },
      drop, "ALLCS ", err);
}

void allcss(int n, std::string& err) { int_list(pvinc1.csstn, pvinc1.css_allocated, pvinc1.DCSSTN, n, "ALLCSS", err); }

// Holds characters, so it goes to alloc_one directly with a blank as fill instead of through
// int_list, which takes integer lists only.
void alcsvr(int n, std::string& err) {
  pvinc1_t& m = pvinc1;
  m.DCSVRST = n;
  alloc_one(m.csvrst, m.csvr_allocated, n, ' ', "ALCSVR", err);
}

// Allocates the READ statement tables; rdarg has seven columns for each statement.
void allrd(int n, std::string& err) {
  pvinc1_t& m = pvinc1;
  m.MMNRD = n;
  const std::size_t x = ext(n);
  auto drop = [&] {
    clear_all(m.rdfln, m.rddrls, m.rdcsn, m.rdarg, m.rdlnm, m.rdhd, m.rdtxor, m.rdinit);
    m.rd_allocated = false;
  };
  // Ten integers a statement are the three plain lists and the seven columns of rdarg; the last
  // term covers rdtxor and rdinit, multiplied in 64 bits.
  allocate_step(
      m.rd_allocated, bytes_of<int>(n) * 10 + text_bytes(n, 70) + text_bytes(n, 4) + 2LL * n,
      [&] {
        m.rdfln.assign(x, 0);
        m.rddrls.assign(x, 0);
        m.rdcsn.assign(x, 0);
        assign_n7(m.rdarg, n);
        blank_texts(m.rdlnm, n, 70);
        blank_texts(m.rdhd, n, 4);
        m.rdtxor.assign(x, ' ');
        m.rdinit.assign(x, ' ');
      },
      drop, "ALLRD ", err);
}

// Allocates the variable tables. Two of the lists, vcnind and vcwkst, are one entry longer than
// the capacity MMNVC.
void allvc(int n, std::string& err) {
  pvinc1_t& m = pvinc1;
  m.MMNVC = n;
  const std::size_t x = ext(n);
  auto drop = [&] {
    clear_all(m.vcnind, m.vcstnp, m.ncp, m.vcwkst, m.colbf, m.ncsmvc, m.vclev, m.vcdim, m.vcnam, m.vclb,
              m.vclevc, m.vcpgch, m.vcstat, m.smnd, m.vctp);
    m.vc_allocated = false;
  };
  // Fourteen integers a variable come from seven lists and the seven columns of vcdim. The 8 bytes
  // are the extra entries of vcnind and vcwkst, 4 bytes each.
  allocate_step(
      m.vc_allocated,
      bytes_of<int>(n) * 14 + 8 + text_bytes(n, 15) + text_bytes(n, 80) + text_bytes(n, 16) + 4LL * n,
      [&] {
        m.vcnind.assign(x + 1, 0);
        m.vcwkst.assign(x + 1, 0);
        for (auto* v : {&m.vcstnp, &m.ncp, &m.colbf, &m.ncsmvc, &m.vclev}) v->assign(x, 0);
        assign_n7(m.vcdim, n);
        blank_texts(m.vcnam, n, 15);
        blank_texts(m.vclb, n, 80);
        blank_texts(m.vclevc, n, 16);
        for (auto* v : {&m.vcpgch, &m.vcstat, &m.smnd, &m.vctp}) v->assign(x, ' ');
      },
      drop, "ALLVC ", err);
}

// The five routines here differ only in the list, flag and size they pass. Each list has its own
// flag, so it can be allocated apart from the tables it belongs to.
void allvcs(int n, std::string& err) { int_list(pvinc1.vcstn, pvinc1.vcs_allocated, pvinc1.DVCSTN, n, "ALLVCS", err); }
void allcmv(int n, std::string& err) { int_list(pvinc1.csmvc, pvinc1.cmv_allocated, pvinc1.DCSMVC, n, "ALLCMV", err); }
void alleqs(int n, std::string& err) { int_list(pvinc1.eqstn, pvinc1.eqs_allocated, pvinc1.DEQSTN, n, "ALLEQS", err); }
void allcvs(int n, std::string& err) { int_list(pvinc1.cvcstn, pvinc1.cvs_allocated, pvinc1.DCVCSTN, n, "ALLCVS", err); }
void allbvs(int n, std::string& err) { int_list(pvinc1.bvcstn, pvinc1.bvs_allocated, pvinc1.DBVCSTN, n, "ALLBVS", err); }

// Allocates the equation tables proper; the list eqstn is left to alleqs and keeps its own size
// DEQSTN.
void alleq(int n, std::string& err) {
  pvinc1_t& m = pvinc1;
  m.MMNEQ = n;
  const std::size_t x = ext(n);
  auto drop = [&] {
    clear_all(m.eqnind, m.eqstnp, m.neq, m.rowbf, m.eqpgch, m.eqstat, m.eqlb, m.eqnam);
    m.eq_allocated = false;
  };
  // Four integer lists, two one-character lists and the two texts of 80 and 20 characters.
  allocate_step(
      m.eq_allocated, bytes_of<int>(n) * 4 + 2LL * n + text_bytes(n, 80) + text_bytes(n, 20),
      [&] {
        for (auto* v : {&m.eqnind, &m.eqstnp, &m.neq, &m.rowbf}) v->assign(x, 0);
        m.eqpgch.assign(x, ' ');
        m.eqstat.assign(x, ' ');
        blank_texts(m.eqlb, n, 80);
        blank_texts(m.eqnam, n, 20);
      },
      drop, "ALLEQ ", err);
}

// Allocates the tables of condensed-system variables. MMCVC is their capacity, while cvcstn is
// sized separately by allcvs.
void allcvc(int n, std::string& err) {
  pvinc1_t& m = pvinc1;
  m.MMCVC = n;
  const std::size_t x = ext(n);
  auto drop = [&] {
    clear_all(m.cvcncp, m.cvcnin, m.excmp, m.endcmp, m.shcomp, m.oncomp, m.colbfc, m.cvcnam, m.ovname, m.cvclvn,
              m.cvctp);
    m.cvc_allocated = false;
  };
  // The factor 2 stands for the two name lists of 15 characters, cvcnam and ovname, and the final
  // n for cvctp.
  allocate_step(
      m.cvc_allocated, bytes_of<int>(n) * 7 + text_bytes(n, 15) * 2 + text_bytes(n, 12) + n,
      [&] {
        for (auto* v : {&m.cvcncp, &m.cvcnin, &m.excmp, &m.endcmp, &m.shcomp, &m.oncomp, &m.colbfc})
          v->assign(x, 0);
        blank_texts(m.cvcnam, n, 15);
        blank_texts(m.ovname, n, 15);
        blank_texts(m.cvclvn, n, 12);
        m.cvctp.assign(x, ' ');
      },
      drop, "ALLCVC", err);
}

// Allocates the tables of condensed and backsolved variables. Only the capacity MMBVC is set here;
// the count in use, KBVC, is left alone.
void allbvc(int n, std::string& err) {
  pvinc1_t& m = pvinc1;
  m.MMBVC = n;
  const std::size_t x = ext(n);
  auto drop = [&] {
    clear_all(m.bvcncp, m.bvcnin, m.sbcomp, m.bvcnam, m.bvclvn, m.bvctp, m.vclvc1);
    m.bvc_allocated = false;
  };
  allocate_step(
      m.bvc_allocated, bytes_of<int>(n) * 3 + text_bytes(n, 15) + text_bytes(n, 12) + 2LL * n,
      [&] {
        for (auto* v : {&m.bvcncp, &m.bvcnin, &m.sbcomp}) v->assign(x, 0);
        blank_texts(m.bvcnam, n, 15);
        blank_texts(m.bvclvn, n, 12);
        m.bvctp.assign(x, ' ');
        m.vclvc1.assign(x, ' ');
      },
      drop, "ALLBVC", err);
}

// Allocates the four operation-code stores as one group under one flag, although each has a length
// of its own. All four sizes must be known before the call.
void alloir(int nop, int nint, int nrc, int nic, std::string& err) {
  pvinc1_t& m = pvinc1;
  m.MMPVOP = nop;
  m.MMPVINT = nint;
  m.MMPVRC = nrc;
  m.MMPVIC = nic;
  auto drop = [&] {
    clear_all(m.pvop, m.pvint, m.pvrc, m.pvic);
    m.oir_allocated = false;
  };
  // The lengths differ, so the bytes are summed store by store: nop = 100 contributes 100 texts of
  // two characters whatever the other three sizes are.
  allocate_step(
      m.oir_allocated, text_bytes(nop, 2) + bytes_of<int>(nint) + bytes_of<float>(nrc) + bytes_of<int>(nic),
      [&] {
        blank_texts(m.pvop, nop, 2);
        m.pvint.assign(ext(nint), 0);
        m.pvrc.assign(ext(nrc), 0.0f);
        m.pvic.assign(ext(nic), 0);
      },
      drop, "ALLOIR", err);
}

}  // namespace tables
