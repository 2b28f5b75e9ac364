// Component numbers of coefficients and variables over sets, and their
// argument texts for messages and listings.
#pragma once

#include <span>
#include <string>
#include <string_view>

namespace text_output {

// The element number of each argument (elem[0..narg-1]) of component cmpno
// (from 1, the first argument fastest) over sets of sizes setsz[0..narg-1].
void krcnta(int cmpno, int narg, std::span<const int> setsz, std::span<int> elem, std::string& err);

// The argument text of one component: element names (in double quotes when
// quote is not 0) where the set's kind letter (stelst, per set from 1) is
// "k", element numbers otherwise, separated by sep, between brackets for two
// or more arguments; "1" for none. text keeps its size (its capacity); len
// gets the length used. Element name e of set s is stel[elad[s-1] + e - 2].
void kratc2(int narg, int maxarg, std::span<const int> elem, std::span<const int> aset, std::string_view stelst,
            std::span<const int> elad, std::span<const std::string> stel, std::string_view sep, int quote,
            std::string& text, int& len, std::string& err);

// "(" names[nameix[first+i-2]-1] for i = 1..narg, separated by sep[0], ")":
// a list of names such as set names. text keeps its size.
void kragst(int narg, std::span<const int> nameix, int first, std::span<const std::string> names,
            std::string_view sep, std::string& text, int& len, std::string& err);

// The variables' table as krcta2 reads it (variables numbered from 1): the
// names, the argument counts, and the set numbers of all arguments of all
// variables one after the other.
struct VariableTable {
  std::span<const std::string> names;
  std::span<const int> nargs;
  std::span<const int> asets;
};

// The Set table columns that argument texts need (sets numbered from 1).
struct SetColumns {
  std::string_view stelst;
  std::span<const int> ssz;
  std::span<const int> elad;
  std::span<const std::string> stel;
};

// Component cmpno of variable vcno as "NAME(args)". out keeps its size
// (pieces that do not fit are cut); outlen gets the length written.
void krcta2(int vcno, int cmpno, int nvc, const VariableTable& vars, const SetColumns& sets, std::string_view sep,
            int quote, std::string& out, int& outlen, std::string& err);

}  // namespace text_output
