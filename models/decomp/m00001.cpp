/*
 * Builds the model's storage and starts its calculation from one table of steps. The table first
 * sets up the sets, the coefficients over them and the subset maps, then goes on to the first rwd
 * steps and the first formulas of BVOA and WELFARE. m00001 hands the table to the runner together
 * with the length of its structural part and the after_structure hook, and with_storage supplies
 * the allocator for the alloc steps. The later sequencers work on the coefficients reserved here,
 * so this one has to run first.
 */
#include <iterator>

#include "models/decomp/formulas.h"
#include "models/decomp/sequencers.h"
#include "models/decomp/storage.h"
#include "tables/pvinc5.h"

namespace models::decomp {

// The single definition of the state shared by the sequencers. Sequencer n passes own[n], so
// M00001 uses own[1] and M00006 uses own[6]; the numbering starts from 1.
seqown_t seqown;

// The executors come in by value: only the alloc member of the copy is replaced, and the caller
// keeps its own object unchanged. The caller has to use the returned copy, or allocations will not
// reach this model's storage.
engine::Executors with_storage(engine::Executors ex) {
  // The lambda captures nothing and takes its size arguments from the static table pvinc5, so it
  // does not depend on any local object that ends with this call. Failures are reported through
  // err.
  ex.alloc = [](int csno, std::string& err) { ssal1c(csno, tables::pvinc5.MMNST, tables::pvinc5.ssz, err); };
  return ex;
}

namespace {

using engine::alloc_step;
using engine::formula_step;
using engine::rwd_step;
using engine::set_step;
using engine::subset_step;

// Each group of allocations follows the SET statement of the last set its
// coefficients run over; each SUBSET statement follows the reservation of its
// map, which the runner makes.
constexpr engine::Step kM00001[] = {
    set_step(),  // REG
    alloc_step(CNTallocr), alloc_step(CNTendwr), alloc_step(CNTtechr), alloc_step(CNTpopr), alloc_step(CNTprefr),
    alloc_step(CNTtotr), alloc_step(CNTinvsavr), alloc_step(EV), alloc_step(CNTfactaxr), alloc_step(CNTouttaxr),
    alloc_step(CNTfirmimr), alloc_step(CNTfirmdomr), alloc_step(CNTallir), alloc_step(CNTprivimr),
    alloc_step(CNTprivdomr), alloc_step(CNTallpr), alloc_step(CNTgovimr), alloc_step(CNTgovdomr), alloc_step(CNTallgr),
    alloc_step(CNTexptaxr), alloc_step(CNTimptaxr), alloc_step(CNTtechall), alloc_step(CNTtechout),
    alloc_step(CNTtechinp), alloc_step(CNTtechmrg), alloc_step(CNTtechimp), alloc_step(BSAVE), alloc_step(BVDEP),
    alloc_step(NETINV), alloc_step(ISBAL), alloc_step(pcgds), alloc_step(psave),
    set_step(),  // TRAD_COMM
    alloc_step(BVDPM), alloc_step(BVDGM), alloc_step(UVDPM), alloc_step(UVDGM), alloc_step(BVXMD), alloc_step(UVXMD),
    alloc_step(BVDM), alloc_step(UVDM), alloc_step(CNTfirmimc), alloc_step(CNTprivimc), alloc_step(CNTgovimc),
    alloc_step(CNTfirmdomc), alloc_step(CNTprivdomc), alloc_step(CNTgovdomc), alloc_step(BVIPM), alloc_step(qpm),
    alloc_step(qpd), alloc_step(BVIPA), alloc_step(UVIPA), alloc_step(UVIPM), alloc_step(BVDPA), alloc_step(UVDPA),
    alloc_step(BVIGM), alloc_step(qgm), alloc_step(qgd), alloc_step(BVIGA), alloc_step(UVIGA), alloc_step(UVIGM),
    alloc_step(BVDGA), alloc_step(UVDGA), alloc_step(CNTexptaxrs), alloc_step(CNTimptaxrs), alloc_step(BVIMS),
    alloc_step(BVIWS), alloc_step(BIMTAX), alloc_step(BVXWD), alloc_step(BEXTAX), alloc_step(UVIMS), alloc_step(UVIWS),
    alloc_step(UIMTAX), alloc_step(UVXWD), alloc_step(UEXTAX), alloc_step(qxs), alloc_step(CNTtechimpj),
    alloc_step(CNTtotwld), alloc_step(CNTtotexp), alloc_step(CNTtotimp),
    set_step(),  // MARG_COMM
    alloc_step(BVST), alloc_step(UVST), alloc_step(CNTtechmrgj),
    subset_step(MARG_in_TRAD, MARG_COMM),
    set_step(),  // NMRG_COMM
    subset_step(NMRG_in_TRAD, NMRG_COMM),
    set_step(),  // CGDS_COMM
    set_step(),  // ENDW_COMM
    alloc_step(BEVOA), alloc_step(UEVOA), alloc_step(CNTfactaxe), alloc_step(CNTendwe), alloc_step(CNTendw),
    set_step(),  // ENDWC_COMM
    set_step(),  // PROD_COMM
    alloc_step(BEVFA), alloc_step(BVIFA), alloc_step(BVDFA), alloc_step(BVDFM), alloc_step(UVDFM), alloc_step(UVIFA),
    alloc_step(UVDFA), alloc_step(BVFM), alloc_step(UVFM), alloc_step(UEVFA), alloc_step(CNTfirmimj),
    alloc_step(CNTfirmdomj), alloc_step(BVIFM), alloc_step(qfm), alloc_step(qfd), alloc_step(UVIFM),
    alloc_step(CNTfactaxj), alloc_step(BENDTAX), alloc_step(UENDTAX), alloc_step(qfe), alloc_step(CNTtechoutj),
    subset_step(TRAD_in_PROD, TRAD_COMM), subset_step(CGDS_in_PROD, CGDS_COMM),
    set_step(),  // DEMD_COMM
    alloc_step(CNTeffdemd), alloc_step(CNTalldemd),
    subset_step(ENDW_in_DEMD, ENDW_COMM),
    subset_step(TRAD_in_DEMD, TRAD_COMM),
    set_step(),  // NSAV_COMM
    alloc_step(BVOA), alloc_step(CNTouttaxc), alloc_step(OTAX), alloc_step(BVOM), alloc_step(qo), alloc_step(BOUTAX),
    alloc_step(UVOA), alloc_step(UVOM), alloc_step(UOUTAX), subset_step(DEMD_in_NSAV, DEMD_COMM),
    subset_step(CGDS_in_NSAV, CGDS_COMM), subset_step(PROD_in_NSAV, PROD_COMM), subset_step(ENDWC_in_NSAV, ENDWC_COMM),
    set_step(),  // TAXTYPE
    alloc_step(CNTalleffkr),
    set_step(),  // TRADETAX
    alloc_step(TTAX),
    subset_step(TRADETAX_in_TAXTYPE, TRADETAX),
    set_step(),  // WELFCOMP
    alloc_step(WELFARE),
    set_step(),  // TECHTYPE
    alloc_step(CNTtech),
    set_step(),  // TOTCOMP
    set_step(),  // IMPDOM
    alloc_step(STAX),
    set_step(),  // AGENT
    alloc_step(ATAX),
    set_step(),  // TAXCOMP
    alloc_step(OUTPUT), alloc_step(FIRM), alloc_step(PRIVATE), alloc_step(GOVT), alloc_step(PFACTOR),
    set_step(),  // TRADEDIR
    alloc_step(TRADE),
    set_step(),  // TOTSCALE
    alloc_step(TOT),
    set_step(),  // CGDSITEM
    alloc_step(CGDSCOMP),
    rwd_step(), rwd_step(), rwd_step(), rwd_step(),
    formula_step(47, s00001, "BVOA"),
    formula_step(48, s00002, "BVOA"),
    rwd_step(), rwd_step(), rwd_step(), rwd_step(), rwd_step(), rwd_step(), rwd_step(), rwd_step(),
    formula_step(66, s00003, "WELFARE"),
    formula_step(67, s00004, "WELFARE"),
    formula_step(68, s00005, "WELFARE"),
    formula_step(69, s00006, "WELFARE"),
};

// The steps that form the structure: up to the SET statement of CGDSITEM.
constexpr std::size_t kStructure = std::size(kM00001) - 18;
// Guards the count of 18 taken off above: 4 rwd, 2 formula, 8 rwd and 4 formula steps follow the
// structure. If one more formula were added at the end without changing the count, the boundary
// would slide onto the first rwd step and the build would stop here. Steps added before the last
// allocation need no new count, since the boundary is measured from the end.
static_assert(kM00001[kStructure - 1].kind == engine::StepKind::alloc && kM00001[kStructure - 1].a == CGDSCOMP &&
              kM00001[kStructure].kind == engine::StepKind::rwd);

}  // namespace

// The span covers the whole table, structure included, and points into static storage, so it stays
// valid for the whole run.
std::span<const engine::Step> m00001_steps() { return kM00001; }

// This sequencer alone passes kStructure and after_structure; the others use run_sequencer, which
// takes neither.
void m00001(const engine::Executors& ex, std::string& err) {
  engine::run_first_sequencer("M00001", kM00001, kStructure, after_structure, ex, seqown.own[1], err);
}

}  // namespace models::decomp
