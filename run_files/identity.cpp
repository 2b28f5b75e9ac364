/*
 * Writes the identifying headers of new model and simulation files through units that the caller
 * has already opened. Each function is a chain of header writes in which a step runs only while
 * err is clear, and a failure leaves by way of back(). solution_identity creates the time stamp
 * and returns it, so that a caller can pass the same text to stamp_style_headers for the
 * accompanying files. identity_copies reads the Auxiliary Table file and spreads its stamp and
 * names over the targets. Both of the longer writers hold an HaEchoOff guard while they work.
 */
#include "run_files/identity.h"

#include <vector>

#include "header_array/ha_find.h"
#include "header_array/ha_get.h"
#include "header_array/ha_special.h"
#include "header_array/ha_transfer.h"
#include "header_array/ha_write2d.h"
#include "header_array/model_text.h"
#include "lifecycle/creation.h"
#include "lifecycle/openfile.h"
#include "run_files/ha_echo.h"
#include "run_files/ondf_util.h"
#include "services/clock.h"
#include "services/cmdline.h"
#include "services/debugopt.h"
#include "services/errors.h"
#include "services/files.h"
#include "services/kr_types.h"
#include "services/settings.h"
#include "services/units.h"

namespace run_files {

using namespace services;

namespace {

void back() { ondf_back(); }

// XXWT and XXNB.
void style_headers(int unit, std::string_view style, std::string& err) {
  // The header routine gets a local string, so the caller's view is untouched whatever is done
  // with it.
  std::string s(style);
  header_array::krflwt("wr", unit, s, err);
  int nb = 4;
  if (!iserr(err)) header_array::krflnb("wr", unit, nb, err);
}

// XXPG, XXPR and XXVN of the Equations or the Solution file.
void program_headers(int unit, std::string_view kind, std::string& err) {
  std::string prog;
  krprn(prog, 6);
  const std::vector<std::string> pg = {prog};
  header_array::putcv(unit, "XXPG", pg, 6, 1, 1, 6, "Program which created this " + std::string(kind) + " file", err);
  if (!iserr(err)) header_array::krwpri(unit, err);
  const std::vector<int> one = {1};
  if (!iserr(err)) header_array::putiv(unit, "XXVN", one, 1, 1, 1, std::string(kind) + " file Version number", err);
}

// A text of the run data, or "<not known>", blank-filled to 2048 characters.
std::string run_text(std::string_view text, int known) {
  // The replacement text is chosen before the padding, so a known and an unknown text both come
  // out 2048 characters long.
  return kr::pad(known != 0 ? kr::rtrim(text) : std::string_view("<not known>"), 2048);
}

// The targets that exist, in the order Solution, SLC or CVL, UDC, AVC.
std::vector<int> every_target(const IdentityTargets& t) {
  // Absent files (0) are dropped. With solution 0, slc_or_cvl 12, udc 0 and avc 14 the result is
  // {12, 14}; when there is a copy target, it is the first entry.
  std::vector<int> out;
  for (int u : {t.solution, t.slc_or_cvl, t.udc, t.avc})
    if (u != 0) out.push_back(u);
  return out;
}

// The Command file's lines as CMDF on the copy target. A Command file that
// cannot be opened again is no error: CMDF is then missing.
void command_file_lines(int target, std::string_view style, std::string& err) {
  int unit = 0;
  std::string desc = "XCMFUN";
  kruni2("new", unit, desc, err);
  if (iserr(err)) return;
  int ok = 0;
  lifecycle::opflpn(unit, kr::rtrim(krbas1.cmffn), "old", "formatted", ok, err);
  if (!iserr(err) && ok != 0) {
    // In any other style the file is opened and closed again without being read, and no CMDF is
    // written. The counts returned by krdt4b are not used.
    if (style == "4b" || style == "ha") {
      int found = 0, nlines = 0;
      header_array::krdt4b(style == "4b" ? "tto4b" : "ttoha", unit, target, 0, "CMDF", found, nlines, err);
    }
    if (!iserr(err)) clseq(unit, "keep", err);
  }
  if (!iserr(err)) krunit("end", unit, err);
}

}  // namespace

std::string model_file_style() { return debug_on(kDebugStyle4b) ? "4b" : "ha"; }

void equations_identity(int unit, std::string_view style, std::string_view progid, std::string& err) {
  // A style other than "4b" or "ha" skips only this call; the style and program headers still
  // follow.
  if (style == "4b" || style == "ha") lifecycle::wrcref(unit, progid, style == "4b" ? "unformatted" : "header", err);
  if (!iserr(err)) style_headers(unit, style, err);
  if (!iserr(err)) program_headers(unit, "Equations", err);
  if (iserr(err)) return back();
}

void bcv_identity(int unit, std::string_view progid, std::string& err) {
  lifecycle::wrcref(unit, progid, "unformatted", err);
  if (iserr(err)) return back();
}

void stamp_style_headers(int unit, std::string_view style, std::string_view stamp, std::string_view long_name,
                         std::string& err) {
  header_array::wrtmdt(unit, "unformatted", stamp, "XXTD", long_name, err);
  if (!iserr(err)) style_headers(unit, style, err);
  if (iserr(err)) return back();
}

void solution_identity(int unit, std::string_view style, std::string_view progid, std::string& stamp,
                       std::string& err) {
  lifecycle::wrcref(unit, progid, style == "4b" ? "unformatted" : "header", err);
  if (iserr(err)) return back();
  // The caller's string is first set to 40 blanks, whatever it held, and krtdc then works on it.
  stamp.assign(40, ' ');
  krtdc(stamp, err);
  if (iserr(err)) return back();
  stamp_style_headers(unit, style, stamp, "when SL4 and SLC files created", err);
  // A plain return, because stamp_style_headers has already called back() for its own failure.
  if (iserr(err)) return;
  program_headers(unit, "Solution", err);
  if (iserr(err)) return back();
  // The guard starts here, so the headers above are written under the echo setting of the run.
  // From here on every return puts the setting back.
  HaEchoOff echo(err);
  if (iserr(err)) return back();
  header_array::putcsha(run_text(krbas1.exepath, krbas1.exeknown), unit, "PGNM",
                        "Full path name of program which wrote this file", 128, err);
  if (!iserr(err))
    header_array::putcsha(run_text(krbas1.curdir, krbas1.dirknown), unit, "WDIR",
                          "Working directory when this file was written", 128, err);
  if (!iserr(err))
    header_array::putcsha(kr::pad(krbas1.cmline, 2048), unit, "CMDL", "Command line when this file was written",
                          128, err);
  // Restoring by hand lets a failure reach err. After a failed write this is skipped and the
  // guard's destructor restores instead, dropping any error of its own.
  if (!iserr(err)) echo.restore(err);
  if (iserr(err)) return back();
}

void identity_copies(int axt, const IdentityTargets& t, std::string_view style, int cmf, std::string& err) {
  const int target = t.copy_target();
  // Without a Solution, SLC or CVL file nothing is written at all, not even to a UDC or AVC file
  // that is present.
  if (target == 0) return;
  HaEchoOff echo(err);
  if (iserr(err)) return back();
  const std::vector<int> all = every_target(t);
  int found = 0;
  for (const char* hdr : {"FBFL", "STFL"}) {
    // STFL is last in the list, so leaving the loop here skips only that header. A header missing
    // from the Auxiliary Table file is passed over without an error.
    if (std::string_view(hdr) == "STFL" && t.solution == 0) break;
    header_array::psfils(axt, hdr, found, err);
    if (!iserr(err) && found != 0) header_array::krtrhd(hdr, axt, target, err);
    if (iserr(err)) return back();
  }
  std::string dtxt(40, ' '), lname;
  header_array::rdtmdt(axt, "unformatted", "DTXT", found, dtxt, lname, err);
  if (iserr(err)) return back();
  if (found == 0) return ondf_internal("E-Time/date stamp not found on AXT/PVT file", err);
  for (int u : all) {
    header_array::wrtmdt(u, "unformatted", dtxt, "XXTT", "when FENRO created MIN,AXT/PVT files", err);
    if (iserr(err)) return back();
  }
  header_array::psfils(axt, "TSFN", found, err);
  if (iserr(err)) return back();
  if (found != 0) {
    std::vector<std::string> names(2, std::string(256, ' '));
    header_array::getcvc(axt, "TSFN", names, 256, 1, 2, 256, lname, err);
    // err is tested before each write, so a failed getcvc above writes no names to any target.
    for (int u : all) {
      if (iserr(err)) break;
      header_array::putcv(u, "TSFN", names, 256, 1, 2, 256, lname, err);
    }
    if (iserr(err)) return back();
  }
  if (cmf != 0) {
    // A Command file that cannot be reopened leaves err clear, so CMFN is still written to every
    // target although CMDF is missing.
    command_file_lines(target, style, err);
    const std::vector<std::string> name = {kr::pad(kr::rtrim(krbas1.cmffn), 256)};
    for (int u : all) {
      if (iserr(err)) break;
      header_array::putcv(u, "CMFN", name, 256, 1, 1, 256, "Name of the Command file", err);
    }
    if (iserr(err)) return back();
  }
  echo.restore(err);
  if (iserr(err)) return back();
}

}  // namespace run_files
