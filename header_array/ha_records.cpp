// Record layout of a Header Array file
// ====================================
//
// Every record is framed by the record layer (services/fio.h): a 4-byte
// little-endian length before and after it. Integers and reals in records
// are 4 bytes, little-endian; texts are fixed width, blank-padded. Every
// record of an array except its header record begins with four blanks.
//
// An array is a header record, a descriptor record, for labelled real
// arrays ("RE") a label record and its name groups, then its values:
//
// Header record            (write_header_record; found by ps4bfs)
//   1-4    header, four characters, not all blank
//
// Descriptor record        (write_descriptor / read_descriptor)
//   1-4    four blanks
//   5-6    type: "1C" strings, "2I" integer matrix, "2R" real matrix,
//          "RL" real array of up to 7 dimensions, "RE" the same with labels
//   7-10   storage: "FULL", or "SPSE" (sparse, "RL" and "RE" only)
//   11-80  long name, 70 characters
//   81-84  NDIM
//   85-    NDIM sizes (1C: number of strings and their length)
//
// Counted group            (write_groups / read_groups, ha_common.cpp)
//   The values of "1C", "2I", "2R" and the element names and sparse
//   entries below come in groups of records, each record:
//   1-4    four blanks (the lead text)
//   5-8    records left in the group, this one included (a countdown)
//   9-12   number of items of the whole group
//   13-16  number of items in this record
//   17-    the items (strings at their length; for "2I"/"2R" blocks the
//          values, see ha_write2d.cpp)
//   A record holds exactly the items its head counts, nothing after them.
//
// Label record of "RE"     (write_labels / rdhse, ha_labels.cpp)
//   four blanks, the number of name groups that follow, the dimension
//   flag, ACDIM, the coefficient name (12), the element flag, ACDIM set
//   names (12 each), ACDIM status letters ("k", "e", "u"), ACDIM sizes,
//   the number of single element names and those names (12 each); then
//   one counted group of element names (12 each) per new "k" set.
//
// Full values of "RL"/"RE" (wr7rm / read_blocks, ha_blocks7.cpp)
//   First record: four blanks, records left, 7, the seven sizes. Then per
//   block two records: four blanks, records left and the 14 bounds (lo, hi
//   of each dimension, relative to the sizes); four blanks, records left
//   and the block's values, first index fastest, and nothing after them.
//   The blocks fill every position of the array once; the writer puts them
//   in the order of their positions, readers take any order.
//
// Sparse values            (write_sparse_head_record / read_sparse_head_record,
//                           then wr1irb / rd1irb, ha_sparse.cpp)
//   Head record: four blanks, NNZ, 4, 4 (bytes of an integer and of a
//   real), 80 blanks. Then one counted group of NNZ entries, each record
//   holding its positions (1-based, column-major, increasing) and then
//   its values.
#include "header_array/ha_records.h"

#include <algorithm>
#include <vector>

#include "header_array/ha_common.h"
#include "services/fio.h"

namespace header_array {

namespace fio = services::fio;

bool write_header_record(int unit, std::string_view header, std::string& err) {
  fio::RecWriter h;
  h.text(header);
  return write_rec(unit, h.b, err);
}

bool write_descriptor(int unit, std::string_view type, std::string_view storage, std::string_view long_name70,
                      std::span<const int> dims, std::string& err) {
  fio::RecWriter w;
  w.text(kBlanks4);
  w.text(type, 2);
  w.text(storage, 4);
  w.text(long_name70, 70);
  w.i32(int(dims.size()));
  for (int d : dims) w.i32(d);
  return write_rec(unit, w.b, err);
}

int read_descriptor(int unit, DescriptorRecord& d, std::span<int> dims) {
  std::vector<unsigned char> rec;
  int st = read_rec(unit, rec);
  if (st != 0) return st;
  fio::RecReader r(rec);
  d.lead = r.text(4);
  d.type = r.text(2);
  d.storage = r.text(4);
  d.long_name = r.text(70);
  d.ndim = r.i32();
  const int n = std::min<int>(d.ndim, int(dims.size()));
  for (int i = 0; i < n; ++i) dims[std::size_t(i)] = r.i32();
  return r.bad ? fio::kShortRecord : 0;
}

bool write_sparse_head_record(int unit, int nnz, std::string& err) {
  fio::RecWriter h;
  h.text(kBlanks4);
  h.i32(nnz);
  h.i32(4);
  h.i32(4);
  h.text("", 80);
  return write_rec(unit, h.b, err);
}

int read_sparse_head_record(int unit, int& nnz, int& int_bytes, int& real_bytes) {
  std::vector<unsigned char> rec;
  int st = read_rec(unit, rec);
  if (st != 0) return st;
  fio::RecReader r(rec);
  r.text(4);
  nnz = r.i32();
  int_bytes = r.i32();
  real_bytes = r.i32();
  r.text(80);
  return r.bad ? fio::kShortRecord : 0;
}

}  // namespace header_array
