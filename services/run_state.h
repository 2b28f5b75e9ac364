// The start of a block of run state (a struct of default member
// initialisers, see "Run state and its reset" in docs/ARCHITECTURE.md), and
// of any value a routine gives back its start.
#pragma once

#include <type_traits>

namespace services {

// Gives `block` the value its type's default constructor makes: a fresh
// value built by T() and moved in. The move cannot throw, so a fresh value
// that cannot be made (a member's string or vector refused memory) leaves
// `block` as it was, never half assigned, and the failure goes on to the
// run's end for want of memory.
//
// Never `block = T{}`: for a struct that holds structs or arrays of them,
// braces are aggregate initialisation, and the code GCC 12 makes for it
// destroys a member of an inner struct twice when the initialiser of a later
// member throws, a double free where the run should end for want of memory.
// T() calls the constructor the compiler writes for the type (value
// initialisation: every member from its initialiser, zero where it has
// none, as with braces), whose unwinding destroys each member once.
template <class T>
void reset_to_start(T& block) {
  static_assert(std::is_nothrow_move_assignable_v<T>, "a block of run state is moved in whole or not at all");
  block = T();
}

}  // namespace services
