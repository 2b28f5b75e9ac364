// The running program's coefficient storage as the engine sees it: the
// program registers its copy procedures at start-up, and the engine reaches
// coefficient values only by number through them.
#pragma once

#include <span>
#include <string>

#include "services/kr_types.h"
#include "services/run_state.h"

namespace engine {

// A copy procedure of the program's storage module: number of sets, set
// sizes, coefficient number, the real store and the integer store (each with
// its length), error text. A number the program does not have is
// "E-Unexpected CSNO".
using CopyProc = void (*)(int nst, const kr::Vec1<int>& ssz, int csno, std::span<float> rcmem,
                          std::span<int> icmem, std::string& err);
// The updated-value copy: coefficient csno into ucmem from position 1.
using CopyUpdProc = void (*)(int nst, const kr::Vec1<int>& ssz, int csno, std::span<float> ucmem,
                             std::string& err);

// Where a real coefficient's values lie, laid out as the copy procedures
// give them to the real store: empty when the program cannot say.
using WhereProc = std::span<float> (*)(const kr::Vec1<int>& ssz, int csno);

// The storage module's entry points, set by the program before its passes.
struct fxstor_t {
  CopyProc ctri = nullptr;   // coefficient out to the stores
  CopyProc ritc = nullptr;   // the stores into the coefficient
  CopyUpdProc ctu = nullptr; // coefficient out to the updated-value store
  WhereProc where = nullptr; // a real coefficient in place (optional)
  void reset() { services::reset_to_start(*this); }
};
extern fxstor_t fxstor;

// Copies coefficient csno into rcmem (real coefficient) or icmem (integer
// coefficient) from their first position. Before the copy the destination
// that the coefficient's type selects must hold all its values, so the
// program never writes past the caller's array.
void ssctri(int nst, const kr::Vec1<int>& ssz, int csno, std::span<float> rcmem, std::span<int> icmem,
            std::string& err);
// Copies rcmem or icmem from their first position into coefficient csno,
// after the same length check.
void ssritc(int nst, const kr::Vec1<int>& ssz, int csno, std::span<float> rcmem, std::span<int> icmem,
            std::string& err);
// Copies coefficient csno into ucmem (these programs copy nothing).
void ssctu(int nst, const kr::Vec1<int>& ssz, int csno, std::span<float> ucmem, std::string& err);

}  // namespace engine
