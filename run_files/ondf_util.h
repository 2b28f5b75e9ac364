// Helpers shared by the steps of fxondf (solution method, non-data files,
// Equations and BCV files): its traceback and refusals, file names taken
// from statements, and work files under temporary names.
#pragma once

#include <string>
#include <string_view>

#include "command_file/stmtnames.h"
#include "services/fio.h"
#include "tables/krcm.h"

namespace run_files {

// The traceback line of fxondf after a callee's error.
void ondf_back();
// A refusal found by fxondf: its error text and the traceback with it.
void ondf_fail(std::string_view text, std::string& err);
// An internal error of fxondf: the text, the internal-error notice and the
// traceback.
void ondf_internal(std::string_view text, std::string& err);

// The stem "<cmf>" in a name stands for: the Command file's root (none
// when it is blank).
command_file::CmfStem root_stem(std::string_view root);

// The name given for the file `what` (refused when it does not read) less
// its suffix when it ends in it (kromsf); refused too when the name of the
// file, the suffix appended, would be longer than a name field.
std::string given_stem(const command_file::GivenName& given, std::string_view what, std::string_view suffix,
                       std::string& err);

// The file name of the statement "key = name ;" (value word valword) with
// "<cmf>" replaced by root (refused when root is blank) and the suffix
// removed when the name ends in it; found 0 when there is no statement. A
// name too long for its field, or whose file's name (with the suffix) would
// be, is refused as the name given for `what`.
std::string statement_file_name(std::string_view key, int valword, std::string_view what, std::string_view root,
                                std::string_view suffix, int& found, tables::krcm_t& cm, std::string& err);

// Creates a new file under the first free temporary name with the suffix
// (exclusively: an existing file is never replaced or removed) and opens it
// on unit; returns 1 and the name when it was created, 0 when none was free
// or an opening failed otherwise than by finding the name taken (that
// failure reported with its I/O status).
int open_temporary(int unit, std::string_view suffix, services::fio::Form form, std::string& name);
// The same for a file opened as base says (form, record length); its name
// and status are set here.
int open_temporary(int unit, std::string_view suffix, const services::fio::OpenSpec& base, std::string& name);

}  // namespace run_files
