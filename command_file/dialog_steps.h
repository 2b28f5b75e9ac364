// Steps shared by the menu of the choice dialogue and its list mode.
#pragma once

#include <string>
#include <string_view>

#include "command_file/chdialog.h"

namespace command_file {

// Applies a request for all ('a') or the nnom nominated ('s') components of
// the named variable to the dialogue's letters: final letter 'y', marker
// 't', only eligible components. The nominated numbers stand in chlist after
// position numvc.
void dialog_request(ChoiceDialog& d, std::string_view name, char which, int nnom, int& v, int& newly, int& already,
                    int& success, std::string& err);

// Appends variable v to the order list, when one is kept, unless it is there.
void add_to_order(ChoiceDialog& d, int v, std::string_view routine, std::string& err);

// Starts a choice in letter form: VSTART, eligibility letters 'y'/'n', every
// choice letter 'n' and every chosen count 0.
void start_letters(ChoiceDialog& d, std::string_view routine, std::string& err);

// Asks how many and which components of the named variable (elcount of
// them eligible) are to be set; they are read into chlist after numvc.
void chgcn(ChoiceDialog& d, std::string_view name, int elcount, int& nnom, int& success, std::string& err);

}  // namespace command_file
