// The statement sequencers of decomp, each a table of steps run by the
// engine's sequencer runner, and the words each keeps for its executors.
#pragma once

#include <array>
#include <span>
#include <string>

#include "engine/sequencer.h"
#include "services/run_state.h"

namespace models::decomp {

// The sequencers' own words, zero at the start of the run (index = sequencer).
struct seqown_t {
  std::array<engine::SeqOwn, 7> own{};
  void reset() { services::reset_to_start(*this); }
};
extern seqown_t seqown;

// The executors of the driver, with the allocation step given to this
// program's storage.
engine::Executors with_storage(engine::Executors ex);

// The first sequencer: the 21 SET and 11 SUBSET statements, the allocation of
// 133 coefficients, 12 READ, WRITE or DISPLAY statements and the formulas of
// statements 47 to 69. In the preliminary pass the fixed set sizes and the
// subset maps the formulas read are checked once, after the last SET
// statement and before the first formula.
std::span<const engine::Step> m00001_steps();
void m00001(const engine::Executors& ex, std::string& err);

// The second sequencer: statements 70 to 154 (21 formulas, 29 READ, WRITE or
// DISPLAY statements and the zero-divide setting of /pvzdi/ word 4).
std::span<const engine::Step> m00002_steps();
void m00002(const engine::Executors& ex, std::string& err);

// The third sequencer: statements 155 to 229 (28 formulas, 22 READ, WRITE
// or DISPLAY statements and two zero-divide settings).
std::span<const engine::Step> m00003_steps();
void m00003(const engine::Executors& ex, std::string& err);

// The fourth sequencer: statements 250 to 320 (24 formulas, 26 READ, WRITE
// or DISPLAY statements and two zero-divide settings).
std::span<const engine::Step> m00004_steps();
void m00004(const engine::Executors& ex, std::string& err);

// The fifth sequencer: statements 321 to 392 (20 formulas, 26 READ, WRITE
// or DISPLAY statements, and the SET statements of TECHEXTRA and TECHINPUT, the
// allocation of C00121 and the SUBSET statements 12 and 13 between them).
std::span<const engine::Step> m00005_steps();
void m00005(const engine::Executors& ex, std::string& err);

// The sixth sequencer: statements 393 to 410 (6 formulas, 6 READ, WRITE or
// DISPLAY statements) and the range check of C00129 that ends every pass.
std::span<const engine::Step> m00006_steps();
void m00006(const engine::Executors& ex, std::string& err);

}  // namespace models::decomp
