// The last three statement sequencers of ledora: m00003 (display
// coefficients, NVFA/NVPA/NVGA and the rates, with the zero-divide settings
// they need), m00004 (balance checks and the first sign coefficients) and
// m00005 (the other sign coefficients and the closing range check).
#pragma once

#include <span>
#include <string>

#include "engine/sequencer.h"

namespace models::ledora {

// The steps of each sequencer, in order.
std::span<const engine::Step> m00003_steps();
std::span<const engine::Step> m00004_steps();
std::span<const engine::Step> m00005_steps();
// Each sequencer runs its steps with the run's executors.
void m00003(const engine::Executors& ex, std::string& err);
void m00004(const engine::Executors& ex, std::string& err);
void m00005(const engine::Executors& ex, std::string& err);

}  // namespace models::ledora
