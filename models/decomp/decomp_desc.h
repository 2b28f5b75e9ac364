// The statements of the `decomp` program as data.
#pragma once

#include <iterator>

#include "models/description/model_desc.h"

namespace models {

// Tables of a welfare decomposition: the contributions of each effect by region, commodity, agent and tax instrument, with quantity changes and tax rates before and after.
const ModelDesc& decomp_desc();

}  // namespace models

namespace models::decomp {

// The names of the model's objects, each with its number in the description:
// X(name, number) for the sets and coefficients, X(name, number, small set,
// big set) for the subsets (name: the small set in the big one, less "_COMM"),
// X(set, element, position) for the elements of the sets the model fixes. The
// program's code reads with the names; the model tests hold each list against
// the description.
#define DECOMP_SETS(X) \
    X(REG, 1) X(TRAD_COMM, 2) X(MARG_COMM, 3) X(NMRG_COMM, 4) X(CGDS_COMM, 5) X(ENDW_COMM, 6) \
    X(ENDWC_COMM, 7) X(PROD_COMM, 8) X(DEMD_COMM, 9) X(NSAV_COMM, 10) X(TAXTYPE, 11) \
    X(TRADETAX, 12) X(WELFCOMP, 13) X(TECHTYPE, 14) X(TOTCOMP, 15) X(IMPDOM, 16) X(AGENT, 17) \
    X(TAXCOMP, 18) X(TRADEDIR, 19) X(TOTSCALE, 20) X(CGDSITEM, 21) X(TECHEXTRA, 22) \
    X(TECHINPUT, 23)

#define DECOMP_SUBSETS(X) \
    X(MARG_in_TRAD, 1, MARG_COMM, TRAD_COMM) X(NMRG_in_TRAD, 2, NMRG_COMM, TRAD_COMM) \
    X(TRAD_in_PROD, 3, TRAD_COMM, PROD_COMM) X(CGDS_in_PROD, 4, CGDS_COMM, PROD_COMM) \
    X(ENDW_in_DEMD, 5, ENDW_COMM, DEMD_COMM) X(TRAD_in_DEMD, 6, TRAD_COMM, DEMD_COMM) \
    X(DEMD_in_NSAV, 7, DEMD_COMM, NSAV_COMM) X(CGDS_in_NSAV, 8, CGDS_COMM, NSAV_COMM) \
    X(PROD_in_NSAV, 9, PROD_COMM, NSAV_COMM) X(ENDWC_in_NSAV, 10, ENDWC_COMM, NSAV_COMM) \
    X(TRADETAX_in_TAXTYPE, 11, TRADETAX, TAXTYPE) X(DEMD_in_TECHINPUT, 12, DEMD_COMM, TECHINPUT) \
    X(TECHEXTRA_in_TECHINPUT, 13, TECHEXTRA, TECHINPUT)

#define DECOMP_COEFS(X) \
    X(BEVOA, 1) X(BEVFA, 2) X(BVIFA, 3) X(BVDFA, 4) X(BVOA, 5) X(CNTallocr, 6) X(CNTendwr, 7) \
    X(CNTtechr, 8) X(CNTpopr, 9) X(CNTprefr, 10) X(CNTtotr, 11) X(CNTinvsavr, 12) X(EV, 13) \
    X(WELFARE, 14) X(CNTeffdemd, 15) X(CNTalldemd, 16) X(CNTfactaxr, 17) X(CNTouttaxr, 18) \
    X(CNTfirmimr, 19) X(CNTfirmdomr, 20) X(CNTallir, 21) X(CNTprivimr, 22) X(CNTprivdomr, 23) \
    X(CNTallpr, 24) X(CNTgovimr, 25) X(CNTgovdomr, 26) X(CNTallgr, 27) X(CNTexptaxr, 28) \
    X(CNTimptaxr, 29) X(CNTalleffkr, 30) X(BVDPM, 31) X(BVDGM, 32) X(BVDFM, 33) X(UVDPM, 34) \
    X(UVDGM, 35) X(UVDFM, 36) X(UVIFA, 37) X(UVDFA, 38) X(BVXMD, 39) X(UVXMD, 40) \
    X(CNTouttaxc, 41) X(OTAX, 42) X(BVFM, 43) X(BVDM, 44) X(BVST, 45) X(BVOM, 46) X(qo, 47) \
    X(BOUTAX, 48) X(UVFM, 49) X(UVDM, 50) X(UVST, 51) X(UEVOA, 52) X(UEVFA, 53) X(UVOA, 54) \
    X(UVOM, 55) X(UOUTAX, 56) X(OUTPUT, 57) X(CNTfirmimc, 58) X(CNTprivimc, 59) X(CNTgovimc, 60) \
    X(CNTfirmdomc, 61) X(CNTprivdomc, 62) X(CNTgovdomc, 63) X(ATAX, 64) X(CNTfirmimj, 65) \
    X(CNTfirmdomj, 66) X(STAX, 67) X(BVIFM, 68) X(qfm, 69) X(qfd, 70) X(UVIFM, 71) X(FIRM, 72) \
    X(BVIPM, 73) X(qpm, 74) X(qpd, 75) X(BVIPA, 76) X(UVIPA, 77) X(UVIPM, 78) X(BVDPA, 79) \
    X(UVDPA, 80) X(PRIVATE, 81) X(BVIGM, 82) X(qgm, 83) X(qgd, 84) X(BVIGA, 85) X(UVIGA, 86) \
    X(UVIGM, 87) X(BVDGA, 88) X(UVDGA, 89) X(GOVT, 90) X(CNTexptaxrs, 91) X(CNTimptaxrs, 92) \
    X(TTAX, 93) X(BVIMS, 94) X(BVIWS, 95) X(BIMTAX, 96) X(BVXWD, 97) X(BEXTAX, 98) X(UVIMS, 99) \
    X(UVIWS, 100) X(UIMTAX, 101) X(UVXWD, 102) X(UEXTAX, 103) X(qxs, 104) X(TRADE, 105) \
    X(CNTfactaxe, 106) X(CNTfactaxj, 107) X(BENDTAX, 108) X(UENDTAX, 109) X(qfe, 110) \
    X(PFACTOR, 111) X(CNTendwe, 112) X(CNTendw, 113) X(CNTtechall, 114) X(CNTtechout, 115) \
    X(CNTtechinp, 116) X(CNTtechmrg, 117) X(CNTtechimp, 118) X(CNTtech, 119) X(CNTtechoutj, 120) \
    X(CNTtechinpj, 121) X(CNTtechmrgj, 122) X(CNTtechimpj, 123) X(CNTtotwld, 124) \
    X(CNTtotexp, 125) X(CNTtotimp, 126) X(TOT, 127) X(BSAVE, 128) X(BVDEP, 129) X(NETINV, 130) \
    X(ISBAL, 131) X(pcgds, 132) X(psave, 133) X(CGDSCOMP, 134)

#define DECOMP_ELEMENTS(X) \
    X(ENDWC_COMM, capital, 1) \
    X(TAXTYPE, outputtax, 1) X(TAXTYPE, factortax, 2) X(TAXTYPE, inputtax, 3) \
    X(TAXTYPE, privtax, 4) X(TAXTYPE, govtax, 5) X(TAXTYPE, exporttax, 6) X(TAXTYPE, importtax, 7) \
    X(TRADETAX, exporttax, 1) X(TRADETAX, importtax, 2) \
    X(WELFCOMP, alloc, 1) X(WELFCOMP, endw, 2) X(WELFCOMP, tech, 3) X(WELFCOMP, pop, 4) \
    X(WELFCOMP, pref, 5) X(WELFCOMP, tot, 6) X(WELFCOMP, invsave, 7) X(WELFCOMP, total, 8) \
    X(TECHTYPE, outputaug, 1) X(TECHTYPE, inputaug, 2) X(TECHTYPE, marginaug, 3) \
    X(TECHTYPE, importaug, 4) \
    X(TOTCOMP, worldprice, 1) X(TOTCOMP, exportprice, 2) X(TOTCOMP, importprice, 3) \
    X(IMPDOM, imported, 1) X(IMPDOM, domestic, 2) \
    X(AGENT, firms, 1) X(AGENT, private, 2) X(AGENT, govt, 3) \
    X(TAXCOMP, contrib, 1) X(TAXCOMP, qchange, 2) X(TAXCOMP, baserate, 3) X(TAXCOMP, updrate, 4) \
    X(TRADEDIR, imports, 1) X(TRADEDIR, exports, 2) \
    X(TOTSCALE, raw, 1) X(TOTSCALE, scaled, 2) \
    X(CGDSITEM, isbalance, 1) X(CGDSITEM, pcgds, 2) X(CGDSITEM, psave, 3) \
    X(TECHEXTRA, valueadded, 1) X(TECHEXTRA, allinputs, 2)

enum Set : int { DECOMP_SETS(KR_NAME_ENUM) };
enum Subset : int { DECOMP_SUBSETS(KR_NAME_ENUM) };
enum Coef : int { DECOMP_COEFS(KR_NAME_ENUM) };
// SET_element: the position of the element in its set (IMPDOM_domestic).
enum Element : int { DECOMP_ELEMENTS(KR_ELEMENT_ENUM) };

// The numbers of the coefficients in list order; their count is the
// number of coefficients, since they run from 1 without a gap.
inline constexpr int kCoefNumbers[] = {DECOMP_COEFS(KR_NAME_NUMBER)};
inline constexpr int kNumCoefficients = int(std::size(kCoefNumbers));
static_assert(numbered_in_order(kCoefNumbers), "coefficients numbered 1 to kNumCoefficients in list order");

}  // namespace models::decomp
