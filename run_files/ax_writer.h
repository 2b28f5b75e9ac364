// The writer of Auxiliary files: from a model description (ax_model.h) it
// writes the Auxiliary Statement file (header records, "BCBC", then the
// statement records in sequencer order) and the Auxiliary Table file (a
// Header Array file with every table header, each once, in reading order),
// exactly as the readers of auxfiles.h, axt_tables.h and elements.h read
// them. Derived numbers are worked out here.
#pragma once

#include <string>
#include <string_view>

#include "run_files/ax_model.h"
#include "run_files/auxfiles.h"

namespace run_files {

// The counts and flags of the statement file's header records that the
// description gives (the creation time is left blank).
void ax_counts(const AxModel& m, fxaxs_t& h, std::string& err);

// Writes root + ".axs" and root + ".axt", both with the same creation time
// (the description's, else the time of writing). Existing files of these
// names are replaced.
void write_aux_files(const AxModel& m, std::string_view root, std::string& err);

// The two files one by one; created is the 40-character creation time.
void write_axs(const AxModel& m, std::string_view name, std::string_view created, std::string& err);
void write_axt(const AxModel& m, std::string_view name, std::string_view created, std::string& err);

}  // namespace run_files
