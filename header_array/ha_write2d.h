// Writers of character arrays and of integer and real matrices on Header
// Array files: the string-record and matrix-block layouts and the array
// writers that put a header and a descriptor in front of them. Every
// argument is checked before the header record is written, so a refused
// call leaves nothing on the file.
#pragma once

#include <span>
#include <string>
#include <string_view>

namespace header_array {

// String records of strings first .. first+n-1 of arr (element length
// elen), each cut to len characters; every record begins with `lead`.
void xmpwcb(int unit, std::span<const std::string> arr, int elen, int first, int n, int len, int max_rec,
            std::string_view lead, std::string& err);

// Matrix blocks: from a vector (element (i,j) at start + (j-1)*rows + i - 1).
void xw1i2b(int unit, std::span<const int> v, int start, int rows, int cols, int max_rec, std::string& err);
void xw1r2b(int unit, std::span<const float> v, int start, int rows, int cols, int max_rec, std::string& err);
// Matrix blocks: the block at (first row, first column) of a declared
// drows x dcols matrix held column-major in m.
void xw2i2b(int unit, std::span<const int> m, int drows, int dcols, int frow, int fcol, int rows, int cols,
            int max_rec, std::string& err);
void xw2r2b(int unit, std::span<const float> m, int drows, int dcols, int frow, int fcol, int rows, int cols,
            int max_rec, std::string& err);

// "1C": strings first .. first+n-1 of arr, each cut to len characters.
void putcv(int unit, std::string_view header, std::span<const std::string> arr, int elen, int first, int n, int len,
           std::string_view long_name, std::string& err);
// "2I"/"2R" from a vector.
void putiv(int unit, std::string_view header, std::span<const int> v, int start, int rows, int cols,
           std::string_view long_name, std::string& err);
void putrv(int unit, std::string_view header, std::span<const float> v, int start, int rows, int cols,
           std::string_view long_name, std::string& err);
// "2I"/"2R": a block of a declared matrix.
void putis(int unit, std::string_view header, std::span<const int> m, int drows, int dcols, int frow, int fcol,
           int rows, int cols, std::string_view long_name, std::string& err);
void putrs(int unit, std::string_view header, std::span<const float> m, int drows, int dcols, int frow, int fcol,
           int rows, int cols, std::string_view long_name, std::string& err);
void putim(int unit, std::string_view header, std::span<const int> m, int drows, int dcols, int rows, int cols,
           std::string_view long_name, std::string& err);
void putrm(int unit, std::string_view header, std::span<const float> m, int drows, int dcols, int rows, int cols,
           std::string_view long_name, std::string& err);
// "1C": one long string cut into pieces of `width` characters.
void putcsha(std::string_view text, int unit, std::string_view header, std::string_view long_name, int width,
             std::string& err);

// The argument checks of xmpwcb alone (check codes as there), for writers
// that check everything before their header record.
bool xmpwcb_fits(std::size_t declared, int elen, int first, int n, int len, int max_rec, std::string& err);

}  // namespace header_array
