// Time stamps under a header (on Header Array files and on text files) and
// the copying of one whole array, of any type and storage, from one Header
// Array file to another.
#pragma once

#include <string>
#include <string_view>

namespace header_array {

// Writes a 40-character stamp: file type "unformatted" puts it at the header
// as a "1C" array of one string; "formatted" writes the header on one line
// and the stamp on the next.
void wrtmdt(int unit, std::string_view filtyp, std::string_view stamp, std::string_view header,
            std::string_view long_name, std::string& err);
// Reads a stamp back. stamp must arrive 40 characters long; it is "??" and
// the long name "?" (blank-filled) when the header is not there.
void rdtmdt(int unit, std::string_view filtyp, std::string_view header, int& found, std::string& stamp,
            std::string& long_name, std::string& err);
// Copies the array at the header from the source file to the destination
// file with its long name, dimensions and (for "RE") labels.
void krtrhd(std::string_view header, int unit_from, int unit_to, std::string& err);

}  // namespace header_array
