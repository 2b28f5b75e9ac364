#include "options/progscreen.h"

#include "options/basic.h"
#include "services/errors.h"
#include "services/kr_types.h"
#include "services/message.h"

namespace options {

using namespace services;

namespace {

// A half of a row: a mark cell and its text. A half without a mark cell
// (the extra-options heading) has nocell set.
struct Half {
  bool on = false;
  std::string text;
  bool nocell = false;
};

std::string mark(bool on) { return on ? "-->" : "   "; }

// " CODE description" (or three blanks before the code), padded to width.
std::string item(std::string_view code, std::string_view text, int lead, std::size_t width = 0) {
  std::string s = std::string(std::size_t(lead), ' ') + std::string(code) + " " + std::string(text);
  return width > 0 ? kr::pad(s, width) : s;
}

void print_row(const Half& left, const Half& right, std::string& err) {
  std::string line = "  " + mark(left.on) + kr::pad(left.text, 26) + " ";
  if (!right.nocell) line += mark(right.on);
  line += right.text;
  krto1("%t", kr::pad(line, 79), 0, err);
}

}  // namespace

void fxdop(std::string_view caller, const ProgramScreen& st, std::string& err) {
  if (caller != "fx" && caller != "pv") {
    seterr(err, "E-Unexpected CALLER");
    krpger(0);
    return peretm("FXDOP ", err);
  }
  const bool fx = caller == "fx";
  krdbop(fx ? "FENRO-GENERATED PROGRAM" : "PALVIN", "top", st.batch, st.brief, st.sti, st.sif, st.log, err);
  if (iserr(err)) return peret("FXDOP ");
  // Each row is made and printed in turn, never as one table of rows built
  // from braces: an array of arrays of Half is aggregate initialisation, and
  // the code GCC 12 makes for it destroys a text of a row twice when a later
  // text cannot be allocated (see services/run_state.h).
  const Half blank;
  const auto row = [&](const Half& left, const Half& right) {
    if (!iserr(err)) print_row(left, right, err);
  };
  row(fx ? Half{st.nax != 0, item("NAX", "Name AXS/T files", 3)} : blank,
      {st.cmf != 0, item("CMF", "Take inputs from a Command file", 1)});
  row({st.eaa == 'y', item("EAA", "Echo all activity", 1)},
      {st.svx != 0, item("SVX", "Select variables on XAC file (later)", 3)});
  row({st.cpu != 0, item("CPU", "Report CPU times", 1)},
      {st.rqf != 0, item("RQF", "Required figures agreement (extrap)", 3)});
  row({st.reuse_pivots == 0, item("NRP", "Don't reuse pivots", 1)},
      {st.iterative_refinement == 0, item("NIR", "Don't do solution iterative refinement", 1)});
  row(blank, {st.iz1 == 0, item("IZ1", "Ignore zero coefficients in step 1", 1)});
  row(blank, {st.kz2 != 0, item("KZ2", "Keep zero coefficients in steps 2,3 etc", 1)});
  row({st.neq != 0, item("NEQ", "Do no equations", 1)},
      {st.nwe != 0, item("NWE", "Don't warn how well equations solved", 1)});
  row({st.nds != 0, item("NDS", "Do no displays", 1)},
      {st.ssi != 0, item("SSI", "Several subintervals; extrap after each", 1)});
  row({st.nwr != 0, item("NWR", "Do no writes", 1)},
      {st.m28 != 0, item("M28", "Use MA28 routines (rather than MA48)", 1)});
  row({st.nas != 0, item("NAS", "Do no assertions", 1)},
      {st.sui != 0, item("SUI", "Save updated formula(initial) data", 1)});
  row({st.nud != 0, item("NUD", "Do no final updates", 1)},
      {false, std::string(11, ' ') + "Extra Options Screen", true});
  row({st.nsm != 0, item("NSM", "Don't do simulation", 1)}, {false, std::string(11, ' ') + std::string(20, '-'), true});
  row({st.nwt != 0, item("NWT", "Use Newton's method", 1)},
      {false, item("DTO", "Display, Terminal/Text write Options", 3), true});
  row({st.cr != 0, item("CR ", "Check-on-read options", 1)}, {false, "", true});
  if (iserr(err)) return peret("FXDOP ");
  krdbop(" ", "bot", st.batch, st.brief, st.sti, st.sif, st.log, err);
  if (iserr(err)) return peret("FXDOP ");
}

}  // namespace options
