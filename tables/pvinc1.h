// Module pvinc1: the tables of coefficients, READ statements, variables,
// equations, condensed and backsolved variables, and the operation-code store.
#pragma once

#include <string>

#include "services/kr_types.h"
#include "services/run_state.h"

namespace tables {

struct pvinc1_t {
  // Coefficients (allcs): capacity MMNCS, NUMCS in use; ucwkst has MMNCS + 1.
  int MMNCS = 0, NUMCS = 0;
  bool cs_allocated = false;
  kr::Vec1<int> csnind, csstnp, cswkst, ucwkst, dwkpos, csdif, csow, csmpdm, csmpcd, csvrp;
  kr::Arr<int> csdim;  // MMNCS x 7
  kr::Vec1<char> cstp, csas, csiufm, cssmch, cscalc, csnud, cspostsim;
  kr::Vec1<std::string> csnam, cslb;  // 12, 80 characters
  // Position of each coefficient in the simulation-result store; allocated
  // by the main program of a generated program.
  kr::Vec1<int> cspos;

  // Argument sets of the coefficients (allcss) and the list csvrp points into (alcsvr).
  int DCSSTN = 0;
  bool css_allocated = false;
  kr::Vec1<int> csstn;
  int DCSVRST = 0;
  bool csvr_allocated = false;
  kr::Vec1<char> csvrst;
  // Length of csvrst in use (TPCR) and the count NUCS, both from the
  // Auxiliary Table file.
  int TPCR = 0, NUCS = 0;

  // READ statements (allrd): capacity MMNRD, NUMRD in use.
  int MMNRD = 0, NUMRD = 0;
  bool rd_allocated = false;
  kr::Vec1<int> rdfln, rddrls, rdcsn;
  kr::Arr<int> rdarg;  // MMNRD x 7
  kr::Vec1<std::string> rdlnm, rdhd;  // 70, 4 characters
  kr::Vec1<char> rdtxor, rdinit;

  // Variables (allvc): capacity MMNVC, NUMVC in use; vcnind and vcwkst have MMNVC + 1.
  int MMNVC = 0, NUMVC = 0;
  bool vc_allocated = false;
  kr::Vec1<int> vcnind, vcstnp, ncp, vcwkst, colbf, ncsmvc, vclev;
  kr::Arr<int> vcdim;  // MMNVC x 7
  kr::Vec1<std::string> vcnam, vclb, vclevc;  // 15, 80, 16 characters
  kr::Vec1<char> vcpgch, vcstat, smnd, vctp;

  int DVCSTN = 0;
  bool vcs_allocated = false;
  kr::Vec1<int> vcstn;
  int DCSMVC = 0;
  bool cmv_allocated = false;
  kr::Vec1<int> csmvc;

  // Equations (alleq, alleqs).
  int MMNEQ = 0, NUMEQ = 0;
  bool eq_allocated = false;
  kr::Vec1<int> eqnind, eqstnp, neq, rowbf;
  kr::Vec1<char> eqpgch, eqstat;
  kr::Vec1<std::string> eqlb, eqnam;  // 80, 20 characters
  int DEQSTN = 0;
  bool eqs_allocated = false;
  kr::Vec1<int> eqstn;

  // Condensed-system variables (allcvc, allcvs).
  int MMCVC = 0;
  bool cvc_allocated = false;
  kr::Vec1<int> cvcncp, cvcnin, excmp, endcmp, shcomp, oncomp, colbfc;
  kr::Vec1<std::string> cvcnam, ovname, cvclvn;  // 15, 15, 12 characters
  kr::Vec1<char> cvctp;
  int DCVCSTN = 0;
  bool cvs_allocated = false;
  kr::Vec1<int> cvcstn;

  // Condensed and backsolved variables (allbvc, allbvs); KBVC of them.
  int KBVC = 0;
  int MMBVC = 0;
  bool bvc_allocated = false;
  kr::Vec1<int> bvcncp, bvcnin, sbcomp;
  kr::Vec1<std::string> bvcnam, bvclvn;  // 15, 12 characters
  kr::Vec1<char> bvctp, vclvc1;
  int DBVCSTN = 0;
  bool bvs_allocated = false;
  kr::Vec1<int> bvcstn;

  // Operation-code store of the interpreter (alloir).
  int MMPVOP = 0, MMPVINT = 0, MMPVRC = 0, MMPVIC = 0;
  bool oir_allocated = false;
  kr::Vec1<std::string> pvop;  // 2 characters
  kr::Vec1<int> pvint, pvic;
  kr::Vec1<float> pvrc;

  void reset() { services::reset_to_start(*this); }
};
extern pvinc1_t pvinc1;

// The allocate procedures of the groups above (each named beside its
// group): all take the size form and allocate once.
void allcs(int n, std::string& err);
void allcss(int n, std::string& err);
void alcsvr(int n, std::string& err);
void allrd(int n, std::string& err);
void allvc(int n, std::string& err);
void allvcs(int n, std::string& err);
void allcmv(int n, std::string& err);
void alleq(int n, std::string& err);
void alleqs(int n, std::string& err);
void allcvc(int n, std::string& err);
void allcvs(int n, std::string& err);
void allbvc(int n, std::string& err);
void allbvs(int n, std::string& err);
void alloir(int nop, int nint, int nrc, int nic, std::string& err);

}  // namespace tables
