/*
 * Gives the library routines that do nothing for this program, and hands kreqn1 to the sparse
 * solver through the hook sparse::fxeqnm.
 */
#include "models/decomp/stubs.h"

#include "sparse/shared.h"

namespace models::decomp {

void ssdauc(std::string&) {}

void ssctu(int, const kr::Vec1<int>&, int, std::span<float>, std::string&) {}

void kreqn1(int, std::string&, int&, std::string&) {}

void ssvfts(char, int, const kr::Vec1<char>&, int, std::span<float>, std::string&) {}

void register_equation_names() { sparse::fxeqnm.kreqn1 = kreqn1; }

}  // namespace models::decomp
