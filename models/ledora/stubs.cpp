/*
 * Supplies two procedures with empty bodies, which leave err unchanged.
 */
#include "models/ledora/stubs.h"

namespace models::ledora {

void ssdauc(std::string&) {}

void ssctu(int, const kr::Vec1<int>&, int, std::span<float>, std::string&) {}

}  // namespace models::ledora
