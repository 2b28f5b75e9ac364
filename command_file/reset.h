// The start-of-run state of the Command-file layer.
#pragma once

namespace command_file {

// Gives the option statements' state, the file flags of the run and the
// check-on-read letters their start-of-run state.
void reset_command_file();

}  // namespace command_file
