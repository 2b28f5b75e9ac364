// The model identity header MODL (name, version number, identifier), the
// Environment file (identity, variables, exogenous and endogenous component
// lists) and the sizes of an Equations file read before its tables are
// sized; in the "ha" or the "4b" style of the other model-file headers.
#pragma once

#include <span>
#include <string>
#include <string_view>

namespace header_array {

// Writes MODL; styles other than "ha" and "4b" write nothing.
void wmodel(int unit, std::string_view wtype, std::string_view name, int version, std::string_view ident,
            std::string& err);
// Reads MODL (rtype used when given is 1, else the file's style).
void rmodel(int unit, int given, std::string_view rtype, std::string& name, int& version, std::string& ident,
            std::string& err);

// The Environment file in the given style: MODL, VARS, OREX and ORND.
void wren4(int unit, std::string_view wtype, std::string_view name, int version, std::string_view ident, int numvc,
           std::span<const std::string> vcnam, std::span<const int> ncp, std::span<const int> exo1,
           std::span<const int> endo1, int nexo2, std::span<const int> exo2, int nendo2, std::span<const int> endo2,
           std::string& err);

// The sizes of the set and variable part of an Equations file. Counts of
// absent headers are -1; found flags are 1 or 0.
struct EqSetSizes {
  int numvc = 0, nvcar = 0, maxncp = 0;
  int stnm_found = 0, numst = 0, nel = 0, elst_found = 0, vclb_found = 0;
  int ss_found = 0, numss = 0, nssmp = 0;  // nssmp left as passed without subsets
};
struct EqSizes {
  EqSetSizes s;
  int numeq = 0, neqar = 0, nrow = 0, nonz = 0, ncptr = 0, eqlb_found = 0;
};

// Reads the sizes of the set and variable part (rdneqsl) or of the whole
// Equations file (rdneq); rtype is the style when given is 1, else the file's.
void rdneqsl(int unit, int given, std::string_view rtype, EqSetSizes& z, std::string& err);
void rdneq(int unit, int given, std::string_view rtype, EqSizes& z, std::string& err);

}  // namespace header_array
