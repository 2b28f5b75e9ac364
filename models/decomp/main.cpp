// decomp: the decomposition of a welfare measure into contributions. The
// program is the run driver's main program with decomp's own entry points:
// its six statement sequencers, its coefficient storage and the values its
// range check tests. Run as "decomp -cmf run.cmf" beside its Auxiliary files
// decomp.axs and decomp.axt.
#include "models/decomp/entry.h"

int main() {
  driver::fxprog(models::decomp::program_entry);
}
