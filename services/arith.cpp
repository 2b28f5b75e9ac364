/*
 * Turns raised floating-point flags into a printed report, a count and an Error text. kraprw hands
 * the run's record to krapw2, which reads and clears the flags through kraprb and then raises an
 * error or a warning as rec.fatal says. The flags stay raised until cleared, so a check covers the
 * arithmetic done since the last clearing.
 */
#include "services/arith.h"

#include "services/errors.h"
#include "services/kr_types.h"
#include "services/message.h"

namespace services {

krapr_t krapr;

void krsapf(int fatal) { krapr.fatal = fatal != 0 ? 1 : 0; }

void kraprb(int clear, int& found, std::string& text, std::string& /*err*/) {
  // The flags are read before the clearing below, which would otherwise leave nothing to report.
  const int raised = std::fetestexcept(FE_OVERFLOW | FE_DIVBYZERO | FE_INVALID);
  if (clear == 1) std::feclearexcept(FE_ALL_EXCEPT);
  found = raised != 0 ? 1 : 0;
  std::string t;
  auto add = [&t](const char* name) {
    t += t.empty() ? " " : ", ";
    t += name;
  };
  if (raised & FE_OVERFLOW) add("arithmetic overflow");
  if (raised & FE_DIVBYZERO) add("division by zero");
  if (raised & FE_INVALID) add("invalid operation");
  // The incoming size of text is the field width, so the caller must size it first, as krapw2 does
  // with 78 blanks.
  text = kr::pad(t, text.size());
}

void krapw2(std::string_view where1, std::string_view where2, krapr_t& rec, int& result,
            std::string& err) {
  result = 0;
  int found = 0;
  std::string text(78, ' ');
  kraprb(1, found, text, err);
  if (found == 0) return;
  rec.count += 1;
  // As warnings, only the first 20 problems are printed; later ones are still counted and still
  // set the warning text in err.
  if (rec.fatal == 1 || rec.count <= 20) {
    // The report is written with a private Error text, so that a message
    // failure cannot hide the problem itself.
    std::string priv;
    krto2(rec.fatal == 1 ? "\\n \\%\\% Have encountered the following arithmetic problem(s)"
                         : "\\n \\%\\%WARNING. Have encountered the following arithmetic problem(s)",
          "\\n   %t", text, "", 0, 0, priv);
    krto1(" This problem occurred \\b %t", where1, 0, priv);
    if (!kr::rtrim(where2).empty()) krto1(" %t", where2, 0, priv);
    krto("  [See section 15.3 of KRD-3 about arithmetic problems.]", priv);
  }
  const std::string problem(kr::rtrim(text));
  if (rec.fatal == 1) {
    result = 1;
    seterr(err, "E-Arithmetic problem - " + problem);
    return peretm("KRAPW2", err);
  }
  krwrn1();
  seterr(err, "W-Arithmetic problem - " + problem);
}

void kraprw(std::string_view where1, std::string_view where2, std::string& err) {
  int result = 0;
  krapw2(where1, where2, krapr, result, err);
  if (iserr(err)) return peret("KRAPRW");
}

}  // namespace services
