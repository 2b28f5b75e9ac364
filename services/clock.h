// Clock and dates: date and time texts for banners, logs and file stamps.
#pragma once

#include <string>

namespace services {

// Date text "DD-MON-YYYY" (11 characters) of today.
void krdate(std::string& text, std::string& err);
// Time text "HH:MM:SS" (8 characters) of now.
void krtime(std::string& text);
// "at HH:MM:SS on DD-MON-YYYY" in a field of text.size() characters (at least 40).
void krtdc(std::string& text, std::string& err);

}  // namespace services
