// TRANSFER statements: arrays copied header by header, unchanged, from an
// input Header Array file to an output Header Array file or to the updated
// version of the input file.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "run_files/datafiles.h"
#include "run_files/stmt_records.h"
#include "tables/pvinc1.h"
#include "tables/pvinc5.h"

namespace engine {

// The TRANSFER record; its bytes are transfer_record_bytes
// (run_files/stmt_records.h).
using TransferRecord = run_files::TransferRecord;
// The record read back: false when the bytes are not a whole record.
bool transfer_record_parse(const std::vector<unsigned char>& bytes, TransferRecord& r);

// What the pass tells a TRANSFER statement.
struct TransferRun {
  bool dowr = false;         // WRITE output is produced in this run
  bool doud = false;         // updated files are produced in this run
  bool fstpas = false;       // first pass of the run
  bool echo1 = false;        // name each transfer on the terminal and log
  bool cp_approx = false;    // this is the approximate run of a model with complementarities
  bool cp_skip_acc = false;  // the accurate run of such a model is skipped
};

// Executes one TRANSFER statement read from axsun: caller "fx" reads the
// kind record first, "pv" (extra statements) only the record itself. The
// files are switched through the read and write units of `units`; the
// statement tables (files, WRITE, TRANSFER, sets and subsets whose elements
// are read) are those of `t`, the READ statements those of `reads`.
void fxtrhd(std::string_view caller, int axsun, const TransferRun& run, run_files::datafile_units_t& units,
            tables::pvinc5_t& t, const tables::pvinc1_t& reads, std::string& err);

}  // namespace engine
