// Actual file names of the logical data files and the switching of files on
// the read unit and the write unit.
//
// An output file is appended to many times in a run: each WRITE switches it
// onto the write unit again. So that this stays linear in the output, the
// end of every output file that this run closed complete is remembered (its
// size and identity); reopening such a file goes straight to that end
// instead of reading the whole file again, and the duplicate-header check of
// a Header Array output is made once, when the file is finally closed
// (check_outputs).
#pragma once

#include <string>
#include <string_view>

#include "lifecycle/register.h"
#include "services/kr_types.h"

namespace run_files {

// Two actual names are equal character by character (case_sensitive 1) or
// of equal significant length and equal without regard to case (0).
bool same_actual_name(std::string_view a, std::string_view b, int case_sensitive);
// Whether two names of the run's data files (or a data file and the Display
// file) are one file: equal names by the rule of same_actual_name, or names
// that lead to one file, made or not yet made (lifecycle::one_file), however
// they are spelled ("n.har", "./n.har", "sub/../n.har", an absolute path, a
// link). Every check of the data files' naming asks this.
bool one_data_file(std::string_view a, std::string_view b, int case_sensitive);

// Checks that afn(i, j) exists and is not blank before a file is opened by it.
void fxcfn(int mmnfl, const kr::Arr<std::string>& afn, int i, int j, std::string& err);

// The Display file (open flag, name, length of the name) must not share its
// name with any data file or version.
void fxntds(int mmnfl, int numfl, const kr::Arr<std::string>& afn, const kr::Vec1<std::string>& fltyp,
            const kr::Vec1<std::string>& fllnam, int display_open, std::string_view display_name,
            int display_len, std::string& err);

// The check of fxntds for one name, afn(i, j), against the Display file's
// name (display_len characters; cs the case-sensitivity flag): a clash is
// refused with fxntds's message and error text. A blank name passes.
void display_clash(int i, int j, int numfl, std::string_view name, const kr::Vec1<std::string>& fltyp,
                   const kr::Vec1<std::string>& fllnam, std::string_view display_name, int display_len, int cs,
                   std::string& err);

// Makes logical file newfile (version) the one open on unit: closes the file
// open there (current, of form current_form), then opens `name` for reading
// from the start (type 'r', checked by check_input) or for appending (type
// 'w'); form 'h' or 't'. recl is the record length of a text file (0: the
// default width).
void fxcofl(std::string_view name, int unit, int& current, char current_form, char type, char form, int newfile,
            int version, kr::Arr<char>& afs, int recl, std::string& err);

// An input file (logical file, version) just opened on unit as `name`. Its
// first opening in the run notes the file's identity (device, inode, size,
// times of the last change of its content and of its inode) and takes a
// shared lock on it for the rest of the run, which another run tests before
// it deletes or replaces the file; every later opening must find the same
// file unchanged (fio::same_input), else the run stops with "E-Data file
// changed during the run" after a line naming the file. Each opening has the
// file layer watch the unit (fio::watch): a read of it that finds the file
// changed since fails so, and is reported as such. An opening of the same
// logical file for writing forgets what was noted.
void check_input(std::string_view name, int unit, int file, int version, std::string& err);
// Forgets the inputs noted (start of a run).
void forget_inputs();

// Remembers that the output `name` (logical file, version, form) has just
// been closed complete: where it ends and, for a Header Array file, that its
// duplicate-header check is still to be made.
void remember_output(int file, int version, char form, std::string_view name);
// The duplicate-header check of the output open on `unit` is being made by
// its closing now: it is no longer pending.
void output_checked(int file, int version);
// Makes the pending duplicate-header checks, one per Header Array output,
// reopening each on `unit` (which must be free).
void check_outputs(int unit, std::string& err);
// Forgets all remembered outputs (start of a run).
void forget_outputs();

}  // namespace run_files
