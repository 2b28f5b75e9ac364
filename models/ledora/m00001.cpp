#include <iterator>

#include "models/ledora/sequencers.h"
#include "models/ledora/storage.h"
#include "tables/pvinc5.h"

namespace models::ledora {

seqown_t seqown;

engine::Executors with_storage(engine::Executors ex) {
  ex.alloc = [](int csno, std::string& err) { ssal1c(csno, tables::pvinc5.MMNST, tables::pvinc5.ssz, err); };
  return ex;
}

namespace {

using engine::alloc_step;
using engine::rwd_step;
using engine::set_step;
using engine::subset_step;

// Each coefficient is allocated right after the SET statement of the last of
// its sets; each SUBSET statement stands after the SET statement of its small
// set.
constexpr engine::Step kM00001[] = {
    alloc_step(CHKTRANS_S), alloc_step(SUMTRANS_S), alloc_step(SUMTRANS_D), alloc_step(SUMSURPLUS),
    alloc_step(SUMMKTCLIMP), alloc_step(SUMIMBALS),
    set_step(),  // REG
    alloc_step(SAVE), alloc_step(VKB), alloc_step(VDEP), alloc_step(PRIVEXP), alloc_step(REGINV), alloc_step(GOVEXP),
    alloc_step(VEXPORTS), alloc_step(VIMPORTS), alloc_step(NETFACTINC), alloc_step(NETAXES), alloc_step(NETINV),
    alloc_step(SURPLUS), alloc_step(SIGNR),
    set_step(),  // TRAD_COMM
    alloc_step(VIPA), alloc_step(VDPA), alloc_step(VIGA), alloc_step(VDGA), alloc_step(VXMD), alloc_step(VIPM),
    alloc_step(VDPM), alloc_step(VIGM), alloc_step(VDGM), alloc_step(VIMS), alloc_step(VXWD), alloc_step(VIWS),
    alloc_step(VPA), alloc_step(VGA), alloc_step(VDM), alloc_step(SUFFICIENCY), alloc_step(rTPD), alloc_step(rTPI),
    alloc_step(rTGD), alloc_step(rTGI), alloc_step(rTXS), alloc_step(rTMS), alloc_step(CHKMKTCLIMP), alloc_step(VTWR_M),
    alloc_step(CHKTRANS_D), alloc_step(VSTT), alloc_step(SIGNTR), alloc_step(SIGNTRR),
    set_step(),  // MARG_COMM
    alloc_step(VST), alloc_step(VTWR), alloc_step(SIGNMR), alloc_step(SIGNMTRR),
    subset_step(MARG_in_TRAD, MARG_COMM),
    set_step(),  // NMRG_COMM
    subset_step(NMRG_in_TRAD, NMRG_COMM),
    set_step(),  // CGDS_COMM
    set_step(),  // ENDW_COMM
    alloc_step(EVOA), alloc_step(SIGNER),
    set_step(),  // ENDWC_COMM
    set_step(),  // PROD_COMM
    alloc_step(EVFA), alloc_step(VIFA), alloc_step(VDFA), alloc_step(VFM), alloc_step(VIFM), alloc_step(VDFM),
    alloc_step(rTF), alloc_step(rTFD), alloc_step(rTFI), alloc_step(SIGNEPR), alloc_step(SIGNTPR),
    subset_step(TRAD_in_PROD, TRAD_COMM), subset_step(CGDS_in_PROD, CGDS_COMM),
    set_step(),  // DEMD_COMM
    alloc_step(VFA),
    subset_step(ENDW_in_DEMD, ENDW_COMM), subset_step(TRAD_in_DEMD, TRAD_COMM),
    set_step(),  // NSAV_COMM
    alloc_step(VOA), alloc_step(VOM), alloc_step(rTO), subset_step(DEMD_in_NSAV, DEMD_COMM),
    subset_step(CGDS_in_NSAV, CGDS_COMM), subset_step(PROD_in_NSAV, PROD_COMM), subset_step(ENDWC_in_NSAV, ENDWC_COMM),
    set_step(), alloc_step(GDPEXP),                // GDPEXPITEM
    set_step(), alloc_step(GDPSRC),                // GDPSRCITEM
    set_step(), alloc_step(CAPITALACCT),                // CAPACCTITEM
    set_step(), alloc_step(CURRENTACCT),                // CURACCTITEM
    set_step(), alloc_step(CIFDECOMP),                // CIFITEM
    set_step(), alloc_step(OUTDISP),                // OUTDISPITEM
    set_step(), alloc_step(DOMSALESDISP), alloc_step(IMPSALESDISP),  // SALESAGENT
    set_step(),                                // VALCOMP
    set_step(), alloc_step(NVFA), alloc_step(NVPA), alloc_step(NVGA),  // DOMIMP
    set_step(), alloc_step(VALOUTPUT),                // OUTVALITEM
    set_step(), alloc_step(VALEXPORTS),                // EXPVALITEM
    set_step(), alloc_step(VALIMPORTS),                // IMPVALITEM
    rwd_step(), rwd_step(), rwd_step(), rwd_step(), rwd_step(), rwd_step(), rwd_step(), rwd_step(), rwd_step(),
    rwd_step(), rwd_step(), rwd_step(), rwd_step(), rwd_step(), rwd_step(), rwd_step(), rwd_step(), rwd_step(),
};

// The steps that form the structure: up to the allocations after IMPVALITEM.
constexpr std::size_t kStructure = std::size(kM00001) - 18;
static_assert(kM00001[kStructure - 1].kind == engine::StepKind::alloc && kM00001[kStructure - 1].a == VALIMPORTS &&
              kM00001[kStructure].kind == engine::StepKind::rwd);

}  // namespace

std::span<const engine::Step> m00001_steps() { return kM00001; }

// Once the structure stands in the preliminary pass, the fixed set sizes and
// the subset maps the formulas read are checked, so that the formula loops
// need no checks of their own, and the coefficients' pages made present.
void m00001(const engine::Executors& ex, std::string& err) {
  engine::run_first_sequencer("M00001", kM00001, kStructure, after_structure, ex, seqown.own[1], err);
}

}  // namespace models::ledora
