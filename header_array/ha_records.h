// The fixed records of a Header Array file, each writer beside its reader.
// The whole record layout of the file is described at the top of
// ha_records.cpp.
#pragma once

#include <span>
#include <string>
#include <string_view>

namespace header_array {

// The header record: the four characters of the header.
bool write_header_record(int unit, std::string_view header, std::string& err);

// The descriptor record: four blanks, type (2), storage (4), long name (70),
// NDIM and NDIM sizes.
bool write_descriptor(int unit, std::string_view type, std::string_view storage, std::string_view long_name70,
                      std::span<const int> dims, std::string& err);
struct DescriptorRecord {
  std::string lead, type, storage, long_name;
  int ndim = 0;
};
// Reads the next record as a descriptor: the first min(ndim, dims.size())
// sizes go into dims. The read status (0, -1, or a failure; a record too
// short for its fields is services::fio::kShortRecord).
int read_descriptor(int unit, DescriptorRecord& d, std::span<int> dims);

// The head record of a sparse array: four blanks, NNZ, the bytes of an
// integer and of a real (4 and 4), 80 blanks.
bool write_sparse_head_record(int unit, int nnz, std::string& err);
// Reads it: the read status as read_descriptor.
int read_sparse_head_record(int unit, int& nnz, int& int_bytes, int& real_bytes);

}  // namespace header_array
