// The formula routines of decomp: BVOA and WELFARE (s00001 to s00010), the
// CNT coefficients, OTAX, BVDM and BVOM (s00011 to s00027) of the first two
// sequencers; BOUTAX, UVDM, UVOA, UVOM, UOUTAX, OUTPUT and the first slice of
// ATAX (s00028 to s00041), the other slices of ATAX, STAX and FIRM (s00042
// to s00055) of the third; PRIVATE and GOVT (s00056 to s00069), TTAX, the
// import and export tax rates and the first slices of TRADE (s00070 to
// s00079) of the fourth; the last slices of TRADE, BENDTAX, UENDTAX,
// PFACTOR, CNTendw, CNTtech and TOT (s00080 to s00099) of the fifth; the
// last slice of TOT, NETINV, ISBAL and CGDSCOMP (s00100 to s00105) of the
// sixth. Each runs in the engine's formula frame on the arrays of the
// program's storage; the action flag and the echo flag come in its arguments.
#pragma once

#include <string>

#include "engine/frame.h"

namespace models::decomp {

// The formula routines, in statement order: each is one formula step of a
// sequencer.
void s00001(const engine::FormulaArgs& a, std::string& err);
void s00002(const engine::FormulaArgs& a, std::string& err);
void s00003(const engine::FormulaArgs& a, std::string& err);
void s00004(const engine::FormulaArgs& a, std::string& err);
void s00005(const engine::FormulaArgs& a, std::string& err);
void s00006(const engine::FormulaArgs& a, std::string& err);
void s00007(const engine::FormulaArgs& a, std::string& err);
void s00008(const engine::FormulaArgs& a, std::string& err);
void s00009(const engine::FormulaArgs& a, std::string& err);
void s00010(const engine::FormulaArgs& a, std::string& err);
void s00011(const engine::FormulaArgs& a, std::string& err);
void s00012(const engine::FormulaArgs& a, std::string& err);
void s00013(const engine::FormulaArgs& a, std::string& err);
void s00014(const engine::FormulaArgs& a, std::string& err);
void s00015(const engine::FormulaArgs& a, std::string& err);
void s00016(const engine::FormulaArgs& a, std::string& err);
void s00017(const engine::FormulaArgs& a, std::string& err);
void s00018(const engine::FormulaArgs& a, std::string& err);
void s00019(const engine::FormulaArgs& a, std::string& err);
void s00020(const engine::FormulaArgs& a, std::string& err);
void s00021(const engine::FormulaArgs& a, std::string& err);
void s00022(const engine::FormulaArgs& a, std::string& err);
void s00023(const engine::FormulaArgs& a, std::string& err);
void s00024(const engine::FormulaArgs& a, std::string& err);
void s00025(const engine::FormulaArgs& a, std::string& err);
void s00026(const engine::FormulaArgs& a, std::string& err);
void s00027(const engine::FormulaArgs& a, std::string& err);
void s00028(const engine::FormulaArgs& a, std::string& err);
void s00029(const engine::FormulaArgs& a, std::string& err);
void s00030(const engine::FormulaArgs& a, std::string& err);
void s00031(const engine::FormulaArgs& a, std::string& err);
void s00032(const engine::FormulaArgs& a, std::string& err);
void s00033(const engine::FormulaArgs& a, std::string& err);
void s00034(const engine::FormulaArgs& a, std::string& err);
void s00035(const engine::FormulaArgs& a, std::string& err);
void s00036(const engine::FormulaArgs& a, std::string& err);
void s00037(const engine::FormulaArgs& a, std::string& err);
void s00038(const engine::FormulaArgs& a, std::string& err);
void s00039(const engine::FormulaArgs& a, std::string& err);
void s00040(const engine::FormulaArgs& a, std::string& err);
void s00041(const engine::FormulaArgs& a, std::string& err);
void s00042(const engine::FormulaArgs& a, std::string& err);
void s00043(const engine::FormulaArgs& a, std::string& err);
void s00044(const engine::FormulaArgs& a, std::string& err);
void s00045(const engine::FormulaArgs& a, std::string& err);
void s00046(const engine::FormulaArgs& a, std::string& err);
void s00047(const engine::FormulaArgs& a, std::string& err);
void s00048(const engine::FormulaArgs& a, std::string& err);
void s00049(const engine::FormulaArgs& a, std::string& err);
void s00050(const engine::FormulaArgs& a, std::string& err);
void s00051(const engine::FormulaArgs& a, std::string& err);
void s00052(const engine::FormulaArgs& a, std::string& err);
void s00053(const engine::FormulaArgs& a, std::string& err);
void s00054(const engine::FormulaArgs& a, std::string& err);
void s00055(const engine::FormulaArgs& a, std::string& err);
void s00056(const engine::FormulaArgs& a, std::string& err);
void s00057(const engine::FormulaArgs& a, std::string& err);
void s00058(const engine::FormulaArgs& a, std::string& err);
void s00059(const engine::FormulaArgs& a, std::string& err);
void s00060(const engine::FormulaArgs& a, std::string& err);
void s00061(const engine::FormulaArgs& a, std::string& err);
void s00062(const engine::FormulaArgs& a, std::string& err);
void s00063(const engine::FormulaArgs& a, std::string& err);
void s00064(const engine::FormulaArgs& a, std::string& err);
void s00065(const engine::FormulaArgs& a, std::string& err);
void s00066(const engine::FormulaArgs& a, std::string& err);
void s00067(const engine::FormulaArgs& a, std::string& err);
void s00068(const engine::FormulaArgs& a, std::string& err);
void s00069(const engine::FormulaArgs& a, std::string& err);
void s00070(const engine::FormulaArgs& a, std::string& err);
void s00071(const engine::FormulaArgs& a, std::string& err);
void s00072(const engine::FormulaArgs& a, std::string& err);
void s00073(const engine::FormulaArgs& a, std::string& err);
void s00074(const engine::FormulaArgs& a, std::string& err);
void s00075(const engine::FormulaArgs& a, std::string& err);
void s00076(const engine::FormulaArgs& a, std::string& err);
void s00077(const engine::FormulaArgs& a, std::string& err);
void s00078(const engine::FormulaArgs& a, std::string& err);
void s00079(const engine::FormulaArgs& a, std::string& err);
void s00080(const engine::FormulaArgs& a, std::string& err);
void s00081(const engine::FormulaArgs& a, std::string& err);
void s00082(const engine::FormulaArgs& a, std::string& err);
void s00083(const engine::FormulaArgs& a, std::string& err);
void s00084(const engine::FormulaArgs& a, std::string& err);
void s00085(const engine::FormulaArgs& a, std::string& err);
void s00086(const engine::FormulaArgs& a, std::string& err);
void s00087(const engine::FormulaArgs& a, std::string& err);
void s00088(const engine::FormulaArgs& a, std::string& err);
void s00089(const engine::FormulaArgs& a, std::string& err);
void s00090(const engine::FormulaArgs& a, std::string& err);
void s00091(const engine::FormulaArgs& a, std::string& err);
void s00092(const engine::FormulaArgs& a, std::string& err);
void s00093(const engine::FormulaArgs& a, std::string& err);
void s00094(const engine::FormulaArgs& a, std::string& err);
void s00095(const engine::FormulaArgs& a, std::string& err);
void s00096(const engine::FormulaArgs& a, std::string& err);
void s00097(const engine::FormulaArgs& a, std::string& err);
void s00098(const engine::FormulaArgs& a, std::string& err);
void s00099(const engine::FormulaArgs& a, std::string& err);
void s00100(const engine::FormulaArgs& a, std::string& err);
void s00101(const engine::FormulaArgs& a, std::string& err);
void s00102(const engine::FormulaArgs& a, std::string& err);
void s00103(const engine::FormulaArgs& a, std::string& err);
void s00104(const engine::FormulaArgs& a, std::string& err);
void s00105(const engine::FormulaArgs& a, std::string& err);

}  // namespace models::decomp
