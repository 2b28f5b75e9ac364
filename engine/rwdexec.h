// The READ, WRITE and DISPLAY executor: carries out the model's READ, WRITE
// and DISPLAY statements (and the extra xwrite and xdisplay statements of
// the Command file) one after another, each from its records on the
// statement unit.
#pragma once

#include <string>
#include <string_view>

#include "engine/display.h"
#include "engine/labelread.h"

namespace engine {

// What stays the same for the statements of a run: the units, the number of
// logical files and the record settings.
struct RwdRun {
  int stunit = 0;  // statement unit: Auxiliary Statement file or EXS work file
  int rdunit = 0;  // logical files are opened here for reading
  int wrunit = 0;  // ... and here for writing
  int dspunit = 0; // the Display file
  int owunit = 0;  // direct-access unit of values kept on the work file
  int numfl = 0;   // number of logical files of the model
  int ha_rec = 0;  // record setting of Header Array writes
  int ow_rec = 0;  // record setting of the work file
  int tx_rec = 0;  // record setting of text writes
  std::string ter_layout = "row";  // text layout of WRITEs to the terminal
  bool text_labels = true;         // element labels on row- and column-order text files
  bool ucshm = false;              // must be false
  DisplaySettings display;
  // The check-on-read letters of the Command file (those of the program
  // options before its statements are applied); READs use them in the
  // first pass of the first subinterval and check nothing in the others.
  CheckOnRead check_on_read{.sets = 'w', .elements = 'y', .coefficients = 'n', .exact = 'n'};
};

// The pass in which the statements run, as the run driver sees it.
struct RwdPass {
  bool fstpas = false;  // pass 1 of the first solution of the calculation
  bool upwrit = false;  // update-mode WRITEs act
  bool later = false;   // beyond the first pass of the first subinterval
  int pass = 0;         // 0 the preliminary pass, then 1, 2, ...
  int last_pass = 1;    // passes of the current subinterval
  int subint = 1;       // subinterval number
  int attempt = 1;      // attempt at the current subinterval, 1 the first
  int nsubint = 1;      // number of subintervals
  bool final_update = false;
  int rdver = 1;        // version of actual names read
  int wrver = 1;        // version of actual names written
  bool report = false;  // progress messages of the pass
};

// The logical files open on the read and the write unit, kept by the
// caller between calls; write_form is 'h', 't' or blank.
struct OpenFiles {
  int read_file = 0;
  int write_file = 0;
  char write_form = ' ';
};

// Carries out `count` statements whose records come next on run.stunit.
// caller "fx": a generated program (coefficients are staged through the
// stores from position 1); "pv": the interpreter (the stores hold the
// coefficients). iswr and wrno describe the last statement: a WRITE and its
// statement number. Every statement consumes exactly its own records, also
// when it does not act in the pass. Run writes the Display page and line
// numbers back.
void fxscrs(std::string_view caller, int count, RwdRun& run, const RwdPass& pass, OpenFiles& open, bool& iswr,
            int& wrno, std::string& err);

}  // namespace engine
