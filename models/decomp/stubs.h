// The four routines the library asks of every generated program, for work on
// the updated-coefficient memory, names of equation rows and the results of
// variables. This program has none of that work: each leaves its arguments,
// the error text included, as they were.
#pragma once

#include <span>
#include <string>

#include "services/kr_types.h"

namespace models::decomp {

// Called by the driver in the set-up of a subinterval when memory is shared.
void ssdauc(std::string& err);
// Called by the READ/WRITE/DISPLAY executor; copies nothing into ucmem.
void ssctu(int mmnst, const kr::Vec1<int>& ssz, int csno, std::span<float> ucmem, std::string& err);
// Called by the residual check of the sparse solver; the name and its length
// keep what the caller's variables held.
void kreqn1(int row, std::string& name, int& length, std::string& err);
// Called by the driver at the start of post-simulation pass 2, after the
// results store is filled; reads and writes none of its arguments.
void ssvfts(char code, int nvar, const kr::Vec1<char>& vcstat, int nsim, std::span<float> simres, std::string& err);

// Makes kreqn1 the equation-name routine the sparse solver calls.
void register_equation_names();

}  // namespace models::decomp
