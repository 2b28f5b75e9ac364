// The shock check after a simulation step (fxcshs): the results of shocked
// components must equal their shocks, those of exogenous unshocked ones
// must be zero; every disagreement is recorded and counted as a fatal error
// of the run, and at the very end the end solution of each shocked
// component is overwritten with its shock. fxcpsi gives the part of the
// shocks that belongs to a stretch of the simulation.
#pragma once

#include <array>
#include <functional>
#include <string>
#include <string_view>

#include "services/kr_types.h"
#include "services/run_state.h"

namespace driver {

// /shsolcheck1/ and /shsolcheck2/: whether a failure has been recorded, the
// size of the recorded one, the number of failures so far, and five lines
// (80 characters) describing the recorded one. Cleared at start-up and
// reported at the end of the run.
struct shsolcheck_t {
  int failed = 0;
  float size = 0.0f;
  int count = 0;
  std::array<std::string, 5> lines{};
  void reset() { services::reset_to_start(*this); }
};
extern shsolcheck_t shsolcheck;

// The part of the shocks from FROM over a stretch of length TO: the shock
// values are read from the SWK file (after "SHOC") into shock(1..nshk),
// nread receives their number; each condensed variable owns the next
// shcomp(v) of them.
void fxcpsi(int swk, int ncvc, const kr::Vec1<int>& shcomp, const kr::Vec1<char>& cvctp, int nshk, int& nread,
            kr::Vec1<float>& shock, double from, double to, std::string& err);

// What the shock check reads and changes.
struct ShockCheckTables {
  int numvc = 0;
  const kr::Vec1<char>& vcstat;        // per variable
  const kr::Vec1<int>& ncp;            // components per variable
  int ncvc = 0;                        // condensed variables
  const kr::Vec1<int>& cvcncp;
  const kr::Vec1<std::string>& cvcnam;
  const kr::Vec1<char>& cvctp;
  const kr::Vec1<int>& excmp;          // the current closure
  const kr::Vec1<int>& exlst;
  int nexlst = 0;
  const kr::Vec1<int>& shcomp;
  const kr::Vec1<int>& shlst;
  int nshlst = 0;
  int mmlist = 0;
  int mmshk = 0;
  int ncomp = 0;                       // components of the condensed and backsolved variables
  kr::Vec1<float>& endsol;
  kr::Arr<float>& mstsol;              // component x column x solution; column 1 is used
  // The name of component k of variable v (separator ",").
  std::function<std::string(int v, int k, std::string& err)> component_name;
};

// when "endmstsl", "endint" or "end"; cplog1 the first switch of /cplog1/
// (the accurate run of a complementarity simulation); start and len the
// fraction done before this subinterval and its length.
void fxcshs(std::string_view when, int swk, int kmstsl, int ksint, int cplog1, double start, double len,
            ShockCheckTables& t, std::string& err);

}  // namespace driver
