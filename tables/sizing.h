// Coefficient positions and store sizes: after the preliminary pass the set
// sizes are turned into the argument sizes of coefficients and variables,
// their positions in the value stores, and the sizes of those stores.
#pragma once

#include <string>
#include <string_view>

#include "services/kr_types.h"
#include "services/run_state.h"

namespace tables {

// /fxprei/: word 2 true while the pass just finished was the preliminary
// pass; word 3 true once the coefficient positions have been worked out.
struct fxprei_t {
  int word1 = 0;
  bool prelim = false;
  bool didpre = false;
  void reset() { services::reset_to_start(*this); }
};
extern fxprei_t fxprei;

// /fxtpri/: positions in use in the real and the integer coefficient store;
// runtcs true when coefficient values live in the run-time stores.
struct fxtpri_t {
  int tprcm = 0;
  int tpicm = 0;
  bool runtcs = false;
  void reset() { services::reset_to_start(*this); }
};
extern fxtpri_t fxtpri;

// /fxtpsi/: positions in use in the subset-map store; pgd true in a
// generated program (the set executor then counts only the entries used).
struct fxtpsi_t {
  int tpssmp = 0;
  bool pgd = false;
  void reset() { services::reset_to_start(*this); }
};
extern fxtpsi_t fxtpsi;

// /fxtpei/ (its word 1, the count of element positions in use, MMEL of the
// element file, is pvinc3.TPSTEL): runtel (word 2) a copy of the
// generated-program flag, true when the set executor places elements in the
// store; pgd (word 3) true in a generated program (the maximum-size checks
// of the interpreter are not made).
struct fxtpei_t {
  bool runtel = false;
  bool pgd = false;
  void reset() { services::reset_to_start(*this); }
};
extern fxtpei_t fxtpei;

// /fxpostsim1/: post-simulation processing on, and true during the
// post-simulation passes 1, 2 and 3.
struct fxpostsim1_t {
  bool on = false;
  bool pass1 = false, pass2 = false, pass3 = false;
  void reset() { services::reset_to_start(*this); }
};
extern fxpostsim1_t fxpostsim1;

// The range-check warnings on one kind of values: how many the whole run has
// counted, and how many of them are shown in full (the first `limit`).
struct RangeWarnings {
  int limit = 5;
  int count = 0;
};

// /fxrcw1/: the range-check warnings of the run on initial, updated and
// extrapolated values.
struct fxrcw1_t {
  RangeWarnings initial, updated, extrapolated;
  void reset() { services::reset_to_start(*this); }
};
extern fxrcw1_t fxrcw1;

// The size of coefficient (kind "cs") or variable ("vc") number `number`:
// the product of the sizes of its argument sets, 1 for a scalar.
void fxcvsiz(std::string_view kind, int number, int& size, std::string& err);

// The number of direct-access records that coefficient csno's values need.
int fxcsmr(int csno, std::string& err);

// Argument sizes (csdim) and store positions (cswkst) of the coefficients of
// the normal part (prelim true) or of the PostSim part (prelim false), the
// totals of the two stores of that part, and the end marker of the subset
// maps, ssmpst(NUMSS + 1) = sstop + 1.
void fxapr1(std::string_view caller, bool prelim, bool& didpre, int& tprcm, int& tpicm, int& tprcmps,
            int& tpicmps, int sstop, std::string& err);

// Argument sizes of the variables (vcdim) and the sizes of the condensed
// system: rows, columns and the largest condensed or backsolved variable.
void fxapr2(std::string_view caller, bool doit, int& xmnrow, int& ncol, int& mmcomp, std::string& err);

// Sizes of the updated-coefficient and simulation-result stores and the
// positions inside them.
struct apr3_out {
  int tpucm = 0, xsmres = 0, xbncol = 0, xmcndr = 0, xrcow = 0;
};
void fxapr3(std::string_view caller, bool prelim, bool didpre, bool runtcs, bool pgdsim, bool ucshm, int xmnrow,
            apr3_out& out, std::string& err);

// Component counts of objects whose set lists lie packed in `stn`.
void fxobsz(int mmn, int count, const kr::Vec1<int>& nind, const kr::Vec1<int>& stn, const kr::Vec1<char>& pgch,
            const kr::Vec1<int>& ssz, kr::Vec1<int>& ncp, std::string& err);

// Lists the condensed ("c") or condensed and backsolved ("b") variables into
// bvcnam and bvcncp.
void fxcvc(char action, std::string& err);

// Which condensed and backsolved variables carry levels values (vclvc1) and
// the number of level values TLVAL.
void fxlevc(int& tlval, std::string& err);

}  // namespace tables
