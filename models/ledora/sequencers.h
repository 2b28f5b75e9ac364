// The statement sequencers of ledora, each a table of steps run by the
// engine's sequencer runner, and the words each keeps for its executors.
#pragma once

#include <array>
#include <span>
#include <string>

#include "engine/sequencer.h"
#include "services/run_state.h"

namespace models::ledora {

// The sequencers' own words, zero at the start of the run (index = sequencer).
struct seqown_t {
  std::array<engine::SeqOwn, 6> own{};
  void reset() { services::reset_to_start(*this); }
};
extern seqown_t seqown;

// The executors of the driver, with the allocation step given to this
// program's storage.
engine::Executors with_storage(engine::Executors ex);

// The first sequencer: the 22 SET and 10 SUBSET statements, the allocation
// of the 82 coefficients and the first 18 READ, WRITE or DISPLAY statements.
std::span<const engine::Step> m00001_steps();
void m00001(const engine::Executors& ex, std::string& err);

}  // namespace models::ledora
