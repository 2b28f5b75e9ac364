// Printing lists of component numbers compactly: runs of consecutive numbers
// folded, lines wrapped at a width. The list printer prints a stored list at
// once ("1 - 4, 7, 9, 10"); the streaming printer takes increasing numbers
// one at a time ("1-4, 7, 9-10").
#pragma once

#include <string>

#include "services/kr_types.h"

namespace command_file {

// Prints list(position + 1) .. list(position + count) on `unit` (0: the
// terminal), each line led by one blank; width at most 200.
void prcmp(int unit, const kr::Vec1<int>& list, int count, int position, int width, std::string& err);
// Fills one line from list(position + 1) on; used receives the characters
// used and placed the number of entries placed.
void prcmpc(const kr::Vec1<int>& list, int count, int position, int width, std::string& line, int& used, int& placed,
            std::string& err);
// Places the run list(first) .. list(last) of consecutive numbers: one or
// two numbers one by one, a longer run as "M - N" or not at all.
void prseqc(const kr::Vec1<int>& list, int first, int last, int& room, int width, std::string& line, int& placed,
            int& fitted, std::string& err);
// Places "M - N" (after ", " when the line is not empty), or ends the line
// with "," when it does not fit.
void prdshc(int first, int last, int width, int& room, std::string& line, int& fitted, std::string& err);
// Places one number, after ", " when sep is 1 and the line is not empty.
void prnumc(int number, int sep, int width, int& room, std::string& line, int& fitted, std::string& err);

// The state of the streaming printer, kept by its caller between calls.
struct ListStream {
  std::string line;  // the line being filled
  int open = 0;      // a run is open
  int first = 0, last = 0;
};
// action 1 adds number, 0 flushes the open run and the line.
void krlstc(int unit, int width, ListStream& s, int action, int number, std::string& err);
// Places the run first..last and writes the line when it is full (or, with
// final set, at once).
void krlspr(int unit, int width, ListStream& s, int final, std::string& err);

}  // namespace command_file
