// The start-of-run state of every table module of this folder.
#pragma once

namespace tables {

// Gives every table module of this folder its start-of-run state, freeing
// what they hold.
void reset_tables();

}  // namespace tables
