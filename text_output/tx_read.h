// Reading the values of arrays from text data files or the terminal, after
// their "how much data" information has been read.
#pragma once

#include <span>
#include <string>
#include <string_view>

#include "header_array/ha_common.h"
#include "services/kr_types.h"

namespace text_output {

using header_array::Dims7;

// Reads a real array of sizes n (the first rank count) into v from the
// 1-based position start, first index fastest; v.size() is the declared
// length. "col": each column read in turn; "row": each row in turn (each
// column or row starts on a new line, "r*v" repeats v r times); "sso": each
// row with a free-format read of comma- or blank-separated values. At the
// terminal each column or row is asked for. ok 0 when the values were not
// all read (the message is written; err is set only in a batch run).
// sepch is also taken as a separator by the free-format reads.
void r7rvtx(int unit, std::string_view dftopt, int rank, const Dims7& n, std::span<float> v, int start, char sepch,
            int& ok, std::string& err);

// Reads the block rows x cols at (row1, col1) of the integer matrix m
// (declared ld1 x ld2, column-major). flndim, flsz1 and flsz2 are what the
// file's "how much data" line gave: a vector on the file fills a column or
// a row of the block, a matrix is read by rows ("row", "sso") or columns
// ("col"). ok is set to 0 when a read fails and otherwise left as it came.
void r2iatx(int unit, int ld1, int ld2, kr::Vec1<int>& m, int row1, int col1, int rows, int cols, int flndim,
            int flsz1, int flsz2, std::string_view dftopt, int& ok, std::string& err);

// Reads number reals into a(start), a(start + stride), ... (1-based; a.size()
// is the declared length). style "kr": lines through the line reader, with
// comments, commas, "n*r" repeats, count checks and a marked report of a
// bad word (the terminal asks again; a file gives ok 0; a batch run sets
// "E-Unexpected input in non-recovery mode"); "ft": one free-format read
// of the file.
void krinra(int unit, std::string_view style, std::span<float> a, int start, int number, int stride, int& ok,
            std::string& err);

// One value word: "r" or "n*r" (n copies of r). ok 0 with msg and errpos
// (1-based in word) when it is neither.
void krctmr(std::string_view word, int& ok, int& count, float& value, std::string& msg, int& errpos,
            std::string& err);

}  // namespace text_output
