// The solution and simulation arrays of the model tables (members of pvinc5
// and the two small modules below) and their allocate and free procedures.
#pragma once

#include <string>

#include "services/kr_types.h"
#include "services/run_state.h"
#include "tables/pvinc5.h"

namespace tables {

// Matrix set-up work vectors.
struct pvinc5b_t {
  int DMCO = 0;
  bool allocated = false;
  kr::Vec1<int> lrw, adr, icn;
  kr::Vec1<float> ent;
  void reset() { services::reset_to_start(*this); }
};
extern pvinc5b_t pvinc5b;

// Simulation results.
struct simres0_t {
  int DSMRES = 0;
  bool allocated = false;
  kr::Vec1<float> simres;
  void reset() { services::reset_to_start(*this); }
};
extern simres0_t simres0;

// Solution and simulation arrays; all take the size form.
void allbnc(int n, std::string& err);
void allmnr(int n, std::string& err);
void allmnc(int n, std::string& err);
void allsrw(int n, std::string& err);
void alllva(int n, bool zero, std::string& err);
void allfga(int n, std::string& err);
void allmv(int n, std::string& err);
void all_levres(int n, std::string& err);
void all_sol1(int n, std::string& err);
void all_lstsol(int n, std::string& err);
void all_mstsol(int n, std::string& err);
void all_scal(int n, std::string& err);
void all_sim1(int n, std::string& err);
void all_newterr(int n, std::string& err);
void allmco1(int n, std::string& err);
void allsmr(int n, std::string& err);
// Free procedures: nothing happens when the group is not allocated.
void dallbnc(std::string& err);
void dalfga(std::string& err);
void dallmv(std::string& err);
void dall_levres(std::string& err);
void dall_sol1(std::string& err);
void dall_lstsol(std::string& err);
void dall_mstsol(std::string& err);
void dall_newterr(std::string& err);

}  // namespace tables
