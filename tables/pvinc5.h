// Module pvinc5: the tables of sets, files, subsets, WRITE and TRANSFER
// statements, the per-pass statement plan, shocks and closure lists; and the
// solution and simulation arrays of the simulation machinery.
#pragma once

#include <string>

#include "services/kr_types.h"
#include "services/run_state.h"

namespace tables {

struct pvinc5_t {
  // Sets (allst): capacity MMNST, NUMST in use.
  int MMNST = 0, NUMST = 0;
  bool st_allocated = false;
  kr::Vec1<int> ssz, szub, stist, elad, stiscn, stiecn, stisin, stiein, stelfn;
  kr::Vec1<char> sttp, stelst, stpostsim;
  kr::Vec1<std::string> stnm, stlb, stistm, stelhd;  // 12, 80, 6, 4 characters

  // Logical files (allfl): capacity MMNFL; nine actual names per file.
  int MMNFL = 0;
  int NUMFL = 0;  // the model's logical files (rows 1..NUMFL; the rest are extra rows)
  bool fl_allocated = false;
  kr::Arr<std::string> afn;  // MMNFL x 9, 512 characters
  kr::Arr<char> afs;         // MMNFL x 9
  kr::Vec1<std::string> fltyp, fllnam, flanam, fltoo;  // 3, 20, 40, 3 characters
  kr::Vec1<char> flfm, fludst, flstat, flspsp, fltempcopy;
  kr::Vec1<int> flrls, flsm, fludh1, flntru;

  // Subsets (allss): capacity MMNSS, NUMSS in use; ssmpst has MMNSS + 1.
  int MMNSS = 0, NUMSS = 0;
  bool ss_allocated = false;
  kr::Vec1<int> ssios, ssltsn, ssbgsn, ssmpst, ssenfn;
  kr::Vec1<std::string> ssenhd;  // 4 characters
  kr::Vec1<char> sspostsim;

  // WRITE statements (allwr).
  int MMNWR = 0, NUMWR = 0;
  bool wr_allocated = false;
  kr::Vec1<int> wrfln;
  kr::Vec1<std::string> wrhd;  // 4 characters
  kr::Vec1<char> wrvltp;

  // TRANSFER statements (alltr).
  int MMNTR = 0, NUMTR = 0;
  bool tr_allocated = false;
  kr::Vec1<int> trfln1, trfln2;
  kr::Vec1<std::string> trhd;  // 4 characters

  // Statement plan (allig): one entry per statement; NUMIG statements.
  int MMNIG = 0, NUMIG = 0;
  bool ig_allocated = false;
  kr::Vec1<int> ncsrig;
  kr::Vec1<std::string> igtp;  // 2 characters
  kr::Vec1<char> doig, igpostsim;
  // Number of subtotal statements of the Command file.
  int NSUBTO = 0;

  // Coefficients attached to the statements (allrig).
  int DCSRIG = 0;
  bool rig_allocated = false;
  kr::Vec1<int> csrig;

  // Shocks (allsh) and closure lists (allmli).
  int MMSHK = 0;
  bool sh_allocated = false;
  kr::Vec1<float> shock;
  int MMLIST = 0;
  bool mli_allocated = false;
  kr::Vec1<int> exlst, endlst, shlst, sblist;

  // Solution and simulation arrays. The solution length NBNC is the size
  // recorded by allbnc; NMNR and NMNC the rows and columns of the left-hand
  // side; NSUBT the subtotal count S and NMSTSL the multi-step solution
  // count M; TLVAL level values, NSOLV solution values, NFGA and NMV the
  // counts of the FGA and MV groups in use.
  int NBNC = 0, NMNR = 0, NMNC = 0, NSUBT = 0, NMSTSL = 1;
  int TLVAL = 0, NSOLV = 0, NFGA = 0, NMV = 0;
  // Whether the last save of the SOL1 group with sharing on was for the
  // Gragg or midpoint method (then lstsol was saved and is freed with it).
  bool sol1_gm = false;
  int DSRW = 0, DLVA = 0, DFGA = 0, DMV = 0, DLEVRES = 0, DLSTSOL = 0, DMSTSOL = 0, DSCAL = 0, DSIM1 = 0,
      DNEWT = 0;
  bool bnc_allocated = false, mnr_allocated = false, mnc_allocated = false, srw_allocated = false,
       lva_allocated = false, fga_allocated = false, mv_allocated = false, levres_allocated = false,
       sol1_allocated = false, lstsol_allocated = false, mstsol_allocated = false, scal_allocated = false,
       sim1_allocated = false, newt_allocated = false;
  kr::Vec1<float> endsol, pndsol;
  kr::Arr<float> cumcol;  // NMNR x (S + 1)
  kr::Vec1<int> colptr, lhsmap;  // colptr has NMNC + 1
  kr::Vec1<float> xshock, xshoc2, xshoc3, cpfsol;
  kr::Vec1<char> env, bgset1, sbset1, cpxnap, cpshap;
  kr::Arr<char> shenv;  // NMNC x (S + 1)
  kr::Vec1<float> simrw;
  kr::Vec1<float> prelev, pstlev, prelvi, pstlvi;
  kr::Vec1<std::string> vnfga;  // 6 characters
  kr::Vec1<float> mvmaxp, mvmaxc, mvmeap, mvmeac;
  kr::Vec1<int> mvsint;
  kr::Vec1<char> mvxtpc;
  kr::Vec1<float> levres;
  kr::Vec1<float> fulsol, cpmsol;
  kr::Arr<float> lstsol;  // n x (S + 1)
  kr::Arr<float> mstsol;  // n x (S + 1) x M
  kr::Vec1<float> rscal, cscal;
  kr::Vec1<float> rhs, itrefy, itrefr, itrfar;
  kr::Vec1<double> itrfdr;
  kr::Vec1<int> iww, ikeep1;
  kr::Vec1<float> NewtErr;

  // Each frees the arrays of one group, the group its allocate procedure makes,
  // and marks the group not allocated.
  void free_st();
  void free_fl();
  void free_ss();
  void free_wr();
  void free_tr();
  void free_ig();
  void free_mli();
  void free_bnc();
  void free_mnc();
  // The column group: the per-column arrays of allmnc but colptr and shenv,
  // which memory sharing frees and makes again (x columns) on its own.
  void make_column_group(std::size_t x);
  void free_column_group();
  // The same for the level arrays, the MV group, fulsol and cpmsol, and the
  // right-hand side with its refinement vectors.
  void free_lva();
  void free_mv();
  void free_sol1();
  void free_sim1();
  // The column count S + 1 of the per-subtotal arrays.
  long subtotal_columns() const { return long(NSUBT < 0 ? 0 : NSUBT) + 1; }
  void reset() { services::reset_to_start(*this); }
};
extern pvinc5_t pvinc5;

// Set tables: action "p" or "d"; the capacity becomes max(n, 1); ssz is -1.
void allst(char action, int n, std::string& err);
// Subset tables: action "p" or "d"; ssios and ssmpst(1..n) are -9653.
void allss(char action, int n, std::string& err);
// Size-form procedures of the groups above (each named beside its group):
// allocate once at size n.
void allfl(int n, std::string& err);
void allwr(int n, std::string& err);
void alltr(int n, std::string& err);
void allig(int n, std::string& err);
void allrig(int n, std::string& err);
void allsh(int n, std::string& err);
void allmli(int n, std::string& err);

}  // namespace tables
