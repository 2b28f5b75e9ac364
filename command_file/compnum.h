// Component numbers typed as numbers and ranges ("3 5-9, 12"), read line by
// line into a list, and the position of an element in an array from its
// indices.
#pragma once

#include <map>
#include <string>
#include <string_view>
#include <utility>

#include "services/kr_types.h"

namespace command_file {

// A list of component numbers owned by the caller: entries stored from
// offset + 1, at most `capacity` places (reported by `capname` when too
// small). sorted stays 1 while every entry added is larger than the one
// before. `seen` holds the entries as disjoint runs (first -> last) once the
// list is no longer sorted, so that duplicates are found without scanning
// the list, also for long ranges.
struct CompList {
  CompList(kr::Vec1<int>& l, int cap, std::string name) : list(l), capacity(cap), capname(std::move(name)) {}
  kr::Vec1<int>& list;
  int capacity = 0;
  std::string capname;
  int offset = 0;
  int count = 0;
  int sorted = 1;
  std::map<long long, long long> seen;
  bool indexed = false;
  // Empties the list for a new one, keeping the caller's vector and capacity.
  void restart() {
    count = 0;
    sorted = 1;
    seen.clear();
    indexed = false;
  }
};

// How a list of numbers ends (exactly one rule set): after `expected`
// numbers, at the first word that is not an integer, or at a semicolon.
struct CompRules {
  int expected = 0;
  int end_nonint = 0;
  int end_semicolon = 0;
  int dup_ok = 0;  // a number given twice is allowed
};

// Where the reading of a list stands between its lines.
struct CompState {
  int state = 1;          // 1 expecting a number, 2 after a number, 3 after "M -"
  int pending = 0;        // the number read in state 2, the M of state 3
  bool comma_ok = false;  // one "," allowed right after a range
  bool ended = false;
};

// Appends value: code 0 added, 1 already in the list (bad = value), 3 no
// room (bad = the size needed; nothing added).
void pone(CompList& l, int value, int& code, int& bad);
// Appends first..last: as pone, and code 2 when first > last.
void prange(CompList& l, int first, int last, int& code, int& bad);

// Reads one line of component numbers into the list. action 's' starts a
// list that may go on, 'w' takes a whole list, 'c' continues and 'e' ends
// one. With a named variable (varknown 1), more numbers than its ncomp
// components is an error. success 0 after a reported fault in the line;
// endfound and endpos tell where the list ended.
void clcmp2(char action, std::string_view line, int varknown, std::string_view varname, int ncomp, CompList& l,
            const CompRules& rules, CompState& st, int& success, int& endfound, int& endpos, std::string& err);
// clcmp2 for a list of no named variable.
void clcmp(char action, std::string_view line, CompList& l, const CompRules& rules, CompState& st, int& success,
           int& endfound, int& endpos, std::string& err);

// Reads lines at the terminal (or from the Stored-input file) until exactly
// `expected` numbers are read: result "ok", or "no" after a faulty line.
// Lines longer than 200 characters are read as their first 200.
void rdcmp(CompList& l, int expected, int linelen, std::string& result, std::string& err);

// Position of the element with indices idx(1..ndim) in an array of sizes
// sizes(1..ndim): order 'f' first index fastest (up to 10 dimensions), 'l'
// last index fastest (up to 7).
long long krparg(char order, int maxdim, int ndim, const kr::Vec1<int>& sizes, const kr::Vec1<int>& idx,
                 std::string& err);

}  // namespace command_file
