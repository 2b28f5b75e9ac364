// The second statement sequencer of ledora: six READ, WRITE or DISPLAY
// statements, then the 44 formulas from VPA to DOMSALESDISP under their
// action flags.
#pragma once

#include <span>
#include <string>

#include "engine/sequencer.h"

namespace models::ledora {

// The steps in order, and the sequencer that runs them with the run's executors.
std::span<const engine::Step> m00002_steps();
void m00002(const engine::Executors& ex, std::string& err);

}  // namespace models::ledora
