// Text and number conversions beyond the basic ones of strings.h: case
// swapping and case-blind comparison, digit tests, integer and real texts with
// their exact syntax rules, real numbers written into short fields, the
// argument text of an array element, and small searches over arrays and texts.
#pragma once

#include <array>
#include <string>
#include <string_view>

#include "services/kr_types.h"

namespace services {

// Case of one character swapped when it is a letter.
void chcs1(char in, char& out, std::string& err);
// chcs1 on every character of in, into the same positions of out (out must
// be at least as long as in).
void chcs(std::string_view in, std::string& out, std::string& err);
// eq 1 when a and b have the same length and agree without regard to case.
void iccheq(std::string_view a, std::string_view b, int& eq, std::string& err);
// iccheq on the two texts up to their significant lengths.
void icceq2(std::string_view a, std::string_view b, int& eq, std::string& err);
// Every character of text set to ch (ch must be one character).
void initch(std::string& text, std::string_view ch, std::string& err);
// Removes surrounding double quotes (the closing quote followed by blanks
// only); the text keeps its length.
void kromq(std::string& text, std::string& err);
// found 1 and where = start of the last occurrence of sub in text (occurrences
// may overlap); otherwise 0 and 0.
void krfplc(std::string_view text, std::string_view sub, int& found, int& where, std::string& err);

// Value of the n digits chars(1:n).
void krchti(std::string_view chars, int n, int& value, std::string& err);
// valid 1 and value when chars, up to its significant length, is all digits
// and the value lies within the integer range; otherwise valid 0 and value
// untouched.
void krctip(std::string_view chars, int& valid, int& value, std::string& err);
// As krctip with an optional leading "-".
void krctai(std::string_view chars, int& valid, int& value, std::string& err);
// is 1 when ch is a digit / a letter.
void krisdg(char ch, int& is, std::string& err);
void krislt(char ch, int& is, std::string& err);
// Looks value up in array(first .. first+n-1): found 1 and the lowest index,
// or 0 and 0.
void iarfd(int value, int size, const kr::Vec1<int>& array, int first, int n, int& found, int& index,
           std::string& err);
// Total of array(1..n).
void inttot(int size, int n, const kr::Vec1<int>& array, long long& total, std::string& err);

// Tests the syntax of a real number and reads it (single precision).
void krchtr(std::string_view chars, int& valid, float& value, std::string& err);
// A real with ndec decimals in the first chars.size()-1 positions of chars.
void rtoch(float value, int ndec, std::string& chars, std::string& err);

// Argument text "(a1,a2,...)" of an array element. For argument i (1..nargs)
// with element code elems[i-1]: 0 gives the name stnm(sets[i-1]) of the
// argument's index set; a negative code "%" and a running number; a positive
// code the element's name in double quotes when the set's names are known
// (stelst 'k'; the name is stel(elad(set) + code - 1)), else its digits.
// out keeps its length; nout is the position of the closing ")".
void krses2(int nargs, char sep, const std::array<int, 7>& sets, const std::array<int, 7>& elems,
            int nsets, const kr::Vec1<std::string>& stnm, const kr::Vec1<char>& stelst,
            const kr::Vec1<int>& elad, int nel, const kr::Vec1<std::string>& stel, std::string& out,
            int& nout, std::string& err);

}  // namespace services
