/*
 * Frees the held factors, then puts the layer's shared words back.
 */
#include "sparse/reset.h"

#include "sparse/package.h"
#include "sparse/shared.h"

namespace sparse {

void reset_sparse() {
  lu_store.reset();
  ma28h.reset();
  dxwens.reset();
  fxsin1.reset();
  fxeqnm.reset();
}

}  // namespace sparse
