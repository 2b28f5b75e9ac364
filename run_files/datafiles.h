// Logical data files: every logical file of the model gets its actual file
// name (from a "file" statement of the Command file, fixed by the program, or
// asked at the terminal); original files are opened once to check them and
// closed again, new files are created with their creation information and
// closed, and each file is entered on the Report file. The updated and
// intermediate versions that a simulation writes are named in the same call
// (versions.h).
//
// All later reading of data files goes through the read unit and all writing
// through the write unit (filenames.h switches files onto them); closefiles.h
// closes them after a pass and at the end.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "services/run_state.h"

namespace run_files {

// The two data-file units and what is open on them.
struct datafile_units_t {
  int rdun = 0, wrun = 0;      // reserved as "RDUN  " and "WRUN  "
  int lfnord = 0, lfnowr = 0;  // logical file open on each (0: none)
  char lffowr = ' ';           // form of the file open on the write unit ('h', 't', blank)
  int rdfsno = 1, wrfsno = 1;  // the versions that the statements of a pass read and write
  void reset() { services::reset_to_start(*this); }
};
extern datafile_units_t dfunits;

// The number of file entries written to the Report file in this run (preset
// to 0 before the non-data files are opened, which count the Display file).
struct niouf_t {
  int count = 0;
  void reset() { count = 0; }
};
extern niouf_t niouf;

// What the run driver tells the naming of the data files.
struct DataFilePlan {
  int model_updates = 0;           // the model has UPDATE statements
  int final_updates = 0;           // final updated versions are produced
  int writes_done = 0;             // WRITE statements are done (new files are created only then)
  int simulation_requested = 0;
  int usoebc = 0;                  // existing Equations and BCV files stand in for the data
  int terminal_data = 0;           // data are read at the terminal (extra row NUMFL + 1)
  int extra_data = 0;              // extra data carried by the intermediate versions
  int formula_initial_data = 0;    // data set by FORMULA(INITIAL)s are kept (last row)
  int formula_initial_copy = 0;    // its value before the post-simulation flag set it
  int formula_initial_updated = 1; // some of those data are updated
  int gragg_versions = 0;          // versions 3 and 4 are used
  std::string method = "euler";
  std::vector<int> step_counts{1};
  int nmstsl = 1, subintervals = 1, automatic_accuracy = 0;
  std::string progid;              // program identification (creation information)
  std::string fid_name = std::string(512, ' ');  // updated formula-initial-data file (in and out)
  // The Display file's name when the run has one, open or still to be
  // created (blank: none or not yet known): no data file may have it.
  std::string display;
  int display_pending = 0;         // the Display file is still to be created
};

// The data files that "file" statements name, entered in the register of
// the run's files before the run knew whether it reads or writes them,
// entered again as inputs or outputs once the model's logical files are
// known: an input is then refused as a Display file or other file the run
// makes would be, before anything is made.
void enter_data_roles(std::string& err);

// Names, opens and creates the data files (see above). On return no data
// file is open on either unit.
void fxoadf(DataFilePlan& plan, std::string& err);

// A look ahead at the names of the data files, made before the non-data
// files (the Display file among them) and the data files are created:
// every used file whose name is known already (given on the Command file,
// or fixed by the program) is named and checked as fxoadf names and checks
// it (a file left unnamed on the Command file, a name clash between the
// files, with a file the run has open or with the Display file, an input
// that is not there or cannot be read), so that a mistake stops the run
// with fxoadf's messages before an earlier run's output is replaced.
// Nothing is written unless a check fails; the statements stay unprocessed
// and the names unset, for fxoadf to take.
void check_data_names(const DataFilePlan& plan, std::string& err);

// The Report-file entry of one data file or version: role "input  ",
// "output " or "updated"; form_ha selects "HA  " or "text"; lname blank for
// an extra row. The second line names `given` when it is not blank, else the
// file open on `unit`.
void report_data_file(int report_unit, bool form_ha, std::string_view role, std::string_view lname,
                      std::string_view given, int unit, std::string& err);

}  // namespace run_files
