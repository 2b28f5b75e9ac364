/*
 * Resets three engine-wide objects in turn, each through its own reset.
 */
#include "engine/reset.h"

#include "engine/frame.h"
#include "engine/storage.h"

namespace engine {

void reset_engine() {
  fxstor.reset();
  pvzdi.reset();
  fxecho.reset();
}

}  // namespace engine
