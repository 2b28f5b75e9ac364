// The records of one subset relation on the EXS work file: the kind record
// "ss", a selection record that tells the reader which executor to use, and
// the body that executor reads. Written for the relation of an xsubset
// statement and for the relations that xset, xwrite and xdisplay statements
// imply.
#pragma once

#include <array>
#include <string>
#include <string_view>

namespace extra_statements {

// What is written for relation q beyond the tables.
struct SubsetRecord {
  int q = 0;
  char kind = 'e';             // "e" by elements, "n" by numbers, "C" a complement and its first operand
  int fileno = 0;              // kind "n": logical file of the element numbers
  std::string header = "    ";  // kind "n": their header
  // Kind "C": the small set's four operation integers (the complement code
  // twice, the first and the second operand).
  std::array<int, 4> ops{0, 0, 0, 0};
};

// Writes the three records of relation r.q (tables::pvinc5) with the Postsim
// letter of the block. A "C" relation carries the chain of earlier
// relations (those before the statement in hand, nssbfi) that makes the
// second operand a subset of the big set. Sets of different types, or
// intertemporal sets whose elements are known in different ways, have no
// body layout: internal error, nothing beyond the selection record. With
// codegen set (never in these programs) the code-writing branch is refused.
void fbcdss(int unit, const SubsetRecord& r, char postsim, bool codegen, std::string& err);

}  // namespace extra_statements
