// The start-of-run state of the Header Array layer.
#pragma once

namespace header_array {

// Gives the sparse-writing switches and the work arrays of the header
// transfer their start-of-run state and forgets the record listings kept of
// the files met.
void reset_header_array();

}  // namespace header_array
