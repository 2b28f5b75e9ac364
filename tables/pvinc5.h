// Module pvinc5: the tables of sets, files, subsets, WRITE and TRANSFER
// statements, the per-pass statement plan, shocks and closure lists; and the
// solution and simulation arrays of the simulation machinery.
#pragma once

#include <string>

#include "services/kr_types.h"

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

  void free_st();
  void free_fl();
  void free_ss();
  void free_wr();
  void free_tr();
  void free_ig();
  void free_rig();
  void free_sh();
  void free_mli();
  void reset() { *this = pvinc5_t{}; }
};
extern pvinc5_t pvinc5;

// Set tables: action "p" or "d"; the capacity becomes max(n, 1); ssz is -1.
void allst(char action, int n, std::string& err);
// Subset tables: action "p" or "d"; ssios and ssmpst(1..n) are -9653.
void allss(char action, int n, std::string& err);
// Size-form procedures: allocate once at size n.
void allfl(int n, std::string& err);
void allwr(int n, std::string& err);
void alltr(int n, std::string& err);
void allig(int n, std::string& err);
void allrig(int n, std::string& err);
void allsh(int n, std::string& err);
void allmli(int n, std::string& err);

}  // namespace tables
