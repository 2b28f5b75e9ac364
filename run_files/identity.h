// The identity headers of the new model and simulation files of a run,
// written right after each file is opened: which program wrote the file and
// when, in which style, with which version number, and (on the Solution
// file and the coefficient-value files) the model description, the time
// stamp of the translation and the Command file, copied from the Auxiliary
// Table file and the Command file itself.
#pragma once

#include <string>
#include <string_view>

namespace run_files {

// The write style of the model files: "4b" with debug option 184, else "ha".
std::string model_file_style();

// A new Equations file: creation information in the style (none for a style
// other than "ha" or "4b"), XXWT, XXNB, XXPG, XXPR and XXVN.
void equations_identity(int unit, std::string_view style, std::string_view progid, std::string& err);

// A new BCV file: creation information of an unformatted file.
void bcv_identity(int unit, std::string_view progid, std::string& err);

// A new Solution file: creation information, the time-and-date text of the
// moment (returned in stamp, 40 characters) on XXTD, XXWT, XXNB, XXPG,
// XXPR, XXVN, then PGNM, WDIR and CMDL with the echo of header writes off.
void solution_identity(int unit, std::string_view style, std::string_view progid, std::string& stamp,
                       std::string& err);

// XXTD (the stamp under the long name), XXWT and XXNB: the head of the CVL,
// SLC, UDC and AVC files.
void stamp_style_headers(int unit, std::string_view style, std::string_view stamp, std::string_view long_name,
                         std::string& err);

// The files that receive the copies: the Solution file (0 when there is
// none), the SLC or CVL file, the UDC and the AVC file (0 when absent).
struct IdentityTargets {
  int solution = 0, slc_or_cvl = 0, udc = 0, avc = 0;
  // The first file to receive the copies (the Solution file, else the SLC or
  // CVL file); 0: no copies are made.
  int copy_target() const { return solution != 0 ? solution : slc_or_cvl; }
};

// The copies of the last step, with the echo of header writes off: FBFL
// (and, with a Solution file, STFL) from the Auxiliary Table file on axt to
// the copy target; XXTT (the DTXT stamp of that file, which must be there)
// and TSFN (when there) to every target; with a Command file (cmf nonzero)
// its lines as CMDF on the copy target, in the style, and its name as CMFN
// on every target.
void identity_copies(int axt, const IdentityTargets& t, std::string_view style, int cmf, std::string& err);

}  // namespace run_files
