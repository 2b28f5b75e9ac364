// The lines with which the file opener refuses a name, as the tests expect
// them on the terminal and in the log.
#pragma once

#include <string>
#include <vector>

namespace krtest {

// A new file whose name is that of a folder: the existing version cannot be
// deleted, and what the name is.
inline std::vector<std::string> new_file_folder_lines(const std::string& name) {
  return {"  **UNABLE TO OPEN NEW FILE '" + name + "'.",
          "  It seems that the existing version of this file",
          "   may be in use in another application.",
          "  [If so, you will need to close the file in",
          "   that application before proceeding here.]",
          "  Alternatively, perhaps the file is owned by another",
          "   user and you are not able to delete it.",
          "  This is the name of a folder, not of a file."};
}

}  // namespace krtest
