// The stores that grow with the data of a run, one small module each: the
// element names of all sets, the real and integer coefficient stores and
// their PostSim copies, the updated values, the updated-coefficient work
// store, the subset maps, the statement-value store with its index, and the
// complementarity tables. Also the coefficient-initialisation words and the
// post-simulation flags.
#pragma once

#include <span>
#include <string>

#include "services/kr_types.h"
#include "services/run_state.h"

namespace tables {

// /fxincf/: coefficient initialisation (switch non-zero: value stores are
// preset with the value; integer stores with it truncated toward zero).
struct fxincf_t {
  int init = 0;
  float value = 0.0f;
  void reset() { services::reset_to_start(*this); }
};
extern fxincf_t fxincf;

// Module psimmod1: the post-simulation flags, all false at start. The run
// driver settles them once the run's files and solution method are known.
struct psimmod1_t {
  bool postsim_statements = false;     // the model has post-simulation statements that are not ignored
  bool do_postsim = false;             // post-simulation processing is done
  bool postsim_values_needed = false;  // post-simulation values will be needed (pass 1 asked for, or
                                       // Newton errors reported after the simulation)
  bool postsim_pass2 = false;          // post-simulation pass 2 asked for
  bool postsim_pass3 = false;          // post-simulation pass 3 asked for: processing is on
  void reset() { services::reset_to_start(*this); }
};
extern psimmod1_t psimmod1;

// Element names of all sets, 12 characters each, TPSTEL in use.
struct pvinc3_t {
  int MMEL = 0, TPSTEL = 0;
  bool allocated = false;
  kr::Vec1<std::string> stel;
  void reset() { services::reset_to_start(*this); }
};
extern pvinc3_t pvinc3;

// Real and integer coefficient values held by the engine.
struct pvinc4_t {
  int DRCMEM = 0, DICMEM = 0;
  bool rcm_allocated = false, icm_allocated = false;
  kr::Vec1<float> rcmem;
  kr::Vec1<int> icmem;
  void reset() { services::reset_to_start(*this); }
};
extern pvinc4_t pvinc4;

// Pre-simulation copies of the coefficient values for the PostSim passes,
// and the positions in use in them.
struct psimmod2_t {
  int DRCMEMPS = 0, DICMEMPS = 0;
  int tprcmps = 0, tpicmps = 0;
  bool rcm_allocated = false, icm_allocated = false;
  kr::Vec1<float> rcmemps;
  kr::Vec1<int> icmemps;
  void reset() { services::reset_to_start(*this); }
};
extern psimmod2_t psimmod2;

// Updated values of coefficients.
struct pvinc7_t {
  int DUCMEM = 0;
  bool allocated = false;
  kr::Vec1<float> ucmem;
  void reset() { services::reset_to_start(*this); }
};
extern pvinc7_t pvinc7;

// The values of one updated coefficient at a time.
struct pvinc8_t {
  int DRCOW = 0;
  bool allocated = false;
  kr::Vec1<float> rcow;
  void reset() { services::reset_to_start(*this); }
};
extern pvinc8_t pvinc8;

// Subset maps, NSSMP entries in use.
struct pvinc6_t {
  int DSSMP = 0, NSSMP = 0;
  bool allocated = false;
  kr::Vec1<int> ssmp;
  void reset() { services::reset_to_start(*this); }
};
extern pvinc6_t pvinc6;

// Values of coefficients recorded statement by statement: allocated size and
// the used count.
struct fxsmvl_t {
  int size = 0, used = 0;
  bool allocated = false;
  kr::Vec1<float> stmval;
  void reset() { services::reset_to_start(*this); }
};
extern fxsmvl_t fxsmvl;

// Where each coefficient's recorded values begin in stmval; -1 for none.
struct smvlst0_t {
  bool allocated = false;
  kr::Vec1<int> smvlst;
  void reset() { services::reset_to_start(*this); }
};
extern smvlst0_t smvlst0;

// Complementarity tables.
struct pvcomp_t {
  int MMCP = 0;
  bool allocated = false;
  kr::Arr<int> cpint;     // 11 x MMCP
  kr::Arr<float> cpreal;  // 2 x MMCP
  kr::Vec1<std::string> cpchar;  // 63 characters
  kr::Vec1<float> cpeactol, cpbactol;
  void reset() { services::reset_to_start(*this); }
};
extern pvcomp_t pvcomp;

// The allocate procedures of the stores above, in the same order (element
// names, coefficient stores, their PostSim copies, updated values, the
// updated-coefficient work store, subset maps, statement values and their
// index, complementarity tables): "p" allocates, "d" allocates again at size n
// (allsmv grows, keeping its values), "?" (coefficient stores only) keeps a
// store that is already large enough.
// all_smvlst allocates once, every entry -1.
void allel(char action, int n, std::string& err);
// allel "d" that keeps names: the store made again at n names begins with
// `kept`. The filling of the element store looks for a stop asked for from
// outside every few thousand names; a stop leaves it freed.
void grow_elements(int n, std::span<const std::string> kept, std::string& err);
void allrcm(char action, int n, std::string& err);
void allicm(char action, int n, std::string& err);
void allrcmps(char action, int n, std::string& err);
void allicmps(char action, int n, std::string& err);
void allucm(char action, int n, std::string& err);
void allcow(char action, int n, std::string& err);
void allssm(char action, int n, std::string& err);
void allsmv(char action, int n, std::string& err);
void all_smvlst(int n, std::string& err);
void fxalcp(char action, int n, std::string& err);

}  // namespace tables
