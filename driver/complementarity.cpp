/*
 * Turns the letters kept for each component into counts and lists, and switches the run settings
 * between an approximate and an accurate complementarity run. fxcpep counts the letters first and
 * passes the counts to ssctl, which builds the lists. For fxcppr the order of calls matters:
 * "approx" with nsbeg 1 saves part of the caller's settings in fxcppr_state, and "accurate" puts
 * them back. The method, the step counts and autoacc come back from cpch1, cpin1 and cplog4
 * instead, which fxcppr reads but does not fill.
 */
#include "driver/complementarity.h"

#include <algorithm>

#include "command_file/choice.h"
#include "services/errors.h"
#include "services/message.h"

namespace driver {

using services::iserr;
using services::peret;
using services::peretm;

cpch1_t cpch1;
cpin1_t cpin1;
cplog4_t cplog4;
// Carries the saved settings from one fxcppr call to the next. total_steps also serves later
// "approx" calls that ask for no step count of their own.
fxcppr_t fxcppr_state;

// The four are cleared together, because "accurate" combines values from all of them and must not
// mix in those of an earlier run.
void reset_complementarity_state() {
  cpch1.reset();
  cpin1.reset();
  cplog4.reset();
  fxcppr_state.reset();
}

namespace {

// Counts the letters `yes` and `no` of each variable; any other letter is
// the internal error `what` followed by the letter. yes_count(v) gets the
// count of `yes`, no_count (when given) that of `no`.
bool count_letters(const kr::Vec1<char>& letters, int ncvc, const kr::Vec1<int>& ncp, char yes, char no,
                   std::string_view what, kr::Vec1<int>& yes_count, kr::Vec1<int>* no_count, std::string& err) {
  // p runs on across the variables, whose letters lie one after another: with 2 and 3 components,
  // variable 2 owns letters 3 to 5.
  long p = 0;
  for (int v = 1; v <= ncvc; ++v) {
    int ny = 0, nn = 0;
    for (int k = 1; k <= ncp(v); ++k) {
      const char c = letters(++p);
      if (c == yes) {
        ++ny;
      } else if (c == no) {
        ++nn;
      } else {
        // The counts of the variables before this one have already been stored by now, so they are
        // not to be used after a false return.
        services::internal_error(std::string(what) + c, "FXCPEP", err);
        return false;
      }
    }
    yes_count(v) = ny;
    if (no_count) (*no_count)(v) = nn;
  }
  return true;
}

}  // namespace

void fxcpep(const kr::Vec1<char>& cpxnap, const kr::Vec1<char>& cpshap, int ncvc, const kr::Vec1<int>& cvcncp,
            int mmlist, CpClosure& c, std::string& err) {
  constexpr std::string_view kName = "FXCPEP";
  // The letters must cover every component of the condensed variables.
  std::int64_t total = 0;
  // A negative component count is taken as 0, as it is in the counting loop, so it cannot hide a
  // shortage by lowering the total.
  for (int v = 1; v <= ncvc; ++v) total += std::max(cvcncp(v), 0);
  const std::int64_t held = std::min(cpxnap.size(), cpshap.size());
  if (total > held) {
    // incpar takes ints, so a total beyond that range is capped to avoid wrapping to a small or
    // negative number.
    services::incpar(int(std::min<std::int64_t>(total, INT32_MAX)), int(held), "CPXNAP", err);
    return peret(kName);
  }
  if (!count_letters(cpxnap, ncvc, cvcncp, 'x', 'n', "E-Unexpected CPXNAP character ", c.excmp, &c.endcmp, err))
    return;
  // Relies on the counts just made in excmp, and the next call on those in endcmp. For the letters
  // x, n, n of one variable these are 1 and 2.
  command_file::ssctl('x', 1, cpxnap, ncvc, cvcncp, 0, c.excmp, mmlist, "MMLIST", 0, c.exlst, c.nexlst, err);
  if (!iserr(err))
    command_file::ssctl('n', 1, cpxnap, ncvc, cvcncp, 0, c.endcmp, mmlist, "MMLIST", 0, c.endlst, c.nendlst, err);
  if (iserr(err)) return peret(kName);
  // 'n' is still a valid letter here, but its count is not needed, hence the null pointer.
  if (!count_letters(cpshap, ncvc, cvcncp, 'y', 'n', "E-Unexpected CPSHAP character ", c.shcomp, nullptr, err))
    return;
  command_file::ssctl('y', 1, cpshap, ncvc, cvcncp, 0, c.shcomp, mmlist, "MMLIST", 0, c.shlst, c.nshlst, err);
  if (iserr(err)) return peret(kName);
}

void fxcppr(std::string_view which, int asked_steps, int cplog7, CpRunSettings& s, std::string& err) {
  constexpr std::string_view kName = "FXCPPR";
  constexpr std::string_view kWhen = "   when model contains complementarities";
  if (which == "approx") {
    // The checks and the saving belong to nsbeg 1 only. On a later call s already holds the
    // approximate settings, and saving again would lose the caller's own, for example by storing
    // extrapolate as 0.
    if (s.nsbeg == 1) {
      if (s.usoebc) {
        services::krto1("\\n \\%\\% Cannot use existing Equations and BCV file\\n%t.", kWhen, 0, err);
        if (iserr(err)) return peret(kName);
        services::seterr(err, "E-Using old Eq/BCV not allowed with complementarities");
        return peretm(kName, err);
      }
      if (!s.levels) {
        services::krto2("\\n \\%\\% You must calculate levels results \\n%s.",
                        "\\n  Remove \"levels results = no ;\" statement from CMF file.", kWhen, "", 0, 0, err);
        if (iserr(err)) return peret(kName);
        services::seterr(err, "E-Ignoring levels results not allowed with complementarities");
        return peretm(kName, err);
      }
      fxcppr_state.ncycle = s.ncycle;
      // Adds up the steps of all the solutions: 2, 4 and 6 steps give an approximate run of 12
      // Euler steps unless asked_steps is at least 1. The loop also stops at the end of steps,
      // should nmstsl be larger.
      std::int64_t total = 0;
      for (int k = 1; k <= s.nmstsl && k <= s.steps.size(); ++k) total += s.steps(k);
      fxcppr_state.total_steps = total;
      fxcppr_state.extrapolate = s.extrapolate;
      fxcppr_state.dowr = s.dowr;
      fxcppr_state.dods = s.dods;
    }
    s.method = "euler ";
    s.nmstsl = 1;
    // A nonzero cplog7 keeps the caller's ncycle, and further down dowr and dods as well.
    if (!cplog7) s.ncycle = 1;
    // steps(1) is written just below, so the table must have at least one entry.
    if (s.steps.size() < 1) s.steps.assign(1, 0);
    const std::int64_t n = asked_steps >= 1 ? asked_steps : fxcppr_state.total_steps;
    s.steps(1) = int(std::min<std::int64_t>(n, INT32_MAX));
    s.autoacc = 0;
    s.extrapolate = 0;
    if (!(s.all_steps_writes || cplog7)) s.dowr = 0;
    if (!(s.all_steps_displays || cplog7)) s.dods = 0;
    services::krto1("\\n ===> Beginning approximate %t run (%i-step Euler).", "complementarity", s.steps(1), err);
    if (iserr(err)) return peret(kName);
    return;
  }
  if (which == "accurate") {
    s.method = cpch1.method;
    s.nmstsl = cpin1.nmstsl;
    // The table only grows. Entries beyond those copied keep their old values, and nmstsl tells
    // how many count.
    if (s.steps.size() < cpin1.steps.size()) s.steps.resize(std::size_t(cpin1.steps.size()), 0);
    for (int k = 1; k <= cpin1.steps.size(); ++k) s.steps(k) = cpin1.steps(k);
    s.autoacc = cplog4.autoacc;
    s.ncycle = fxcppr_state.ncycle;
    s.extrapolate = fxcppr_state.extrapolate;
    s.dowr = fxcppr_state.dowr;
    s.dods = fxcppr_state.dods;
    // Cleared outright and not restored, since "approx" does not save it.
    s.eq_without_sim = 0;
    services::krto("\\n ===> Beginning accurate complementarity calculation.\\n", err);
    if (iserr(err)) return peret(kName);
    return;
  }
  services::internal_error("E-Unexpected WHICH", kName, err);
}

}  // namespace driver
