// The arrays to change are saved to a work file, freed, allocated at their
// new sizes and read back.
#include "tables/fxmnz_grow.h"

#include <climits>
#include <cstdint>
#include <vector>

#include "services/alloc.h"
#include "services/constants.h"
#include "services/debugopt.h"
#include "services/errors.h"
#include "services/files.h"
#include "services/fio.h"
#include "services/message.h"
#include "services/names.h"
#include "services/strings.h"
#include "services/units.h"
#include "tables/blocked.h"
#include "tables/fxmnz.h"

namespace tables {

using namespace services;

fxma48_t fxma48;

namespace fio = services::fio;
using services::iserr;
using services::peret;

namespace {

fxmnz_t& m = fxmnz;

constexpr int kWorkNames = 99;

// The work file of one growth or shrink, on a unit described "NZWKUN".
struct WorkFile {
  int unit = 0;
  bool open = false;
};

void release_unit(WorkFile& w) {
  std::string desc = "NZWKUN", priv;
  services::kruni2("end", w.unit, desc, priv);
}

// Creates the work file "krxx1.w5k", "krxx2.w5k", ... in the temporary
// directory: each name is created exclusively, so an existing file is never
// opened, emptied or deleted, and two runs never share one work file.
bool open_work(WorkFile& w, std::string_view me, std::string& err) {
  std::string desc = "NZWKUN";
  services::kruni2("new", w.unit, desc, err);
  if (iserr(err)) {
    peret(me);
    return false;
  }
  const std::string dir = services::temp_directory();
  fio::OpenSpec spec;
  spec.form = fio::Form::unformatted;
  spec.status = "new";
  const services::FreeName got = services::open_free_name(
      w.unit, spec, kWorkNames, false, [&](int i) { return dir + "/" + services::temp_name(i, ".w5k"); });
  w.open = got.status == 0;
  if (w.open) return true;
  release_unit(w);
  // A search ended by the system (a folder that cannot be written, say), not
  // by every name being taken: which file, and why.
  services::report_not_created(got.name, got.status);
  services::seterr(err, "E-Unable to open work file");
  services::peretm(me, err);
  return false;
}

// Deletes the work file and hands its unit back. With an error pending the
// closing is silent and the Error text stays as it is.
void close_work(WorkFile& w, std::string& err) {
  if (!w.open) return;
  services::clseq(w.unit, "delete", err);
  w.open = false;
  release_unit(w);
}

// Ends a procedure with its traceback line, the work file deleted.
void fail(WorkFile& w, std::string_view me, std::string& err) {
  close_work(w, err);
  peret(me);
}

// n x f truncated toward zero, within the 4-byte integers.
long sized(int n, float f) {
  const float v = float(n) * f;
  if (v >= float(INT_MAX)) return INT_MAX;
  return v <= 0.0f ? 0 : long(v);
}

// New extents of the value, row and column arrays; a negative extent leaves
// the array as it is.
struct Targets {
  long coef = -1, row = -1, col = -1;
};
long after(long target, long now) { return target < 0 ? now : target; }

void free_targets(const Targets& t) {
  if (t.coef >= 0) m.eqcoef.clear();
  if (t.row >= 0) m.eqrow.clear();
  if (t.col >= 0) m.eqcol.clear();
}

// Allocates the arrays that have a target, in the order value, row, column.
// The whole store must fit under the bound of one group; on failure those
// arrays are left freed.
bool allocate(const Targets& t) {
  const std::int64_t bytes = 4 * (std::int64_t(after(t.coef, m.eqcoef.size())) +
                                  std::int64_t(after(t.row, m.eqrow.size())) +
                                  std::int64_t(after(t.col, m.eqcol.size())));
  auto make = [&] {
    if (t.coef >= 0) m.eqcoef.assign(ext(t.coef), 0.0f);
    if (t.row >= 0) m.eqrow.assign(ext(t.row), 0);
    if (t.col >= 0) m.eqcol.assign(ext(t.col), 0);
  };
  return try_group(bytes, make, [&] { free_targets(t); });
}

void load(int unit, kr::Vec1<float>& v, int& total, std::string& err) { rd1r1(unit, v, 1, total, err); }
void load(int unit, kr::Vec1<int>& v, int& total, std::string& err) { rd1i1(unit, v, 1, total, err); }

// Reads a saved array back into the start of v; the count on file must be
// `want`, else the internal error `problem`. An empty v takes an empty
// record.
template <class T>
bool restore(int unit, kr::Vec1<T>& v, long want, std::string_view problem, std::string_view me, std::string& err) {
  int total = 0;
  if (v.size() == 0) {
    const int st = fio::skip_record(unit);
    if (st != 0) {
      services::krrerr(unit, st, err);
      peret(me);
      return false;
    }
  } else {
    load(unit, v, total, err);
    if (iserr(err)) {
      peret(me);
      return false;
    }
  }
  if (total == want) return true;
  internal_error(problem, me, err);
  return false;
}

bool rewind_work(WorkFile& w, std::string_view me, std::string& err) {
  const int st = fio::rewind(w.unit);
  if (st == 0) return true;
  services::krrerr(w.unit, st, err);
  fail(w, me, err);
  return false;
}

// Saves the arrays marked in `saved` (each with its extent, a negative
// extent for an array left alone) to the work file and frees them.
bool save_arrays(WorkFile& w, const Targets& saved, std::string_view me, std::string& err) {
  int rl = 0, il = 0;
  services::krbnf1("mmrlr", rl, err);
  if (!iserr(err)) services::krbnf1("mmrli", il, err);
  if (!iserr(err) && saved.coef >= 0) wr1r1(w.unit, m.eqcoef, 1, int(saved.coef), rl, err);
  if (!iserr(err) && saved.row >= 0) wr1i1(w.unit, m.eqrow, 1, int(saved.row), il, err);
  if (!iserr(err) && saved.col >= 0) wr1i1(w.unit, m.eqcol, 1, int(saved.col), il, err);
  if (iserr(err)) {
    fail(w, me, err);
    return false;
  }
  free_targets(saved);
  return true;
}

// Reads the saved arrays back into the start of the new ones and deletes the
// work file; `problems` are the internal errors of the value, row and column
// arrays when the count read back is not the saved extent.
void restore_arrays(WorkFile& w, const Targets& saved, const char* const (&problems)[3], std::string_view me,
                    std::string& err) {
  if (!rewind_work(w, me, err)) return;
  if (saved.coef >= 0 && !restore(w.unit, m.eqcoef, saved.coef, problems[0], me, err)) return close_work(w, err);
  if (saved.row >= 0 && !restore(w.unit, m.eqrow, saved.row, problems[1], me, err)) return close_work(w, err);
  if (saved.col >= 0 && !restore(w.unit, m.eqcol, saved.col, problems[2], me, err)) return close_work(w, err);
  close_work(w, err);
  if (iserr(err)) peret(me);
}

// A line of the growth with the sizes the store would have with targets t:
// "3" shows MMNZ, MMNZ1 and MMNZ2, "fr" only MMNZ and MMNZ1.
bool show_sizes(std::string_view tmpl, const Targets& t, std::string& err) {
  const long row = after(t.row, m.eqrow.size()), coef = after(t.coef, m.eqcoef.size());
  const long col = after(t.col, m.eqcol.size());
  services::krtog('t', 0, tmpl, "\\x", "\\x", "FXSVRAMNZ", services::itoc(int(col)), "", int(row), int(coef), 0.0f,
                  0.0f, err);
  return !iserr(err);
}

// Growth procedures begin by freeing arrays of the store, so the store must
// be allocated.
bool store_allocated(std::string_view me, std::string& err) {
  if (m.allocated) return true;
  free_failed(kStatBadState, me, err);
  return false;
}

}  // namespace

void fxsvramnz(std::string_view solver, std::string_view which, bool grow, int n, bool& compressed,
               std::string& err) {
  const std::string_view me = "FXSVRAMNZ";
  compressed = false;
  const std::string_view dowhich = kr::rtrim(which);
  if (dowhich != "3" && dowhich != "fr") return internal_error("E-Unexpected DOWHICH: " + std::string(which), me, err);
  const bool all3 = dowhich == "3";
  const bool ma48ag = kr::rtrim(solver) == "ma48ag";
  const bool compressing = kr::rtrim(fxma48.compress) == "yes";

  // Compression instead of growth when growing looks hopeless or was done
  // often already.
  if (!services::debug_on(kDebugNoCompression) && ma48ag && !compressing) {
    const char* reason = m.NMNZF1 + m.NMNZF2 >= 3 ? "Looks like cannot increase MMNZ etc much more"
                         : m.NMNZRE > 3           ? "Have increased MMNZ etc a few times before"
                                                  : nullptr;
    if (reason) {
      fxma48.compress = "yes";
      services::krtog('t', 0, "\\n \\%\\%INFORMATION. %t. So, \\n%t,",
                      "\\n    are turning on compression within MA48AG and\\n%t.", "\\x", reason,
                      "     instead of increasing MMNZ etc", "     continuing with the same MMNZ etc values", 0, 0,
                      0.0f, 0.0f, err);
      if (iserr(err)) return peret(me);
      compressed = true;
      return;
    }
  }

  const std::string_view rate = kr::rtrim(fxma48.increase_rate);
  std::vector<float> factors;
  if (!grow || rate == "slow") factors = {1.0f};
  else if (rate == "medium") factors = {1.2f, 1.1f, 1.05f, 1.0f};
  else if (rate == "fast") factors = {1.3f, 1.2f, 1.1f, 1.0f};
  else if (rate == "veryfast") factors = {1.5f, 1.35f, 1.15f, 1.0f};
  else {
    services::seterr(err, "E-Unexpected value of IncreaseMMNZRateMA48: " + std::string(rate));
    return services::peretm(me, err);
  }
  if (!store_allocated(me, err)) return;

  // Only arrays below the largest size tried are saved and grown.
  const long top = sized(n, std::max(factors.front(), 1.0f));
  const long old_coef = m.eqcoef.size(), old_row = m.eqrow.size(), old_col = m.eqcol.size();
  const bool g_coef = old_coef < top, g_row = old_row < top, g_col = all3 && old_col < top;
  auto regrown = [&](long coef, long row, long col) {
    Targets t;
    if (g_coef) t.coef = coef;
    if (g_row) t.row = row;
    if (g_col) t.col = col;
    return t;
  };

  const Targets saved = regrown(old_coef, old_row, old_col);
  WorkFile w;
  if (!open_work(w, me, err) || !save_arrays(w, saved, me, err)) return;

  const std::string_view trying = all3 ? "  [%t. Trying MMNZ=%i, MMNZ1=%i, MMNZ2=%t.]" : "  [%t. Trying MMNZ=%i, MMNZ1=%i.]";
  const std::string_view to_use =
      all3 ? "  [%t. Trying (to be used) MMNZ=%i, MMNZ1=%i, MMNZ2=%t.]" : "  [%t. Trying (to be used) MMNZ=%i, MMNZ1=%i.]";
  const int nf = int(factors.size());
  for (int k = 1; k <= nf; ++k) {
    const float f = factors[std::size_t(k - 1)];
    const long size = k < nf ? sized(n, f) : sized(n, 1.0f);
    const Targets t = regrown(size, size, size);
    if (!show_sizes(trying, t, err)) return fail(w, me, err);
    if (allocate(t)) {
      if (k < nf) {
        // Keep a margin below the size that worked for the solver's own work.
        free_targets(t);
        const float g = rate == "medium" ? (f + 1.0f) / 2.0f : rate == "fast" ? (5.0f * f + 1.0f) / 6.0f : f;
        const long kept = sized(n, g);
        const Targets u = regrown(std::max(kept, old_coef), std::max(kept, old_row), std::max(kept, old_col));
        if (!show_sizes(to_use, u, err)) return fail(w, me, err);
        if (!allocate(u)) {
          std::string priv;
          services::krto("\\n ** Reallocation failed.", priv);
          alloc_failed(kStatNoMemory, me, err);
          return close_work(w, err);
        }
      }
      ++m.NMNZRE;
      break;
    }
    if (k < nf) {
      services::krtog('t', 0, "(%t - TRY %i did not work)", "\\x", "\\x", "FXSVRAMNZ", "", "", k, 0, 0.0f, 0.0f,
                      err);
      if (iserr(err)) return fail(w, me, err);
      int* failures[3] = {&m.NMNZF1, &m.NMNZF2, &m.NMNZF3};
      if (k <= 3) ++*failures[k - 1];
      continue;
    }
    // The last attempt failed: keep the old sizes and compress instead, or
    // give up.
    if (!services::debug_on(kDebugNoCompressionFallback) && ma48ag && !compressing) {
      if (!allocate(regrown(old_coef, old_row, old_col))) {
        alloc_failed(kStatNoMemory, me, err);
        return close_work(w, err);
      }
      fxma48.compress = "yes";
      services::krtog('t', 0, "\\n \\%\\%INFORMATION. Could not increase MMNZ etc because\\n%t.",
                      "\\n  Instead turning on compression within MA48AG and\\n%t.", "\\x",
                      "     of insufficient memory", "     continuing with the same MMNZ etc values", "", 0, 0, 0.0f,
                      0.0f, err);
      if (iserr(err)) return fail(w, me, err);
      compressed = true;
      break;
    }
    m.MMNZ = int(after(t.row, old_row));
    m.MMNZ1 = int(after(t.coef, old_coef));
    m.MMNZ2 = int(after(t.col, old_col));
    alloc_failed(kStatNoMemory, me, err);
    return close_work(w, err);
  }

  m.MMNZ = int(m.eqrow.size());
  m.MMNZ1 = int(m.eqcoef.size());
  m.MMNZ2 = int(m.eqcol.size());
  if (!show_sizes(all3 ? "  [%t. Reallocated MMNZ=%i, MMNZ1=%i, MMNZ2=%t.]" : "  [%t. Reallocated MMNZ=%i, MMNZ1=%i.]",
                  Targets{}, err))
    return fail(w, me, err);
  restore_arrays(w, saved, {"E-NHERE1,CoefDimOrig problem", "E-NHERE2,RowDimOrig problem", "E-NHERE3,ColDimOrig problem"},
                 me, err);
}

void fxsvramnzxx(int inc_mmnz1, int inc_mmnz, int inc_mmnz2, std::string& err) {
  const std::string_view me = "FXSVRAMNZ";
  if (!store_allocated(me, err)) return;
  const long old_coef = m.eqcoef.size(), old_row = m.eqrow.size(), old_col = m.eqcol.size();
  const bool g_coef = inc_mmnz1 >= 1, g_row = inc_mmnz >= 1, g_col = inc_mmnz2 >= 1;
  Targets saved;
  if (g_coef) saved.coef = old_coef;
  if (g_row) saved.row = old_row;
  if (g_col) saved.col = old_col;
  WorkFile w;
  if (!open_work(w, me, err) || !save_arrays(w, saved, me, err)) return;

  // Column, value and row arrays in turn, each at its old size plus its increase.
  struct Step {
    bool grow;
    const char* name;
    long old;
    int inc;
    long Targets::*target;
    int fxmnz_t::*size;
  };
  const Step steps[3] = {{g_col, "MMNZ2", old_col, inc_mmnz2, &Targets::col, &fxmnz_t::MMNZ2},
                         {g_coef, "MMNZ1", old_coef, inc_mmnz1, &Targets::coef, &fxmnz_t::MMNZ1},
                         {g_row, "MMNZ", old_row, inc_mmnz, &Targets::row, &fxmnz_t::MMNZ}};
  for (const Step& s : steps) {
    if (!s.grow) continue;
    const std::int64_t wanted = std::int64_t(s.old) + s.inc;
    const std::string by = std::string("  [%t. Increasing ") + s.name + " by %i.]";
    const std::string from = std::string("  [%t. Increasing ") + s.name + " from %i to %i.]";
    services::krtog('t', 0, by, "\\x", "\\x", me, "", "", s.inc, 0, 0.0f, 0.0f, err);
    if (!iserr(err))
      services::krtog('t', 0, from, "\\x", "\\x", me, "", "", int(s.old), int(std::min<std::int64_t>(wanted, INT_MAX)),
                      0.0f, 0.0f, err);
    if (iserr(err)) return fail(w, me, err);
    Targets t;
    t.*s.target = long(std::min<std::int64_t>(wanted, INT_MAX));
    m.*s.size = int(t.*s.target);
    if (wanted > INT_MAX || !allocate(t)) {
      alloc_failed(kStatNoMemory, me, err);
      return close_work(w, err);
    }
  }

  restore_arrays(w, saved, {"E-NHERE1,MMNZ1Orig problem", "E-NHERE2,MMNZOrig problem", "E-NHERE3,MMNZ2Orig problem"},
                 me, err);
}

void fxsvraeqcol(int n, std::string& err) {
  const std::string_view me = "FXSVRAEQCOL";
  if (!store_allocated(me, err)) return;
  const long old_col = m.eqcol.size();
  if (n < 0 || n > old_col) return internal_error("E-NewValue,DimOrig problem", me, err);
  Targets saved;
  saved.col = n;
  WorkFile w;
  if (!open_work(w, me, err) || !save_arrays(w, saved, me, err)) return;
  services::krtog('t', 0, "  [%t. Reallocating MMNZ2 from %i down to %i.]", "\\x", "\\x", me, "", "", int(old_col),
                  n, 0.0f, 0.0f, err);
  if (iserr(err)) return fail(w, me, err);
  Targets t;
  t.col = n;
  m.MMNZ2 = n;
  if (!allocate(t)) {
    alloc_failed(kStatNoMemory, me, err);
    return close_work(w, err);
  }
  restore_arrays(w, saved, {"", "", "E-NHERE,NewValue problem"}, me, err);
}

}  // namespace tables
