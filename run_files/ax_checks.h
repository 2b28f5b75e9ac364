// Checks of the numbers read from the Auxiliary files: every count and
// every number that later indexes a table is checked when it is read, so a
// damaged file gives an error text, never an access out of bounds.
#pragma once

#include <string>
#include <string_view>

namespace run_files {

struct fxaxs_t;

// Reports a value read from an Auxiliary file that is out of its range:
// the value and what it is, the internal-error notice, the error text
// "E-Unexpected " + what, and the traceback line of the routine.
void bad_ax_value(std::string_view routine, std::string_view what, long long value, std::string& err);

// True when lo <= value <= hi; otherwise reports through bad_ax_value.
bool ax_in_range(std::string_view routine, std::string_view what, long long value, long long lo, long long hi,
                 std::string& err);

// The counts of the statement file's header records: none negative, the
// per-kind statement counts within the statements, the argument-set totals
// within seven per object, the "to do" counts within their kinds.
void check_axs_counts(const fxaxs_t& h, std::string& err);

// The counts of the model's objects and lists against the bytes of both
// Auxiliary files (bytes < 0: not known, nothing checked): every object and
// every list entry takes at least one byte of one of them, so a larger count
// is a damaged file, refused before the run sizes its tables by it.
void check_axs_backed(const fxaxs_t& h, long long bytes, std::string& err);

}  // namespace run_files
