// ledora's set and subset tables for the tests of its formulas: as its SET
// and SUBSET statements would leave them, from the sizes and maps a test
// chooses.
#pragma once

#include <gtest/gtest.h>

#include <map>
#include <span>
#include <string>
#include <vector>

#include "engine/frame.h"
#include "models/ledora/storage.h"
#include "tables/pvinc5.h"
#include "tables/stores.h"

namespace ledoratest {

// Sets 1 to 10 of the given sizes and the others of the sizes the program
// fixes; the map of each subset given (the positions of its elements in
// its big set), one after the other in the map store.
inline void place_sets(std::span<const int, 10> sizes, const std::map<int, std::vector<int>>& maps) {
  std::string err;
  tables::allst('p', 22, err);
  tables::allss('p', 10, err);
  tables::allssm('p', 64, err);
  ASSERT_EQ(err, "");
  tables::pvinc5_t& t = tables::pvinc5;
  t.NUMST = 22;
  t.NUMSS = 10;
  for (int s = 1; s <= 10; ++s) t.ssz(s) = sizes[std::size_t(s - 1)];
  for (const engine::FixedSet& f : models::ledora::fixed_sets()) t.ssz(f.set) = f.size;
  int next = 1;
  for (const auto& [subset, map] : maps) {
    t.ssmpst(subset) = next;
    for (int p : map) tables::pvinc6.ssmp(next++) = p;
  }
}

}  // namespace ledoratest
