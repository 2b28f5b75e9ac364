// Set and subset tables taken back from an existing BCV file, before the
// preliminary pass builds the sets: the file's counts (fxntb1), its version
// and tables (fxrtb1), the size upper bounds (fxszub) and the element names
// (fxrtb2). The BCV file is outside input: every count, set number, map
// start, map value and element address read here is checked before use, and
// a file whose tables do not hang together is refused as incompatible.
#pragma once

#include <string>
#include <string_view>

#include "services/kr_types.h"

namespace driver {

// The BCV file's numbers of sets (values at "SSZ "), subsets ("SSIO") and
// subset-map entries ("SSMP"); "E-Incompatible BCV file" when it has fewer
// sets or subsets than the model.
void fxntb1(int unit, int numst, int numss, int& numstf, int& numssf, int& nssmpf, std::string& err);

// The receiving tables of fxrtb1: the set tables hold at least mmnst
// entries, the subset tables at least mmnss (ssmpst one more), ssmp at
// least dssmp.
struct BcvSetTables {
  kr::Vec1<int>& ssz;
  kr::Vec1<int>& szub;
  kr::Vec1<char>& stelst;
  kr::Vec1<int>& stist;
  kr::Vec1<std::string>& stnm;
  kr::Vec1<char>& sttp;
  kr::Vec1<int>& ssios;
  kr::Vec1<int>& ssmpst;
  kr::Vec1<int>& ssltsn;
  kr::Vec1<int>& ssbgsn;
  kr::Vec1<int>& ssmp;
};

// Checks the version ("VRNO" must be 2) and reads the set and subset
// tables; nknown receives the number of elements of the sets marked 'k'.
// nssmp is the number of subset-map entries to read.
void fxrtb1(int unit, int mmnst, int numstf, int mmnss, int numss, int dssmp, int nssmp, BcvSetTables& t,
            bool echo, int& nknown, std::string& err);

// Checks the size upper bounds read from the file (szubf) against the set
// sizes and sets szub from the sizes: action "e" every set, "o" only the
// sets the model did not have. numst becomes numstf.
void fxszub(std::string_view action, int mmnst, int& numst, int numstf, const kr::Vec1<int>& ssz,
            kr::Vec1<int>& szub, const kr::Vec1<int>& szubf, std::string& err);

// Reads the element names and each set's start among them; nexpect is the
// number of elements the known sets need, szub the set sizes (fxszub "e"
// has made them the upper bounds).
void fxrtb2(int unit, int mmnst, int numst, int nexpect, const kr::Vec1<int>& szub, kr::Vec1<int>& elad,
            kr::Vec1<char>& stelst, int mmel, kr::Vec1<std::string>& stel, bool echo, std::string& err);

}  // namespace driver
