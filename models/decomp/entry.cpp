#include "models/decomp/entry.h"

#include <span>

#include "models/decomp/decomp_desc.h"
#include "models/decomp/sequencers.h"
#include "models/decomp/storage.h"
#include "models/decomp/stubs.h"

namespace models::decomp {

void reset_program_state() {
  decomp_c1.reset();
  seqown.reset();
}

driver::ProgramEntry program_entry() {
  driver::ProgramEntry entry;
  entry.root = "decomp";
  entry.identification = "<decomp 14-DEC-2026 (a FENRO-generated program)>";
  entry.created = models::decomp_desc().created;
  entry.sequencers = {m00001, m00002, m00003, m00004, m00005, m00006};
  entry.storage = with_storage;
  entry.ssdauc = ssdauc;
  entry.ssvfts = ssvfts;
  entry.values = [](int csno) {
    if (csno < 1 || csno > kNumCoefficients) return std::span<const float>();
    return std::span<const float>(decomp_c1.c[std::size_t(csno)]);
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

}  // namespace models::decomp
