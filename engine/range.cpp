/*
 * Tests the values of a coefficient against a bound, reports those that fail and records in
 * RangeRun whether the run and the current subinterval may stand. fxpcuv reads a range-check
 * record, has range_check_parse decode it, decides whether the test is due and locates the values
 * and their extents; fxcuv then does the comparing and reporting. The outcome travels back through
 * run, while the warning counts live in the shared fxrcw1 table and so add up over calls.
 */
#include "engine/range.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

#include "engine/setrec.h"
#include "services/conversions.h"
#include "services/debugopt.h"
#include "services/errors.h"
#include "services/fio.h"
#include "services/message.h"
#include "services/strings.h"
#include "services/words.h"
#include "tables/pvinc1.h"
#include "tables/pvinc5.h"
#include "tables/sizing.h"
#include "tables/stores.h"

namespace engine {

using services::iserr;
using services::peret;
using services::peretm;
using services::internal_error;
namespace fio = services::fio;

namespace {

// The printable name of one value: the coefficient's name and, for each
// argument, its element name in double quotes (its number when the set's
// elements are not known), in brackets.
std::string component_name(std::string_view name, int nind, const std::array<int, 7>& sets,
                           const std::array<int, 7>& el) {
  const tables::pvinc5_t& t = tables::pvinc5;
  std::string r(kr::rtrim(name));
  if (nind == 0) return r;
  r += '(';
  for (int k = 0; k < nind; ++k) {
    if (k > 0) r += ',';
    const int s = sets[std::size_t(k)];
    // elad is the position of the set's first element: with elad 11, element 3 has its name at 13.
    // A set number of 0 or out of range gives position 0, and the element number is printed
    // instead.
    const long pos = (s >= 1 && s <= t.elad.size()) ? long(t.elad(s)) + el[std::size_t(k)] - 1 : 0;
    const bool known = s >= 1 && s <= t.stelst.size() && t.stelst(s) == 'k' && pos >= 1 &&
                       pos <= tables::pvinc3.stel.size();
    if (known)
      r += "\"" + std::string(kr::rtrim(tables::pvinc3.stel(pos))) + "\"";
    else
      r += services::itoc(el[std::size_t(k)]);
  }
  r += ')';
  // Long names are cut at 128 characters, which may drop the closing bracket.
  if (r.size() > 128) r.resize(128);
  return r;
}

// Tests the opposite of op, so a value equal to the bound passes GE and LE but fails GT and LT.
// NaN never fails. The last return serves LT, as fxcuv has refused all other operators.
bool fails(std::string_view op, float v, float b) {
  if (std::isnan(v)) return false;
  if (op == "GE") return v < b;
  if (op == "GT") return v <= b;
  if (op == "LE") return v > b;
  return v >= b;
}

}  // namespace

void fxcuv(std::string_view op, std::string_view bound, std::string_view name, int csno, char when,
           const std::array<int, 7>& d, const std::array<int, 7>& sets, std::span<const float> values, RangeRun& run,
           std::string& err) {
  int valid = 0;
  float b = 0.0f;
  services::krchtr(kr::rtrim(bound), valid, b, err);
  if (iserr(err)) return peret("FXCUV");
  if (valid == 0) return internal_error("E-Not a real", "FXCUV", err);
  if (op != "GE" && op != "GT" && op != "LE" && op != "LT")
    return internal_error("E-Unexpected OP:" + std::string(op), "FXCUV", err);
  int nind = 0;
  // Ends as the position of the last positive set number; with none it is 0, and the name is
  // printed without brackets.
  for (int k = 0; k < 7; ++k)
    if (sets[std::size_t(k)] > 0) nind = k + 1;
  std::int64_t total = 1;
  // An extent of zero or less makes the total 0: no value is tested and the check passes. values
  // may be longer than the total, since fxpcuv passes everything from the start position to the
  // end of the store.
  for (int x : d) total *= x > 0 ? x : 0;
  if (total > std::int64_t(values.size())) return internal_error("E-Values shorter than their extents", "FXCUV", err);
  const int kind = when == 's' ? 0 : when == 'u' ? 1 : 2;
  tables::RangeWarnings& warnings = when == 's'   ? tables::fxrcw1.initial
                                    : when == 'u' ? tables::fxrcw1.updated
                                                  : tables::fxrcw1.extrapolated;
  static const char* const kWarn[3] = {"W-Initial value out of range", "W-Updated value out of range",
                                       "W-Extrapolated value out of range"};
  static const char* const kLine[3] = {"\\n \\%\\% Test that initial values of %t %t %t fails since",
                                       "\\n \\%\\% Test that updated values of %t %t %t fails since",
                                       "\\n \\%\\% Test that extrapolated values of %t %t %t fails since"};
  const bool all_fails = services::debug_on(services::kDebugAllRangeFails);
  bool first = true, any = false;
  std::array<int, 7> el{};
  for (std::int64_t off = 0; off < total; ++off) {
    // Element numbers of the value at this offset, first argument fastest.
    std::int64_t rest = off;
    // Peels off one dimension at a time: with extents 2 and 3, offset 3 gives elements 2 and 2.
    for (int k = 0; k < 7; ++k) {
      const int e = d[std::size_t(k)] > 0 ? d[std::size_t(k)] : 1;
      el[std::size_t(k)] = int(rest % e) + 1;
      rest /= e;
    }
    const float v = values[std::size_t(off)];
    if (!fails(op, v, b)) continue;
    any = true;
    bool show = false;
    // Every failing initial value is counted, but for updated and extrapolated values only the
    // first failure of the call, unless the debug switch asks for all. first is cleared after a
    // failure, not after the first value.
    if (when == 's' || first || all_fails) {
      ++warnings.count;
      if (!run.aa) {
        services::seterr(err, kWarn[kind]);
        // The limit stops the printing, not the counting: with limit 10 the eleventh warning is
        // counted but not shown. With run.aa set, neither the limit nor the warning status
        // applies.
        show = warnings.count <= warnings.limit;
      }
    }
    if (run.aa)
      show = when == 's' || first || all_fails;
    else if (all_fails)
      show = true;
    if (show) {
      // Kept apart because err may already hold the warning set above; it replaces err only when
      // printing itself fails.
      std::string werr;
      services::krtog('t', 0, kLine[kind], "\\x", "\\x", kr::rtrim(name), op, kr::rtrim(bound), 0, 0, 0.0f, 0.0f,
                      werr);
      if (!iserr(werr))
        services::krtog('t', 0, "   %t=%r", "\\x", "\\x", component_name(name, nind, sets, el), "", "", 0, 0, v, 0.0f,
                        werr);
      if (iserr(werr)) {
        err = werr;
        return peret("FXCUV");
      }
    }
    first = false;
  }
  (void)csno;
  if (!any) {
    // rngok is left alone, so a failure found by an earlier check stays on record.
    run.subok = 1;
    return;
  }
  const char l1 = run.range_test_initial, l2 = run.range_test_updated;
  // One letter governs both later kinds: 'w' makes both mere warnings, 'e' only the updated values
  // and 'u' only the extrapolated ones.
  const bool warn_only = (when == 's' && l1 == 'w') || (when == 'u' && (l2 == 'w' || l2 == 'e')) ||
                         (when == 'e' && (l2 == 'w' || l2 == 'u'));
  if (!warn_only) {
    run.rngok = 0;
    if (run.aa) run.subok = 0;
  }
  std::string werr;
  // At the minimum length the subinterval is accepted despite the failure when minfails is 'c'.
  // rngok keeps the 0 set above, so the failure itself is not forgotten.
  if (run.aa && when != 's' && float(run.sublen) <= run.minsub && run.minfails == 'c') {
    run.subok = 1;
    services::krto("(But continuing since subinterval length is minimum.)", werr);
  }
  if (!iserr(werr) && run.subok == 0) {
    if (when == 'u') services::krto(" Redoing this subinterval.\\n", werr);
    if (when == 'e') services::krto(" (Will redo this subinterval.)", werr);
  }
  if (iserr(werr)) {
    err = werr;
    peret("FXCUV");
  }
}

// Returns an empty view on success, otherwise the error text. On a fault r may be partly filled
// and must not be used.
std::string_view range_check_parse(const std::vector<unsigned char>& bytes, run_files::RangeCheckRecord& r) {
  constexpr std::string_view kShort = "E-Unexpected range-check record";
  fio::RecReader q(bytes);
  q.text(4);
  r.when = q.text(1)[0];
  r.op = q.text(2);
  r.bound = q.text(20);
  r.csno = q.i32();
  const int narg = q.i32();
  // narg has to be known good before it sizes the list. The limit of 7 also protects the fixed
  // array into which fxpcuv copies the sets.
  if (!q.ok()) return kShort;
  if (narg < 0 || narg > 7) return "E-Unexpected NARG";
  r.sets.assign(std::size_t(narg), 0);
  for (int& s : r.sets) s = q.i32();
  r.name = q.text(12);
  r.skip_initial = q.i32() != 0;
  return q.ok() ? std::string_view() : kShort;
}

void fxpcuv(std::string_view caller, int unit, std::span<const float> values, RangeRun& run, std::string& err) {
  if (caller != "fx" && caller != "pv") return internal_error("E-Unexpected CALLER", "FXPCUV", err);
  std::vector<unsigned char> rec;
  // For "fx" a kind record "cv" comes first and is used up here; for "pv" the unit must already
  // stand at the range-check record.
  if (caller == "fx" && !read_kind_record(unit, "cv", "E-Unexpected ACTP", "", "FXPCUV", err)) return;
  if (!read_stmt_record(unit, rec, "", "FXPCUV", err)) return;
  run_files::RangeCheckRecord r;
  const std::string_view fault = range_check_parse(rec, r);
  if (!fault.empty()) return internal_error(fault, "FXPCUV", err);
  const char when = r.when;
  const std::string &op = r.op, &bound = r.bound, &name = r.name;
  int csno = r.csno;
  const int narg = int(r.sets.size());
  std::array<int, 7> sets{};
  std::copy(r.sets.begin(), r.sets.end(), sets.begin());
  const bool skip = r.skip_initial;

  const tables::pvinc1_t& t = tables::pvinc1;
  if (csno < 1 || csno > t.NUMCS || csno > t.cspostsim.size()) return internal_error("E-Unexpected CSNO", "FXPCUV", err);
  int pos = 1;
  // For "fx" the values begin at the start of the span passed in; for "pv" they lie at the
  // coefficient's position in a store.
  if (caller == "pv") pos = t.cswkst(csno);
  bool due = false;
  if (when == 's') {
    const char ps = t.cspostsim(csno);
    if (ps == 'n')
      due = run.kpass == 1 && run.kmstsl == 1 && run.ksint == 1;
    else if (ps == 'y')
      due = run.pass3;
    else
      return internal_error("E-Unexpected CSPOSTSIM value:" + std::string(1, ps), "FXPCUV", err);
  } else if (when == 'u') {
    due = true;
  } else {
    return internal_error("E-Unexpected WHEN", "FXPCUV", err);
  }
  if ((when == 's' && skip) || (when == 'u' && run.range_test_updated == 'n') ||
      (when == 's' && run.range_test_initial == 'n'))
    due = false;
  if (!due) {
    // A test that is not due counts as passed, so the subinterval is not redone because of it.
    run.subok = 1;
    return;
  }
  // Unused dimensions keep extent 1 and so leave the number of values unchanged.
  std::array<int, 7> d{1, 1, 1, 1, 1, 1, 1};
  const tables::pvinc5_t& st = tables::pvinc5;
  for (int k = 0; k < narg; ++k) {
    const int s = sets[std::size_t(k)];
    if (s < 1 || s > st.NUMST || s > st.ssz.size()) return internal_error("E-Unexpected set number", "FXPCUV", err);
    d[std::size_t(k)] = st.ssz(s);
  }
  if (when == 's') {
    services::krto1(" (Checking that values of '%t' are in the required range.)", kr::rtrim(name), 0, err);
    if (iserr(err)) return peret("FXPCUV");
  }
  int found = 0, index = 0;
  services::gicfd(name, int(t.csnam.size()), t.csnam, 1, t.NUMCS, found, index, err);
  if (iserr(err)) return peret("FXPCUV");
  if (found == 0) return internal_error("E-Unknown coefficient " + std::string(kr::rtrim(name)), "FXPCUV", err);
  csno = index;
  std::span<const float> vals;
  if (t.cspostsim(csno) == 'n' || caller == "fx") {
    // A position one past the end is let through and gives an empty span, which suits a
    // coefficient without values; if values are expected, fxcuv reports the shortage.
    if (pos < 1 || std::size_t(pos) > values.size() + 1) return internal_error("E-Unexpected CSWKST", "FXPCUV", err);
    vals = values.subspan(std::size_t(pos - 1));
  } else if (t.cspostsim(csno) == 'y') {
    // For "pv", post-simulation values come from their own store and the values argument is not
    // used.
    const kr::Vec1<float>& ps = tables::psimmod2.rcmemps;
    if (pos < 1 || pos > ps.size() + 1) return internal_error("E-Unexpected CSWKST", "FXPCUV", err);
    vals = std::span<const float>(ps.data(), std::size_t(ps.size())).subspan(std::size_t(pos - 1));
  } else {
    return;
  }
  fxcuv(op, bound, name, csno, when, d, sets, vals, run, err);
  if (iserr(err)) return peret("FXPCUV");
  // The flag that stops the run is cleared here and set again only by the
  // driver before the passes: a later check that only warns must not
  // forget an earlier failure.
}

}  // namespace engine
