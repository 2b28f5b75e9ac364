// The bodies of the statement records of the Auxiliary Statement file and
// the EXS work file that the engine's statement readers read: the SET
// record, the three layouts of the SUBSET record and the range-check record.
// Each body has its one encoder here, called by whichever writer writes it:
// the SET record and the SUBSET record by map by both files' writers, the
// SUBSET records by run and of a complement by the EXS writer, the
// range-check record by the Auxiliary writer. The kind record before each
// body is not encoded here: the two files differ in it on purpose (the
// Auxiliary file adds the statement number, and an EXS SUBSET adds a
// selection record after it).
#pragma once

#include <string>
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

// The bytes of each record body (4 blanks first); texts are blank-padded or
// cut to their widths.
std::vector<unsigned char> set_record_bytes(const SetRecord& r);
std::vector<unsigned char> subset_map_record_bytes(const SubsetMapRecord& r);
std::vector<unsigned char> subset_run_record_bytes(const SubsetRunRecord& r);
std::vector<unsigned char> subset_complement_record_bytes(const SubsetComplementRecord& r);
std::vector<unsigned char> range_check_record_bytes(const RangeCheckRecord& r);

}  // namespace run_files
