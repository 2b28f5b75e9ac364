// The start-of-run state of the option dialogues.
#pragma once

namespace options {

// Forgets the files the basic-option selections opened (their units).
void reset_options();

}  // namespace options
