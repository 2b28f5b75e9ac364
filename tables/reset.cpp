/*
 * Puts the table modules back to their start-of-run state by resetting their global objects one
 * after another.
 */
#include "tables/reset.h"

#include "tables/fxmnz.h"
#include "tables/krcm.h"
#include "tables/memory.h"
#include "tables/pvinc1.h"
#include "tables/pvinc5.h"
#include "tables/pvinc5_sim.h"
#include "tables/sizing.h"
#include "tables/stores.h"
#include "tables/verbal.h"

namespace tables {

// A table global without a line here would carry its arrays, counts and allocated flags over into
// the next run, so a new module needs its own call.
void reset_tables() {
  pvinc5.reset();
  pvinc1.reset();
  fxincf.reset();
  psimmod1.reset();
  pvinc3.reset();
  pvinc4.reset();
  psimmod2.reset();
  pvinc7.reset();
  pvinc8.reset();
  pvinc6.reset();
  fxsmvl.reset();
  smvlst0.reset();
  pvcomp.reset();
  krcm.reset();
  fxprei.reset();
  fxtpri.reset();
  fxtpsi.reset();
  fxtpei.reset();
  fxpostsim1.reset();
  fxrcw1.reset();
  fxmemwf.reset();
  fxmnz.reset();
  fxma48.reset();
  fxnzbg.reset();
  pvinc5b.reset();
  simres0.reset();
  verbal_description.reset();
}

}  // namespace tables
