// Probing how much memory could still be allocated.
#pragma once

#include <string>
#include <string_view>

namespace tables {

// Reports the allocatable memory (megabytes) for the moment named by label.
// Trials never go above the bound of one allocation (memory_limit()) and the
// probe memory is never touched, so a probe costs address space only.
void krhmem(std::string_view label, float& mb, std::string& err);

}  // namespace tables
