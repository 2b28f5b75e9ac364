// Memory estimates and reports: the bytes of the model tables (fxmem2), of
// the coefficient stores and simulation arrays (fxmem1), and the total with
// the left-hand-side matrix store (fxtmem). Byte figures are 64-bit.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "services/run_state.h"

namespace tables {

// One memory-sharing group: sharing switch, open indicator, file, unit.
struct memgroup_t {
  int share = 0;
  int open = 0;
  std::string file = std::string(512, ' ');
  int unit = 0;
};

// Module fxmemwf: the five sharing groups, the switches of memory sharing and
// the figures of fxmem1 and fxmem2 (bytes).
struct fxmemwf_t {
  memgroup_t fga, mv, sol1, mstsol, sim;
  int coefshare = 0;  // the coefficients share memory too
  int master = 0;     // the run shares memory
  int share3 = 0, share4 = 0;
  std::int64_t CoefMem = 0, UpdCoefMem = 0, VarMem = 0, FormulasMem = 0, LUSolveMemExcMMNZ = 0,
               BacksolveMem = 0, SubmatricesMem = 0, UpdateMem = 0, ExtrapMem = 0, UnShareableFXMem1 = 0,
               VNFGAMEM = 0, DIMMVMEM = 0, SOL1MEM = 0, MSTSOLMEM = 0;
  std::string text = std::string(512, ' ');
  int word1 = 0, word2 = 0;
  std::int64_t fxmem1_total = 0, fxmem2_total = 0;
  void reset() { services::reset_to_start(*this); }
};
extern fxmemwf_t fxmemwf;

// /fxnzbg/: the matrix-store sizes reported under memory sharing, LHSNZBIG.
struct fxnzbg_t {
  int mmnz = 0, mmnz1 = 0, mmnz2 = 0, lhsnzbig = 0;
  void reset() { services::reset_to_start(*this); }
};
extern fxnzbg_t fxnzbg;

// Whether a solution method is the Gragg or the midpoint method: these keep
// the last solutions (lstsol) beside the solution group.
bool gragg_or_midpoint(std::string_view method);

// The megabyte text of a figure: F5.2 below 10, F6.1 below 9999.99, else F10.1.
std::string mb_text(float mb);

// /pvmxi/, words 1 to 7: the interpreter's store sizes from the "PVEN"
// record of the Auxiliary Statement file (its values 4 to 7, then 1 to 3).
// Only the count of the interpreter's model tables reads them; a generated
// program leaves them 0. Each is named by what that count makes of it:
// integers, reals or bytes of characters, once or for each interpreter count.
struct pvmxi_t {
  std::int64_t char_pairs = 0;         // word 1: two bytes each
  std::int64_t ints = 0;               // word 2: integers
  std::int64_t uncounted = 0;          // word 3: not counted
  std::int64_t more_ints = 0;          // word 4: integers
  std::int64_t reals = 0;              // word 5: reals, once and for each interpreter count
  std::int64_t ints_each = 0;          // word 6: integers for each interpreter count
  std::int64_t more_ints_each = 0;     // word 7: integers for each interpreter count
};

struct mem2_in {
  bool haseq = false, sim = false;
  std::int64_t ncsmvc = 0;  // length of csmvc
  std::int64_t P = 0;       // statements
  std::int64_t ncsrig = 0;  // length of csrig
  std::int64_t G = 0, H = 0;  // sets, subsets
  std::int64_t numcs = 0, ncsstn = 0, mmnwr = 0, numrd = 0, mmnfl = 0;
  std::int64_t numvc = 0, nvcstn = 0, numeq = 0, neqstn = 0;
  std::int64_t Q = 0;  // condensed-system variables
  std::int64_t kbvc = 0, ncvcstn = 0, nbvcstn = 0;
  std::int64_t interp = 0;    // interpreter count
  pvmxi_t pvmxi;              // the interpreter's store sizes
};
// Counts the bytes of the model's tables, fixed by the model description and
// its condensation, and keeps the figure for fxtmem.
void fxmem2(std::string_view caller, const mem2_in& in, std::string& err);

struct mem1_in {
  bool sim = false, shock = false;
  std::string method = "      ";
  bool haseq = false, cond = false, scal = false;
  std::int64_t R0 = 0, I0 = 0, tlval = 0, K = 0, M = 0, V = 0, E = 0;
  std::int64_t tpucm = 0, xsmres = 0, B = 0, xrcow = 0, xmcndr = 0, S = 0;
  int nsubint = 1;
  bool autoacc = false;
  std::int64_t nmsol = 1;
};
// Estimates the bytes of the coefficient stores and the simulation arrays,
// keeping the parts that memory sharing can move to work files, for fxtmem.
void fxmem1(std::string_view caller, const mem1_in& in, std::string& err);

struct tmem_in {
  bool autoacc = false;
  int nsubint = 1;
  bool sim = false, eqfile = false;
  int mmnz = 0, mmnz1 = 0, mmnz2 = 0;
  int share_mmnz = 0, share_mmnz1 = 0, share_mmnz2 = 0;
  bool ma48 = false;
  int lhsnzbig = 0;
};
// Entered with an error pending, reports with the detail lines and hands the
// Error text back unchanged.
void fxtmem(const tmem_in& in, std::string& err);

}  // namespace tables
