// Duplicate names in long lists of fixed-length names: one pass with an
// open-addressing hash table that can stop at each duplicate and go on from
// there.
#pragma once

#include <string>
#include <string_view>

#include "services/kr_types.h"
#include "services/run_state.h"

namespace services {

// Module krdup1: the hash table, a list of 12-character names, and what
// krcda keeps between calls.
struct krdup1_t {
  bool table_allocated = false;
  kr::Vec1<int> table;  // -1 empty, else a position in the caller's list
  int size = 0;         // number of slots
  bool list_allocated = false;
  kr::Vec1<std::string> list;  // 12-character names (not used by krcda)
  int nlist = 0;
  // Kept by krcda between calls.
  std::string last_mode;
  long long skips = 0;
  int last_dup = 0;
  void reset() { services::reset_to_start(*this); }
};
extern krdup1_t krdup1;

// Checks names(1..n) for a name that repeats an earlier one (upper nonzero:
// without regard to case; trailing blanks never count). mode "first" checks
// the list; "allfirst" does the same but keeps the table when it stops at a
// duplicate; "allcontinue" goes on after the duplicate found by the previous
// "allfirst" or "allcontinue" call. dup 1, pos1 the earlier position, pos2
// the later one; all 0 when there is none.
void krcda(std::string_view mode, int n, const kr::Vec1<std::string>& names, int upper, int& dup, int& pos1,
           int& pos2, std::string& err);

// Looks the first length characters of name up in the table: found 1 with pos
// the position in names of the equal name, or found 0 with pos the empty slot
// for the new name. skips grows by the number of probe steps.
void krhashpr(std::string_view name, const kr::Vec1<std::string>& names, int n, int length, int upper,
              kr::Vec1<int>& table, int size, int& pos, int& found, long long& skips, std::string& err);
// Hash of key (up to its significant length), 1 <= h <= size.
void krelfhsh(std::string_view key, int size, int& h, std::string& err);
// Table of max(n, 1) slots, all -1: action "p" allocates, "d" allocates again.
// A large table gives way, while it is filled, to a stop asked for from
// outside (stop_signals.h): then it is not allocated.
void allhst(char action, long long n, std::string& err);
// Frees the table (nothing when it is not allocated).
void dallhst(std::string& err);
// List of n 12-character names: "p" allocates, "d" allocates again keeping
// the names that fit.
void alldup1(char action, int n, std::string& err);
// Frees the list.
void dalldup1(std::string& err);
// Frees the table and the list.
void kredp1(std::string& err);

}  // namespace services
