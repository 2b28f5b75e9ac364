// The start-of-run state of the solve layer.
#pragma once

namespace sparse {

// Frees every factorisation held and gives the refinement words, the
// equation-name warnings and the singularity flag their start-of-run state,
// and forgets the equation-name routine a program registered.
void reset_sparse();

}  // namespace sparse
