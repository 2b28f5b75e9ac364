// The comment banner at the top of a new text data file of form 'g': it
// tells that text after "!" is a comment, and its two "$" control lines make
// "!" begin an end-of-line comment for the program that reads such files.
#pragma once

#include <string>
#include <string_view>

namespace text_output {

// action must be "top": writes the nine banner lines on unit.
void txtbgf(std::string_view action, int unit, std::string& err);

}  // namespace text_output
