// The verdicts at the end of a run: the range-check and assertion warnings,
// the convergence problems of components, the accuracy "face" numbers, the
// equations not satisfied very accurately, the accuracy summaries (lines of
// text and their headers on Header Array files), and the printable name of
// one component of a coefficient or variable.
#pragma once

#include <array>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "services/kr_types.h"
#include "services/run_state.h"

namespace driver {

// /fxlowacc/: set to 1 when accuracy was too low at the end of the last
// subinterval and the run went on; the end of the run then stops with an
// error.
struct fxlowacc_t {
  int w = 0;
  void reset() { services::reset_to_start(*this); }
};
extern fxlowacc_t fxlowacc;

// Module kraccsum: the variable and the updated-data accuracy summaries,
// lines of 132 characters, with the number of lines in use and the type of
// each summary ('1' one subinterval, 'o' overall, blank when empty).
struct kraccsum_t {
  std::vector<std::string> var, data;
  int nvar = 0, ndata = 0;
  char vartype = ' ', datatype = ' ';
  void reset() { services::reset_to_start(*this); }
};
extern kraccsum_t kraccsum;

// The largest accuracy figure the counts of fxface may hold.
constexpr int kMaxFigures = 20;

// Range-check and assertion counts to 0, their limits to 5.
void fxirwa(std::string& err);
// The summary of the range-check warnings and of the failed assertions.
void fxerwa(std::string& err);
// The components of the condensed and backsolved variables (numbvc of
// them, ncomp components each) with a convergence problem in a subinterval
// (mvsint, 1..total), and the warning "W-Convergence problems".
void fxwmve(int numbvc, const kr::Vec1<int>& ncomp, int total, const kr::Vec1<int>& mvsint, std::string& err);
// The face numbers from the accuracy counts (index 0..mmfig) of the data
// and of the variables; when: "veryend", "endint" or "end"; kase "b" or "v".
void fxface(std::string_view when, std::string_view kase, int nmstsl, int automatic_accuracy, int ksint, int nsint,
            int mmfig, std::span<const int> data_counts, std::span<const int> var_counts, std::string& err);
// The warning on equations not satisfied very accurately; above 100 of them
// the run ends with an error.
void dxrens(int count, std::string& err);
// The accuracy summaries: "i" empties them, "w" writes them at "ACSV" and
// "ACSD" on the file open on outun, "rw" copies those headers from inun.
void krwiacs(std::string_view action, int outun, int inun, std::string& err);
// A new, empty summary of n lines: sumtype 'v' (variables) or 'd' (data).
void fxacsall(char sumtype, int n, std::string& err);

// The printable name of one component of object no of kind tp ("cs"
// coefficients, "va" variables, "vb" condensed and backsolved, "vc"
// condensed variables): with decode nonzero component cmpno (0: the name
// with its argument sets), else the component of elements e. The name keeps
// its size (blank-padded or cut); len is never more than that size.
void fxcvac(std::string_view tp, int no, int decode, int cmpno, const std::array<int, 7>& e, std::string_view sep,
            int quote, std::string& name, int& len, std::string& err);

}  // namespace driver
