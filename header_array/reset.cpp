/*
 * Puts shared globals back to their initial state, so it must not run during a transfer.
 */
#include "header_array/reset.h"

#include "header_array/ha_find.h"
#include "header_array/ha_put7.h"
#include "header_array/work_arrays.h"

namespace header_array {

void reset_header_array() {
  ha_sparse_switches.reset();
  kriwk.reset();
  krrwk.reset();
  krcwk.reset();
  forget_record_listings();
}

}  // namespace header_array
