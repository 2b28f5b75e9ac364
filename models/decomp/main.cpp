// decomp: the decomposition of a welfare measure into contributions. The
// program is the run driver's main program with decomp's own entry points:
// its six statement sequencers, its coefficient storage and the values its
// range check tests. Run as "decomp -cmf run.cmf" beside its Auxiliary files
// decomp.axs and decomp.axt.
#include <span>

#include "driver/main_program.h"
#include "models/decomp/decomp_desc.h"
#include "models/decomp/sequencers.h"
#include "models/decomp/storage.h"
#include "models/decomp/stubs.h"

int main() {
  namespace dc = models::decomp;
  dc::register_storage();
  driver::ProgramEntry entry;
  entry.root = "decomp";
  entry.identification = "<decomp 14-DEC-2026 (a FENRO-generated program)>";
  entry.created = models::decomp_desc().created;
  entry.sequencers = {dc::m00001, dc::m00002, dc::m00003, dc::m00004, dc::m00005, dc::m00006};
  entry.storage = dc::with_storage;
  entry.ssdauc = dc::ssdauc;
  entry.values = [](int csno) {
    if (csno < 1 || csno > dc::kNumCoefficients) return std::span<const float>();
    return std::span<const float>(dc::decomp_c1.c[std::size_t(csno)]);
  };
  driver::fxprog(entry);
}
