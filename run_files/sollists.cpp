/*
 * Picks variables by their status letter, packs their names, argument counts and argument sets
 * into lists without gaps, and writes these to a unit. fxwcva has fxwcva_lists build and check the
 * lists, and writes only when that succeeds.
 */
#include "run_files/sollists.h"

#include <new>

#include "header_array/model_vars.h"
#include "services/alloc.h"
#include "services/errors.h"
#include "services/run_state.h"

namespace run_files {

using namespace services;

namespace {

void internal(std::string_view text, std::string& err) {
  seterr(err, text);
  krpger(0);
  peretm("FXWCVA", err);
}

// Action 'c' takes status 'c' alone; action 'b' takes both 'c' and 'b'.
bool selected(char action, char stat) { return stat == 'c' || (action == 'b' && stat == 'b'); }

}  // namespace

void fxwcva_lists(char action, int numvc, const kr::Vec1<char>& vcstat, const kr::Vec1<int>& vcnind,
                  const kr::Vec1<int>& vcstn, const kr::Vec1<std::string>& vcnam, int ordinal, int numst,
                  const kr::Vec1<char>& stpostsim, VariableLists& out, std::string& err) {
  if (action != 'c' && action != 'b') return internal("E-Unexpected ACTION", err);
  // Checked before any element is read, since the loops index these arrays up to numvc.
  if (numvc < 0 || numvc > vcstat.size() || numvc > vcnind.size() || numvc > vcnam.size())
    return internal("E-Count problem", err);
  // First pass: how many variables and argument entries.
  int count = 0;
  long total = 0, all = 0;
  for (int v = 1; v <= numvc; ++v) {
    if (vcnind(v) < 0 || vcnind(v) > 7) return internal("E-Count problem", err);
    // vcstn holds the sets of unselected variables too, so its size is checked against all, not
    // total.
    all += vcnind(v);
    if (!selected(action, vcstat(v))) continue;
    ++count;
    total += vcnind(v);
  }
  if (all > vcstn.size()) return internal("E-Count problem", err);
  try {
    services::reset_to_start(out);
    out.nind.assign(std::size_t(count), 0);
    // At least one element, even when no selected variable has arguments; nstn holds the true
    // length.
    out.stn.assign(std::size_t(std::max(1L, total)), 0);
    out.names.assign(std::size_t(count), std::string(80, ' '));
    out.status.assign(std::size_t(count), ' ');
  } catch (const std::bad_alloc&) {
    return alloc_failed(kStatNoMemory, "FXWCVA", err);
  }
  // Second pass: the lists, with a running position in the argument sets
  // of all variables.
  int k = 0, pos = 0, put = 0;
  for (int v = 1; v <= numvc; ++v) {
    const int n = vcnind(v);
    if (selected(action, vcstat(v))) {
      ++k;
      out.nind(k) = n;
      out.names(k) = kr::pad(vcnam(v), 80);
      out.status(k) = vcstat(v);
      for (int a = 1; a <= n; ++a) out.stn(++put) = vcstn(pos + a);
    }
    // Moves on for skipped variables too. With counts 2, 1, 3 and the second skipped, the third
    // reads vcstn(4) to vcstn(6).
    pos += n;
  }
  if (k != count || put != total) return internal("E-Count problem", err);
  out.count = count;
  out.nstn = put;
  if (ordinal != 0) {
    if (numst < 0 || numst > stpostsim.size()) return internal("E-Count problem", err);
    kr::Vec1<int> ord(std::size_t(std::max(1, numst)), 0);
    int next = 0;
    // Numbers the sets afresh, leaving out those marked 'y': marks n, y, n give 1, 0, 2, so an
    // argument over set 2 becomes 0.
    for (int s = 1; s <= numst; ++s) ord(s) = stpostsim(s) == 'y' ? 0 : ++next;
    for (int i = 1; i <= put; ++i) {
      const int s = out.stn(i);
      if (s < 1 || s > numst) return internal("E-Unexpected set number", err);
      out.stn(i) = ord(s);
    }
  }
  // An empty selection is an internal error, so callers must have at least one variable to write.
  if (count == 0) return internal("E-Unexpected TempNUMVC", err);
}

void fxwcva(char action, int unit, std::string_view style, int numvc, const kr::Vec1<char>& vcstat,
            const kr::Vec1<int>& vcnind, const kr::Vec1<int>& vcstn, const kr::Vec1<std::string>& vcnam, int ordinal,
            int numst, const kr::Vec1<char>& stpostsim, std::string& err) {
  VariableLists l;
  fxwcva_lists(action, numvc, vcstat, vcnind, vcstn, vcnam, ordinal, numst, stpostsim, l, err);
  if (iserr(err)) return;
  const std::size_t n = std::size_t(l.count);
  header_array::wrvcal(unit, style, action, l.count, std::span<const int>(l.nind.data(), n),
                       std::span<const int>(l.stn.data(), std::size_t(l.nstn)),
                       std::span<const std::string>(l.names.data(), n), err);
  // Statuses are written only for 'b', where they can differ; under 'c' each one is 'c'.
  if (!iserr(err) && action == 'b')
    header_array::wrvcst(unit, style, l.count, std::span<const char>(l.status.data(), n), err);
  if (iserr(err)) return peret("FXWCVA");
}

}  // namespace run_files
