// A model description held in memory, from which the Auxiliary files of a
// program are written (ax_writer.h): its statements in sequencer order with
// their object lists and records, and its coefficients, sets, subsets,
// logical files, variables, equations, complementarities and range checks.
// The numbers that follow from the description (counts, sums, positions,
// the tables of READ, WRITE and TRANSFER statements) are not held here:
// the writer works them out, so that the two files always agree.
#pragma once

#include <array>
#include <string>
#include <vector>

#include "run_files/ax_flags.h"

namespace run_files {

struct AxCoefficient {
  std::string name;       // 12 characters
  std::vector<int> sets;  // argument set numbers, at most 7
  char type = 'r';        // 'r' real, 'i' integer
  char ow = 'n';          // values kept on the work file: 'y' or 'n'
  char sm = 'n', as = 'a', nu = 'n', iu = 'n';
  int mpdm = 0, mpcd = 0, dif = 0;
  std::string label;      // 80 characters
  char postsim = 'n';
  // Letters of this coefficient in the list CSVRST (empty: none).
  std::string vrst;
};

struct AxSet {
  std::string name;   // 12 characters
  char elst = 'u';    // 'f' fixed by the model; 'r', 'C', 'U' ... built at run time as the SET record says; 'u' none
  int szub = 0;       // maximum size; for 'f' the number of elements
  std::vector<std::string> elements;  // the fixed elements (status 'f')
  std::string label;  // 80 characters
  std::string elhd;   // header of the elements (4 characters)
  int elfn = 0;       // logical file of the elements
  char type = 'n';    // 'n' or 'i' (intertemporal)
  int iscn = 0, iecn = 0, isin = 0, iein = 0;
  std::string stem;   // 6 characters
  char postsim = 'n';
};

struct AxSubset {
  int small = 0, big = 0;  // set numbers
  int enfn = 0;            // logical file of a subset read by elements
  std::string enhd;        // its header
  char postsim = 'n';
};

struct AxFile {
  std::string lname;   // logical name, 20 characters
  std::string type;    // "old", "new", ...
  char form = 'h';     // 'h' Header Array, 't' text ...
  char sm = 'y';       // used by a statement of this program
  char stat = ' ';
  std::string aname;   // actual name fixed in the model, 40 characters
  std::string too;     // 3 characters
  char spsp = ' ';
  char updated = 'n';  // data read from it are updated
};

struct AxVariable {
  std::string name;  // 15 characters
  char stat = 'c';   // 'c' condensed, 'b' backsolved, 'o', 's'
  std::vector<int> sets;
  char pgch = ' ';
  std::string label;
  std::vector<int> csmvc;  // its entries of CSMVC
  int lev = 0;
  std::string levc;  // 16 characters
  char tp = 'p';     // 'p' percentage change, 'c' change
};

struct AxEquation {
  std::string name;  // 20 characters
  std::string label;
  char stat = ' ';
  std::vector<int> sets;
  char pgch = ' ';
};

struct AxComplementarity {
  std::array<int, 11> ints{};
  std::string text;  // 63 characters
};

// READ, WRITE and DISPLAY statements: the main statement record and the
// records that follow it. READNO of a READ, LNLEN and MXMPSK are worked out.
struct AxRwd {
  bool mapping = false;  // a WRITE of a set mapping (head kind "wm")
  char mpform = 'c';
  std::string mpname;
  int mpdom = 0, mpcod = 0;
  char actp = 's';
  int csno = 0;
  std::vector<int> argset;
  int flno = 0, nwflno = 0;
  char form = 'h';
  std::string head, updhead;
  std::string longname;  // WRITE only; blank: the default long name
  char cstp = 'r';
  bool csow = false;
  std::string objname;   // 15 characters
  bool updmod = false;
  char firstact = 'y';
  std::string txoo = "row";
  char txsep = ',';
  int readno = 0;        // update-mode WRITE: the READ it updates
  char rd1st = 'n';
  std::string labtxt;    // 80 characters
  bool isvar = false;
  char hdopt = 'n';
  std::vector<int> ieint;                 // 'c' and 'S'
  std::vector<int> ssarg, nssmap, sslist;  // 'S'
  char rdinit = 'y';     // READ: the table RDIN
};

struct AxSetRecord {
  char szst = 'f';
  char elst = ' ';  // how the elements are obtained ('r', 'i', 'C', 'U', ...)
  int isin = 0, iein = 0, szcn = 0, iscn = 0, iecn = 0;
  std::string istem;
  char setcnd = ' ';
  int set1 = 0, set2 = 0;
  bool iscomp = false;
};

struct AxTransfer {
  std::string head;  // 4 characters, or " % r" / " % w"
  int from = 0, to = 0;
};

struct AxRangeCheck {
  int after = 0;  // statement after whose records it stands (0: before the first)
  char when = 's';
  std::string op = "GE";
  std::string bound = "0";
  int csno = 0;
  bool skip_initial = false;
};

// One statement. kind is its two-letter kind ("rd", "wr", "ds", "st", "ss",
// "tr", "fm", "cs", "fl", ...). The object list of "rd", "wr" and "ds" is
// the coefficient of the record; other kinds give theirs in objects.
struct AxStatement {
  std::string kind;
  std::vector<int> objects;
  char postsim = 'n';
  AxRwd rwd;        // "rd", "wr", "ds"
  int setno = 0;    // "st": the set
  AxSetRecord set;
  int subset = 0;   // "ss": the subset number
  char sskind = 'e';
  AxTransfer tr;    // "tr"
};

struct AxModel {
  int version = 55;
  std::array<int, 8> pven{};
  std::array<bool, kAxFlags + 1> L{};  // L[1] .. L[17] (AxFlag)
  int numas = 0;             // ASSERTION statements
  int eqfile_count = 0, eq_compare = 0, unused5 = 0;
  int ds_todo = -1, wr_todo = -1;  // -1: all DISPLAYs, all WRITEs
  int nucs = -1;                   // -1: the number of coefficients
  std::string info_file;
  std::string created;  // 40 characters; blank: the time of writing
  char code90 = 'y';
  std::vector<AxStatement> statements;
  std::vector<AxCoefficient> coefficients;
  std::vector<AxSet> sets;
  std::vector<AxSubset> subsets;
  std::vector<AxFile> files;
  char flus_extra = 'n';  // the entry of "FLUS" after the last file
  std::vector<AxVariable> variables;
  std::vector<AxEquation> equations;
  std::vector<AxComplementarity> complementarities;
  std::vector<AxRangeCheck> range_checks;
  std::vector<std::string> model_text;  // "FBFL" lines, when any
};

}  // namespace run_files
