// The start-of-run state of every table module of this folder.
#pragma once

namespace tables {

void reset_tables();

}  // namespace tables
