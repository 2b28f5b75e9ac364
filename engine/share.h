// Work of one formula shared among the machine's free cores
// (services/pieces.h): positions 0 to n - 1 cut into consecutive pieces,
// done by the calling thread and helper threads kept for the rest of the
// run, each thread taking the next piece as it ends one. A piece must write
// only what no other piece reads or writes, and compute each value as the
// whole loop would (its own sums, in their own order), so that every value
// is the same bit for bit however the work is cut. Each piece counts its
// zero divisions and arithmetic error in a FormulaWork of its own, added
// into the formula's afterwards in the order of the positions, and the
// floating-point flags it raises are raised in the calling thread, where
// the check after the loops looks.
#pragma once

#include <algorithm>
#include <vector>

#include "engine/frame.h"
#include "services/pieces.h"

namespace engine {

using services::kShareElements;
using services::run_pieces;
using services::share_defaults;
using services::share_pieces;
using services::share_setup;

// body(first, last, w) over the positions first to last - 1 of [0, n), in
// pieces shared as above when `elements` (the elements the whole loop reads
// and writes) makes it worth it; otherwise body(0, n, w) alone.
template <class Body>
void share(FormulaWork& w, long n, long elements, Body&& body) {
  const int pieces = n < 2 ? 1 : int(std::min<long>(share_pieces(elements), n));
  if (pieces <= 1) return body(0L, n, w);
  std::vector<FormulaWork> works(std::size_t(pieces), w.fresh());
  services::run_each(pieces, [&](int k) { body(n * k / pieces, n * (k + 1) / pieces, works[std::size_t(k)]); });
  for (const FormulaWork& p : works) w.add(p);
}

// The same for work that counts nothing (no guarded division): body(first,
// last).
template <class Body>
void share(long n, long elements, Body&& body) {
  const FormulaArgs args;
  FormulaWork w(Guard::none, args);
  share(w, n, elements, [&](long first, long last, FormulaWork&) { body(first, last); });
}

}  // namespace engine
