// Reading real arrays at a header, whole into a vector or into a block of a
// seven-dimensional array, in any real layout ("2R", "RL", "RE"; "FULL" or
// "SPSE").
#include <algorithm>
#include <array>
#include <climits>
#include <new>
#include <vector>

#include "header_array/ha_blocks7.h"
#include "header_array/ha_find.h"
#include "header_array/ha_get.h"
#include "header_array/ha_put7.h"
#include "header_array/ha_read2d.h"
#include "header_array/ha_sizes.h"
#include "header_array/ha_sparse.h"
#include "services/errors.h"
#include "services/message.h"

namespace header_array {

using namespace services;

namespace {

int clamp(std::int64_t v) { return int(std::min<std::int64_t>(std::max<std::int64_t>(v, INT_MIN), INT_MAX)); }

// The message of a type that is not real: the file holds another kind of
// array at the header.
bool wrong_type(int unit, std::string_view type, std::string_view header, std::string_view other,
                std::string_view error, std::string_view name, std::string& err) {
  std::string msg = type == "2I" ? "\\n Expected real data, found integer data"
                    : type == "1C" ? "\\n Expected real data, found character data"
                                   : std::string(other);
  krto(msg, err);
  if (!iserr(err)) krto1("  at header '%s'.", header, 0, err);
  if (iserr(err)) return peret(name), false;
  content_fault(unit, header, error, name, err);
  return false;
}

void sparse_echo(std::string_view header, std::string& err) {
  if (ha_sparse_switches.esh != 0) krto1(" [Reading sparse header \"%t\".]", header, 0, err);
}

}  // namespace

// Rebuilds a full array from values and their positions: the head gives the number of entries, the
// entries come in as two lists, the target range is set to zero and the values are put in place.
// The product of counts is both the length of that range and the upper limit for a position.
void rd7rs1(int unit, std::span<float> v, const Dims7& counts, int start, Dims7& out, std::string& err) {
  const std::int64_t values = size_product(counts);
  int nnz = 0;
  if (!read_sparse_head(unit, values, nnz, "RD7RS1", err)) return;
  out = counts;
  const std::int64_t size = std::int64_t(v.size());
  // start counts from 1. A 2 x 3 array from start 5 needs 6 + 5 - 1 = 10 elements in v, and the
  // entries are not read if v is shorter.
  if (start < 1 || values + start - 1 > size) {
    report_no_room(start, counts, size, err);
    if (iserr(err)) return peret("RD7RS1");
    return plain_err("RD7RS1", "E-Not enough room in array", err);
  }
  std::vector<int> pos;
  std::vector<float> val;
  int n = 0;
  if (!read_sparse_entries(unit, nnz, pos, val, n, "RD7RS1", err)) return;
  // The whole range is cleared because elements without an entry are zero and v may hold old
  // values.
  for (std::int64_t p = start; p <= values + start - 1; ++p) v[std::size_t(p - 1)] = 0.0f;
  // Positions must be strictly increasing within 1 .. the number of values.
  if (!sparse_positions_ok(pos, n, values))
    return content_fault(unit, {}, "E-Have not used all NumNZThisHA values", "RD7RS1", err);
  // Both start and the position count from 1, hence the 2: start 5 and position 1 give index 4,
  // the fifth element. The position test has to come first because pos is used here as an index
  // without a further check.
  for (int k = 0; k < n; ++k) v[std::size_t(std::int64_t(start) - 2 + pos[std::size_t(k)])] = val[std::size_t(k)];
}

// First half of a read: it stops after the descriptor and, for "RE", the label record, leaving the
// unit at what grvdeb reads next. The caller can use counts to make room between the two calls.
void grvdet(int unit, std::string_view header, Dims7& counts, int nconsider, std::string& long_name, LabelsIn& L,
            int store, std::string& type, std::string& storage, std::string& err) {
  (void)nconsider;
  if (!find_at_header(unit, header, 1, "GRVDET", err)) return;
  std::array<int, 7> d{};
  int ndim = 0;
  rdr2ha(unit, type, storage, 7, ndim, d, long_name, err);
  if (iserr(err)) return peret("GRVDET");
  if (type != "2R" && type != "RL" && type != "RE") {
    wrong_type(unit, type, header, "\\n Unexpected data type", "E--UNEXPECTED DATA TYPE", "GRVDET", err);
    return;
  }
  // Dimensions the descriptor does not give count as 1, so a 2 x 3 x 4 array becomes 2, 3, 4, 1,
  // 1, 1, 1 and a product over all seven stays right.
  counts.fill(1);
  if (storage == "FULL" && type == "2R") {
    counts[0] = d[0];
    counts[1] = d[1];
    tstlei(0, d[0], "E 3 340", err);
    if (!iserr(err)) tstlei(0, d[1], "E 3 350", err);
  } else if (storage == "FULL" || (storage == "SPSE" && type != "2R")) {
    for (int k = 0; k < ndim && !iserr(err); ++k) {
      counts[std::size_t(k)] = d[std::size_t(k)];
      tstlei(0, d[std::size_t(k)], storage == "FULL" ? "E 3 360" : "E 3 370", err);
    }
  } else {
    return content_fault(unit, header, "E-UNEXPECTED STORAGE METHOD: " + storage, "GRVDET", err);
  }
  if (iserr(err)) return peretm("GRVDET", err);
  // Done for each real type, so that set names and codes of an earlier array do not remain in L
  // when this one has none.
  L.reset(7);
  if (type == "RE") {
    rdhset(unit, counts, store, L, 7, err);
    if (iserr(err)) return peret("GRVDET");
  }
}

// Second half: counts, type, storage, store and L must be those of the grvdet call, with the unit
// not moved in between, because the descriptor is not read again.
void grvdeb(int unit, std::string_view header, std::span<float> v, std::string_view vname, int start,
            const Dims7& counts, int nconsider, LabelsIn& L, int store, std::string_view type,
            std::string_view storage, int echo, std::string& err) {
  const int n = std::clamp(nconsider, 0, 7);
  // Last place needed in v, from the first n counts: 2 x 3 x 4 with nconsider 3 and start 10 gives
  // 24 + 10 - 1 = 33.
  const std::int64_t last = size_product(std::span<const int>(counts.data(), std::size_t(n))) + start - 1;
  incpar(clamp(last), clamp(std::int64_t(v.size())), vname, err);
  if (iserr(err)) return peret("GRVDEB");
  // The name groups stand between the label record and the data. They have to be read or skipped
  // even when store is 0, or the data reader would begin on them.
  if (type == "RE") {
    rdhseb(unit, counts, store, L, 7, err);
    if (iserr(err)) return peret("GRVDEB");
  }
  Dims7 got{};
  if (storage == "FULL") {
    if (type == "2R") {
      int rows = 0, cols = 0;
      xr2r1b(unit, v, start, rows, cols, kBlanks4, err);
      if (iserr(err)) return peret("GRVDEB");
      if (!file_eq(unit, rows, counts[0], "E 3 510", "GRVDEB", err) ||
          !file_eq(unit, cols, counts[1], "E 3 520", "GRVDEB", err))
        return;
    } else if (type == "RE" || type == "RL") {
      rd7rb1(unit, kBlanks4, v, start, got, err);
      if (iserr(err)) return peret("GRVDEB");
      for (int k = 0; k < n; ++k)
        if (!file_eq(unit, got[std::size_t(k)], counts[std::size_t(k)], "E 3 510", "GRVDEB", err)) return;
    } else {
      return internal_error("E-Unexpected DTYPE", "GRVDEB", err);
    }
  } else {
    if (type != "RE" && type != "RL") return internal_error("E-Unexpected STMETH: " + std::string(storage), "GRVDEB", err);
    sparse_echo(header, err);
    if (iserr(err)) return peret("GRVDEB");
    rd7rs1(unit, v, counts, start, got, err);
    if (iserr(err)) return peret("GRVDEB");
  }
  if (echo != 0 && !special_header(header)) {
    rprwhs("r", "r", type == "2R" ? 2 : n, counts, 1, header, 78, err);
    if (iserr(err)) return peret("GRVDEB");
  }
}

// Both steps get the same L and store 1, so the label record and the names end up together in L.
// The second step is skipped once the first has failed, as type and storage may then be unset.
void grvade(int unit, std::string_view header, std::span<float> v, std::string_view vname, int start, Dims7& counts,
            int nconsider, std::string& long_name, LabelsIn& L, int echo, std::string& err) {
  std::string type, storage;
  grvdet(unit, header, counts, nconsider, long_name, L, 1, type, storage, err);
  if (!iserr(err)) grvdeb(unit, header, v, vname, start, counts, nconsider, L, 1, type, storage, echo, err);
  if (iserr(err)) return peret("GRVADE");
}

// own is thrown away, yet the same object must go to both steps: with store 0 grvdet puts the
// number of name groups in it and grvdeb skips that many.
void gtrvad(int unit, std::string_view header, std::span<float> v, std::string_view vname, int start, Dims7& counts,
            int nconsider, std::string& long_name, int echo, std::string& err) {
  LabelsIn own;
  std::string type, storage;
  grvdet(unit, header, counts, nconsider, long_name, own, 0, type, storage, err);
  if (!iserr(err)) grvdeb(unit, header, v, vname, start, counts, nconsider, own, 0, type, storage, echo, err);
  if (iserr(err)) return peret("GTRVAD");
}

void fgr7ce(int unit, std::string_view header, std::span<float> a, const Dims7& D, const Dims7& F, const Dims7& E,
            int echo, std::string& long_name, int store, LabelsIn& L, std::span<float> work, int wstart,
            std::string& err) {
  fgr7ce(unit, header, a, D, F, E, echo, long_name, store, L, [work](std::int64_t, std::string&) { return work; },
         wstart, err);
}

// When the stored shape equals E the data is normally read straight into the block; otherwise it
// goes to the work vector and is copied from there. The block is tested against E and D before a
// label or data record is read.
void fgr7ce(int unit, std::string_view header, std::span<float> a, const Dims7& D, const Dims7& F, const Dims7& E,
            int echo, std::string& long_name, int store, LabelsIn& L, const WorkFor& work_for, int wstart,
            std::string& err) {
  // Later index arithmetic relies on a holding all of D, because the block is tested against D and
  // not against a.
  const std::int64_t dsize = size_product(D);
  if (dsize < 0 || dsize > std::int64_t(a.size())) return internal_error("E-Array smaller than its sizes", "FGR7CE", err);
  if (!find_at_header(unit, header, 1, "FGR7CE", err)) return;
  std::string type, storage;
  std::array<int, 7> d{};
  int ndim = 0;
  rdr2ha(unit, type, storage, 7, ndim, d, long_name, err);
  if (iserr(err)) return peret("FGR7CE");
  if (type == "2R") {
    if (ndim != 2) return content_fault(unit, header, "E-Expected NSUM=2", "FGR7CE", err);
    ndim = 7;
    // A matrix is treated from here on as rows x columns x 1 x 1 x 1 x 1 x 1, so the shape
    // comparison needs no case of its own for it.
    for (int k = 2; k < 7; ++k) d[std::size_t(k)] = 1;
  }
  if ((type != "RL" && type != "2R" && type != "RE") || (storage != "FULL" && storage != "SPSE")) {
    wrong_type(unit, type, header, "\\n Unexpected data type and storage method",
               "E-Unexpected data type and storage method", "FGR7CE", err);
    return;
  }
  // A "2R" matrix is only ever stored "FULL"; refuse anything else rather
  // than leave the array unread.
  if (type == "2R" && storage != "FULL")
    return content_fault(unit, header, "E-UNEXPECTED STORAGE METHOD: " + storage, "FGR7CE", err);
  if (ndim != 7) return content_fault(unit, header, "E-Not implemented", "FGR7CE", err);
  Dims7 stored = d;
  for (int x : stored)
    if (x < 0) return plain_err("FGR7CE", "E-Unexpected amount of data", err);
  int match = 0, exact = 0;
  Dims7 found = stored;
  krchmd(E, 7, found, match, exact, err);
  if (iserr(err)) return peret("FGR7CE");
  // Sizes of 0 and 1 both drop out of the comparison, but they are not the
  // same amount of data: the stored values must fill the expected block.
  if (match == 0 || size_product(E) != size_product(stored)) {
    krto1(" Amount of data at header '%s' is not as expected.", header, 0, err);
    if (iserr(err)) return peret("FGR7CE");
    return plain_err("FGR7CE", "E-Unexpected amount of data", err);
  }
  bool same = exact == 1;
  // The direct matrix reader gets only the first D[0] x D[1] elements of a. A block that starts
  // at, say, index 2 of the third dimension lies beyond them and must go through the work vector
  // even if the shapes are equal.
  if (type == "2R")
    for (int k = 2; k < 7; ++k) same = same && F[std::size_t(k)] == 1;
  for (int k = 0; k < 7; ++k) {
    // The last index used in each dimension must lie within D: first index 3 with 4 elements ends
    // at 6, too far for an extent of 5.
    if (F[std::size_t(k)] < 1 || std::int64_t(F[std::size_t(k)]) + E[std::size_t(k)] - 1 > D[std::size_t(k)]) {
      krto1("\\n  ** Unable to read array with header '%s'.", header, 0, err);
      if (!iserr(err)) krto1(" because insufficient memory has been allocated %s", "to read this array.", 0, err);
      if (iserr(err)) return peret("FGR7CE");
      return plain_err("FGR7CE", "E-INSUFFICIENT MEMORY TO READ DATA", err);
    }
  }
  L.reset(7);
  if (type == "RE") {
    rdhase(unit, stored, store, L, 7, err);
    if (iserr(err)) return peret("FGR7CE");
  }
  const std::int64_t count = size_product(E);
  std::span<float> work;
  if (!same) {
    // The need counts from the beginning of the vector, not from wstart: 24 values from place 5
    // ask for 28 elements.
    work = work_for(count + wstart - 1, err);
    if (iserr(err)) return peret("FGR7CE");
  }
  // Sparse data is left out because rd7rs1 makes its own room test.
  if (storage == "FULL" && !same && count + wstart - 1 > std::int64_t(work.size())) {
    krto("\\n Must increase dimension of WORK array.", err);
    if (iserr(err)) return peret("FGR7CE");
    return plain_err("FGR7CE", "E-DWORK too small", err);
  }
  Dims7 got{};
  if (storage == "FULL" && type != "2R") {
    if (same) rd7rm(unit, "seq", kBlanks4, 0, D, a, F, got, err);
    else rd7rb1(unit, kBlanks4, work, wstart, got, err);
    if (iserr(err)) return peret("FGR7CE");
    if (got != stored) return content_fault(unit, header, "E-Size mismatch", "FGR7CE", err);
  } else if (storage == "SPSE") {
    sparse_echo(header, err);
    if (iserr(err)) return peret("FGR7CE");
    if (same) rd7rsp(unit, D, a, F, stored, err);
    else rd7rs1(unit, work, stored, wstart, got, err);
    if (iserr(err)) return peret("FGR7CE");
  } else {
    int rows = 0, cols = 0;
    if (same) xr2r2b(unit, a.first(std::size_t(std::int64_t(D[0]) * D[1])), D[0], D[1], F[0], F[1], rows, cols, kBlanks4, err);
    else xr2r1b(unit, work, wstart, rows, cols, kBlanks4, err);
    if (iserr(err)) return peret("FGR7CE");
    if (rows != stored[0] || cols != stored[1]) return content_fault(unit, header, "E-Size mismatch", "FGR7CE", err);
  }
  if (!same) {
    // The work vector in stored order into the block, first index fastest.
    std::int64_t w = wstart - 1;
    // Dimensions of size 1 do not change the order of the values, so 3 x 1 x 4 stored and 3 x 4 x
    // 1 expected hold the same sequence, and one running index is enough.
    each_in_block(D, F, E, [&](std::int64_t off) { a[std::size_t(off)] = work[std::size_t(w++)]; });
  }
  if (echo != 0) {
    rprwhs("r", "r", 7, stored, 1, header, 78, err);
    if (iserr(err)) return peret("FGR7CE");
  }
}

// With store 0 the names are skipped, and own only carries the number of groups to skip.
void fgtr7c(int unit, std::string_view header, std::span<float> a, const Dims7& D, const Dims7& F, const Dims7& E,
            int echo, std::string& long_name, std::span<float> work, int wstart, std::string& err) {
  LabelsIn own;
  fgr7ce(unit, header, a, D, F, E, echo, long_name, 0, own, work, wstart, err);
  if (iserr(err)) return peret("FGTR7C");
}

}  // namespace header_array
