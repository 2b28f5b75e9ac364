// The CNT coefficients, OTAX, BVDM and BVOM: statements 78 to 150.
#include "engine/share.h"
#include "models/decomp/formulas.h"
#include "models/decomp/formulas_copy.h"
#include "models/decomp/storage.h"

namespace models::decomp {

using engine::FArr;
using engine::fsum;

// CNTalldemd: the transpose of CNTeffdemd, REG outermost.
void s00011(const engine::FormulaArgs& a, std::string& err) {
  region_transpose({"S00011", "CNTalldemd"}, a, err, CNTalldemd, CNTeffdemd, DEMD_COMM);
}

void s00012(const engine::FormulaArgs& a, std::string& err) {
  vector_sum({"S00012", "CNTallir"}, a, err, CNTallir, CNTfirmimr, CNTfirmdomr);
}
void s00013(const engine::FormulaArgs& a, std::string& err) {
  vector_sum({"S00013", "CNTallpr"}, a, err, CNTallpr, CNTprivimr, CNTprivdomr);
}
void s00014(const engine::FormulaArgs& a, std::string& err) {
  vector_sum({"S00014", "CNTallgr"}, a, err, CNTallgr, CNTgovimr, CNTgovdomr);
}

// The seven columns of CNTalleffkr.
void s00015(const engine::FormulaArgs& a, std::string& err) {
  column_copy({"S00015", "CNTalleffkr"}, a, err, CNTalleffkr, CNTouttaxr, TAXTYPE_outputtax);
}
void s00016(const engine::FormulaArgs& a, std::string& err) {
  column_copy({"S00016", "CNTalleffkr"}, a, err, CNTalleffkr, CNTfactaxr, TAXTYPE_factortax);
}
void s00017(const engine::FormulaArgs& a, std::string& err) {
  column_copy({"S00017", "CNTalleffkr"}, a, err, CNTalleffkr, CNTallir, TAXTYPE_inputtax);
}
void s00018(const engine::FormulaArgs& a, std::string& err) {
  column_copy({"S00018", "CNTalleffkr"}, a, err, CNTalleffkr, CNTallpr, TAXTYPE_privtax);
}
void s00019(const engine::FormulaArgs& a, std::string& err) {
  column_copy({"S00019", "CNTalleffkr"}, a, err, CNTalleffkr, CNTallgr, TAXTYPE_govtax);
}
void s00020(const engine::FormulaArgs& a, std::string& err) {
  column_copy({"S00020", "CNTalleffkr"}, a, err, CNTalleffkr, CNTexptaxr, TAXTYPE_exporttax);
}
void s00021(const engine::FormulaArgs& a, std::string& err) {
  column_copy({"S00021", "CNTalleffkr"}, a, err, CNTalleffkr, CNTimptaxr, TAXTYPE_importtax);
}

// OTAX: a copy of CNTouttaxc.
void s00022(const engine::FormulaArgs& a, std::string& err) {
  engine::formula({"S00022", "OTAX"}, a, err, [](engine::FormulaWork&) {
    const FArr cntouttaxc = coef(CNTouttaxc), otax = coef(OTAX);
    for (int i1 = 1; i1 <= sz(REG); ++i1)
      for (int i10 = 1; i10 <= sz(NSAV_COMM); ++i10) otax.at(i10, i1) = cntouttaxc.at(i10, i1);
  });
}

// BVDM: two operands and a sum over PROD_COMM, left to right.
void s00023(const engine::FormulaArgs& a, std::string& err) {
  engine::formula({"S00023", "BVDM"}, a, err, [](engine::FormulaWork& w) {
    const FArr bvdpm = coef(BVDPM), bvdgm = coef(BVDGM), bvdfm = coef(BVDFM), bvdm = coef(BVDM);
    engine::share(w, sz(REG), sector_elements() / 2, [&](long from, long to, engine::FormulaWork&) {
      for (int i1 = int(from) + 1; i1 <= int(to); ++i1) {
        for (int i2 = 1; i2 <= sz(TRAD_COMM); ++i2) {
          const double s = fsum(sz(PROD_COMM), [&](int i8) { return bvdfm.at(i2, i8, i1); });
          bvdm.at(i2, i1) = static_cast<float>(bvdpm(i2, i1) + bvdgm(i2, i1) + s);
        }
      }
    });
  });
}

// BVOM: at the positions of NSAV_COMM that ENDW_COMM reaches through DEMD_COMM; that
// the traded commodities reach, BVDM plus the sum over the third dimension
// of BVXMD (plus BVST for the margin commodities); that CGDS_COMM reaches,
// BVOA's.
void s00024(const engine::FormulaArgs& a, std::string& err) { endowment_sum({"S00024", "BVOM"}, a, err, BVOM, BVFM); }
void s00025(const engine::FormulaArgs& a, std::string& err) {
  traded_output({"S00025", "BVOM"}, a, err, MARG_in_TRAD, MARG_COMM, BVOM, BVDM, BVXMD, BVST);
}
void s00026(const engine::FormulaArgs& a, std::string& err) {
  traded_output({"S00026", "BVOM"}, a, err, NMRG_in_TRAD, NMRG_COMM, BVOM, BVDM, BVXMD);
}
void s00027(const engine::FormulaArgs& a, std::string& err) { capital_copy({"S00027", "BVOM"}, a, err, BVOM, BVOA); }

}  // namespace models::decomp
