// The element names of the sets whose elements the model fixes go through
// the element file, a direct-access scratch file of 12-character records:
// fxrfe writes the model's fixed elements to it, the extra-statement
// checker may append more, fxtem loads the element store from it and
// deletes it, and fxmels marks the sets whose elements are known.
#pragma once

#include <string>

#include "services/kr_types.h"

namespace run_files {

// Creates the element file (after the Command file, "run.cmf" giving
// "run.el2", else under a temporary name), reads "ELAD" and "STEL" of the
// table file and writes the fixed elements; sets /fxtpei/ word 1 (MMEL).
void fxrfe(int axtun, int mmnst, int numst, const kr::Vec1<char>& stelst, kr::Vec1<int>& elad,
           const kr::Vec1<int>& szub, int& el2un, std::string& err);

// Allocates the element store for MMEL names, loads it from the element
// file and deletes the file.
void fxtem(int mmnst, int numst, const kr::Vec1<char>& stelst, const kr::Vec1<int>& elad, const kr::Vec1<int>& szub,
           int el2un, std::string& err);

// Every set whose status is not 'u' becomes 'k' (elements known).
void fxmels(int mmnst, int numst, kr::Vec1<char>& stelst, std::string& err);

}  // namespace run_files
