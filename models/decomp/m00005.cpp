/*
 * Runs statements 321 to 392 from a step table and, partway through, sets up two more sets with
 * their coefficient and subset maps. Before that it completes TRADE and fills PFACTOR, CNTendw and
 * CNTtech; after it come the parts of TOT.
 */
#include "models/decomp/decomp_desc.h"
#include "models/decomp/formulas.h"
#include "models/decomp/sequencers.h"

namespace models::decomp {

namespace {

using engine::alloc_step;
using engine::formula_step;
using engine::rwd_step;
using engine::set_step;
using engine::subset_step;

// Order carries data here: BENDTAX and UENDTAX are made at 332 and 334 before 340 and 341 copy
// them, and the raw parts of TOT at 388 to 390 must all be in place before 391 and 392 divide by
// their sum.
constexpr engine::Step kM00005[] = {
    formula_step(321, s00080, "TRADE"),
    formula_step(322, s00081, "TRADE"),
    formula_step(323, s00082, "TRADE"),
    formula_step(324, s00083, "TRADE"),
    rwd_step(), rwd_step(), rwd_step(), rwd_step(),
    formula_step(332, s00084, "BENDTAX"),
    formula_step(334, s00085, "UENDTAX"),
    rwd_step(),
    formula_step(338, s00086, "PFACTOR"),
    formula_step(339, s00087, "PFACTOR"),
    formula_step(340, s00088, "PFACTOR"),
    formula_step(341, s00089, "PFACTOR"),
    rwd_step(), rwd_step(),
    formula_step(346, s00090, "CNTendw"),
    rwd_step(), rwd_step(), rwd_step(), rwd_step(), rwd_step(), rwd_step(), rwd_step(),
    formula_step(360, s00091, "CNTtech"),
    formula_step(361, s00092, "CNTtech"),
    formula_step(362, s00093, "CNTtech"),
    formula_step(363, s00094, "CNTtech"),
    rwd_step(), rwd_step(), rwd_step(),
    // The late structure: TECHEXTRA and TECHINPUT, the coefficient over them, and the
    // subsets of TECHINPUT, each map placed before its SUBSET statement.
    set_step(),
    set_step(),
    alloc_step(CNTtechinpj),
    subset_step(DEMD_in_TECHINPUT, DEMD_COMM),
    subset_step(TECHEXTRA_in_TECHINPUT, TECHEXTRA),
    rwd_step(), rwd_step(), rwd_step(), rwd_step(), rwd_step(), rwd_step(), rwd_step(), rwd_step(), rwd_step(),
    formula_step(388, s00095, "TOT"),
    formula_step(389, s00096, "TOT"),
    formula_step(390, s00097, "TOT"),
    formula_step(391, s00098, "TOT"),
    formula_step(392, s00099, "TOT"),
};

}  // namespace

std::span<const engine::Step> m00005_steps() { return kM00005; }

// The late sets and allocation go through the ordinary runner, with no structure length or hook as
// in M00001.
void m00005(const engine::Executors& ex, std::string& err) {
  engine::run_sequencer("M00005", kM00005, ex, seqown.own[5], err);
}

}  // namespace models::decomp
