// Vectors of integers, reals or fixed-width texts on the work files of this
// folder, as runs of blocked vector records (the work-file form of the Header
// Array library's blocked vectors, without a leading text). These take the
// tables' 1-based vectors.
#pragma once

#include <span>
#include <string>

#include "header_array/ha_vec1.h"
#include "services/kr_types.h"

namespace tables {

// The elements of a 1-based vector as a span, read-only or writable.
template <class T>
std::span<const T> cspan(const kr::Vec1<T>& v) {
  return std::span<const T>(v.data(), std::size_t(v.size()));
}
template <class T>
std::span<T> mspan(kr::Vec1<T>& v) {
  return std::span<T>(v.data(), std::size_t(v.size()));
}

// Writes elements start..start+count-1 of v; maxrec bounds the record
// (elements per record: maxrec - 3, texts (maxrec - 3) / width).
inline void wr1i1(int unit, const kr::Vec1<int>& v, int start, int count, int maxrec, std::string& err) {
  header_array::wr1i1(unit, cspan(v), start, count, maxrec, err);
}
inline void wr1r1(int unit, const kr::Vec1<float>& v, int start, int count, int maxrec, std::string& err) {
  header_array::wr1r1(unit, cspan(v), start, count, maxrec, err);
}
inline void wr1c1(int unit, const kr::Vec1<std::string>& v, int width, int start, int count, int maxrec,
                  std::string& err) {
  header_array::wr1c1(unit, cspan(v), width, start, count, maxrec, err);
}
// Reads one vector into v from start on; total receives its length on file.
inline void rd1i1(int unit, kr::Vec1<int>& v, int start, int& total, std::string& err) {
  header_array::rd1i1(unit, mspan(v), start, total, err);
}
inline void rd1r1(int unit, kr::Vec1<float>& v, int start, int& total, std::string& err) {
  header_array::rd1r1(unit, mspan(v), start, total, err);
}
inline void rd1c1(int unit, kr::Vec1<std::string>& v, int width, int start, int& total, std::string& err) {
  header_array::rd1c1(unit, mspan(v), width, start, total, err);
}

}  // namespace tables
