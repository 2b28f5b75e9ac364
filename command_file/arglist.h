// Bracketed argument lists such as (COM,"r1"): set names and quoted element
// names, read line by line (or word by word from a Command-file statement).
#pragma once

#include <string>
#include <string_view>

#include "services/kr_types.h"

namespace command_file {

// A parsed argument list and where its reading stands. Per argument a set
// number (0 for an element, the negated set number for an element followed
// by ":" and a set) and an element name (blank for a set).
struct ArgList {
  explicit ArgList(int max)
      : maxargs(max), sets(std::size_t(max), 0), elements(std::size_t(max), std::string(12, ' ')) {}
  int maxargs;
  int nargs = 0;
  kr::Vec1<int> sets;
  kr::Vec1<std::string> elements;
  int state = 1;  // 1 expecting "(", 2 an item, 3 "," or ")", 4 ":" after an element
  bool colon = false;
  int goon = 1, valid = 1, endfound = 0, endpos = 0;
};

// The line shown under a faulty input line: "?" under column col, every
// tabulation character of the line kept so that the "?" lines up.
std::string marker_line(std::string_view line, int col);

// Reads one line of an argument list: action 's' starts a list that may go
// on, 'w' takes a whole list, 'c' continues one. Faults are shown (the line,
// "?" under the word, the message) and reported through goon and valid.
void clas(char action, std::string_view line, const kr::Vec1<std::string>& setnames, int nsets, int elements_ok,
          int elem_with_set, ArgList& a, std::string& err);

}  // namespace command_file
