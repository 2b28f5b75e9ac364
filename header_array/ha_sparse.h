// Sparse storage of real arrays ("SPSE": a head record and a countdown
// group of index records listing the non-zero values with their positions)
// and the one-line echo of an array read or written.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "header_array/ha_common.h"

namespace header_array {

// The number of non-zero values of p[0..n-1] (a NaN counts as non-zero, -0
// as zero).
std::int64_t count_nonzero(const float* p, std::int64_t n);
// Writes the sparse head record and the index records of the non-zero
// values of the block (first indices F, counts d) of a (declared extents D);
// nnz is the number of non-zero values counted by the caller, checked
// before anything is written.
void wr7rsp(int unit, const Dims7& D, std::span<const float> a, const Dims7& F, const Dims7& d, int nnz,
            std::string& err);
// wr7rsp for a block inside the array whose count nnz is known to be
// exact: the values are picked from the block as the records are written.
void write_sparse_block(int unit, const Dims7& D, std::span<const float> a, const Dims7& F, const Dims7& d, int nnz,
                        std::string& err);
// Writes the sparse head record and the index records of the entries
// (positions and non-zero values); traceback under name.
void write_sparse(int unit, std::span<const int> pos, std::span<const float> val, std::string_view name,
                  std::string& err);
// Writes entries first .. first+n-1 of the position and value vectors as
// index records.
void wr1irb(int unit, std::span<const int> pos, std::span<const float> val, int first, int n, std::string& err);
// Reads the sparse head record and the index records into the block; every
// value of the block is set.
void rd7rsp(int unit, const Dims7& D, std::span<float> a, const Dims7& F, const Dims7& d, std::string& err);
// Reads one group of index records into the vectors from entry `first`; n is
// the expected number on entry and the number on the file on return. Each
// record must hold exactly the entries its count gives: a shorter one is a
// read failure, a longer one a fault of the file ("E-Have not used all
// NumNZThisHA values", header_array::content_fault), as is a head whose
// counts fail their checks (read_groups).
void rd1irb(int unit, std::span<int> pos, std::span<float> val, int first, int& n, std::string& err);
// Reads a sparse head record and checks its sizes of integers and reals;
// NNZ must lie within 0 .. values (the number of values of the array)
// before anything is allocated from it. False with err set on failure.
bool read_sparse_head(int unit, std::int64_t values, int& nnz, std::string_view name, std::string& err);
// Takes work vectors of max(nnz, 1) entries and reads the index records into
// them; n gets the number of entries on the file. False with err set.
bool read_sparse_entries(int unit, int nnz, std::vector<int>& pos, std::vector<float>& val, int& n,
                         std::string_view name, std::string& err);
// The first n positions are strictly increasing within 1 .. values.
bool sparse_positions_ok(std::span<const int> pos, int n, std::int64_t values);
// The echo line "(Read ..." / "(Written ..." of a real ("r") or integer ("i")
// array; nothing when the echo setting is "off".
void rprwhs(std::string_view action, std::string_view vtype, int ndim, std::span<const int> dims, int header_flag,
            std::string_view header, int max_line, std::string& err);

}  // namespace header_array
