/*
 * Checks during a simulation that the accumulated results for exogenous components agree with the
 * shocks applied to them. The check reads the original closure and the shocks from the SWK file,
 * scales the shocks to the part of the run completed, and walks the solution vector variable by
 * variable beside them. A disagreement is recorded in shsolcheck and leaves err clear, while bad
 * input or inconsistent tables set err. On the final call the shocked components are also
 * overwritten with their exact shock values.
 */
#include "driver/shocks.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <span>
#include <vector>

#include "header_array/ha_vec1.h"
#include "header_array/model_vars.h"
#include "services/debugopt.h"
#include "services/errors.h"
#include "services/files.h"
#include "services/message.h"
#include "services/settings.h"
#include "tables/sharing.h"

namespace driver {

using services::iserr;
using services::peret;
using services::peretm;
using enum services::DebugSwitch;

// Shared by all calls of fxcshs: the count keeps growing from call to call until reset_driver
// clears it.
shsolcheck_t shsolcheck;

namespace {

// Reads the shock values that follow the record `header` of the SWK file.
void read_shocks(int swk, std::string_view header, std::span<float> v, int& nread, std::string& err) {
  services::krrew(swk, err);
  std::string buffer(header.size(), ' ');
  // Each step runs only while err is clear, so the caller needs a single test afterwards.
  if (!iserr(err)) services::posfil(swk, header, buffer, err);
  if (!iserr(err)) header_array::r1r1bd(swk, v, "MMSHK", 1, nread, "    ", err);
}

// A closure in pointer form: counts per variable and the list of the
// components of the variables only partly in it.
struct Ptr {
  // A variable wholly in or wholly out has a count but no list entries. Three variables of 4
  // components with counts 4, 2 and 0 and the list 1, 3 have both entries belonging to the second.
  std::vector<int> counts;
  std::vector<int> list;
  int len = 0;
  int count(int g) const { return counts[std::size_t(g - 1)]; }
  // Whether component k is among the n entries from offset pos.
  bool holds(int pos, int n, int k) const {
    // The scan also stops at len, because the vector may be longer than its used part and its
    // spare places hold zeros.
    for (int i = pos; i < pos + n && i < len; ++i)
      if (list[std::size_t(i)] == k) return true;
    return false;
  }
};

std::string number_text(int n) { return std::to_string(n); }

std::string line80(std::string s) {
  // Pads short text and cuts long text, so every message line has exactly 80 characters.
  s.resize(80, ' ');
  return s;
}

}  // namespace

// Reads the full shocks and scales them in place to one stretch of the run. Here `from` is the
// fraction already completed, but `to` is the length of the stretch, not its end point: fxcshs
// passes start and len for one subinterval, or 0 and start + len for everything so far.
void fxcpsi(int swk, int ncvc, const kr::Vec1<int>& shcomp, const kr::Vec1<char>& cvctp, int nshk, int& nread,
            kr::Vec1<float>& shock, double from, double to, std::string& err) {
  constexpr std::string_view kName = "FXCPSI";
  // Limits the read to the smaller of nshk and the vector's own size, and never below zero.
  const std::size_t cap = std::size_t(std::clamp<long>(std::min<long>(nshk, shock.size()), 0, shock.size()));
  read_shocks(swk, "SHOC", std::span<float>(shock.data(), cap), nread, err);
  if (iserr(err)) return peret(kName);
  std::int64_t p = 0;
  for (int v = 1; v <= ncvc; ++v) {
    const int c = std::max(shcomp(v), 0);
    // Tested before any element is touched, so no value beyond those read is scaled. The running
    // total still grows, which makes the comparison after the loop fail.
    if (p + c > nread) {
      p += c;  // more shocks owned than read: reported below
      continue;
    }
    const char tp = cvctp(v);
    // The type is tested even when the variable has no shocks, so an unsupported type is refused
    // there too. Type 'n' passes and its values stay as read.
    if (tp != 'c' && tp != 'p' && tp != 'n') {
      services::seterr(err, "E-Cannot shock this type of variable");
      return peretm(kName, err);
    }
    for (int i = 1; i <= c; ++i) {
      float& x = shock(long(p + i));
      if (tp == 'c') {
        x = float(double(x) * to);
      } else if (tp == 'p') {
        // A percentage shock has to be restated relative to the level reached at `from`. A shock
        // of 10 with from 0.5 and to 0.25 gives below 105 and a result of 250 / 105, about 2.381.
        const double below = 100.0 + from * double(x);
        // A shock of -200 with from 0.5 brings the level to exactly zero, and the division below
        // would then have no meaning.
        if (below == 0.0) {
          services::krto2("\\n Error partitioning shock.", "\\n Levels value is zero before this subinterval.", "", "",
                          0, 0, err);
          if (iserr(err)) return peret(kName);
          services::seterr(err, "E-Partition shock error");
          return peretm(kName, err);
        }
        x = float(100.0 * (double(x) * to) / below);
      }
    }
    p += c;
  }
  // The total is capped before narrowing so that a huge one cannot wrap round and happen to equal
  // nread.
  services::tsteqi(int(std::min<std::int64_t>(p, INT32_MAX)), nread, "E 1 150", err);
  if (iserr(err)) return peret(kName);
}

// The word in `when` selects the comparison: "endmstsl" tests solution kmstsl in mstsol, while
// "endint" and "end" test endsol. Failed comparisons do not stop the walk, so one call counts them
// all.
void fxcshs(std::string_view when, int swk, int kmstsl, int ksint, int cplog1, double start, double len,
            ShockCheckTables& t, std::string& err) {
  constexpr std::string_view kName = "FXCSHS";
  bool multi = false, endmode = false;
  if (when == "endmstsl") {
    multi = true;
  } else if (when == "end") {
    endmode = true;
  } else if (when == "endint") {
    // The limit lies just under 1 because start + len may miss 1 through rounding. Start 0.75 with
    // length 0.25 counts as the end of the run and uses the unscaled shocks; start 0.5 with length
    // 0.25 does not.
    endmode = start + len >= double(0.999995f);
  } else {
    return services::internal_error("E-Unexpected WhenCalled:" + std::string(when), kName, err);
  }
  // rt is a relative tolerance and at an absolute one: a shock of 10 accepts results from about
  // 9.9 to 10.1.
  float rt = 0.01f, at = 0.0002f;
  if (services::debug_on(kDebugTightShockCheck)) {
    rt = 1.0e-7f;
    at = 2.0e-11f;
  }
  const int ncvc = t.ncvc;
  const std::size_t lcap = std::size_t(std::max(t.mmlist, 1));
  Ptr orig_ex, orig_sh, use_ex, use_sh;
  for (Ptr* p : {&orig_ex, &orig_sh, &use_ex, &use_sh}) {
    p->counts.assign(std::size_t(std::max(ncvc, 1)), 0);
    p->list.assign(lcap, 0);
  }
  std::vector<float> use_shock(std::size_t(std::max(t.mmshk, 1)), 0.0f);

  // The initial closure from the SWK file.
  services::krrew(swk, err);
  if (iserr(err)) return peret(kName);
  // Keeps the present setting, which is switched off for the two closure reads and put back after
  // them without its padding blanks.
  std::string echo(5, ' ');
  services::kreha(echo, err);
  if (!iserr(err)) services::krseha("off", err);
  const std::span<const int> ncps(t.cvcncp.data(), std::size_t(std::max(ncvc, 0)));
  if (!iserr(err))
    header_array::rptrd(swk, "OREX", 1, "ha", ncvc, ncps, orig_ex.counts, orig_ex.len, orig_ex.list, "MMLIST", err);
  if (!iserr(err))
    header_array::rptrd(swk, "SHCK", 1, "ha", ncvc, ncps, orig_sh.counts, orig_sh.len, orig_sh.list, "MMLIST", err);
  if (iserr(err)) return peret(kName);
  std::string word = echo;
  while (!word.empty() && word.back() == ' ') word.pop_back();
  services::krseha(word, err);
  if (iserr(err)) return peret(kName);

  // The shock values this check compares with.
  int nread = 0;
  // At the end of the run the SHOC values apply unchanged, and for a multi-step solution under
  // cplog1 the SHCI values do. Otherwise fxcpsi scales SHOC to this subinterval alone or to
  // everything since the start.
  if (endmode || (multi && cplog1)) {
    read_shocks(swk, endmode ? "SHOC" : "SHCI", use_shock, nread, err);
  } else {
    kr::Vec1<float> part(use_shock.size(), 0.0f);
    if (multi)
      fxcpsi(swk, ncvc, t.shcomp, t.cvctp, t.mmshk, nread, part, start, len, err);
    else
      fxcpsi(swk, ncvc, t.shcomp, t.cvctp, t.mmshk, nread, part, 0.0, start + len, err);
    std::copy(part.begin(), part.end(), use_shock.begin());
  }
  if (iserr(err)) return peret(kName);

  // The closure whose shock positions are used.
  if (when == "endmstsl" && cplog1) {
    // Under cplog1 the positions in the shock vector follow the current closure in t. Which
    // components get tested is still decided by the original closure.
    for (int g = 1; g <= ncvc; ++g) {
      use_ex.counts[std::size_t(g - 1)] = t.excmp(g);
      use_sh.counts[std::size_t(g - 1)] = t.shcomp(g);
    }
    // Both lists were given room for mmlist entries, so the lengths must be tested before the
    // copies below.
    if (t.nexlst > t.mmlist || t.nshlst > t.mmlist) return services::internal_error("E-Unexpected list length", kName, err);
    for (int i = 1; i <= t.nexlst; ++i) use_ex.list[std::size_t(i - 1)] = t.exlst(i);
    for (int i = 1; i <= t.nshlst; ++i) use_sh.list[std::size_t(i - 1)] = t.shlst(i);
    use_ex.len = t.nexlst;
    use_sh.len = t.nshlst;
  } else {
    use_ex = orig_ex;
    use_sh = orig_sh;
  }

  int mcount = t.ncomp;
  if (multi) {
    // Comes before mstsol is measured or read, and is matched by fxwdmstsol after the walk with
    // the same mcount.
    tables::fxarmstsol(true, mcount, false, err);
    if (iserr(err)) return peret(kName);
  }

  // The solution vectors must hold every component the loop reaches.
  if (t.endsol.size() < t.ncomp ||
      (multi && (t.mstsol.extent(1) < t.ncomp || kmstsl < 1 || t.mstsol.extent(3) < kmstsl)) ||
      t.ncvc > t.cvcncp.size() || t.numvc > t.vcstat.size() || t.numvc > t.ncp.size())
    return services::internal_error("E-SOLSKIP/FBCOL problem", kName, err);

  const int before = shsolcheck.count;
  float largest = 0.0f;
  // h is the number of solution components before the current variable, f the position reached in
  // use_shock, and g the number of 'c' variables met. The pos_ offsets do the same for the three
  // closure lists.
  std::int64_t h = 0;
  int g = 0, f = 0;
  int pos_oe = 0, pos_us = 0, pos_os = 0;
  for (int v = 1; v <= t.numvc; ++v) {
    const char stat = t.vcstat(v);
    // Variables of any other status take no place in the solution vector, so they must not move h.
    if (stat != 'c' && stat != 'b') continue;
    if (stat == 'c') {
      if (++g > ncvc) return services::internal_error("E-SOLSKIP/FBCOL problem", kName, err);
      const int n = t.cvcncp(g);
      const int oe = orig_ex.count(g), us = use_sh.count(g), os = orig_sh.count(g);
      const bool exo_now = t.excmp(g) > 0;
      std::string vname = t.cvcnam(g);
      while (!vname.empty() && vname.back() == ' ') vname.pop_back();
      for (int k = 1; k <= n; ++k) {
        // Has to run before the `continue` lines, since every shocked component uses up one value
        // whether or not it is tested. With 4 components and list entries 2 and 4, f moves at k =
        // 2 and k = 4.
        if (us == n || use_sh.holds(pos_us, us, k)) ++f;
        if (!(oe > 0 && exo_now)) continue;
        // Shocked components are m, and exogenous ones without a shock are nn. A component that is
        // neither was endogenous at the start and has no known value to compare with.
        const bool m = os == n || orig_sh.holds(pos_os, os, k);
        const bool nn = !m && (oe == n || orig_ex.holds(pos_oe, oe, k));
        if (!m && !nn) continue;
        const long at_pos = long(h + k);
        if (at_pos > t.ncomp) return services::internal_error("E-SOLSKIP/FBCOL problem", kName, err);
        const float solval = multi ? t.mstsol(at_pos, 1, kmstsl) : t.endsol(at_pos);
        float shval = 0.0f, size = 0.0f;
        bool fail = false, ratio = false;
        if (m) {
          if (f < 1 || std::size_t(f) > use_shock.size())
            return services::internal_error("E-SHKPOS/UseTShock problem", kName, err);
          shval = use_shock[std::size_t(f - 1)];
          if (services::debug_on(kDebugShowShockChecks)) {
            services::krtog('t', 0, "%t. %t, component %i. SHVAL=%r, SOLVAL=%r", "\\x", "\\x", kName, vname, "", k, 0,
                            shval, solval, err);
            if (iserr(err)) return peret(kName);
          }
          // This variable's result is not compared, though its value is still overwritten in the
          // "end" call.
          if (vname != "$del_Newton") {
            // Very small shocks, zero included, are compared by difference, because the other
            // branch divides by the shock.
            if (std::fabs(shval) < 0.0002f) {
              size = std::fabs(solval - shval);
              fail = size > at;
            } else {
              ratio = true;
              size = std::fabs(1.0f - solval / shval);
              // The factors change places for a negative shock so that lo stays below hi: -10 with
              // rt 0.01 gives -10.1 to -9.9.
              const float lo = shval > 0 ? shval * (1.0f - rt) : shval * (1.0f + rt);
              const float hi = shval > 0 ? shval * (1.0f + rt) : shval * (1.0f - rt);
              fail = solval < lo || solval > hi;
            }
            largest = std::max(largest, size);
          }
        } else if (solval != 0.0f) {
          // An exogenous component without a shock must be exactly zero; no tolerance applies.
          size = std::fabs(solval);
          fail = true;
          largest = std::max(largest, size);
        }
        if (fail) {
          std::string name = t.component_name ? t.component_name(v, k, err) : vname;
          if (iserr(err)) return peret(kName);
          // With the leading blank added below, 79 characters just fill an 80-character line.
          if (name.size() > 79) name.resize(79);
          // The stored text and size describe the first failure since the reset, unless the debug
          // switch lets each later one replace them.
          if (shsolcheck.failed == 0 || services::debug_on(kDebugAllShockFailures)) {
            auto& L = shsolcheck.lines;
            L = {};
            int l = 0;
            L[std::size_t(l++)] = line80(" %% There was a problem accumulating the results for");
            L[std::size_t(l++)] = line80(" " + name +
                                         (m ? " (which is a shocked component)." : " which is exogenous and not shocked."));
            L[std::size_t(l++)] = line80(" This happened in subinterval number " + number_text(ksint) + ".");
            if (multi)
              L[std::size_t(l++)] = line80("    at the end of multi-step solution number " + number_text(kmstsl) + ".");
            L[std::size_t(l++)] =
                line80(ratio ? " [Error reported is a ratio.]" : " [Error reported is a difference.]");
            for (std::size_t i = std::size_t(l); i < L.size(); ++i) L[i] = std::string(80, ' ');
            shsolcheck.size = size;
          }
          shsolcheck.failed = 1;
          ++shsolcheck.count;
          if (services::debug_on(kDebugAllShockFailures)) {
            for (const std::string& line : shsolcheck.lines)
              if (line.find_first_not_of(' ') != std::string::npos && !iserr(err)) services::krto1("%t", line, 0, err);
            if (!iserr(err))
              services::krtog('t', 0, " [Size of error is %r.]", "\\x", "\\x", "", "", "", 0, 0, size, 0.0f, err);
            if (!iserr(err)) {
              if (m)
                services::krtog('t', 0, "SHVAL=%r, SOLVAL=%r", "\\x", "\\x", "", "", "", 0, 0, shval, solval, err);
              else
                services::krtog('t', 0, "SOLVAL=%r", "\\x", "\\x", "", "", "", 0, 0, solval, 0.0f, err);
            }
            if (iserr(err)) return peret(kName);
          }
        }
        // Applies to "end" only, not to an "endint" call that reaches the end of the run. It
        // replaces the value whether or not the comparison passed.
        if (when == "end" && m) {
          if (services::debug_on(kDebugShowShockOverwrite)) {
            services::krtog('t', 0, " [%t. Overwriting ENDSOL value=%r", "\\n            with Shock value=%r.]", "\\x",
                            vname, "", "", 0, 0, solval, shval, err);
            if (iserr(err)) return peret(kName);
          }
          t.endsol(at_pos) = shval;
        }
      }
      // Only a variable partly in the closure has list entries to step over. Adding the count of a
      // wholly included one would misalign every later lookup.
      if (oe < n) pos_oe += oe;
      if (us < n) pos_us += us;
      if (os < n) pos_os += os;
    }
    // Status 'b' variables reach this line too: they are not tested, but their components occupy
    // places in the solution.
    h += t.ncp(v);
  }
  // The walk must have used every shock read, every component and every list entry. A mismatch
  // means the positions drifted and the comparisons above cannot be relied on.
  if (f != nread) return services::internal_error("E-SHKPOS/UseTShock problem", kName, err);
  if (h != t.ncomp) return services::internal_error("E-SOLSKIP/FBCOL problem", kName, err);
  if (pos_oe != orig_ex.len) return services::internal_error("E-OrigExLstSkip/TOrigExLst problem", kName, err);
  if (pos_us != use_sh.len) return services::internal_error("E-UseShLstSkip/UseTShLst problem", kName, err);
  if (pos_os != orig_sh.len) return services::internal_error("E-OrigShLstSkip/TOrigShLst problem", kName, err);
  if (multi) {
    tables::fxwdmstsol(mcount, false, err);
    if (iserr(err)) return peret(kName);
  }
  if (services::debug_on(kDebugShowShockError)) {
    services::krtog('t', 0, "[%t. Maximum error SOLVAL/SHVAL from 1 is %r.]", "\\x", "\\x", kName, "", "", 0, 0, largest,
                    0.0f, err);
    if (iserr(err)) return peret(kName);
  }
  // Comparing with the count on entry reports only this call's failures. err stays clear, so a
  // caller learns of them from shsolcheck.
  if (shsolcheck.count > before) {
    services::krtog('t', 0, " [Information only. Found %i new fatal errors in routine %t.",
                    "   On this call, WhenCalled=%t, KMSTSL=%i.]", "\\x", kName, when, "",
                    shsolcheck.count - before, kmstsl, 0.0f, 0.0f, err);
    if (iserr(err)) return peret(kName);
  }
}

}  // namespace driver
