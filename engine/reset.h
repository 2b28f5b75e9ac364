// The start-of-run state of the statement engine.
#pragma once

namespace engine {

// Forgets the copy procedures a program registered and gives the
// zero-divide words and the echo flag their start-of-run state.
void reset_engine();

}  // namespace engine
