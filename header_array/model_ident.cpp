/*
 * Writes and reads the model identity, puts together the Environment file from four header
 * writers, and measures an Equations file so that its tables can be sized. rdneq calls rdneqsl for
 * the set and variable part and then adds the equation counts. Most sizes come from header
 * descriptors alone, but the largest component count and the element count need the lists
 * themselves, which are read into temporary vectors and dropped. The read style is settled once
 * and passed down with given set to 1, so the inner readers do not work it out again.
 */
#include "header_array/model_ident.h"

#include <algorithm>
#include <cstdint>
#include <new>
#include <vector>

#include "header_array/ha_find.h"
#include "header_array/ha_get.h"
#include "header_array/ha_write2d.h"
#include "header_array/model_elements.h"
#include "header_array/model_sets.h"
#include "header_array/model_vars.h"
#include "services/alloc.h"
#include "services/conversions.h"
#include "services/errors.h"
#include "services/fio.h"
#include "services/files.h"
#include "services/strings.h"

namespace header_array {

namespace fio = services::fio;
using services::iserr;
using services::peret;

namespace {

std::string padded(std::string_view s, std::size_t w) {
  // Cuts as well as fills: "abc" at width 5 gets two blanks, and at width 2 becomes "ab".
  std::string out(s.substr(0, std::min(s.size(), w)));
  out.resize(w, ' ');
  return out;
}

// The record after the one holding the header, which must be there.
bool record_after(int unit, std::string_view header, std::vector<unsigned char>& rec, std::string& err) {
  // posfil looks for the header using a buffer of the header's own length, and leaves the unit so
  // that the next record read is the data.
  std::string buf(header.size(), ' ');
  services::posfil(unit, header, buf, err);
  if (iserr(err)) return false;
  const int st = fio::read_record(unit, rec);
  // A negative status is the end of the file and a positive one a read error; each has its own
  // message, and both end with false.
  if (st < 0) return services::kreofe(unit, err), false;
  if (st > 0) return services::krrerr(unit, st, err), false;
  return true;
}

// The read style: "ha" or "4b", else an internal error.
std::string eq_style(std::string_view routine, int unit, int given, std::string_view rtype, std::string& err) {
  std::string style = model_read_style(unit, given, rtype, err);
  // The style is returned even on failure, so callers must look at err before using it.
  if (iserr(err)) return peret(routine), style;
  if (style != "ha" && style != "4b") model_internal(routine, "E-Unexpected ThisReadType:" + style, err);
  return style;
}

// A header's first dimension, -1 when absent.
int size_of(int unit, std::string_view style, std::string_view header, int report, int& found, std::string& err) {
  std::int64_t n = -1;
  rhmdv2(unit, style, header, report, found, n, err);
  // -1 stays as the mark of an absent header, and a count too large for an int is capped:
  // 3000000000 becomes 2147483647.
  return int(std::clamp<std::int64_t>(n, -1, INT32_MAX));
}

// Allocates the local lists at max(count, 1) entries. The count comes from
// the header's descriptor: each entry takes at least one byte of the file,
// so a count beyond the file's size is a damaged file, refused before
// anything is allocated; a count that still cannot be allocated is an
// allocation error, not a crash.
template <class F>
bool local_lists(std::string_view routine, int unit, std::string_view header, int count, F allocate,
                 std::string& err) {
  const std::int64_t bytes = file_bytes(unit, err);
  if (bytes < 0) return services::peretm(routine, err), false;
  // A count of -1, from an absent header, passes this test and leads to lists of one entry.
  if (count > bytes) {
    model_internal(routine, "E-Unexpected size of " + std::string(header), err);
    return false;
  }
  try {
    allocate(std::size_t(std::max(count, 1)));
  } catch (const std::bad_alloc&) {
    services::alloc_failed(services::kStatNoMemory, routine, err);
    return false;
  }
  return true;
}

}  // namespace

// Both styles hold the same three items. "ha" stores three strings of 60 characters with the
// version as text, while "4b" stores one record of four blanks, 8 characters of name, the version
// as an integer and 60 characters of identifier. rmodel reads the same order and widths, so a
// change here needs the same change there.
void wmodel(int unit, std::string_view wtype, std::string_view name, int version, std::string_view ident,
            std::string& err) {
  constexpr std::string_view kName = "WMODEL";
  if (wtype == "ha") {
    std::string vtext(60, ' ');
    int n = 0;
    services::krpitc(version, vtext, n, err);
    if (iserr(err)) return peret(kName);
    // The name is cut to 8 characters before it is padded to 60, so it holds no more than the "4b"
    // record can.
    const std::vector<std::string> list = {padded(name.substr(0, std::min<std::size_t>(name.size(), 8)), 60),
                                           padded(vtext, 60), padded(ident, 60)};
    putcv(unit, "MODL", list, 60, 1, 3, 60, "Model name, version number and model identifier", err);
  } else if (wtype == "4b") {
    if (!write_4b_header(unit, "MODL", err)) return services::peretm(kName, err);
    fio::RecWriter w;
    w.text("    ");
    w.text(name, 8);
    w.i32(version);
    w.text(ident, 60);
    if (const int st = fio::write_record(unit, w.b); st != 0) {
      services::krwerr(unit, st, err);
      return services::peretm(kName, err);
    }
  }
  if (iserr(err)) return peret(kName);
}

void rmodel(int unit, int given, std::string_view rtype, std::string& name, int& version, std::string& ident,
            std::string& err) {
  constexpr std::string_view kName = "RMODEL";
  const std::string style = model_read_style(unit, given, rtype, err);
  if (iserr(err)) return peret(kName);
  if (style == "4b") {
    std::vector<unsigned char> rec;
    if (!record_after(unit, "MODL", rec, err)) return peret(kName);
    fio::RecReader r(rec);
    r.text(4);
    std::string n8 = r.text(8);
    const int v = r.i32();
    std::string id = r.text(60);
    // The fields stay in local variables until the record is known to have been long enough, so a
    // short one leaves the caller's name, version and identifier as they were.
    if (!r.ok()) {
      services::krrerr(unit, fio::kShortRecord, err);
      return peret(kName);
    }
    name = n8;
    version = v;
    ident = id;
  } else if (style == "ha") {
    std::vector<std::string> list(3, std::string(60, ' '));
    std::string long_name;
    getcvc(unit, "MODL", list, 60, 1, 3, 60, long_name, err);
    if (iserr(err)) return peret(kName);
    int valid = 0, v = 0;
    services::krctai(list[1], valid, v, err);
    if (iserr(err)) return peret(kName);
    // Text that does not convert to a number is refused before any of the three results is
    // assigned.
    if (!valid) return model_internal(kName, "E-Problem getting model version number", err);
    name = list[0].substr(0, 8);
    version = v;
    ident = list[2];
  }
}

// Each writer runs only while err is clear, so the first failure stops the ones after it, and the
// headers come out in the order MODL, VARS, OREX, ORND.
void wren4(int unit, std::string_view wtype, std::string_view name, int version, std::string_view ident, int numvc,
           std::span<const std::string> vcnam, std::span<const int> ncp, std::span<const int> exo1,
           std::span<const int> endo1, int nexo2, std::span<const int> exo2, int nendo2, std::span<const int> endo2,
           std::string& err) {
  wmodel(unit, wtype, name, version, ident, err);
  if (!iserr(err)) wrvars(unit, wtype, '?', numvc, vcnam, ncp, err);
  if (!iserr(err)) wrptr(unit, "OREX", wtype, "Exogenous components", numvc, exo1, nexo2, exo2, err);
  if (!iserr(err)) wrptr(unit, "ORND", wtype, "Endogenous components", numvc, endo1, nendo2, endo2, err);
  if (iserr(err)) peret("WREN4");
}

void rdneqsl(int unit, int given, std::string_view rtype, EqSetSizes& z, std::string& err) {
  constexpr std::string_view kName = "RDNEQSL";
  const std::string style = eq_style(kName, unit, given, rtype, err);
  if (iserr(err)) return;
  int found = 0;
  z.numvc = size_of(unit, style, "VARS", 1, found, err);
  if (iserr(err)) return peret(kName);
  {
    // The descriptor count sizes these lists, and rdvars is then run for maxncp alone. The inner
    // block frees the names and counts before the sets are read.
    std::vector<std::string> names;
    std::vector<int> counts;
    if (!local_lists(kName, unit, "VARS", z.numvc, [&](std::size_t room) {
          names.assign(room, std::string(15, ' '));
          counts.assign(room, 0);
        }, err))
      return;
    int n = 0;
    rdvars(unit, 1, style, "MMNVC - local to this routine", z.maxncp, n, names, counts, err);
    if (iserr(err)) return peret(kName);
  }
  z.numst = size_of(unit, style, "STNM", 1, z.stnm_found, err);
  if (iserr(err)) return peret(kName);
  int elst = 0;
  ps4bfs(unit, "ELST", elst, err);
  if (iserr(err)) return peret(kName);
  // Reset here because the block below may be skipped, and a struct used for an earlier file would
  // otherwise keep its old values.
  z.nel = 0;
  z.elst_found = 0;
  // Both headers are needed: krhmel may have to add up set sizes, and those come from the set
  // table.
  if (z.stnm_found && elst) {
    std::vector<std::string> names, labels;
    std::vector<int> sizes;
    std::vector<char> known;
    if (!local_lists(kName, unit, "STNM", z.numst, [&](std::size_t room) {
          names.assign(room, std::string(12, ' '));
          labels.assign(room, std::string(80, ' '));
          sizes.assign(room, 0);
          known.assign(room, ' ');
        }, err))
      return;
    int sets_found = 0, n = 0;
    rdsts(unit, 1, style, "MMNST - local to this routine", sets_found, n, names, sizes, labels, err);
    // The order matters, as the count and sizes that rdsts fills in are what krhmel works from.
    // The letters in known are scratch and are not passed on.
    if (!iserr(err)) krhmel(unit, n, sizes, z.elst_found, known, z.nel, err);
    if (iserr(err)) return peret(kName);
  }
  int vcar = 0;
  z.nvcar = size_of(unit, style, "VCAR", style == "ha" ? 1 : 0, vcar, err);
  if (iserr(err)) return peret(kName);
  // The labels in VCLB are looked for only when VCAR exists; otherwise the flag stays 0.
  z.vclb_found = 0;
  if (vcar) {
    ps4bfs(unit, "VCLB", z.vclb_found, err);
    if (iserr(err)) return peret(kName);
  }
  // These are the headers under which wrssmp stores the small set numbers in each style, one entry
  // per subset, so their length is the number of subsets.
  z.numss = size_of(unit, style, style == "4b" ? "SSI1" : "SSLS", 0, z.ss_found, err);
  if (!iserr(err) && z.ss_found) {
    int mp = 0;
    z.nssmp = size_of(unit, style, "SSMP", 0, mp, err);
  }
  if (iserr(err)) return peret(kName);
}

void rdneq(int unit, int given, std::string_view rtype, EqSizes& z, std::string& err) {
  constexpr std::string_view kName = "RDNEQ";
  const std::string style = eq_style(kName, unit, given, rtype, err);
  if (iserr(err)) return;
  rdneqsl(unit, 1, style, z.s, err);
  if (iserr(err)) return peret(kName);
  // NROW is a single number: in "4b" an integer after four lead characters, in "ha" a matrix of
  // one row and one column.
  if (style == "4b") {
    std::vector<unsigned char> rec;
    if (!record_after(unit, "NROW", rec, err)) return peret(kName);
    fio::RecReader r(rec);
    r.text(4);
    const int v = r.i32();
    if (!r.ok()) {
      services::krrerr(unit, fio::kShortRecord, err);
      return peret(kName);
    }
    z.nrow = v;
  } else {
    std::vector<int> one(1, 0);
    std::string long_name;
    getimc(unit, "NROW", one, 1, 1, 1, 1, long_name, err);
    if (iserr(err)) return peret(kName);
    z.nrow = one[0];
  }
  int found = 0;
  z.nonz = size_of(unit, style, "NONZ", 1, found, err);
  if (!iserr(err)) z.ncptr = size_of(unit, style, "CPTR", 1, found, err);
  if (iserr(err)) return peret(kName);
  z.neqar = 0;
  z.eqlb_found = 0;
  const int report = style == "ha" ? 1 : 0;
  int eqnm = 0, eqar = 0;
  // Each header is looked for only if the one before it was found. Without EQNM, neqar stays 0 and
  // not -1; with EQNM but no EQAR it is -1. EQLB needs both.
  z.numeq = size_of(unit, style, "EQNM", report, eqnm, err);
  if (!iserr(err) && eqnm) z.neqar = size_of(unit, style, "EQAR", report, eqar, err);
  if (!iserr(err) && eqnm && eqar) ps4bfs(unit, "EQLB", z.eqlb_found, err);
  if (iserr(err)) return peret(kName);
}

}  // namespace header_array
