// Memory sharing: groups of simulation arrays written to their work files
// and freed, later allocated again and read back.
#pragma once

#include <string>
#include <string_view>

#include "services/kr_types.h"

namespace tables {

// The FGA group (vnfga): written to its work file, read back (the count found
// becomes the FGA count), and allocated again, then read back when read is true.
// Writing and reading do nothing when the group is not shared.
void fxwfga(std::string& err);
void fxrfga(std::string& err);
void fxarfga(bool read, std::string& err);
// The MV group (the convergence figures of the variables): written, read back,
// allocated again (and read back when read is true), and written then freed.
void fxwmvk(std::string& err);
void fxrmvk(std::string& err);
void fxarmv(bool read, std::string& err);
void fxwdmv(std::string& err);
// The SOL1 group (fulsol, cpmsol, and lstsol for the Gragg and midpoint
// methods): allocated again and, when read is true, read back with the count
// found; written and then freed.
void fxarsol1(bool read, int& count, std::string_view method, std::string& err);
void fxwdsol1(int count, std::string_view method, std::string& err);
// The mstsol group: allocated again (and read back when read is true), and
// written, then kept at solution length 1.
// With print true the solution slices in use (count values of each) are
// printed to the terminal as one vector, after reading or before saving.
void fxarmstsol(bool read, int& count, bool print, std::string& err);
void fxwdmstsol(int count, bool print, std::string& err);
// One slice (subtotal subt, solution sol) of mstsol into work, from the work
// file when the group is shared, else from memory.
void readpartmstsol(int subt, int sol, int dim, kr::Vec1<float>& work, std::string& err);
// The Simulation group (level arrays, endsol and pndsol, the column group):
// allocated again and read back for ncol columns; written (when write is
// true) and freed.
void fxarsimwk(int ncol, std::string& err);
void fxwdsimwk(int ncol, bool write, std::string& err);

}  // namespace tables
