// The program-options screen of a generated program (caller "fx") or of the
// interpreter (caller "pv"): the basic options above, the program options
// below, "-->" against those in effect; and the help pages of the program
// options.
#pragma once

#include <string>
#include <string_view>

namespace options {

// The states the screen shows, as the program-options loop holds them.
struct ProgramScreen {
  char eaa = 'n';                // echo all activity: "y" marks EAA
  int rqf = 0;                   // required figures of accuracy (0: not set)
  int iz1 = 0;                   // keep zero coefficients in step 1 (IZ1 marked when off)
  int kz2 = 0;                   // keep zero coefficients in steps 2 on
  int cmf = 0;                   // a Command file is in use
  int cpu = 0;                   // report CPU times
  int svx = 0;                   // select variables on the XAC file
  int neq = 0, nds = 0, nwr = 0, nud = 0;
  int reuse_pivots = 1;          // NRP marked when off
  int iterative_refinement = 1;  // NIR marked when off
  int batch = 0, brief = 0;      // the basic options, for the frame
  char sti = 'n';
  int sif = 0, log = 0;
  int nsm = 0;
  int nwe = 0;                   // no warnings on how well equations are solved
  int ssi = 0;                   // several subintervals
  int nax = 0;                   // new names for the Auxiliary files
  int m28 = 0, nwt = 0, nas = 0, sui = 0;
  int cr = 0;                    // a check-on-read choice has been made
};

// Prints the screen; reads and changes nothing.
void fxdop(std::string_view caller, const ProgramScreen& st, std::string& err);

// Help on a program option: request is the answer after its first "?".
// code receives the option code read from it. Help for "nsc" or "nse" ends
// the run as selecting them does.
void fxhop(std::string_view caller, std::string& request, int maxlen, std::string& code, std::string& err);

// The notice that the options NSC and NSE are withdrawn, and the error that
// ends the run: true when the notice was written and err holds its own
// text, which the caller writes with its traceback; false when the
// notice's write failed, whose report is written already.
bool nsc_nse_withdrawn(std::string& err);

}  // namespace options
