// The statements of the `ledora` program as data.
#pragma once

#include <iterator>

#include "models/description/model_desc.h"

namespace models {

// Views of a data base of regional value flows and trade: national accounts, trade and tax-rate views, balance checks and marks of negative values.
const ModelDesc& ledora_desc();

}  // namespace models

namespace models::ledora {

// The names of the model's objects, each with its number in the description:
// X(name, number) for the sets and coefficients, X(name, number, small set,
// big set) for the subsets (name: the small set in the big one, less "_COMM"),
// X(set, element, position) for the elements of the sets the model fixes. The
// program's code reads with the names; the model tests hold each list against
// the description.
#define LEDORA_SETS(X) \
    X(REG, 1) X(TRAD_COMM, 2) X(MARG_COMM, 3) X(NMRG_COMM, 4) X(CGDS_COMM, 5) X(ENDW_COMM, 6) \
    X(ENDWC_COMM, 7) X(PROD_COMM, 8) X(DEMD_COMM, 9) X(NSAV_COMM, 10) X(GDPEXPITEM, 11) \
    X(GDPSRCITEM, 12) X(CAPACCTITEM, 13) X(CURACCTITEM, 14) X(CIFITEM, 15) X(OUTDISPITEM, 16) \
    X(SALESAGENT, 17) X(VALCOMP, 18) X(DOMIMP, 19) X(OUTVALITEM, 20) X(EXPVALITEM, 21) \
    X(IMPVALITEM, 22)

#define LEDORA_SUBSETS(X) \
    X(MARG_in_TRAD, 1, MARG_COMM, TRAD_COMM) X(NMRG_in_TRAD, 2, NMRG_COMM, TRAD_COMM) \
    X(TRAD_in_PROD, 3, TRAD_COMM, PROD_COMM) X(CGDS_in_PROD, 4, CGDS_COMM, PROD_COMM) \
    X(ENDW_in_DEMD, 5, ENDW_COMM, DEMD_COMM) X(TRAD_in_DEMD, 6, TRAD_COMM, DEMD_COMM) \
    X(DEMD_in_NSAV, 7, DEMD_COMM, NSAV_COMM) X(CGDS_in_NSAV, 8, CGDS_COMM, NSAV_COMM) \
    X(PROD_in_NSAV, 9, PROD_COMM, NSAV_COMM) X(ENDWC_in_NSAV, 10, ENDWC_COMM, NSAV_COMM)

#define LEDORA_COEFS(X) \
    X(EVOA, 1) X(EVFA, 2) X(SAVE, 3) X(VIFA, 4) X(VDFA, 5) X(VIPA, 6) X(VDPA, 7) X(VIGA, 8) \
    X(VDGA, 9) X(VKB, 10) X(VDEP, 11) X(VXMD, 12) X(VST, 13) X(VFM, 14) X(VIFM, 15) X(VDFM, 16) \
    X(VIPM, 17) X(VDPM, 18) X(VIGM, 19) X(VDGM, 20) X(VIMS, 21) X(VXWD, 22) X(VIWS, 23) \
    X(VTWR, 24) X(VPA, 25) X(PRIVEXP, 26) X(VFA, 27) X(VOA, 28) X(REGINV, 29) X(VGA, 30) \
    X(GOVEXP, 31) X(VEXPORTS, 32) X(VIMPORTS, 33) X(GDPEXP, 34) X(NETFACTINC, 35) X(VDM, 36) \
    X(VOM, 37) X(NETAXES, 38) X(GDPSRC, 39) X(NETINV, 40) X(CAPITALACCT, 41) X(CURRENTACCT, 42) \
    X(VALEXPORTS, 43) X(VALIMPORTS, 44) X(CIFDECOMP, 45) X(OUTDISP, 46) X(DOMSALESDISP, 47) \
    X(IMPSALESDISP, 48) X(VALOUTPUT, 49) X(SUFFICIENCY, 50) X(NVFA, 51) X(NVPA, 52) X(NVGA, 53) \
    X(rTO, 54) X(rTF, 55) X(rTPD, 56) X(rTPI, 57) X(rTGD, 58) X(rTGI, 59) X(rTFD, 60) X(rTFI, 61) \
    X(rTXS, 62) X(rTMS, 63) X(CHKMKTCLIMP, 64) X(SURPLUS, 65) X(VTWR_M, 66) X(CHKTRANS_D, 67) \
    X(VSTT, 68) X(CHKTRANS_S, 69) X(SUMTRANS_S, 70) X(SUMTRANS_D, 71) X(SUMSURPLUS, 72) \
    X(SUMMKTCLIMP, 73) X(SUMIMBALS, 74) X(SIGNEPR, 75) X(SIGNER, 76) X(SIGNMR, 77) X(SIGNMTRR, 78) \
    X(SIGNR, 79) X(SIGNTPR, 80) X(SIGNTR, 81) X(SIGNTRR, 82)

#define LEDORA_ELEMENTS(X) \
    X(ENDWC_COMM, capital, 1) \
    X(GDPEXPITEM, privexp, 1) X(GDPEXPITEM, reginv, 2) X(GDPEXPITEM, govexp, 3) \
    X(GDPEXPITEM, exports, 4) X(GDPEXPITEM, imports, 5) \
    X(GDPSRCITEM, netfactinc, 1) X(GDPSRCITEM, netaxes, 2) X(GDPSRCITEM, deprec, 3) \
    X(CAPACCTITEM, saving, 1) X(CAPACCTITEM, netinv, 2) \
    X(CURACCTITEM, exports, 1) X(CURACCTITEM, imports, 2) \
    X(CIFITEM, fobvalue, 1) X(CIFITEM, margins, 2) \
    X(OUTDISPITEM, domsales, 1) X(OUTDISPITEM, intltrans, 2) X(OUTDISPITEM, exports, 3) \
    X(SALESAGENT, firms, 1) X(SALESAGENT, private, 2) X(SALESAGENT, govt, 3) \
    X(VALCOMP, mktvalue, 1) X(VALCOMP, taxes, 2) \
    X(DOMIMP, domestic, 1) X(DOMIMP, imported, 2) \
    X(OUTVALITEM, prodval, 1) X(OUTVALITEM, prodtax, 2) \
    X(EXPVALITEM, mktvalue, 1) X(EXPVALITEM, exptax, 2) \
    X(IMPVALITEM, cifvalue, 1) X(IMPVALITEM, tariff, 2)

enum Set : int { LEDORA_SETS(KR_NAME_ENUM) };
enum Subset : int { LEDORA_SUBSETS(KR_NAME_ENUM) };
enum Coef : int { LEDORA_COEFS(KR_NAME_ENUM) };
// SET_element: the position of the element in its set (DOMIMP_domestic).
enum Element : int { LEDORA_ELEMENTS(KR_ELEMENT_ENUM) };

// The numbers of the coefficients in list order; their count is the
// number of coefficients, since they run from 1 without a gap.
inline constexpr int kCoefNumbers[] = {LEDORA_COEFS(KR_NAME_NUMBER)};
inline constexpr int kNumCoefficients = int(std::size(kCoefNumbers));
static_assert(numbered_in_order(kCoefNumbers), "coefficients numbered 1 to kNumCoefficients in list order");

}  // namespace models::ledora
