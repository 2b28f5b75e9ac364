// Blocked one-dimensional arrays: a vector of integers, reals or fixed-length
// strings written as a run of bounded records, each carrying the countdown
// of records left, the total and the count in the record. The work-file
// variant has no leading text; the "b" variant puts the caller's leading
// text (four blanks on Header Array files) in front of every record. A
// reader takes the counts of a record's head as the file's (read_groups): a
// check that fails, or a record holding more than its count of elements,
// is a fault of the file.
#pragma once

#include <span>
#include <string>
#include <string_view>

namespace header_array {

// Work-file variant.
void wr1i1(int unit, std::span<const int> v, int start, int count, int max_rec, std::string& err);
void wr1r1(int unit, std::span<const float> v, int start, int count, int max_rec, std::string& err);
void wr1c1(int unit, std::span<const std::string> v, int elen, int start, int count, int max_rec, std::string& err);
void rd1i1(int unit, std::span<int> v, int start, int& total, std::string& err);
void rd1r1(int unit, std::span<float> v, int start, int& total, std::string& err);
void rd1c1(int unit, std::span<std::string> v, int elen, int start, int& total, std::string& err);

// Leading-text variant.
void wr1i1b(int unit, std::span<const int> v, int start, int count, int max_rec, std::string_view lead,
            std::string& err);
void wr1r1b(int unit, std::span<const float> v, int start, int count, int max_rec, std::string_view lead,
            std::string& err);
void wr1c1b(int unit, std::span<const std::string> v, int elen, int start, int count, int max_rec,
            std::string_view lead, std::string& err);
void rd1i1b(int unit, std::span<int> v, int start, int& total, std::string_view lead, std::string& err);
// Readers that report a vector too small under the given size name.
void r1i1bd(int unit, std::span<int> v, std::string_view size_name, int start, int& total, std::string_view lead,
            std::string& err);
void r1r1bd(int unit, std::span<float> v, std::string_view size_name, int start, int& total, std::string_view lead,
            std::string& err);
void r1c1bd(int unit, std::span<std::string> v, int elen, std::string_view size_name, int start, int& total,
            std::string_view lead, std::string& err);

}  // namespace header_array
