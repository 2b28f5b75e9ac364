// Failing chosen operations on purpose, for the fault-injection test build.
// Built with KR_FAULTS, the file layer and the allocation helpers ask `hit`
// before each operation of a kind; the variable KR_FAULT, read once at the
// first operation, names what to do:
//   KR_FAULT="write:7"  the 7th write fails as a real write failure would
//                       (an I/O status, or a refused allocation for "alloc");
//   KR_FAULT="count"    nothing fails; at the end of the process the number
//                       of operations of each kind is written as lines
//                       "<kind> <n>" to the file named by KR_FAULT_OUT, or to
//                       standard error.
// With KR_FAULT_TRACE set as well, the failed operation's call stack is
// written to standard error.
// Without KR_FAULTS `hit` is a constant false and costs nothing.
#pragma once

namespace services::fio {

enum class Op { open, read, write, flush, close, del, alloc, count_ };

#ifdef KR_FAULTS
// Counts one operation of the kind; true when it is the one chosen to fail.
bool hit(Op op);
#else
// Without the fault build nothing ever fails.
constexpr bool hit(Op) { return false; }
#endif

}  // namespace services::fio
