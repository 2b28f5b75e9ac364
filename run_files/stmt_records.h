// The records of the statements of the Auxiliary Statement file and the EXS
// work file that the engine's statement readers read: the kind record before
// each statement, the SET record, the three layouts of the SUBSET record,
// the range-check record, the TRANSFER record and the records of a READ,
// WRITE or DISPLAY. Each record has its one encoder here, called by
// whichever writer writes it; the engine's readers read them back.
//
// The two files differ on purpose in a few places, and the encoders keep
// the differences as arguments: the Auxiliary file numbers every kind
// record, the EXS file only those of a READ, WRITE or DISPLAY (whose group
// it opens with the kind record "3t"); the kind letters of a TRANSFER are
// "TR" in the Auxiliary file and "tr" in the EXS file; an EXS SUBSET has a
// selection record after its kind record; the EXS mapping record of a WRITE
// adds the length of the long name, and the EXS main record of a READ,
// WRITE or DISPLAY carries the Postsim letter where the Auxiliary file
// leaves a blank. None of these extras is read back by the engine.
#pragma once

#include <array>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace run_files {

// The 75-byte SET record, fields in record order.
struct SetRecord {
  int setno = 0;
  std::string setnm;  // 12 characters
  int szub0 = 0;
  char type = 'n';
  char szst = 'f';
  char elst = 'f';
  int elfn = 0;
  std::string elhd;  // 4 characters
  int isin = 0, iein = 0, szcn = 0, iscn = 0, iecn = 0;
  std::string istem;  // 6 characters
  char setcnd = ' ';
  int set1 = 0, set2 = 0;
  bool iscomp = false;
  char postsim = 'n';
};

// The SUBSET record of a relation given by element names ("e"), by element
// numbers read from a file ("n", the file and header) or whose small set
// has fixed elements ("f").
struct SubsetMapRecord {
  int ssno = 0, small = 0, big = 0;  // the subset, its small and big set
  char kind = 'e';
  int fileno = 0;
  std::string header;                // 4 characters
  std::string small_name, big_name;  // 12 characters each
  char postsim = 'n';
};

// The SUBSET record of a consecutive run of one intertemporal set in
// another; elst tells how both sets' elements are known.
struct SubsetRunRecord {
  int ssno = 0, small = 0, big = 0;
  char elst = 'i';
  std::string small_name, big_name;  // 12 characters each
  char postsim = 'n';
};

// The SUBSET record of a complement: the big set without the elements of
// set `removed`, which the chain of subset relations (in order) maps into
// the big set.
struct SubsetComplementRecord {
  int big = 0, removed = 0;
  std::vector<int> chain;
  std::string small_name, big_name;  // 12 characters each
  char postsim = 'n';
};

// The range-check record of a coefficient: when the values are checked
// ("s" initial, "u" updated), the test (op "GE", "GT", "LE" or "LT" against
// the bound's text), the coefficient's number, argument sets and name, and
// whether the initial check is skipped.
struct RangeCheckRecord {
  char when = 's';
  std::string op = "GE";  // 2 characters
  std::string bound;      // 20 characters
  int csno = 0;
  std::vector<int> sets;
  std::string name;  // 12 characters
  bool skip_initial = false;
};

// The TRANSFER record: the header (or " % r" for every unread header, " % w"
// for every unwritten one) and the two logical files; fln2 = -fln1 names
// the updated version of file fln1.
struct TransferRecord {
  std::string trhead = "    ";  // 4 characters
  int fln1 = 0, fln2 = 0;
};

// The mapping record that follows the kind record "wm" of a WRITE of a
// set mapping: how the mapping is written ('c' by element names, 'i' by
// numbers), the mapping's coefficient number and name, its domain and
// codomain sets. The EXS writer adds the length of the long name.
struct RwdMappingRecord {
  char mpform = 'c';
  int csno = 0;
  std::string mpname;  // 12 characters
  int mpdom = 0, mpcod = 0;
  std::optional<int> lnlen{};  // EXS file only; not read back
};

// The main record of a READ, WRITE or DISPLAY: the form ('s' whole, 'c'
// with fixed elements, 'S' through subsets), the object, its count of
// arguments and their sets (at most 7 are written), the file and the file
// of updated data, the header and the rest of how the values are read or
// written. The letter after the label is the Postsim letter in the EXS file
// and a blank in the Auxiliary file; it is not read back.
struct RwdMainRecord {
  char actp = 's';
  int csno = 0;
  int nind = 0;
  std::array<int, 7> argset{};
  int flno = 0, nwflno = 0;
  char form = 'h';
  std::string head{}, updhead{};  // 4 characters each
  int lnlen = 0;              // characters of the long-name record
  char cstp = 'r';
  bool csow = false;
  std::string objname{};  // 15 characters
  bool updmod = false;
  char firstact = 'y';
  std::string txoo{};  // 3 characters
  char txsep = ',';
  int readno = 0;
  char rd1st = 'n';
  std::string labtxt{};  // 80 characters
  char postsim = ' ';
  bool isvar = false;
  char hdopt = 'n';
};

// The argument record of a READ, WRITE or DISPLAY of form 'c' or 'S': per
// argument the fixed element (0 where an index runs); for 'S' then per
// argument the set the index runs over and its count of subset steps
// (negative for offset steps), the count of steps and the steps' subsets.
// The count is written as given and the steps as listed: the reader lists
// at most 60 steps. A 0 closes the record.
struct RwdArgumentRecord {
  char actp = 'c';
  std::vector<int> ieint{}, ssarg{}, nssmap{};  // one each per argument ('S' all three)
  int nmaps = 0;
  std::vector<int> sslist{};
};

// The bytes of each record (4 blanks first); texts are blank-padded or cut
// to their widths.
std::vector<unsigned char> kind_record_bytes(std::string_view kind);
// The kind record with the statement number after the kind.
std::vector<unsigned char> kind_record_bytes(std::string_view kind, int stno);
std::vector<unsigned char> set_record_bytes(const SetRecord& r);
std::vector<unsigned char> subset_map_record_bytes(const SubsetMapRecord& r);
std::vector<unsigned char> subset_run_record_bytes(const SubsetRunRecord& r);
std::vector<unsigned char> subset_complement_record_bytes(const SubsetComplementRecord& r);
std::vector<unsigned char> range_check_record_bytes(const RangeCheckRecord& r);
std::vector<unsigned char> transfer_record_bytes(const TransferRecord& r);
std::vector<unsigned char> rwd_mapping_record_bytes(const RwdMappingRecord& r);
std::vector<unsigned char> rwd_main_record_bytes(const RwdMainRecord& r);
// The long name of a WRITE at `width` characters (the main record's lnlen).
std::vector<unsigned char> rwd_long_name_record_bytes(std::string_view name, int width);
std::vector<unsigned char> rwd_argument_record_bytes(const RwdArgumentRecord& r);

}  // namespace run_files
