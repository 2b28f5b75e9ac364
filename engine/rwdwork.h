// The working state of one READ, WRITE or DISPLAY statement, shared by the
// parts of the executor (records, preparation, reading, writing).
#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "engine/rwdexec.h"
#include "header_array/ha_common.h"
#include "header_array/ha_get.h"
#include "run_files/stmt_records.h"
#include "text_output/tx_real_arrays.h"

namespace engine::rwd {

inline constexpr const char* kName = "FXSCRS";

// The records of one statement, every index field checked against its
// table as it was read: the kind record and the mapping record, the main
// record (the fields of run_files::RwdMainRecord, whose reader fills them
// in place), the long name and the argument record.
struct Statement : run_files::RwdMainRecord {
  std::string igtype;  // "rd", "wr" or "ds" ("wm" becomes "wr" with mapping set)
  int stno = 0;
  bool mapping = false;
  char mpform = ' ';   // 'c' names, 'i' integers
  std::string mpname;  // 12 characters
  int mpdom = 0, mpcod = 0;
  std::string longname = std::string(70, ' ');
  bool default_longname = false;  // the long-name record was all blank
  std::array<int, 7> ieint{}, ssarg{}, nssmap{};
  int mxmpsk = 0;
  std::vector<int> sslist;
};

// Reads the records of the next statement from the unit (steps "head",
// mapping head, main record, long name, element or subset-argument record)
// with their checks. False with err set and the traceback written.
bool read_statement(int unit, int numfl, Statement& s, std::string& err);

// The 7-slot argument description of a statement.
struct Args {
  header_array::Dims7 ext{1, 1, 1, 1, 1, 1, 1};    // declared extents
  header_array::Dims7 lower{1, 1, 1, 1, 1, 1, 1};  // lower bounds
  header_array::Dims7 count{1, 1, 1, 1, 1, 1, 1};  // counts named by the statement
  header_array::Dims7 full{1, 1, 1, 1, 1, 1, 1};   // full sizes
  std::array<int, 7> fixed{};                      // fixed elements
  std::array<int, 7> stset{};                      // sets of the statement
  std::array<int, 7> nmap{};                       // subset-map counts
};

// One statement in execution.
struct Work {
  Work(std::string_view c, RwdRun& r, const RwdPass& p, OpenFiles& o) : caller(c), run(r), pass(p), open(o) {}
  std::string_view caller;
  RwdRun& run;
  const RwdPass& pass;
  OpenFiles& open;
  Statement s;
  bool rd = false, wr = false, ds = false;
  bool variable = false;  // the values are a variable's
  std::string sname;      // short name, 12 characters
  std::string dname;      // display name, 12 characters
  CheckOnRead chkrd;      // check-on-read letters of this pass
  char sepmode = ',';     // separator mode of the comment lines
  std::int64_t objsize = 0;
  std::int64_t nelem = 0;
  int cspos = 1, ucpos = 1;
  // Transfer.
  bool ha = false;        // Header Array form
  int unit = 0;           // unit of the transfer (0 the terminal)
  bool terminal = false;  // a READ typed at the terminal
  bool tdf = false;       // a READ from the terminal-data file
  int wrver = 1;
  Args a;
  bool work_real = false, work_int = false;  // RWORK / IWORK held
  bool acted = false;  // a READ that changed the store
  // Location of the values.
  std::span<float> in_place;  // a generated program's coefficient, used in place
  std::span<float> rloc;
  std::span<int> iloc;
  bool from_ucmem = false;  // an update-mode WRITE of the values saved in UCMEM
};

// Failures: an internal one (notice, traceback, text), a plain one
// (traceback and text), and a callee's (traceback only). All return false.
bool internal(std::string_view text, std::string& err);
bool plain(std::string_view text, std::string& err);
bool passed(std::string& err);

// The argument description (and its checks against the set table).
bool describe_args(Work& w, std::string& err);

// The READ transfers: from a Header Array file, a text file or the
// terminal; and the restoration of a READ from the updated-value store.
bool do_read(Work& w, std::string& err);
bool restore_read(Work& w, std::string& err);

// The long name of a WRITE to a Header Array file, and the WRITE and
// DISPLAY transfers.
bool write_long_name(Work& w, std::string& err);
bool do_write(Work& w, std::string& err);

// The set labels of a Header Array write (names, codes, counts, element
// positions), valid while `w` lives.
struct SetLabels {
  std::array<std::string, 7> names;
  std::string codes;
  std::array<int, 7> per_dim{};
  std::array<int, 7> elad{};
};

// The routines of the transfers that go through subset maps, that read
// with label checks and that write sets, pages and comment headers, called
// with what the statement gives them. All return false after an error
// (traceback written).
// Copies between the work array (shaped by the counts) and the part of the
// whole array (declared extents) at the lower bounds, through the subset
// maps: direction 't' into the whole array, 'f' out of it.
bool subset_copy_real(char dir, const Work& w, std::span<float> work, std::span<float> whole, std::string& err);
bool subset_copy_int(char dir, const Work& w, std::span<int> work, std::span<int> whole, std::string& err);
// A real array at the statement's header into the location (lower bounds
// and counts), with the check of the names found (rdstel) on the file; the
// work array is asked of work_for only when the stored shape needs it.
bool read_block(Work& w, const header_array::WorkFor& work_for, std::vector<std::string>& rdstel, std::string& lname,
                std::string& err);
// The whole real array at the header into the work array; its sizes.
bool read_whole(Work& w, std::span<float> work, std::vector<std::string>& rdstel, header_array::Dims7& sizes,
                std::string& lname, std::string& err);
// The whole coefficient from the work file at record cspos.
bool work_file_read(Work& w, std::span<float> whole, std::string& err);

// The comment lines ahead of an array on a text file (unit 0 the terminal).
bool text_head(Work& w, std::string& err);
// A coefficient in GAMS form (reals or integers at the location).
bool write_gams(Work& w, std::span<float> reals, std::span<int> ints, std::string& err);
// The Display page of the values: the location (extents, lower bounds and
// counts of the statement) or, through subset maps, the work array shaped
// by the counts.
bool display_page(Work& w, std::span<float> reals, std::span<int> ints, std::string& err);
// The elements of set -CSNO, and of all sets, on the write unit.
bool write_set(Work& w, std::string& err);
bool write_all_sets(Work& w, std::string& err);

// The READ number as the header of the terminal-data file: four digits.
std::string four_digits(int n);

// The work arrays of the statement, the counts with 0 raised to 1, and the
// labels of a text file (the statement's short name, the sets its indices
// run over and its fixed elements).
std::span<float> rwork();
std::span<int> iwork();
header_array::Dims7 at_least_one(const header_array::Dims7& d);
text_output::TextLabels text_labels(const Work& w);

// The product of counts (at least 1).
std::int64_t product(const header_array::Dims7& d);

}  // namespace engine::rwd
