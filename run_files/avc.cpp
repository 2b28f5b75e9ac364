/*
 * Combines two files of coefficient values into a third, one coefficient at a time. fxwavc reopens
 * both inputs through Reopened and walks the coefficient table; shape_of collects the extents and
 * labels of a coefficient, and its type then sends it to real_average, which writes the mean of
 * the two stored arrays, or to integer_copy, which carries over the values of one input alone. A
 * failure goes back through err, and the destructor of Reopened then releases the inputs. On
 * success the output unit is finished and closed here as well.
 */
#include "run_files/avc.h"

#include <array>
#include <cstdint>
#include <new>
#include <vector>

#include "header_array/duphead.h"
#include "header_array/ha_get.h"
#include "header_array/ha_put7.h"
#include "header_array/ha_write2d.h"
#include "lifecycle/openfile.h"
#include "lifecycle/report.h"
#include "run_files/cvlfiles.h"
#include "run_files/ha_echo.h"
#include "services/alloc.h"
#include "services/arith.h"
#include "services/constants.h"
#include "services/errors.h"
#include "services/files.h"
#include "services/kr_types.h"
#include "services/message.h"
#include "services/units.h"
#include "tables/pvinc1.h"
#include "tables/pvinc5.h"
#include "tables/stores.h"

namespace run_files {

using namespace services;

namespace {

constexpr const char* kName = "FXWAVC";

// The two files reopened for reading, closed and their units released
// whatever happens.
struct Reopened {
  // Index 0 is the SLC file and index 1 the UDC file, in the order fxwavc reopens them. Zero means
  // that no unit is held.
  std::array<int, 2> unit{};
  std::array<bool, 2> open{};
  // Reopens name on unit i; false (with the error text) when it does not open.
  bool reopen(int i, std::string_view desc, std::string_view name, std::string_view errtext, std::string& err) {
    std::string d(desc);
    kruni2("new", unit[std::size_t(i)], d, err);
    if (iserr(err)) return peret(kName), false;
    int ok = 0;
    lifecycle::opflpn(unit[std::size_t(i)], kr::rtrim(name), "old", "unformatted", ok, err);
    if (iserr(err)) return peret(kName), false;
    if (ok == 0) {
      seterr(err, errtext);
      peretm(kName, err);
      return false;
    }
    // Set only after a successful open, so that after a failed one the destructor gives back the
    // unit without closing a file on it.
    open[std::size_t(i)] = true;
    return true;
  }
  // The orderly ending, whose errors reach the caller. Units and flags are cleared on the way, so
  // the destructor that runs later finds nothing left to do.
  void close(std::string& err) {
    for (std::size_t i = 0; i < 2; ++i) {
      if (open[i] && !iserr(err)) clseq(unit[i], "keep", err);
      open[i] = false;
      if (unit[i] != 0 && !iserr(err)) krunit("end", unit[i], err);
      unit[i] = 0;
    }
  }
  // Serves the early returns of fxwavc. The text e is local so that a failure while closing cannot
  // replace the error already being returned.
  ~Reopened() {
    std::string e;
    try {
      for (std::size_t i = 0; i < 2; ++i) {
        if (open[i]) clseq(unit[i], "keep", e);
        if (unit[i] != 0) krunit("end", unit[i], e);
      }
    } catch (const std::bad_alloc&) {
      // The run is ending for want of memory: its end closes the files.
    }
  }
};

// One coefficient as the AVC file holds it: its argument sets with their
// used extents (SSZ) and labels.
struct Shape {
  int nind = 0;
  header_array::Dims7 used{1, 1, 1, 1, 1, 1, 1};
  std::int64_t declared = 1;  // product of the declared extents (SZUB)
  std::array<std::string, 7> set_names;
  std::string codes;
  std::array<int, 7> elad{};
};

// pos counts the entries of csstn that belong to earlier coefficients, so the sets of this one
// stand at pos + 1 to pos + nind. Two sets of sizes 8 and 5 with maximum sizes 10 and 5 give used
// 8, 5, 1, 1, 1, 1, 1 and declared 50; a scalar leaves every extent at 1.
bool shape_of(int k, long pos, Shape& s, std::string& err) {
  const tables::pvinc1_t& c = tables::pvinc1;
  const tables::pvinc5_t& t = tables::pvinc5;
  s.nind = c.csnind(k);
  if (s.nind < 0 || s.nind > 7 || pos + s.nind > c.csstn.size()) {
    internal_error("E-Unexpected number of arguments", kName, err);
    return false;
  }
  for (int a = 0; a < s.nind; ++a) {
    const int st = c.csstn(pos + a + 1);
    if (st < 1 || st > t.NUMST || st > t.ssz.size() || t.ssz(st) < 0) {
      internal_error("E-Set number out of range", kName, err);
      return false;
    }
    s.used[std::size_t(a)] = t.ssz(st);
    // Taking the larger size keeps declared from falling below the number of used values, which
    // real_average needs for its buffer.
    s.declared *= std::max(t.szub(st), t.ssz(st));
    s.set_names[std::size_t(a)] = kr::pad(t.stnm(st), 12);
    const bool known = t.stelst(st) == 'k' && t.elad(st) > 0;
    s.codes += known ? 'k' : 'u';
    s.elad[std::size_t(a)] = t.elad(st);
  }
  // real_average passes 1 + declared as an int position, which this limit keeps within range.
  if (s.declared > (std::int64_t(1) << 30)) {
    internal_error("E-Array size exceeds the largest integer", kName, err);
    return false;
  }
  return true;
}

bool real_average(int k, const Shape& s, const std::string& header, const std::string& long_name,
                  const Reopened& in, int avc, std::string& err) {
  // One buffer holds both arrays, each in a half of n cells: with n = 50 the SLC values start at
  // position 1 and the UDC values at 51. The minimum of 1 keeps the buffer from being empty when a
  // set is.
  const std::size_t n = std::size_t(std::max<std::int64_t>(s.declared, 1));
  std::vector<float> work;
  try {
    work.assign(2 * n, 0.0f);
  } catch (const std::bad_alloc&) {
    return alloc_failed(kStatNoMemory, kName, err), false;
  }
  std::string ln;
  for (int i = 0; i < 2; ++i) {
    header_array::Dims7 got{};
    header_array::gtrvad(in.unit[std::size_t(i)], header, work, "RWORK", 1 + i * int(n), got, 7, ln, 0, err);
    if (iserr(err)) return peret(kName), false;
    // The averaging pairs values by position alone, so both files must have exactly the extents
    // the tables give.
    if (got != s.used) {
      internal_error("E-RDSZ() and N() differ", kName, err);
      return false;
    }
  }
  // The values are taken as packed at the start of each half: 8 by 5 values are cells 0 to 39 and
  // 50 to 89. The mean replaces the first half, so 3 and 5 leave 4 there.
  const std::int64_t used = header_array::size_product(s.used);
  for (std::int64_t i = 0; i < used; ++i)
    work[std::size_t(i)] = (work[std::size_t(i)] + work[n + std::size_t(i)]) * 0.5f;
  int mr = 0;
  krbnf1("mmrlr", mr, err);
  if (iserr(err)) return peret(kName), false;
  // The spans in L point into s and the element table without copying them, so both must stay
  // unchanged until put7re returns.
  header_array::LabelsOut L;
  L.flag_dim = 1;
  L.acdim = s.nind;
  L.coef_name = kr::pad(tables::pvinc1.csnam(k), 12);
  L.flag_elements = s.codes.find('k') != std::string::npos ? 1 : 0;
  L.set_names = std::span<const std::string>(s.set_names.data(), std::size_t(s.nind));
  L.codes = s.codes;
  L.per_dim = std::span<const int>(s.used.data(), std::size_t(s.nind));
  L.elad = std::span<const int>(s.elad.data(), std::size_t(s.nind));
  L.elements = std::span<const std::string>(tables::pvinc3.stel.data(), std::size_t(tables::pvinc3.stel.size()));
  const header_array::Dims7 ones{1, 1, 1, 1, 1, 1, 1};
  header_array::put7re(avc, header, std::span<const float>(work.data(), n), s.used, ones, s.used, &L, long_name, mr,
                       0, err);
  if (iserr(err)) return peret(kName), false;
  return true;
}

bool integer_copy(const Shape& s, const std::string& header, const std::string& long_name, const Reopened& in, int avc,
                  std::string& err) {
  // The values are handled as a matrix, with the first dimension as rows and the other six
  // multiplied into columns: 3 by 4 by 2 becomes 3 rows and 8 columns.
  const int rows = s.used[0];
  int cols = 1;
  for (int a = 1; a < 7; ++a) cols *= s.used[std::size_t(a)];
  std::vector<int> m(std::size_t(std::max(rows * cols, 1)), 0);
  std::string ln;
  // Only the SLC file is read, so an integer coefficient keeps its value from before the
  // simulation and no mean is formed.
  header_array::getisc(in.unit[0], header, m, rows, cols, 1, 1, rows, cols, ln, err);
  if (!iserr(err)) header_array::putim(avc, header, m, rows, cols, rows, cols, long_name, err);
  if (iserr(err)) return peret(kName), false;
  return true;
}

}  // namespace

void fxwavc(std::string_view udc_name, std::string_view slc_name, int avc_unit, int last_coef, std::string& err) {
  HaEchoOff echo(err);
  if (iserr(err)) return peret(kName);
  kraprw("before calling subroutine FXWAVC", "", err);
  if (iserr(err)) return peret(kName);
  Reopened in;
  krto1("\\n (Writing Average values of all %t.)\\n", "Coefficients to AVC file", 0, err);
  if (iserr(err)) return peret(kName);
  if (!in.reopen(0, "TMPUN1", slc_name, "E-Unable to reopen SLC file", err)) return;
  if (!in.reopen(1, "TMPUN2", udc_name, "E-Unable to reopen UDC file", err)) return;

  const tables::pvinc1_t& c = tables::pvinc1;
  // The loop indexes these tables from 1 to last_coef, so their lengths are checked first. A
  // last_coef of 0 passes, and the output is then completed without coefficient values.
  if (last_coef < 0 || last_coef > c.csnind.size() || last_coef > c.csnam.size() || last_coef > c.csow.size() ||
      last_coef > c.cstp.size() || last_coef > c.cspostsim.size())
    return internal_error("E-Table smaller than its count", kName, err);
  bool problem = false;
  long pos = 0;
  for (int k = 1; k <= last_coef; ++k) {
    const long here = pos;
    // pos must move on before the skip test, because skipped coefficients have entries in csstn
    // too; otherwise later ones would pick up the wrong sets.
    pos += c.csnind(k) < 0 ? 0 : c.csnind(k);
    if (c.csow(k) != 0 || c.cspostsim(k) == 'y') continue;
    Shape s;
    if (!shape_of(k, here, s, err)) return;
    const std::string header = value_header(k, false, err);
    if (iserr(err)) return;
    const std::string long_name = kr::pad(kr::pad(c.csnam(k), 12) + "  (Average values)", 70);
    if (c.cstp(k) == 'r') {
      if (!real_average(k, s, header, long_name, in, avc_unit, err)) return;
    } else if (c.cstp(k) == 'i') {
      if (!integer_copy(s, header, long_name, in, avc_unit, err)) return;
    } else {
      return internal_error(std::string("E-Unexpected CSTP: ") + c.cstp(k), kName, err);
    }
    // A rise of the count across krapw2 marks an arithmetic problem. It is only remembered here,
    // so the remaining coefficients are still written.
    const int before = krapr.count;
    int result = 0;
    std::string priv;
    krapw2(" The problem occurred while extrapolating",
           "\\n  to find updated values of coefficient \"" + std::string(kr::rtrim(c.csnam(k))) + "\".", krapr, result,
           priv);
    if (krapr.count > before) problem = true;
  }

  lifecycle::krfnrp("AVC file", avc_unit, err);
  if (!iserr(err)) header_array::clnwhf(avc_unit, "keep", err);
  // Closed explicitly rather than left to the destructor, which would drop an error.
  if (!iserr(err)) in.close(err);
  if (!iserr(err)) echo.restore(err);
  if (iserr(err)) return peret(kName);
  // Raised only after the files are closed, so the AVC file is complete and kept even when this
  // error is returned.
  if (problem) {
    seterr(err, "E-Arithmetic problem encountered during routine FXWAVC");
    return peretm(kName, err);
  }
  kraprw("while updating coefficients in subroutine FXWAVC", "", err);
  if (iserr(err)) return peret(kName);
}

}  // namespace run_files
