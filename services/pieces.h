// Work shared among the machine's free cores: pieces 0 to n - 1 of a job,
// done by the calling thread and helper threads kept for the rest of the
// process, the call returning when all are done.
// The formulas share their loops this way (engine/share.h), the Header
// Array writer its count of a large array's non-zero values, and the file
// layer its large reads. A piece must write only what no other piece reads
// or writes.
#pragma once

#include <memory>
#include <type_traits>

namespace services {

// Below this many elements read and written, work is not shared: the wait
// for the helpers would cost more than it saves.
constexpr long kShareElements = long(1) << 18;

// The number of pieces for work reaching `elements` elements: one below
// kShareElements, with no free core or inside a piece (work shared from a
// piece is done by that piece's thread), else four for each thread that may
// take part, the caller and the helpers (at most three, started at the first
// use and kept).
int share_pieces(long elements);

// Runs piece(ctx, k) for k = 0 to pieces - 1 and returns when all are done:
// piece 0 on the calling thread, the others taken in turn by the calling
// thread and the helpers as each ends the piece before, so that a helper
// that starts late or runs slower leaves its share to the others. The
// helpers run in the calling thread's floating-point environment; the flags
// they raise are raised in the calling thread. An exception of a piece is
// thrown again here once every piece has ended (that of the lowest piece).
void run_pieces(int pieces, void (*piece)(void* ctx, int k), void* ctx);

// run_pieces with piece(k) a callable.
template <class Piece>
void run_each(int pieces, Piece&& piece) {
  using P = std::remove_reference_t<Piece>;
  run_pieces(pieces, [](void* ctx, int k) { (*static_cast<P*>(ctx))(k); },
             const_cast<void*>(static_cast<const void*>(std::addressof(piece))));
}

// For tests: the helpers to use (started now if fewer run) and the least
// elements to share; share_defaults() goes back to the free cores and
// kShareElements.
void share_setup(int helpers, long least_elements);
void share_defaults();

}  // namespace services
