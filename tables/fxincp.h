// Growing one of the value stores to at least a wanted size while keeping
// every value it holds.
#pragma once

#include <string>
#include <string_view>

namespace tables {

// Grows the store named by its capacity name ("MMEL", "DRCMEM", "DICMEM",
// "DRCMEMPS", "DICMEMPS", "DSSMP") to max(wanted, 3 * current / 2) when
// wanted exceeds current; current must be the store's capacity.
void fxincp(int wanted, int current, std::string_view name, std::string& err);

}  // namespace tables
