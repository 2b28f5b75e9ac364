// The two routines the library asks of every generated program for work on
// the updated-coefficient memory. This program has none of that work: each
// leaves its arguments, the error text included, as they were.
#pragma once

#include <span>
#include <string>

#include "services/kr_types.h"

namespace models::decomp {

// Called by the driver in the set-up of a subinterval when memory is shared.
void ssdauc(std::string& err);
// Called by the READ/WRITE/DISPLAY executor; copies nothing into ucmem.
void ssctu(int mmnst, const kr::Vec1<int>& ssz, int csno, std::span<float> ucmem, std::string& err);

}  // namespace models::decomp
