// Memory sharing: groups of simulation arrays written to their work files
// and freed, later allocated again and read back.
#pragma once

#include <string>
#include <string_view>

#include "services/kr_types.h"

namespace tables {

void fxwfga(std::string& err);
void fxrfga(std::string& err);
void fxarfga(bool read, std::string& err);
void fxwmvk(std::string& err);
void fxrmvk(std::string& err);
void fxarmv(bool read, std::string& err);
void fxwdmv(std::string& err);
void fxarsol1(bool read, int& count, std::string_view method, std::string& err);
void fxwdsol1(int count, std::string_view method, std::string& err);
// With print true the solution slices in use (count values of each) are
// printed to the terminal as one vector, after reading or before saving.
void fxarmstsol(bool read, int& count, bool print, std::string& err);
void fxwdmstsol(int count, bool print, std::string& err);
void readpartmstsol(int subt, int sol, int dim, kr::Vec1<float>& work, std::string& err);
void fxarsimwk(int ncol, std::string& err);
void fxwdsimwk(int ncol, bool write, std::string& err);

}  // namespace tables
