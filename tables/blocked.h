// Vectors of integers, reals or fixed-width texts on the work files of this
// folder, as runs of records: each record holds the records still to come
// (this one included), the vector's total, the count in this record, and
// that many elements.
#pragma once

#include <string>
#include <string_view>

#include "services/kr_types.h"

namespace tables {

// Writes elements start..start+count-1 of v; maxrec bounds the record
// (elements per record: maxrec - 3, texts (maxrec - 3) / width).
void wr1i1(int unit, const kr::Vec1<int>& v, int start, int count, int maxrec, std::string& err);
void wr1r1(int unit, const kr::Vec1<float>& v, int start, int count, int maxrec, std::string& err);
void wr1c1(int unit, const kr::Vec1<std::string>& v, int width, int start, int count, int maxrec,
           std::string& err);
// Reads one vector into v from start on; total receives its length on file.
void rd1i1(int unit, kr::Vec1<int>& v, int start, int& total, std::string& err);
void rd1r1(int unit, kr::Vec1<float>& v, int start, int& total, std::string& err);
void rd1c1(int unit, kr::Vec1<std::string>& v, int width, int start, int& total, std::string& err);

}  // namespace tables
