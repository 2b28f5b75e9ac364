#include "models/ledora/entry.h"

#include <span>

#include "models/ledora/ledora_desc.h"
#include "models/ledora/m00002.h"
#include "models/ledora/m00003_5.h"
#include "models/ledora/sequencers.h"
#include "models/ledora/storage.h"
#include "models/ledora/stubs.h"

namespace models::ledora {

void reset_program_state() {
  ledora_c1.reset();
  seqown.reset();
}

driver::ProgramEntry program_entry() {
  driver::ProgramEntry entry;
  entry.root = "ledora";
  entry.identification = "<ledora 14-DEC-2026 (a FENRO-generated program)>";
  entry.created = models::ledora_desc().created;
  entry.sequencers = {m00001, m00002, m00003, m00004, m00005};
  entry.storage = with_storage;
  entry.ssdauc = ssdauc;
  entry.ssvfts = ssvfts;
  entry.values = [](int csno) {
    if (csno < 1 || csno > kNumCoefficients) return std::span<const float>();
    return std::span<const float>(ledora_c1.c[std::size_t(csno)]);
  };
  // The coefficients freed, the sequencers' words zero, and the copy
  // procedures and the equation-name routine registered again after the
  // resets of the engine and of the sparse solver forgot them.
  entry.reset = [] {
    reset_program_state();
    register_storage();
    register_equation_names();
  };
  return entry;
}

}  // namespace models::ledora
