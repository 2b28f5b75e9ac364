// Fills the Command-file statement store directly with statements already
// in stored form, as the storing pass of the reader would leave them.
#pragma once

#include <string>
#include <vector>

#include "tables/krcm.h"

namespace krtest {

void fill_store(tables::krcm_t& cm, const std::vector<std::string>& statements);

}  // namespace krtest
