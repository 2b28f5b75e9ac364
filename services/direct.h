// Opening direct-access files: records of one fixed length, read and written
// at any position. The record length is given as counts of characters,
// integers and reals: a formatted record holds the characters, an
// unformatted one 4 bytes per integer and real plus the characters.
#pragma once

#include <string>
#include <string_view>

namespace services {

// Checks status ("old"/"new") and type ("formatted"/"unformatted"), opens the
// file, echoes the opening and explains a failure. ok is 1 when open; a file
// that cannot be opened is no error.
void opdpfn(int unit, std::string_view name, std::string_view status, std::string_view type, int characters,
            int integers, int reals, int& ok, std::string& err);
// The opening itself; "new" deletes an existing file of the name first.
void opdir(int unit, std::string_view name, std::string_view status, std::string_view form, int characters,
           int integers, int reals, int& ok, std::string& err);

}  // namespace services
