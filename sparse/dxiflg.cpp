/*
 * Works through the status of one factorise or solve step by elimination, after the string
 * arguments have been checked. Zero ends the call with err untouched; otherwise the tests run from
 * singular matrix through too little memory to the codes with no advice of their own, and the
 * first branch that fits reports and returns. A report is a run of calls to the message services,
 * with err tested as it goes so that a failed line ends it. The text for the caller goes into err
 * after the lines are out.
 */
#include "sparse/dxiflg.h"

#include <algorithm>

#include "services/errors.h"
#include "services/message.h"
#include "services/strings.h"
#include "sparse/shared.h"

namespace sparse {

namespace {

constexpr std::string_view kName = "DXIFLG";
// The doubled backslashes leave a literal backslash and letter in the text, which is handed to the
// message routines in that form. The two heading lines are shared by the three memory reports
// below.
constexpr std::string_view kHead1 = "\\n  \\%\\% Not enough memory has been allocated to carry out";
constexpr std::string_view kHead2 = "\\n    the LU decomposition of the left-hand-side matrix.";

// Drops blanks at the end only; a string of nothing but blanks comes back empty.
std::string trimmed(std::string_view s) {
  std::size_t n = s.size();
  while (n > 0 && s[n - 1] == ' ') --n;
  return std::string(s.substr(0, n));
}

// The internal error of an unexpected code.
void unexpected(std::string_view text, std::string& err) {
  services::seterr(err, text);
  services::krpger(0);
  services::peretm(kName, err);
}

// "  However the value ..." and "   the LU decomposition, so ..." lines.
bool closing_lines(int need, std::string& err) {
  // One sentence is spread over two calls, and the second is not tried once the first has failed.
  services::krto1("  However the value %i may not be large enough to %s", "ensure completion of", need, err);
  if (services::iserr(err)) return false;
  services::krto1("   the LU decomposition, so we suggest using a larger %s", "value if possible.", 0, err);
  return !services::iserr(err);
}

bool one_parameter_lines(std::string_view name, int present, int need, std::string& err) {
  services::krto2("\\n  The parameter %t must be increased", "\\n   from its present value of %i to %i.", name, "",
                  present, need, err);
  return !services::iserr(err);
}

// One size serves both parameters here, so a single need is printed for the pair and their present
// values are left out.
bool two_parameter_lines(std::string_view name1, std::string_view name2, int need, std::string& err) {
  services::krto2("\\n  The parameters %t and %t", "\\n   must be increased from their present value to %i.", name2,
                  name1, need, 0, err);
  return !services::iserr(err);
}

}  // namespace

void dxiflg(std::string_view caller, std::string_view whichr, int iflag, const kr::Vec1<int>& info,
            std::string_view calctp, int val1, std::string_view name1, int val2, std::string_view name2,
            int need1, int need2, std::string& err) {
  std::string composed(70, ' ');
  const bool ma28a = whichr == "ma28a", ma48a = whichr == "ma48a", ma48b = whichr == "ma48b",
             ma48c = whichr == "ma48c";
  if (!ma28a && !ma48a && !ma48b && !ma48c) return unexpected("E-Unexpected WHICHR", err);
  // The solve step uses neither string, and m4828i passes blanks for both, so they are checked for
  // the factorising steps only.
  if (!ma48c) {
    if (calctp != "1" && calctp != "m") return unexpected("E-Unexpected CALCTP", err);
    if (caller != "fx" && caller != "pv" && caller != "dx") return unexpected("E-Unexpected CALLER", err);
  }
  // The 28 form reports through iflag and the 48 form through info(1). The argument that does not
  // belong to whichr is not used to choose a branch.
  const int status = ma28a ? iflag : info(1);
  if (status == 0) return;
  // Padding must go before the names are cut and joined below, or blanks would use up the room in
  // the 70-character text.
  const std::string n1 = trimmed(name1), n2 = trimmed(name2);
  // For a message line that could not be put out: err keeps what the failed call left there, and
  // only the routine name is passed on.
  auto failed = [&] {
    services::peret(kName);
  };
  // Structurally singular.
  if ((ma28a && iflag == -1) || (ma48a && status == -4)) {
    services::krto("\\n  \\%\\% Left-hand-side matrix is STRUCTURALLY singular.", err);
    if (!services::iserr(err))
      services::krto1("   This indicates that either the exogenous/endogenous %s", "split is not", 0, err);
    if (!services::iserr(err))
      services::krto1("    appropriate or else there is an error in %s", "the model implementation.", 0, err);
    // Only the 48-form analyse gives a structural rank, in info(10). The numerical rank further
    // down comes from info(5).
    if (!services::iserr(err) && ma48a) services::krto1("   (Structural rank is %i.)", "", info(10), err);
    if (services::iserr(err)) return failed();
    // The flag is set after the last message line has succeeded, so a return through failed leaves
    // it as it was.
    fxsin1.singular = 1;
    services::seterr(err, "E-LHS structurally singular");
    services::peretm(kName, err);
    return;
  }
  // Numerically singular.
  if ((ma28a && iflag == -2) || ((ma48a || ma48b) && status == 2)) {
    services::krto("\\n  \\%\\% Left-hand-side matrix is NUMERICALLY singular.", err);
    if (!services::iserr(err) && (ma48a || ma48b))
      services::krto1("  (Numerical rank seems to be %i.)", "", info(5), err);
    if (services::iserr(err)) return failed();
    fxsin1.singular = 1;
    services::seterr(err, "E-LHS numerically singular");
    services::peretm(kName, err);
    return;
  }
  // With mem_one the needed size is a single figure. With mem_two the 28 form has a separate need
  // for each parameter, and either or both may be too small.
  const bool mem_one = (ma28a && iflag == -5) || (ma48b && status == -3);
  const bool mem_two = (ma28a && (iflag == -6 || iflag == -4 || iflag == -3)) || (ma48a && status == -3);
  if (mem_one || mem_two) {
    const std::string lead = "E-Must increase ";
    if (mem_one) {
      const int need = ma28a ? need1 : info(4);
      services::krto2(kHead1, kHead2, "", "", 0, 0, err);
      if (services::iserr(err)) return failed();
      if (ma28a)
        services::krto1("    (IFLAG returned from MA28A has the value %i.)", "", iflag, err);
      else
        services::krto1("    (INFO(1) returned from MA48B has the value %i.)", "", info(1), err);
      if (services::iserr(err)) return failed();
      if (ma28a ? !one_parameter_lines(n1, val1, need, err) : !two_parameter_lines(n1, n2, need, err))
        return failed();
      services::krto1("  (Increasing to this value will ensure completion of %s", "the LU decomposition", 0, err);
      if (services::iserr(err)) return failed();
      // In a multi-step calculation a later step may need more room than this one, so the promise
      // just printed is limited to the current step.
      if (calctp == "m") {
        services::krto2("   for the current step of your multi-step ", "calculation, but it may need to \\n%s",
                        "   be more for subsequent steps.)", "", 0, 0, err);
        if (services::iserr(err)) return failed();
      }
      // The lead is 16 characters long, so at most 54 characters of the name fit in the 70 of the
      // error text.
      composed = kr::pad(lead + n1.substr(0, 54), 70);
    } else {
      const int need = ma28a ? need1 : info(3);
      // The 28 form reports a parameter only if it is below its need. With val1 100, need1 150,
      // val2 80 and need2 60 this block prints and the next one does not, though the error text
      // still names both parameters. The 48-form analyse comes here without a comparison, since
      // info(3) is its one figure.
      if ((ma28a && val1 < need1) || ma48a) {
        services::krto2(kHead1, kHead2, "", "", 0, 0, err);
        if (services::iserr(err)) return failed();
        if (ma28a)
          services::krto1("   (IFLAG returned from MA28A has the value %i.)", "", iflag, err);
        else
          services::krto1("   (INFO(1) returned from MA48A has the value %i.)", "", info(1), err);
        if (services::iserr(err)) return failed();
        if (ma28a ? !one_parameter_lines(n1, val1, need, err) : !two_parameter_lines(n1, n2, need, err))
          return failed();
        if (!closing_lines(need, err)) return failed();
      }
      if (ma28a && val2 < need2) {
        services::krtog('t', 0, kHead1, kHead2, "\\n   (IFLAG returned from MA28A has the value %i.)", "", "", "",
                        iflag, 0, 0.0f, 0.0f, err);
        if (services::iserr(err)) return failed();
        if (!one_parameter_lines(n2, val2, need2, err)) return failed();
        if (!closing_lines(need2, err)) return failed();
      }
      std::string text = lead + n1.substr(0, 54);
      // Each piece is cut to the room left in 70 characters. A first name of 4 gives 16 + 4 + 8 =
      // 28 and leaves 42 for the second; a first name of 50 gives 66, so only " and" fits and the
      // second name is dropped. The inner min keeps the unsigned subtraction from wrapping.
      text += std::string(" and/or ").substr(0, std::min<std::size_t>(8, 70 - std::min<std::size_t>(70, text.size())));
      text += n2.substr(0, 70 - std::min<std::size_t>(70, text.size()));
      composed = kr::pad(text, 70);
    }
    // Only for this caller is the user told to edit or regenerate the program and then to
    // recompile and relink it.
    if (caller == "fx") {
      services::krto2("\\n  You should edit this FENRO-generated program to %s",
                      "\\n   rerun FENRO and choose Code option CDM to set %s", "make this change or",
                      "the desired values.", 0, 0, err);
      if (!services::iserr(err))
        services::krto1("  In either case you must then recompile and relink\\n%s",
                        "   the program before running it again.", 0, err);
      if (services::iserr(err)) return failed();
    }
    if (composed.find_first_not_of(' ') == std::string::npos) return unexpected("E-Unexpected XERRM", err);
    services::seterr(err, trimmed(composed));
    services::peretm(kName, err);
    return;
  }
  // Any other nonzero iflag ends here, positive values included; no advice is given, just the
  // number.
  if (ma28a) {
    services::krto1("\\n  After call to MA28A, IFLAG = %i.", "", iflag, err);
    if (services::iserr(err)) return failed();
    services::seterr(err, "E--Problem detected in MA28A");
    services::peretm(kName, err);
    return;
  }
  if (ma48a || ma48b) {
    services::krtog('t', 0, "\\n  After call to %t, INFO(1) = %i.", "\\x", "\\x", whichr, "", "", info(1), 0, 0.0f,
                    0.0f, err);
    if (services::iserr(err)) return failed();
    services::seterr(err, "E--Problem detected in MA48A/MA48B");
    services::peretm(kName, err);
    return;
  }
  // Only ma48c can get this far. This status gives a W- text and skips peretm, so the caller is
  // handed a warning where the other codes give an E- text.
  if (status == -8) {
    services::krto2("\\n \\%\\%WARNING. Iterative refinement in MA48C %s", "\\n   The LHS matrix may be very ill-conditioned.",
                    "has not converged.", "", 0, 0, err);
    if (services::iserr(err)) return failed();
    services::krwrn1();
    services::seterr(err, "W-Iterative refinement in MA48C did not converge");
    return;
  }
  services::krto1("\\n  After call to MA48C, INFO(1) = %i.", "", info(1), err);
  if (services::iserr(err)) return failed();
  services::seterr(err, "E--Problem detected in MA48C");
  services::peretm(kName, err);
}

}  // namespace sparse
