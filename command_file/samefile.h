// Whether a file about to be created for output is a file the run reads:
// the files are compared themselves (device and inode), so another spelling,
// an absolute path or a link to the same file is found too. The files the
// run has open or names before its inputs are known are looked at by
// lifecycle/newfiles.h; the files the Command file's statements name here.
#pragma once

#include <string>
#include <string_view>

#include "lifecycle/newfiles.h"
#include "tables/krcm.h"

namespace command_file {

// True when name and other are the same existing file.
using lifecycle::same_file;

// Whether name is a file of the run: open on one of its units (the
// Auxiliary files, the log file, ...), its Command file or Stored-input
// file, or a file named to be created later; other receives its name.
using lifecycle::open_in_run;

// Whether name is an existing file that a "file <logical name> = <name> ;"
// statement names ("<cmf>" in the name stands for the Command file's name
// without its suffix, as for the statement itself); other receives that name.
bool named_in_statements(std::string_view name, const tables::krcm_t& cm, std::string& other);

// Looks for a file that name would overwrite: a file of the run
// (open_in_run) or an input file named by a "file" statement (statements are
// only looked at). other receives the clashing name. A name that does not
// exist yet clashes only with a file named to be created later.
bool clashes_with_input(std::string_view name, const tables::krcm_t& cm, std::string& other);

// Refuses an output file whose name clashes (kind names it in the messages,
// "Display" for example): the message and "E-<kind> file is same as for
// another file". Nothing is written when there is no clash.
void refuse_clash(std::string_view kind, std::string_view name, const tables::krcm_t& cm, std::string_view routine,
                  std::string& err);

// The same refusal for an output that is a file of the run (files named by
// statements are not looked at).
void refuse_open_clash(std::string_view kind, std::string_view name, std::string_view routine, std::string& err);

}  // namespace command_file
