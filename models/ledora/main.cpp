// ledora: summary views of a national-accounts and trade data base. The
// program is the run driver's main program with ledora's own entry points:
// its five statement sequencers, its coefficient storage and the values its
// range checks test. Run as "ledora -cmf run.cmf" beside its Auxiliary files
// ledora.axs and ledora.axt.
#include <span>

#include "driver/main_program.h"
#include "models/ledora/ledora_desc.h"
#include "models/ledora/m00002.h"
#include "models/ledora/m00003_5.h"
#include "models/ledora/sequencers.h"
#include "models/ledora/storage.h"
#include "models/ledora/stubs.h"

int main() {
  namespace ld = models::ledora;
  ld::register_storage();
  driver::ProgramEntry entry;
  entry.root = "ledora";
  entry.identification = "<ledora 14-DEC-2026 (a FENRO-generated program)>";
  entry.created = models::ledora_desc().created;
  entry.sequencers = {ld::m00001, ld::m00002, ld::m00003, ld::m00004, ld::m00005};
  entry.storage = ld::with_storage;
  entry.ssdauc = ld::ssdauc;
  entry.values = [](int csno) {
    if (csno < 1 || csno > ld::kNumCoefficients) return std::span<const float>();
    return std::span<const float>(ld::ledora_c1.c[std::size_t(csno)]);
  };
  driver::fxprog(entry);
}
