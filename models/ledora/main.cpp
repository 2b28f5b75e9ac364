// ledora: summary views of a national-accounts and trade data base. The
// program is the run driver's main program with ledora's own entry points:
// its five statement sequencers, its coefficient storage and the values its
// range checks test. Run as "ledora -cmf run.cmf" beside its Auxiliary files
// ledora.axs and ledora.axt.
#include "models/ledora/entry.h"

int main() {
  driver::fxprog(models::ledora::program_entry);
}
