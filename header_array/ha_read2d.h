// Block readers of the data records of "FULL" two-dimensional and character
// arrays. Every record's counters are checked against the others and
// against the caller's room before any value is stored; nothing is ever
// stored outside the caller's vector or matrix. The counters are the file's:
// a check that fails, a record holding more than its counters give
// (kLongerRecord) and matrix blocks that fill a place twice (kBadBlocks) are
// faults of the file, reported with content_fault.
#pragma once

#include <span>
#include <string>
#include <string_view>

namespace header_array {

// Matrix-block records into a vector from `start` (element (i, j) at
// start - 1 + (j-1)*rows + i); rows and columns as stored are returned.
void xr2i1b(int unit, std::span<int> v, int start, int& rows, int& cols, std::string_view lead, std::string& err);
void xr2r1b(int unit, std::span<float> v, int start, int& rows, int& cols, std::string_view lead, std::string& err);
// Matrix-block records into a declared drows x dcols matrix (column-major)
// with element (1,1) at (frow, fcol).
void xr2i2b(int unit, std::span<int> m, int drows, int dcols, int frow, int fcol, int& rows, int& cols,
            std::string_view lead, std::string& err);
void xr2r2b(int unit, std::span<float> m, int drows, int dcols, int frow, int fcol, int& rows, int& cols,
            std::string_view lead, std::string& err);
// String records into elements start, start+1, ... of v (element length
// elen): the first `len` characters of each element receive a string; n is
// the number of strings of the array. vname names v in the room report;
// read_status, when given, receives the status of a read that failed.
void xmrcbd(int unit, std::span<std::string> v, std::string_view vname, int elen, int start, int len, int& n,
            std::string_view lead, std::string& err, int* read_status = nullptr);

}  // namespace header_array
