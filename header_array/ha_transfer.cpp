// Time stamps under a header and the transfer of whole arrays between
// Header Array files.
#include "header_array/ha_transfer.h"

#include <algorithm>
#include <array>
#include <climits>
#include <new>
#include <vector>

#include "header_array/ha_blocks7.h"
#include "header_array/ha_common.h"
#include "header_array/ha_find.h"
#include "header_array/ha_get.h"
#include "header_array/ha_labels.h"
#include "header_array/ha_put7.h"
#include "header_array/ha_read2d.h"
#include "header_array/ha_sparse.h"
#include "header_array/ha_write2d.h"
#include "header_array/work_arrays.h"
#include "services/alloc.h"
#include "services/errors.h"
#include "services/files.h"
#include "services/fio.h"
#include "services/kr_types.h"
#include "services/message.h"
#include "services/strings.h"

namespace header_array {

using namespace services;
namespace fio = services::fio;

namespace {

constexpr int kStampLen = 40;
constexpr int kMaxString = 1024;

}  // namespace

void wrtmdt(int unit, std::string_view filtyp, std::string_view stamp, std::string_view header,
            std::string_view long_name, std::string& err) {
  if (stamp.size() != kStampLen) return internal_error("E-Unexpected TMDATE length", "WRTMDT", err);
  if (filtyp == "unformatted") {
    const std::array<std::string, 1> list{std::string(stamp)};
    putcv(unit, header, list, kStampLen, 1, 1, kStampLen, long_name, err);
    if (iserr(err)) return peret("WRTMDT");
  } else if (filtyp == "formatted") {
    int st = fio::write_line(unit, header);
    if (st == 0) st = fio::write_line(unit, stamp);
    if (st != 0) {
      krwerr(unit, st, err);
      return peretm("WRTMDT", err);
    }
  } else {
    return internal_error("E-Unexpected FILTYP", "WRTMDT", err);
  }
}

void rdtmdt(int unit, std::string_view filtyp, std::string_view header, int& found, std::string& stamp,
            std::string& long_name, std::string& err) {
  if (stamp.size() != kStampLen) return internal_error("E-Unexpected TMDATE length", "RDTMDT", err);
  stamp = kr::pad("??", kStampLen);
  long_name = kr::pad("?", 70);
  found = 0;
  if (filtyp == "unformatted") {
    std::string text;
    psfil2(unit, header, 1, 0, found, text, err);
    if (iserr(err)) return peret("RDTMDT");
    if (found == 0) return;
    fio::backspace(unit);
    std::array<std::string, 1> work{std::string(kStampLen, ' ')};
    getcvc(unit, header, work, kStampLen, 1, 1, kStampLen, long_name, err);
    if (iserr(err)) return peret("RDTMDT");
    stamp = kr::pad(work[0], kStampLen);
  } else if (filtyp == "formatted") {
    krrew(unit, err);
    if (iserr(err)) return peret("RDTMDT");
    if (header.size() >= 80) return internal_error("E-TEMPLN too short", "RDTMDT", err);
    const std::string want(kr::rtrim(header));
    std::string line;
    for (;;) {
      const int st = fio::read_line(unit, line);
      if (st == -1) return;
      if (st != 0) {
        krrerr(unit, st, err);
        return peretm("RDTMDT", err);
      }
      // The whole line (80 characters, trailing blanks apart) must be the header.
      if (kr::rtrim(line.substr(0, 80)) == want) break;
    }
    found = 1;
    const int st = fio::read_line(unit, line);
    if (st == -1) {
      kreofe(unit, err);
      return peretm("RDTMDT", err);
    }
    if (st != 0) {
      krrerr(unit, st, err);
      return peretm("RDTMDT", err);
    }
    stamp = kr::pad(line.substr(0, kStampLen), kStampLen);
  } else {
    return internal_error("E-Unexpected FILTYP", "RDTMDT", err);
  }
}

namespace {

// Sizes on the file (of the array at `header` on `unit`) that no array can
// have or that the file cannot hold: the file is at fault.
void too_large(int unit, std::string_view header, std::string& err) {
  content_fault(unit, header, "E-Array on file is too large to transfer", "KRTRHD", err);
}

// The number of elements of a work array for `values` values plus one, or
// -1 (with err set) when the sizes from the file cannot be held.
int work_size(int unit, std::string_view header, std::int64_t values, std::string& err) {
  if (values < 0 || values > std::int64_t(INT_MAX) - 1) {
    too_large(unit, header, err);
    return -1;
  }
  return int(values + 1);
}

// False (with err set) when the file on the unit is too short for `bytes`
// of values: sizes from a damaged descriptor never decide an allocation the
// file itself could not fill; false too when the file's size cannot be told.
bool fits_file(int unit, std::string_view header, std::int64_t bytes, std::string& err) {
  const std::int64_t have = file_bytes(unit, err);
  if (have < 0) return peretm("KRTRHD", err), false;
  if (bytes <= have) return true;
  too_large(unit, header, err);
  return false;
}

// The end of a copy through a work array: the array given back, then the
// traceback line of a failure not yet traced where it was met (a failed
// read, or counts unlike the descriptor's, are traced there; a failed write
// and a failure to give the array back are traced here).
void end_copy(bool traced, void (*release)(std::string&), std::string& err) {
  std::string e2;
  release(e2);
  if (iserr(err)) return traced ? void() : peret("KRTRHD");
  if (iserr(e2)) return err = e2, peret("KRTRHD");
}

// "2I" and "2R": the work array of its type, the matrix-block reader, the
// checks of rows and columns against the descriptor, and the writer.
template <class T, class Read, class Put>
void copy_matrix(int unit_from, std::span<T> v, void (*release)(std::string&), Read read, Put put,
                 std::string_view rows_code, std::string_view cols_code, const std::array<int, 7>& d,
                 std::string& err) {
  int rows = 0, cols = 0;
  read(v, rows, cols, err);
  if (iserr(err)) peret("KRTRHD");
  const bool traced = iserr(err) || !file_eq(unit_from, rows, d[0], rows_code, "KRTRHD", err) ||
                      !file_eq(unit_from, cols, d[1], cols_code, "KRTRHD", err);
  if (!traced) put(std::span<const T>(v), rows, cols, err);
  end_copy(traced, release, err);
}

void copy_2d(std::string_view header, int unit_to, const std::string& type, const std::array<int, 7>& d,
             const std::string& long_name, int unit_from, std::string& err) {
  const int n = work_size(unit_from, header, std::int64_t(d[0]) * std::int64_t(d[1]), err);
  if (n < 0 || !fits_file(unit_from, header, std::int64_t(n - 1) * 4, err)) return;
  if (type == "2I") {
    kraiw(n, err);
    if (iserr(err)) return peret("KRTRHD");
    copy_matrix<int>(
        unit_from, std::span<int>(kriwk.iwork.data(), std::size_t(n)), krdiw,
        [&](std::span<int> v, int& r, int& c, std::string& e) { xr2i1b(unit_from, v, 1, r, c, kBlanks4, e); },
        [&](std::span<const int> v, int r, int c, std::string& e) { putiv(unit_to, header, v, 1, r, c, long_name, e); },
        "E 3 110", "E 3 120", d, err);
  } else {
    krarw(n, err);
    if (iserr(err)) return peret("KRTRHD");
    copy_matrix<float>(
        unit_from, std::span<float>(krrwk.rwork.data(), std::size_t(n)), krdrw,
        [&](std::span<float> v, int& r, int& c, std::string& e) { xr2r1b(unit_from, v, 1, r, c, kBlanks4, e); },
        [&](std::span<const float> v, int r, int c, std::string& e) { putrv(unit_to, header, v, 1, r, c, long_name, e); },
        "E 3 310", "E 3 320", d, err);
  }
}

void copy_strings(std::string_view header, int unit_to, const std::array<int, 7>& d, const std::string& long_name,
                  int unit_from, std::string& err) {
  const int count = d[0], len = d[1];
  if (len > kMaxString) {
    krto1("\\n \\%\\% This routine cannot handle strings of length %i.", "", len, err);
    if (!iserr(err)) krto1("\\n  [Maximum length is %i at present.]", "", kMaxString, err);
    if (iserr(err)) return peret("KRTRHD");
    return internal_error("E-Cannot handle strings of length " + std::to_string(len), "KRTRHD", err);
  }
  const int n = work_size(unit_from, header, count, err);
  if (n < 0 || !fits_file(unit_from, header, std::int64_t(count) * len, err)) return;
  kracw(n, err);
  if (iserr(err)) return peret("KRTRHD");
  std::span<std::string> v(krcwk.cwork.data(), std::size_t(n));
  int nread = 0;
  xmrcbd(unit_from, v, "DCWORK", kMaxString, 1, len, nread, kBlanks4, err);
  if (iserr(err)) peret("KRTRHD");
  const bool traced = iserr(err) || !file_eq(unit_from, nread, count, "E 3 520", "KRTRHD", err);
  if (!traced) putcv(unit_to, header, v, kMaxString, 1, count, len, long_name, err);
  end_copy(traced, krdcw, err);
}

void copy_real7(std::string_view header, int unit_to, const std::string& type, const std::string& storage,
                int ndim, const std::array<int, 7>& d, const std::string& long_name, int unit_from,
                std::string& err) {
  Dims7 counts{};
  counts.fill(1);
  for (int k = 0; k < std::min(ndim, 7); ++k) counts[std::size_t(k)] = d[std::size_t(k)];
  for (int x : counts)
    if (x < 0) return too_large(unit_from, header, err);
  // The writer is given the stored sizes as declared sizes. An array with a
  // zero dimension has no values: it is written from a work array of one
  // element, however large its other dimensions are.
  const Dims7 D = counts;
  const int n = work_size(unit_from, header, size_product(counts), err);
  if (n < 0) return;
  // Values stored "FULL" are all on the file; sparse ones need not be.
  if (storage == "FULL" && !fits_file(unit_from, header, size_product(counts) * 4, err)) return;
  LabelsIn L;
  L.reset(7);
  if (type == "RE") {
    rdhset(unit_from, counts, 1, L, 7, err);
    if (iserr(err)) return peret("KRTRHD");
    // Every name of the list is on the file (12 characters each).
    if (!fits_file(unit_from, header, std::int64_t(L.tpstel) * 12, err)) return;
    try {
      L.list.assign(std::size_t(std::max(L.tpstel, 1)), std::string(12, ' '));
    } catch (const std::bad_alloc&) {
      return alloc_failed(kStatNoMemory, "KRTRHD", err);
    }
    rdhseb(unit_from, counts, 1, L, 7, err);
    if (iserr(err)) return peret("KRTRHD");
  }
  if (storage != "FULL" && storage != "SPSE")
    return content_fault(unit_from, header, "E-Invalid STMETH: " + storage, "KRTRHD", err);
  const int mr = mmrl("mmrlr", err);
  if (iserr(err)) return peret("KRTRHD");
  std::vector<std::string> codes_list;
  LabelsOut out;
  if (type == "RE") {
    const std::size_t ac = std::size_t(std::clamp(L.acdim, 0, 7));
    out.flag_dim = L.flag_dim;
    out.acdim = L.acdim;
    out.coef_name = L.coef_name;
    out.flag_elements = L.flag_elements;
    out.set_names = std::span<const std::string>(L.set_names.data(), std::min(ac, L.set_names.size()));
    out.codes = std::string_view(L.codes).substr(0, std::min(ac, L.codes.size()));
    out.per_dim = std::span<const int>(L.per_dim.data(), std::min(ac, L.per_dim.size()));
    out.elad = std::span<const int>(L.first_elt.data(), std::min(ac, L.first_elt.size()));
    out.elements = L.list;
  }
  const LabelsOut* labels = type == "RE" ? &out : nullptr;

  // A sparse array is copied as its entries, never expanded in memory: its
  // entries are bounded by the bytes of the file, its declared sizes are
  // not. A copy stored "FULL" is written record by record from them.
  std::vector<int> pos;
  std::vector<float> val;
  int nent = 0;
  if (storage == "SPSE") {
    if (ha_sparse_switches.esh != 0) krto1(" [Reading sparse header \"%t\".]", header, 0, err);
    if (iserr(err)) return peret("KRTRHD");
    const std::int64_t values = size_product(counts);
    int nnz = 0;
    if (!read_sparse_head(unit_from, values, nnz, "RD7RS1", err)) return peret("KRTRHD");
    if (!fits_file(unit_from, header, std::int64_t(nnz) * 8, err)) return;
    if (!read_sparse_entries(unit_from, nnz, pos, val, nent, "RD7RS1", err)) return peret("KRTRHD");
    if (!sparse_positions_ok(pos, nent, values)) {
      content_fault(unit_from, header, "E-Have not used all NumNZThisHA values", "RD7RS1", err);
      return peret("KRTRHD");
    }
    // An array without values goes on through its one-element work array.
    if (values > 0) {
      put7re_entries(unit_to, header, counts, labels, long_name, mr, 1,
                     std::span<const int>(pos).first(std::size_t(nent)),
                     std::span<const float>(val).first(std::size_t(nent)), err);
      if (iserr(err) && labels == nullptr) peret("PUT7R ");
      if (iserr(err)) return peret("KRTRHD");
      return;
    }
  }
  krarw(n, err);
  if (iserr(err)) return peret("KRTRHD");
  std::span<float> v(krrwk.rwork.data(), std::size_t(n));
  bool traced = false;
  if (storage == "FULL") {
    Dims7 got{};
    rd7rb1(unit_from, kBlanks4, v, 1, got, err);
    if (iserr(err)) peret("KRTRHD");
    for (int k = 0; k < 7 && !iserr(err); ++k)
      file_eq(unit_from, got[std::size_t(k)], counts[std::size_t(k)], "E 3 510", "KRTRHD", err);
    traced = iserr(err);
  } else {
    // A sparse array without values: its one element is zero.
    std::fill(v.begin(), v.end(), 0.0f);
  }
  if (!iserr(err)) {
    Dims7 F{};
    F.fill(1);
    if (labels) put7re(unit_to, header, v, D, F, counts, labels, long_name, mr, 1, err);
    else put7r(unit_to, header, v, D, F, counts, long_name, mr, 1, err);
  }
  end_copy(traced, krdrw, err);
}

}  // namespace

void krtrhd(std::string_view header, int unit_from, int unit_to, std::string& err) {
  int found = 0;
  std::string text;
  psfil2(unit_from, header, 1, 1, found, text, err);
  if (iserr(err)) return peret("KRTRHD");
  std::string type, storage, long_name;
  std::array<int, 7> d{};
  d.fill(1);
  int ndim = 0;
  rdr2ha(unit_from, type, storage, 7, ndim, d, long_name, err);
  if (iserr(err)) return peret("KRTRHD");
  if (type == "2I" || type == "2R") {
    if (d[0] < 0 || d[1] < 0) return too_large(unit_from, header, err);
    copy_2d(header, unit_to, type, d, long_name, unit_from, err);
  } else if (type == "1C") {
    if (d[0] < 0 || d[1] < 1) return too_large(unit_from, header, err);
    copy_strings(header, unit_to, d, long_name, unit_from, err);
  } else if (type == "RL" || type == "RE") {
    copy_real7(header, unit_to, type, storage, ndim, d, long_name, unit_from, err);
  } else {
    return content_fault(unit_from, header, "E-unexpectedDTYPE", "KRTRHD", err);
  }
  if (iserr(err)) return;
}

}  // namespace header_array
