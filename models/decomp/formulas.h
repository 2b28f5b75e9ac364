// The formula routines of decomp's first two sequencers: BVOA and WELFARE
// (s00001 to s00010), the CNT coefficients, OTAX, BVDM and BVOM (s00011 to
// s00027). Each runs in the engine's formula frame on the arrays of the
// program's storage; the action flag and the echo flag come in its arguments.
#pragma once

#include <string>

#include "engine/frame.h"

namespace models::decomp {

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

}  // namespace models::decomp
