/*
 * Estimates memory in bytes, reports it through the message routines and leaves the figures in
 * fxmemwf. One estimate covers the model tables (fxmem2) and another the coefficient stores and
 * simulation arrays (fxmem1); fxtmem reads both results, adds the matrix store worked out from its
 * caller's counts and reports a total in megabytes. Both estimates must therefore run before
 * fxtmem, or it adds up zeros or the figures of an earlier call. Element counts become bytes
 * through chprl and chpi, which each of the three fetches for itself. Errors travel in err, which
 * is tested after the messages before the work goes on.
 */
#include "tables/memory.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "services/alloc.h"
#include "services/constants.h"
#include "services/debugopt.h"
#include "services/edit.h"
#include "services/errors.h"
#include "services/message.h"
#include "services/strings.h"

namespace tables {

using namespace services;

fxmemwf_t fxmemwf;
fxnzbg_t fxnzbg;

using services::iserr;
using services::peret;

namespace {

// Multiplying by this turns bytes into megabytes of 1048576 bytes, so 3145728 bytes give 3.0.
constexpr double kMega = 1.0 / 1048576.0;

// Byte figures can pass the largest 4-byte integer, so every "%i" of these
// messages is given its digits as a text.
std::string wide(std::string_view tmpl) {
  // The marker keeps its two characters when "%i" becomes "%t", so positions in the copy stay
  // valid and the search can resume just behind it.
  std::string s(tmpl);
  for (std::size_t p = s.find("%i"); p != std::string::npos; p = s.find("%i", p + 2)) s[p + 1] = 't';
  return s;
}

// Takes two 64-bit figures and sends them as digit texts. Callers whose templates hold a single
// marker pass 0 for b.
void say(std::string_view p1, std::string_view p2, std::int64_t a, std::int64_t b, std::string& err) {
  services::krtog('t', 0, wide(p1), wide(p2), "\\x", services::itoc(a), services::itoc(b), "", 0, 0, 0.0f, 0.0f,
                  err);
}

// Fetches the bytes of one real (chprl) and of one integer (chpi). The second fetch is skipped
// when the first fails, so the first error text survives. On false, peret has already been called
// with name and the caller only has to return.
bool constants(int& chprl, int& chpi, std::string_view name, std::string& err) {
  services::krbnf1("chprl", chprl, err);
  if (!iserr(err)) services::krbnf1("chpi", chpi, err);
  if (iserr(err)) {
    peret(name);
    return false;
  }
  return true;
}

// The caller code decides which arrays are counted, so any code other than "fx" and "pv" stops the
// estimate before a figure is stored.
bool caller_ok(std::string_view caller, std::string_view name, std::string& err) {
  if (caller == "fx" || caller == "pv") return true;
  internal_error("E-Unexpected CALLER", name, err);
  return false;
}

}  // namespace

// Comparing five characters makes trailing blanks of a padded name harmless. A shorter name is
// allowed too: substr takes what there is and the comparison fails.
bool gragg_or_midpoint(std::string_view method) {
  const std::string_view m = method.substr(0, 5);
  return m == "gragg" || m == "midpt";
}

std::string mb_text(float mb) {
  // The five-character form is padded to six, the width of the next form, so small and medium
  // figures line up in the messages.
  if (mb < 10.0f) return kr::pad(services::edit::fw(mb, 5, 2), 6);
  if (mb < 9999.99f) return services::edit::fw(mb, 6, 1);
  return services::edit::fw(mb, 10, 1);
}

void fxmem2(std::string_view caller, const mem2_in& in, std::string& err) {
  const std::string_view me = "FXMEM2";
  if (!caller_ok(caller, me, err)) return;
  int chprl = 0, chpi = 0;
  if (!constants(chprl, chpi, me, err)) return;
  std::int64_t I = in.ncsmvc + in.P + in.ncsrig + 8 * in.G + 4 * in.H + 16 * in.numcs + in.ncsstn + in.mmnwr +
                   10 * in.numrd + 2 * in.mmnfl;
  std::int64_t N = 3 * in.P + 104 * in.G + 96 * in.numcs + 4 * in.mmnwr + 72 * in.numrd + 1231 * in.mmnfl;
  std::int64_t R = 0;
  if (in.haseq) {
    I += 14 * in.numvc + in.nvcstn + 4 * in.numeq + in.neqstn + 7 * in.Q;
    N += 114 * in.numvc + 102 * in.numeq + 31 * in.Q;
  }
  if (in.sim) {
    I += 3 * in.kbvc + in.ncvcstn + in.nbvcstn;
    N += 29 * in.kbvc;
  }
  // Only the interpreter carries these stores. Some are held once and some for each interpreter
  // count: with interp = 3, reals = 100 gives 400 reals, and ints_each = 10 with ints = 20 gives
  // 50 integers.
  if (caller == "pv") {
    const std::int64_t o = in.interp;
    const pvmxi_t& w = in.pvmxi;
    I += o * (w.ints_each + w.more_ints_each) + w.ints + w.more_ints;
    N += 2 * w.char_pairs;
    R = w.reals * (1 + o);
  }
  const std::int64_t total = chpi * I + chprl * R + N;
  // Stored ahead of the messages, so fxtmem finds the figure even when a message fails.
  fxmemwf.fxmem2_total = total;
  services::krtog('t', 0, "\\n Memory required for arrays whose size is \\n%s",
                  "\\n  (the FXMEM2 part) in this program is %t bytes.", "\\x",
                  "   determined by the FENRO file and condensation", services::itoc(total), "", 0, 0, 0.0f, 0.0f,
                  err);
  if (iserr(err)) return peret(me);
  if (in.haseq) {
    services::krto("  [This does NOT include memory related to MMNZ,MMNZ1.]", err);
    if (iserr(err)) return peret(me);
  }
}

// Most arrays enter twice: as element counts in I, R and N, which make the total T, and as a byte
// figure of their group, which is later reported or subtracted from T. A change to the size of
// such an array has to be made in both places.
void fxmem1(std::string_view caller, const mem1_in& in, std::string& err) {
  const std::string_view me = "FXMEM1";
  if (!caller_ok(caller, me, err)) return;
  int chprl_i = 0, chpi_i = 0;
  if (!constants(chprl_i, chpi_i, me, err)) return;
  const std::int64_t chprl = chprl_i, chpi = chpi_i;
  const std::int64_t K = in.K, M = in.M, V = in.V, B = in.B, S = in.S;
  // The counts start from the coefficient store (I0, R0). Doubles hold whole numbers exactly up to
  // 2^53, far beyond the 4-byte range.
  double I = double(in.I0), R = double(in.R0), N = 0;
  std::int64_t XMNROWMEM = 0, XMNCOLMEM = 0, MCOMEM = 0, MMLISTMEM = 0, MMLIST = 0;
  if (in.cond) {
    I += double(2 * K + 1);
    R += double(4 * K);
    N = double(5 * K + K * (S + 1));
    XMNCOLMEM = K * (S + 3 * chprl + 2 * chpi + 6) + 1;
    R += double(M * (S + 1));
    XMNROWMEM = M * (S + 1) * chprl + chpi;
    I += double(3 * V);
    R += double(V);
    MCOMEM = V * (3 * chpi + chprl);
    // Four integer lists of K + 1 entries: K = 50 gives 204 integers, or 816 bytes at 4 bytes
    // each.
    MMLIST = K + 1;
    I += double(4 * MMLIST);
    MMLISTMEM = 4 * MMLIST * chpi;
  }
  std::int64_t MMSHK = 0, MMSHKMEM = 0, REL8 = 0, XBNCOLMEM = 0, MSTSOLMEM = 0, DVNFGA = 0, VNFGAMEM = 0,
               DIMMV = 0, DIMMVMEM = 0, DLEVRES = 0, LEVRESMEM = 0, SOL1MEM = 0;
  const bool gm = gragg_or_midpoint(in.method);
  if (in.sim || in.shock) {
    // With K = 10, M = 6 and V = 2 this gives 7 entries.
    MMSHK = K - M + V + 1;
    R += double(MMSHK);
    MMSHKMEM = MMSHK * chprl;
    if (in.sim) R += double(in.tpucm);
    R += double(in.xsmres);
    // For "fx" the variable values are counted a second time, so xsmres = 1000 adds 2000 reals.
    // The message about the Variables below doubles its figure in the same case.
    if (caller == "fx") R += double(in.xsmres);
    REL8 = ((4 * (S + 1) + 13) * chprl + 2 * chpi + 28) * B;
    XBNCOLMEM = 2 * B * chprl;
    R += double(2 * B);
    R += double(in.E);
    MSTSOLMEM = in.nmsol * B * (S + 1) * chprl;
    R += double(in.nmsol * B * (S + 1));
    // With automatic accuracy or several subintervals these arrays have B entries, otherwise a
    // single one. For B = 100 and 4-byte numbers DIMMVMEM is 2100 bytes in the first case and 21
    // in the second.
    if (in.autoacc || in.nsubint >= 2) {
      DVNFGA = B;
      VNFGAMEM = 6 * B;
      N += double(6 * B);
      DIMMV = B;
      DIMMVMEM = B + B * chpi + 4 * B * chprl;
      R += double(4 * B);
      I += double(B);
      N += double(B);
    } else {
      DVNFGA = 1;
      VNFGAMEM = 6;
      N += 6;
      DIMMV = 1;
      DIMMVMEM = 4 * chprl + chpi + 1;
      R += 4;
      I += 1;
      N += 1;
    }
    DLEVRES = in.sim ? B : 1;
    LEVRESMEM = DLEVRES * chprl;
    R += double(DLEVRES);
    // Gragg and midpoint need S + 3 columns of length B here, other methods two. With S = 4 that
    // is 7 columns against 2.
    const std::int64_t factor = gm ? S + 3 : 2;
    SOL1MEM = B * factor * chprl;
    R += double(B * factor);
  }
  if (in.sim && gm) R += double(in.xrcow);
  // Without a simulation the sizes are fixed; the 26 integers are what 19 * M + 7 gives for M = 1.
  const std::int64_t sim1_ints = in.sim ? 19 * M + 7 : 26;
  const std::int64_t sim1_reals = in.sim ? (in.scal ? 13 : 11) * M : 5;
  const std::int64_t Sim1Mem = sim1_reals * chprl + sim1_ints * chpi;
  R += double(4 * in.tlval);
  const std::int64_t MMLVALMEM = 4 * in.tlval * chprl;
  const std::int64_t SIMWKMEM = K * (4 * chprl + 5 + chpi) + 2 * B * chprl + MMLVALMEM;
  const std::int64_t T =
      std::int64_t(N + double(chpi) * (double(sim1_ints) + I) + double(chprl) * (R + double(sim1_reals)));
  fxmemwf.fxmem1_total = T;
  const float mb = float(double(T) * kMega);

  const std::int64_t CoefMem = in.R0 * chprl + in.I0 * chpi;
  const std::int64_t UpdCoefMem = in.sim ? in.tpucm * chprl : 0;
  services::krtog('t', 0, "\\n Memory required for coefficient and sim-related",
                  "\\n  arrays (FXMEM1 part) in this program is", "\\n   approximately %t MB (megabytes).",
                  mb_text(mb), "", "", 0, 0, 0.0f, 0.0f, err);
  if (iserr(err)) return peret(me);
  say("  [This includes %i bytes for the Coefficients and", "\\n   %i bytes for the Updated Coefficients.]",
      CoefMem, UpdCoefMem, err);
  if (iserr(err)) return peret(me);
  if (in.sim) {
    say("  [It also includes %i bytes for the Variables.]", "\\x", in.xsmres * chprl * (caller == "fx" ? 2 : 1), 0,
        err);
    if (iserr(err)) return peret(me);
  }
  if (in.haseq) {
    services::krto("  [This does NOT include memory related to MMNZ,MMNZ1.]", err);
    if (iserr(err)) return peret(me);
  }

  // These parts are filled after the summary messages. If one of those fails, the routine returns
  // with the parts as they were, although fxmem1_total is already new.
  fxmemwf_t& f = fxmemwf;
  f.CoefMem = CoefMem;
  f.UpdCoefMem = UpdCoefMem;
  f.VarMem = in.xsmres * chprl;
  f.FormulasMem = f.CoefMem + f.UpdCoefMem;
  // The figures from here to ExtrapMem describe single phases of the run and overlap: the
  // coefficients are in both FormulasMem and BacksolveMem. They are meant to be compared for the
  // largest, as fxtmem does, and not added together.
  f.LUSolveMemExcMMNZ = Sim1Mem + MSTSOLMEM;
  f.BacksolveMem = f.CoefMem + f.VarMem + DIMMVMEM + SOL1MEM + MSTSOLMEM;
  f.SubmatricesMem = MCOMEM;
  f.UpdateMem = f.FormulasMem + f.VarMem;
  f.ExtrapMem = VNFGAMEM + DIMMVMEM + MSTSOLMEM;
  // The remainder of T once the groups held elsewhere are taken out. For "fx" one copy of the
  // variables is removed and the second stays in the remainder.
  f.UnShareableFXMem1 = T - (f.UpdCoefMem + f.CoefMem + (caller == "fx" ? f.VarMem : 0)) -
                        (VNFGAMEM + DIMMVMEM + SOL1MEM + MSTSOLMEM) - (SIMWKMEM + Sim1Mem) - MCOMEM;
  f.VNFGAMEM = VNFGAMEM;
  f.DIMMVMEM = DIMMVMEM;
  f.SOL1MEM = SOL1MEM;
  f.MSTSOLMEM = MSTSOLMEM;

  // Everything fxtmem reads is set by this point; what follows only prints.
  if (!services::debug_on(kDebugMemoryFigures)) return;
  struct Line {
    const char* p1;
    std::int64_t a, b;
  };
  // Gathering the lines first leaves one loop to print them and test for errors. The two
  // conditional groups match the branches above that computed their figures.
  std::vector<Line> lines;
  if (in.cond) {
    lines.push_back({"\\n  [XMNROWMEM=%i (MMNROW=%i).]", XMNROWMEM, M});
    lines.push_back({"  [XMNCOLMEM=%i (MMNCOL=%i).]", XMNCOLMEM, K});
    lines.push_back({"  [MMLISTMEM=%i (MMLIST=%i).]", MMLISTMEM, MMLIST});
    lines.push_back({"  [MCOMEM=%i (MMCOMP=%i).]", MCOMEM, V});
  }
  if (in.sim || in.shock) {
    lines.push_back({"  [XBNCOLMEM=%i (MBNCOL=%i).]", XBNCOLMEM, B});
    lines.push_back({"  [XBNCOLMEM was %i for Release 8.0.]", REL8, 0});
    lines.push_back({"  [MMSHKMEM=%i (MMSHK=%i).]", MMSHKMEM, MMSHK});
    lines.push_back({"  [DIMMVMEM=%i (DIMMV=%i).]", DIMMVMEM, DIMMV});
    lines.push_back({"  [VNFGAMEM=%i (DVNFGA=%i).]", VNFGAMEM, DVNFGA});
    lines.push_back({"  [LEVRESMEM is %i (DLEVRES=%i).]", LEVRESMEM, DLEVRES});
    lines.push_back({"  [SOL1MEM is %i (MBNCOL=%i).]", SOL1MEM, B});
    lines.push_back({"  [MSTSOLMEM is %i (MBNCOL=%i).]", MSTSOLMEM, B});
    lines.push_back({"  [MMLVALMEM is %i (TLVAL=%i).]", MMLVALMEM, in.tlval});
    lines.push_back({"  [SIMWKMEM is %i.]", SIMWKMEM, 0});
  }
  lines.push_back({"  [FormulasMem is %i, LUSolveMemExcMMNZ is %i.]", f.FormulasMem, f.LUSolveMemExcMMNZ});
  lines.push_back({"  [BacksolveMem is %i, UpdateMem is %i.]", f.BacksolveMem, f.UpdateMem});
  lines.push_back({"  [ExtrapMem is %i, UnShareableFXMem1 is %i.]", f.ExtrapMem, f.UnShareableFXMem1});
  lines.push_back({"  [SubmatricesMem is %i, Sim1Mem is %i.]", f.SubmatricesMem, Sim1Mem});
  for (const Line& l : lines) {
    say(l.p1, "\\x", l.a, l.b, err);
    if (iserr(err)) return peret(me);
  }
}

void fxtmem(const tmem_in& in, std::string& err) {
  const std::string_view me = "FXTMEM";
  // Entered with an error pending, the report runs with the detail
  // lines and the error text is handed back as it came.
  std::string saved;
  // The pending error has to be cleared, because constants() and the tests after each message
  // would take it for a new failure and end the report. At most 70 characters of it are kept.
  const bool error_situation = iserr(err);
  if (error_situation) {
    saved = err.substr(0, 70);
    err.clear();
  }
  // Runs on every way out from here on. An error raised by the report itself takes precedence over
  // the saved one.
  auto done = [&] {
    if (error_situation && !iserr(err)) err = saved;
  };
  int chprl_i = 0, chpi_i = 0;
  if (!constants(chprl_i, chpi_i, me, err)) return done();
  const fxmemwf_t& f = fxmemwf;
  const double fr = chprl_i * kMega, fi = chpi_i * kMega;
  const bool master = f.master != 0;
  // Under memory sharing the matrix-store counts come from the share_ fields, otherwise from the
  // plain ones.
  const double Z = master ? in.share_mmnz : in.mmnz;
  const double Z1 = master ? in.share_mmnz1 : in.mmnz1;
  const double Z2 = master ? in.share_mmnz2 : in.mmnz2;
  // One real and one integer for each of the Z1 entries, and one more integer for each of the Z2
  // entries.
  const double noshare = fr * Z1 + fi * (Z2 + Z1);
  const double a48 = fr * Z2 + fi * 2 * Z2;
  const double b48 = fr * Z + fi * (double(in.lhsnzbig) + Z1);
  // The two MA48 figures belong to separate steps, so the larger one is enough. With Z2 = 1048576
  // and 4-byte numbers, a48 is 4 + 8 = 12 megabytes.
  const double ifshare = in.ma48 ? std::max(a48, b48) : noshare;
  const double lu_exc = double(f.LUSolveMemExcMMNZ) * kMega;
  const double lu_no = lu_exc + noshare, lu_if = lu_exc + ifshare;
  const double lu_use = master ? lu_if : lu_no;
  const double mmnz_use = master ? ifshare : noshare;
  // Sharing counts as in force only if each group this run uses is shared: the solution groups
  // matter only in a simulation, and mv and fga only with automatic accuracy or more than one
  // subinterval.
  const bool inforce = f.coefshare != 0 && master && (!in.sim || (f.sol1.share != 0 && f.mstsol.share != 0)) &&
                       ((!in.autoacc && in.nsubint <= 1) || (f.mv.share != 0 && f.fga.share != 0));
  const double m2 = double(f.fxmem2_total) * kMega;
  const double unsh = double(f.UnShareableFXMem1) * kMega;
  double tno = 0, fx1if = 0;
  if (in.sim || in.eqfile) {
    std::int64_t sum = f.UnShareableFXMem1 + f.fxmem2_total + f.CoefMem + f.DIMMVMEM + f.VNFGAMEM + f.SOL1MEM +
                       f.MSTSOLMEM;
    if (in.sim) sum += f.UpdCoefMem + f.VarMem;
    tno = double(sum) * kMega + lu_no;
    // Phases that share memory need it one after another, so the largest decides. Without a
    // simulation only the formulas phase is considered.
    const std::int64_t big =
        in.sim ? std::max({f.FormulasMem, f.BacksolveMem, f.UpdateMem, f.ExtrapMem}) : f.FormulasMem;
    // If the largest phase needs 55 megabytes, the matrix solution 70 and the unshareable part 10,
    // this gives 80.
    fx1if = std::max(double(big) * kMega, lu_if) + unsh;
  }
  const double tif = m2 + fx1if;
  const float shown = float(inforce ? tif : tno);

  services::krtog('t', 0, "\\n Total memory used %s is approximately %t megabytes.", "\\x", "\\x",
                  "so far for all arrays", mb_text(shown), "", 0, 0, 0.0f, 0.0f, err);
  if (iserr(err)) return peret(me), done();
  // The message call has room for two integers, taken by MMNZ and MMNZ1, so MMNZ2 is passed as
  // digits in a text.
  std::string digits(80, ' ');
  int nd = 0;
  services::krpitc(std::max(0, int(Z2)), digits, nd, err);
  if (iserr(err)) return peret(me), done();
  services::krtog('t', 0, " [This includes %t to \\b MMNZ=%i, MMNZ1=%i and MMNZ2=%t.]", "\\x", "\\x",
                  "memory relating", digits, "", int(Z), int(Z1), 0.0f, 0.0f, err);
  if (iserr(err)) return peret(me), done();
  services::krto1(" [Add about %s for the memory used by the code.]", "5-10 megabytes", 0, err);
  if (iserr(err)) return peret(me), done();
  if (inforce) {
    services::krtog('t', 0, " [If memory sharing was not %s %t megabytes.]", "\\x", "\\x",
                    "being used, this would be approx", mb_text(float(tno)), "", 0, 0, 0.0f, 0.0f, err);
    if (iserr(err)) return peret(me), done();
  }
  if (services::debug_on(kDebugMemoryFigures) || error_situation) {
    say(" [FormulasMem=%i, LUSolveMemExcMMNZ=%i.]", "\\x", f.FormulasMem, f.LUSolveMemExcMMNZ, err);
    if (!iserr(err)) say(" [BacksolveMem=%i, UpdateMem=%i.]", "\\x", f.BacksolveMem, f.UpdateMem, err);
    if (!iserr(err)) say(" [ExtrapMem=%i.]", "\\x", f.ExtrapMem, 0, err);
    if (!iserr(err) && in.ma48) services::krto1(" [LHSNZBIG=%i.]", "", in.lhsnzbig, err);
    // Both helpers do nothing once an error is pending, so a run of calls needs just one test at
    // the end.
    auto real1 = [&](const char* t, double v) {
      if (!iserr(err)) services::krtog('t', 0, t, "\\x", "\\x", "", "", "", 0, 0, float(v), 0.0f, err);
    };
    auto real2 = [&](const char* t1, const char* t2, const char* t3, double a, double b) {
      if (!iserr(err)) services::krtog('t', 0, t1, t2, t3, "", "", "", 0, 0, float(a), float(b), err);
    };
    real1(" In megabytes, LUSolveMemUse_RMB = %r", lu_use);
    real1(" In megabytes, TmemUseIfShare_RMB = %r", tif);
    real1(" In megabytes, FXMem1UseIfShare_RMB= %r", fx1if);
    if (in.ma48) {
      real2(" In megabytes, LUSolveMemUseIfShare_RMB = %r,", "\\n               LUSolveMemUseNoShare_RMB = %r",
            "\\x", lu_if, lu_no);
      real2(" In megabytes, MA48AMMNZMemUseIfShare_RMB= %r", "\\n               MA48BMMNZMemUseIfShare_RMB= %r",
            "\\x", a48, b48);
      real2(" In megabytes, MMNZMemUseIfShare_RMB = %r,", "\\n               MMNZMemUseNoShare_RMB = %r", "\\n",
            ifshare, noshare);
    }
    if (!iserr(err) && inforce) {
      // Adds a tenth to the stores kept in work files: 50 megabytes are reported as 55. Results of
      // 0.1 or less are not printed.
      const double w = 1.1 * (mmnz_use + double(f.CoefMem + f.VNFGAMEM + f.DIMMVMEM + f.SOL1MEM + f.MSTSOLMEM) *
                                             kMega);
      if (float(w) > 0.1f)
        services::krtog('t', 0, " [Total size of work files used to share memory", " is about %t MB.]", "\\x",
                        services::edit::fw(float(w), 10, 1), "", "", 0, 0, 0.0f, 0.0f, err);
    }
    if (iserr(err)) return peret(me), done();
  }
  done();
}

}  // namespace tables
