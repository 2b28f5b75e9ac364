// The model's tables on the Auxiliary Table file: statement kinds and their
// object lists, coefficients, sets, subsets, logical files, READ, TRANSFER
// and WRITE statements (fxrxt1); variables, condensed and backsolved
// variables, equations and complementarities (fxrxt2). They are read into
// the table modules pvinc1, pvinc5 and pvcomp, which must have been
// allocated at least as large as the counts of the statement file.
#pragma once

#include <string>
#include <string_view>

namespace run_files {

struct fxaxs_t;

// Reads "TPCR" (one integer, header echo off): the length of CSVRST, which
// the run driver needs before it allocates that list.
void rdtpcr(int unit, int& tpcr, std::string& err);

// time_text receives "DTXT" again. Sets pvinc1.TPCR and pvinc1.NUCS.
void fxrxt1(int unit, std::string_view caller, std::string& time_text, const fxaxs_t& h, std::string& err);

// The variable, equation and complementarity tables from the Auxiliary Table
// file, one header per array.
void fxrxt2(int unit, std::string_view caller, const fxaxs_t& h, std::string& err);

}  // namespace run_files
