// Whether a file about to be created for output is a file the run reads:
// the files are compared themselves (device and inode), so another spelling,
// an absolute path or a link to the same file is found too.
#pragma once

#include <string>
#include <string_view>

#include "tables/krcm.h"

namespace command_file {

// True when name and other are the same existing file.
bool same_file(std::string_view name, std::string_view other);

// Looks for a file that name would overwrite: a file open on a unit of the
// run (the Command file, the Auxiliary files, ...) or an input file named by
// a "file <logical name> = <name> ;" statement (statements are only looked
// at). other receives the clashing name. A name that does not exist yet
// clashes with nothing.
bool clashes_with_input(std::string_view name, const tables::krcm_t& cm, std::string& other);

// Whether name is a file of the run: open on one of its units (the
// Auxiliary files, the log file, ...) or its Command file; other receives
// its name.
bool open_in_run(std::string_view name, std::string& other);

// Refuses an output file whose name clashes (kind names it in the messages,
// "Display" for example): the message and "E-<kind> file is same as for
// another file". Nothing is written when there is no clash.
void refuse_clash(std::string_view kind, std::string_view name, const tables::krcm_t& cm, std::string_view routine,
                  std::string& err);

// The same refusal for an output that is a file open in the run (files
// named by statements are not looked at).
void refuse_open_clash(std::string_view kind, std::string_view name, std::string_view routine, std::string& err);

}  // namespace command_file
