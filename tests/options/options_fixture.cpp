/*
 * Counts the nonzero in-use marks of the unit table from slot 1.
 */
#include "options_fixture.h"

#include "services/units.h"

namespace optest {

int units_in_use() {
  int n = 0;
  for (int i = 1; i <= services::kUnitSlots; ++i) n += services::krunits.inuse[std::size_t(i)] != 0;
  return n;
}

}  // namespace optest
