// Answers and number lists: lines read by krinc2 turned into tested answers
// (a list of integers, one integer, an integer with a lower bound or within
// bounds, a one-letter choice). A bad answer is explained and asked for again
// in recovery mode; in a batch run it is an error.
#pragma once

#include <string>
#include <string_view>

#include "services/kr_types.h"

namespace services {

// Reads n integers into values(first), values(first + stride), ... of an
// array declared with `size` elements. style "kr": lines through krinc2 (the
// terminal or Stored-input file when unit is 0, a text file otherwise), with
// repeats "r*v", blanks, tabulation characters and commas between values;
// style "ft": a free-format read from the text file on unit. done is 1 when
// all n values were taken.
void krini2(int unit, std::string_view style, int size, kr::Vec1<int>& values, int first, int n, int stride,
            int& done, std::string& err);
// krini2 at the terminal (unit 0, style "kr"); the values must be taken.
void krinia(int size, kr::Vec1<int>& values, int first, int n, int stride, std::string& err);
// One integer at the terminal.
void krinnt(int& value, std::string& err);
// One integer at the terminal that must be at least minimum.
void krinim(int& value, int minimum, std::string& err);
// One integer at the terminal within [minimum, maximum].
void krbet(int minimum, int maximum, int& value, std::string& err);
// A one-letter answer that must be one of the characters of letters (either
// case); answer receives the letter as it stands in letters.
void ansck(char& answer, std::string_view letters, std::string& err);
// Splits text at commas into non-negative integers values(1..num); valid is
// 1 only when every piece is an integer.
void krpli(std::string_view text, int maxnum, int& num, kr::Vec1<int>& values, int& valid, std::string& err);

}  // namespace services
