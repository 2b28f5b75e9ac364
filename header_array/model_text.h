// Text files held as headers of model files: the lines of a text file or of
// a direct-access file of fixed-length records moved to or from a header in
// the "4b" style (header record, count record, one record per line) or the
// "ha" style (a "1C" array of the lines).
#pragma once

#include <string>
#include <string_view>

namespace header_array {

// action: "dto4b", "tto4b", "dtoha", "ttoha", "4bto4b", "4btod", "4btot",
// "hatod" or "hatot". unit1 is the text or direct-access file (the source
// model file for "4bto4b"), unit2 the model file. recl is the record length
// of the direct-access file. found is set by the actions that read a
// header; nlines is in for a direct-access source and out otherwise.
void krdt4b(std::string_view action, int unit1, int unit2, int recl, std::string_view header, int& found,
            int& nlines, std::string& err);

}  // namespace header_array
