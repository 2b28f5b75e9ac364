// Fills a Command-file statement store directly with statements already in
// stored form, one after another in one character pool.
#pragma once

#include <string>
#include <vector>

#include "tables/krcm.h"

namespace krtest {

void fill_statement_store(tables::krcm_t& cm, const std::vector<std::string>& statements);

}  // namespace krtest
