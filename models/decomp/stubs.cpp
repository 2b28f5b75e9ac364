#include "models/decomp/stubs.h"

namespace models::decomp {

void ssdauc(std::string&) {}

void ssctu(int, const kr::Vec1<int>&, int, std::span<float>, std::string&) {}

}  // namespace models::decomp
