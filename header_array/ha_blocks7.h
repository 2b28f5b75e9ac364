// Real arrays of up to seven dimensions in record blocks, on sequential
// files (with a leading text before every record) and on direct-access
// files (at known record numbers).
#pragma once

#include <span>
#include <string>
#include <string_view>

#include "header_array/ha_common.h"

namespace header_array {

// Writes the block of counts d at first indices F of the array a (declared
// extents D, column-major). access "seq" or "dir"; rec is the first record
// number on a direct-access file.
void wr7rm(int unit, std::string_view access, std::string_view lead, int rec, const Dims7& D, std::span<const float> a,
           const Dims7& F, const Dims7& d, int max_rec, std::string& err);
// Writes a whole array of counts d on a sequential file in the records wr7rm
// writes for it, from its entries: positions (1-based, column-major,
// strictly increasing) and values; every other value is zero. Only one
// record's values are held at a time, however large the array.
void wr7rm_entries(int unit, std::string_view lead, const Dims7& d, std::span<const int> pos,
                   std::span<const float> val, int max_rec, std::string& err);
// Reads an array into the block at first indices F of a (declared extents
// D); d receives the stored counts. The records must be as the counts give
// them: a count, bound or record length (on a sequential file) that is not,
// or blocks that fill a place twice or leave one unfilled, are faults of the
// file (content_fault).
void rd7rm(int unit, std::string_view access, std::string_view lead, int rec, const Dims7& D, std::span<float> a,
           const Dims7& F, Dims7& d, std::string& err);
// Reads an array from a sequential file into the vector v from position S
// (column-major over the stored counts d).
void rd7rb1(int unit, std::string_view lead, std::span<float> v, int S, Dims7& d, std::string& err);

}  // namespace header_array
