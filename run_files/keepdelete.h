// The last file step of every run: each model, simulation and work file that
// is still open is closed and kept or deleted, in a fixed order. Files the
// user asked for are kept and announced when complete; work files are
// deleted; files left incomplete by an error (the Equations, BCV, LU and
// CVL files) are deleted with a notice, said only once the file is gone: one
// that stays (its removal refused, or not a regular file) is announced as
// retained, possibly incomplete.
//
// A file counts as complete only when the code that wrote it said so when it
// closed it complete: the Equations file (kLgEquationsComplete), the new BCV
// file (kLgBcvComplete), the Solution file (kLgSolutionComplete), the
// Extrapolation Accuracy file (kLgExtrapolationAccuracyComplete), the SLC file
// (slc_complete); the Assert Fail file is kept when its writer counted
// failures on it (assert_count). The CVL file is closed complete by its
// writer; one still begun at the end (cvl_begun) was cut short.
#pragma once

#include <array>
#include <string>
#include <vector>

namespace run_files {

// The non-data files of a run as the end of the run sees them. The open
// flags are the words of /fxlg1/ (command_file::fxlg1); the memory-sharing
// groups are tables::fxmemwf (the simulation group is the IMWK file).
struct EndRunFiles {
  std::array<int, 33> un1{};  // /fxun1/: the units of the run files, words 1 to 32
  int slc_unit = 0, slc_open = 0, slc_complete = 0;
  int cvl_begun = 0;  // the CVL file (on the SLC file's unit) begun and not complete
  std::string cvl_name;
  int e2k_unit = 0, e2k_open = 0;
  int rdt_unit = 0, rdt_open = 0;
  int assert_unit = 0, assert_open = 0, assert_count = 0;
  int bcv_name_defaulted = 0;
  int cdk = 0;                // the CDK work file may exist
  std::string cdk_name;
  std::string sln_format = "ha";  // the Solution file is a Header Array file ("ha")
  // The run plan and solution settings for the Report file's summary.
  int usoebc = 0, simulation_requested = 0, model_updates = 0;
  int subtotals = 0, levels_results = 0;
  int nmstsl = 1, subintervals = 1, automatic_accuracy = 0, complementarities = 0;
  std::vector<int> step_counts{1};
  std::string method = "euler";
};

// Closes, keeps or deletes the files; err is in and out (an error on entry
// means the run is ending after trouble).
void fxcmf(EndRunFiles& f, std::string& err);

// The end of a run that has no memory left for fxcmf (the error exit broken
// off before it, or the end after it finding none): the work files that
// fxcmf deletes and that are still open, as the run's state holds them (the
// words of command_file::fxlg1 and fxun1, rdti, e2wk, the Assert Fail file
// without a failure counted, the memory-sharing groups), are deleted by their
// units, each only while its name leads to the file the run made and only a
// regular file (fio::discard); the UWK and memory-sharing files stay under
// the debug option that keeps work files. Nothing is said, and nothing
// allocated.
void drop_work_files() noexcept;

}  // namespace run_files
