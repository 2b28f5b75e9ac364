/*
 * Turns the counters and accuracy figures gathered during a run into printed warnings, stored
 * summaries and, past certain limits, an error in err. fxirwa has to reset the warning counters
 * before the run adds to them; fxerwa reports them afterwards. fxface judges accuracy counts and,
 * when a low result lets the run go on, leaves a mark in fxlowacc so that a later "veryend" call
 * can end it. The accuracy summaries live in kraccsum: fxacsall makes room, the lines, count and
 * type are then filled in, and krwiacs writes them to file. fxcvac builds component names, which
 * fxwmve prints.
 */
#include "driver/verdicts.h"

#include <cmath>

#include "command_file/optstmts.h"
#include "header_array/ha_find.h"
#include "header_array/ha_transfer.h"
#include "header_array/ha_write2d.h"
#include "services/alloc.h"
#include "services/constants.h"
#include "services/conversions.h"
#include "services/debugopt.h"
#include "services/errors.h"
#include "services/message.h"
#include "services/settings.h"
#include "services/strings.h"
#include "tables/pvinc1.h"
#include "tables/pvinc5.h"
#include "tables/sizing.h"
#include "tables/stores.h"
#include "text_output/tx_component.h"

namespace driver {

using namespace services;

fxlowacc_t fxlowacc;
kraccsum_t kraccsum;

namespace {

// Passed in the place of the third pattern when a message has only two.
constexpr const char* kX = "\\x";

// Short form of krtog for two patterns, at most two texts and one integer; t1 and t2 fill the text
// places in the order these occur across both patterns.
void say(std::string_view p1, std::string_view p2, std::string_view t1, std::string_view t2, int i1,
         std::string& err) {
  krtog('t', 0, p1, p2, kX, t1, t2, "", i1, 0, 0.0f, 0.0f, err);
}

}  // namespace

void fxirwa(std::string& /*err*/) {
  tables::fxrcw1.reset();  // each kind: limit 5, count 0
  command_file::fxbas1.assert_limit = 5;
  command_file::fxbas1.assert_count = 0;
}

// Prints nothing when both the range-check and the assertion counts are zero. The two parts are
// independent, but a printing error in the first ends the call before the second.
void fxerwa(std::string& err) {
  const int total = tables::fxrcw1.initial.count + tables::fxrcw1.updated.count + tables::fxrcw1.extrapolated.count;
  if (total > 0) {
    say("\\n \\%\\%WARNING. There have been %i range-check warnings.", "\\n  [Search for '\\%\\% Test that ' in your log \\n%s",
        "    file to see the first few of each type of these warnings.]", "", total, err);
    if (iserr(err)) return peret("FXERWA");
    // Kinds with a zero count are left out: counts 4, 0 and 2 give " Initial Extrapolated ",
    // padded to 80 characters for printing.
    std::string kinds = " ";
    if (tables::fxrcw1.initial.count > 0) kinds += "Initial ";
    if (tables::fxrcw1.updated.count > 0) kinds += "Updated ";
    if (tables::fxrcw1.extrapolated.count > 0) kinds += "Extrapolated ";
    krto1("  These warnings relate to the following types of values:\\n%t", kr::pad(kinds, 80), 0, err);
    if (iserr(err)) return peret("FXERWA");
  }
  const auto& a = command_file::fxbas1;
  if (a.assert_count > 0) {
    krtog('t', 0, "\\n \\%\\%WARNING. There have been %i warnings that %s.",
          "\\n  [Search for \"\\%\\% Assertion \" or \"\\%\\% This assertion\"\\n%s", kX, "an assertion failed",
          " in your log file to see the first few of these warnings.]", "", a.assert_count, 0, 0.0f, 0.0f, err);
    if (!iserr(err))
      say(" The values of the Coefficients and Variables involved in",
          "  these assertion failures are in Header Array file\\n  \"%t\".", a.assert_values_file, "", 0, err);
    if (iserr(err)) return peret("FXERWA");
  }
}

// Components are numbered 1 to total straight through the variables, so ncomp has to add up to at
// least the highest flagged number; otherwise no variable is found and the call ends with the
// internal error. An mvsint entry below 1 means nothing to report, and a positive one is the
// subinterval that is printed.
void fxwmve(int numbvc, const kr::Vec1<int>& ncomp, int total, const kr::Vec1<int>& mvsint, std::string& err) {
  bool any = false;
  for (int i = 1; i <= total; ++i) {
    if (mvsint(i) < 1) continue;
    // The variable j holding component i, and the component c within it.
    long long before = 0;
    int j = 0, c = 0;
    // before counts the components of the variables already passed. With ncomp 3, 0, 4 and i = 5,
    // variable 1 reaches only 3, variable 2 adds nothing and is passed over, and variable 3
    // reaches 7, so j = 3 and c = 5 - 3 = 2.
    for (int v = 1; v <= numbvc; ++v) {
      if (before + ncomp(v) >= i) {
        j = v;
        c = int(i - before);
        break;
      }
      before += ncomp(v);
    }
    if (j == 0) return internal_error("E-I,BVC problem", "FXWMVE", err);
    // The heading is printed once, ahead of the first component found.
    if (!any) {
      say("\\%\\%WARNING. One or more convergence problems have %s;", "\\n search for '\\%\\%Convergence problem' in your log %s.",
          "been reported", "file to see them", 0, err);
      if (iserr(err)) return peret("FXWMVE");
      any = true;
    }
    std::string name(128, ' ');
    int len = 0;
    fxcvac("vb", j, 1, c, {}, ",", 0, name, len, err);
    if (!iserr(err)) krto1(" \\%\\% %t in subinterval number %i.", name.substr(0, std::size_t(len)), mvsint(i), err);
    if (iserr(err)) return peret("FXWMVE");
  }
  // Stored only after the loop, because err is tested after each message inside it.
  if (any) err = "W-Convergence problems";
}

namespace {

// upper[f] is the highest score that still gets face f: score 8 gives 0, 9 gives 1 and 35 gives 4
// (above 32, up to 39). The bands narrow from eight scores at the low end to a single one for face
// 10.
int face_of(int score) {
  static const int upper[] = {8, 16, 24, 32, 39, 45, 50, 54, 57, 59, 60};
  for (int f = 0; f <= 10; ++f)
    if (score <= upper[f]) return f;
  return -1;
}

// The face number of counts n(0..machf), or -1 when they are all zero.
int face(std::span<const int> n, int machf, std::string& err) {
  // The sums are 64-bit, so large counts multiplied by their figures do not overflow int.
  long long total = 0, weighted = 0;
  for (int i = 0; i <= machf; ++i) {
    total += n[std::size_t(i)];
    weighted += (long long)i * n[std::size_t(i)];
  }
  if (total <= 0) return -1;
  // The mean number of figures, in tenths. Ten counts at 3 figures and ten at 4 give 10 * 70 / 20
  // = 35, hence face 4.
  const float value = 10.0f * float(weighted) / float(total);
  const int score = int(std::lround(value));
  // The mean cannot exceed machf, so the score stays within 60 while machf is at most 6; a larger
  // machf can pass the end of the table. The -1 returned here also stands for empty counts, so a
  // caller has to test err before using the result.
  if (score > 60) {
    internal_error("E-ScoreDeterminingFaceNo too large", "FXFACE", err);
    return -1;
  }
  return face_of(score);
}

}  // namespace

void fxface(std::string_view when, std::string_view kase, int nmstsl, int automatic_accuracy, int ksint, int nsint,
            int mmfig, std::span<const int> data_counts, std::span<const int> var_counts, std::string& err) {
  if (nmstsl != 3) return;
  const bool each = debug_on(kDebugEachSubinterval);
  // This call prints and fails unconditionally. It does not look at fxlowacc.w, so the caller must
  // have decided that the run is to end in error.
  if (when == "veryend") {
    say("\\n \\%\\% Stopping with a fatal error since accuracy", "\\n  was too low at the end of %t subinterval.",
        each ? "one" : "the final", "", 0, err);
    if (!iserr(err))
      say(" Check the \"face\" numbers and the accuracy summaries", "\\n  at the end of %t subinterval.",
          each ? "each" : "the final", "", 0, err);
    if (iserr(err)) return peret("FXFACE");
    seterr(err, "E-Accuracy too low");
    return peretm("FXFACE", err);
  }
  if (kase != "b" && kase != "v") return internal_error("E-Unexpected CASE:" + std::string(kase), "FXFACE", err);
  // True when no later subinterval can change the result: at "end", or after the last subinterval
  // when automatic accuracy is off.
  bool final_mode = false;
  if (when == "endint")
    final_mode = automatic_accuracy == 0 && ksint == nsint;
  else if (when == "end")
    final_mode = true;
  else
    return internal_error("E-Unexpected WhenCalled:" + std::string(when), "FXFACE", err);
  // 6 is the starting value handed to krbnf1, and the checks below apply to whatever machf holds
  // afterwards.
  int machf = 6;
  krbnf1("machf", machf, err);
  if (iserr(err)) return peret("FXFACE");
  if (mmfig > kMaxFigures) return internal_error("E-LMMFIG too small", "FXFACE", err);
  if (machf > mmfig) return internal_error("E-MMFIG to small", "FXFACE", err);
  // face reads entries 0 to machf, which takes machf + 1 counts. The data counts matter only for
  // kase "b", so "v" may pass an empty span.
  if (var_counts.size() < std::size_t(machf + 1) || (kase == "b" && data_counts.size() < std::size_t(machf + 1)))
    return internal_error("E-MMFIG to small", "FXFACE", err);
  const int vface = face(var_counts, machf, err);
  if (iserr(err)) return;
  const int dface = kase == "b" ? face(data_counts, machf, err) : -1;
  if (iserr(err)) return;
  bool low = false;
  if (vface >= 0 && dface >= 0) {
    krtog('t', 0, "\\n Variable accuracy \"face\" number is %i (out of 10).",
          "\\n Data accuracy \"face\" number is %i (out of 10).\\n", kX, "", "", "", vface, dface, 0.0f, 0.0f, err);
    // Face 3 ends at score 32, so a mean of about 3.2 figures or less, in the variables or in the
    // data, counts as low.
    low = vface <= 3 || dface <= 3;
  } else if (vface >= 0) {
    krto1("\\n Variable accuracy \"face\" number is %i (out of 10).\\n", "", vface, err);
    low = vface <= 3;
  } else if (dface >= 0) {
    krto1("\\n Data accuracy \"face\" number is %i (out of 10).\\n", "", dface, err);
  }
  if (iserr(err)) return peret("FXFACE");
  // With automatic accuracy on, "endint" is never final, so a low subinterval neither warns nor
  // stops the run; only the "end" call can.
  if (!final_mode && automatic_accuracy != 0) low = false;
  if (debug_on(kDebugNoAccuracyVerdict) || !low) return;
  // A result that is final, or the debug option for each subinterval, lets the run continue so
  // that its files are completed.
  if (final_mode || each) {
    say("\\n \\%\\%WARNING. Accuracy is too low - see the", "\\n    latest \"face\" number(s) and the\\n%t.",
        "  accuracy summaries just above", "", 0, err);
    if (!iserr(err))
      say("Since this is the last subinterval, will continue to the end",
          "\\n  to complete all files, but will then end with %t.\\n", "a fatal error", "", 0, err);
    if (iserr(err)) return peret("FXFACE");
    // The only lasting trace of this verdict, as err stays free of an error.
    fxlowacc.w = 1;
    return;
  }
  // A subinterval before the last is low and the debug option is off, so the run stops here
  // without computing the rest.
  say("\\n \\%\\% Stopping because accuracy is too low.", "\\n  Check the latest \"face\" number(s) and the\\n%t.\\n",
      "  accuracy summaries just above", "", 0, err);
  if (iserr(err)) return peret("FXFACE");
  seterr(err, "E-Accuracy too low");
  peretm("FXFACE", err);
}

// A count of zero or less prints nothing, 1 to 100 gives the warning alone, and from 101 on the
// warning is followed by the error.
void dxrens(int count, std::string& err) {
  if (count <= 0) return;
  krtog('t', 0, "\\n \\%\\%Warning. There have been %i warnings about\\n  %s",
        "\\n  The more of these there have been, the more\\n   %s",
        "\\n   indeed that one or more of the matrices is not %s.", "equations not being satisfied very accurately.",
        "likely it is that the solution is not valid,", "really invertible", count, 0, 0.0f, 0.0f, err);
  if (!iserr(err)) krto("  [See section 12.6.1 of KRD-3 for details.]", err);
  if (iserr(err)) return peret("DXRENS");
  if (count <= 100) return;
  say("\\n \\%\\% Because of the large number of these warnings,\\n%s",
      "\\n  However ALL output files have been generated, so\\n%s", "   this program is ending with a fatal error.",
      "   otherwise it is as if no error occurred.", 0, err);
  if (!iserr(err))
    say(" \\%\\% We suggest you check your results VERY CAREFULLY",
        "\\n   since it is possible (even likely) they are not %s.", "meaningful", "", 0, err);
  if (iserr(err)) return peret("DXRENS");
  seterr(err, "E-Too many equations not well satisfied");
  peretm("DXRENS", err);
}

namespace {

// One summary at its header: as many strings as lines, each cut to the
// longest significant length among them.
void write_summary(int unit, std::string_view header, std::string_view long_name, const std::vector<std::string>& lines,
                   int n, std::string& err) {
  // Starts at 1 so that the strings have at least one character even when the lines are all blank.
  int len = 1;
  for (int i = 0; i < n; ++i) len = std::max(len, fbsll(lines[std::size_t(i)]));
  std::vector<std::string> cut;
  // putcv is given one common string length, so with significant lengths 40 and 57 both lines are
  // passed as 57 characters.
  for (int i = 0; i < n; ++i) cut.push_back(kr::pad(lines[std::size_t(i)], std::size_t(len)));
  header_array::putcv(unit, header, cut, len, 1, n, len, long_name, err);
}

}  // namespace

void krwiacs(std::string_view action, int outun, int inun, std::string& err) {
  // The echo setting is saved, switched off while headers are handled, and put back once the
  // action has succeeded.
  std::string echo(5, ' ');
  kreha(echo, err);
  if (iserr(err)) return peret("KRWIACS");
  krseha("off", err);
  if (iserr(err)) return peret("KRWIACS");
  auto& s = kraccsum;
  if (action == "i") {
    // The old lines stay in memory; with the counts at 0, "w" passes over them.
    s.nvar = s.ndata = 0;
    s.vartype = s.datatype = ' ';
  } else if (action == "w") {
    // With no lines in use the header is not written at all. With lines, the type has to be '1' or
    // 'o', as it selects the long name.
    if (s.nvar > 0) {
      if (s.vartype != '1' && s.vartype != 'o')
        return internal_error("E-Unexpected VarAccSumType:" + std::string(1, s.vartype), "KRWIACS", err);
      write_summary(outun, "ACSV",
                    s.vartype == '1' ? "Variable Accuracy Summary" : "Overall Variable Accuracy Summary", s.var,
                    s.nvar, err);
      if (iserr(err)) return peret("KRWIACS");
    }
    if (s.ndata > 0) {
      if (s.datatype != '1' && s.datatype != 'o')
        return internal_error("E-Unexpected DataAccSumType:" + std::string(1, s.datatype), "KRWIACS", err);
      write_summary(outun, "ACSD",
                    s.datatype == '1' ? "Updated Data Accuracy Summary" : "Overall Updated Data Accuracy Summary",
                    s.data, s.ndata, err);
      if (iserr(err)) return peret("KRWIACS");
    }
  } else if (action == "rw") {
    for (const char* h : {"ACSV", "ACSD"}) {
      int found = 0;
      // A header that is absent from inun is skipped without an error, so either summary may be
      // missing.
      header_array::psfils(inun, h, found, err);
      if (!iserr(err) && found != 0) header_array::krtrhd(h, inun, outun, err);
      if (iserr(err)) return peret("KRWIACS");
    }
  } else {
    return internal_error("E-Unexpected ACTION:" + std::string(action), "KRWIACS", err);
  }
  krseha(echo, err);
  if (iserr(err)) peret("KRWIACS");
}

// Count and type are left empty, so whoever fills the lines must set both before krwiacs "w". The
// count must not exceed n, because write_summary indexes the lines without a check.
void fxacsall(char sumtype, int n, std::string& err) {
  auto& s = kraccsum;
  if (sumtype != 'v' && sumtype != 'd') return internal_error("E-Unexpected SumType", "FXACSALL", err);
  if (n < 0) n = 0;
  std::vector<std::string>& lines = sumtype == 'v' ? s.var : s.data;
  try {
    lines.assign(std::size_t(n), std::string(132, ' '));
  } catch (const std::bad_alloc&) {
    return alloc_failed(kStatNoMemory, "FXACSALL", err);
  }
  (sumtype == 'v' ? s.nvar : s.ndata) = 0;
  (sumtype == 'v' ? s.vartype : s.datatype) = ' ';
}

// Works in three steps: find the argument count k and the argument sets of the object, settle the
// element numbers or set names, then join name and arguments.
void fxcvac(std::string_view tp, int no, int decode, int cmpno, const std::array<int, 7>& e, std::string_view sep,
            int quote, std::string& name, int& len, std::string& err) {
  constexpr std::string_view kName = "FXCVAC";
  const auto& p1 = tables::pvinc1;
  const auto& p5 = tables::pvinc5;
  int k = 0;
  std::array<int, 7> sets{};
  std::string own;
  long long first = 0;  // position of the first argument, less 1
  if (tp == "cs") {
    k = p1.csnind(no);
    first = p1.csstnp(no) - 1;
    // Coefficient names are cut or padded to 12 and then widened to the 15 characters the variable
    // names use.
    own = kr::pad(kr::pad(p1.csnam(no), 12) + "   ", 15);
  } else if (tp == "va") {
    k = p1.vcnind(no);
    first = p1.vcstnp(no) - 1;
    own = kr::pad(p1.vcnam(no), 15);
  } else if (tp == "vb" || tp == "vc") {
    const bool vb = tp == "vb";
    k = vb ? p1.bvcnin(no) : p1.cvcnin(no);
    // These kinds have no table of start positions here, so the argument counts of the earlier
    // objects are added up. With counts 2, 1, 3 and no = 3, first is 3 and the sets are read from
    // positions 4 to 6.
    if (no > 1) {
      inttot(int((vb ? p1.bvcnin : p1.cvcnin).size()), no - 1, vb ? p1.bvcnin : p1.cvcnin, first, err);
      if (iserr(err)) return peret(kName);
    }
    own = kr::pad(vb ? p1.bvcnam(no) : p1.cvcnam(no), 15);
  } else {
    return internal_error("E-Unexpected CSVCTP:" + std::string(kr::pad(tp, 2)), kName, err);
  }
  const kr::Vec1<int>& stn = tp == "cs" ? p1.csstn : tp == "va" ? p1.vcstn : tp == "vb" ? p1.bvcstn : p1.cvcstn;
  for (int i = 0; i < k && i < 7; ++i) sets[std::size_t(i)] = stn(first + i + 1);
  const int L = fbsll(own);

  std::array<int, 7> el = e;
  std::string text(128, ' ');
  int T = 0;
  bool setnames = false;
  if (decode != 0) {
    if (cmpno < 0) return internal_error("E-Unexpected Cmpno", kName, err);
    // Component 0 asks for the names of the argument sets in place of elements.
    if (cmpno == 0) {
      setnames = true;
      if (k > 0) {
        std::vector<std::string> names(p5.stnm.begin(), p5.stnm.end());
        text_output::kragst(k, sets, 1, names, sep, text, T, err);
        if (iserr(err)) return peret(kName);
      }
    } else {
      // The number of components is the product of the set sizes. Without arguments it stays 1, so
      // component 1 is then the only one accepted besides 0.
      long long size = 1;
      std::array<int, 7> sz{};
      for (int i = 0; i < k; ++i) {
        sz[std::size_t(i)] = p5.ssz(sets[std::size_t(i)]);
        size *= sz[std::size_t(i)];
      }
      if (cmpno > size) {
        krto2("ThisName=%t, cmpno=%i, ThisSize=%i", "\\x", own, "", cmpno, int(size), err);
        if (!iserr(err)) krto1("CSVCNO=%i, CSVCTP=%t", std::string(tp), no, err);
        if (iserr(err)) return peret(kName);
        return internal_error("E-CMPNO out of range", kName, err);
      }
      if (k > 0) {
        // Splits the component number into one element number per argument, replacing those copied
        // from e.
        text_output::krcnta(cmpno, k, std::span<const int>(sz.data(), std::size_t(k)),
                            std::span<int>(el.data(), std::size_t(k)), err);
        if (iserr(err)) return peret(kName);
      }
    }
  }
  const bool elements = k > 0 && !setnames;
  if (elements) {
    const std::string_view stelst(p5.stelst.data(), std::size_t(p5.stelst.size()));
    const auto& st = tables::pvinc3.stel;
    text_output::kratc2(k, 7, el, sets, stelst, std::span<const int>(p5.elad.data(), std::size_t(p5.elad.size())),
                        std::span<const std::string>(st.data(), std::size_t(st.size())), sep, quote, text, T, err);
    if (iserr(err)) return peret(kName);
  }
  std::string result;
  // Only a single element gets its parentheses here; in the other cases the text is appended just
  // as kragst or kratc2 returned it.
  if (k == 0)
    result = own;
  else if (k == 1 && elements)
    result = own.substr(0, std::size_t(L)) + "(" + text.substr(0, std::size_t(T)) + ")";
  else
    result = own.substr(0, std::size_t(L)) + text.substr(0, std::size_t(T));
  // An object without arguments keeps its name whole; its length is the
  // name's significant length.
  const std::size_t used = k == 0 ? std::size_t(L) : result.size();
  const std::size_t room = name.size();
  // A name longer than the caller's string is cut, and len is limited with it, so taking the first
  // len characters of name stays in range.
  len = int(std::min(used, room));
  name = kr::pad(result, room);
}

}  // namespace driver
