// A model program's statements held as data: its logical files, sets,
// subsets and coefficients, and every statement in order with its number,
// its kind, the object it declares or acts on, its place in the sequencers
// and, for a formula, the number of its formula routine and the
// coefficients of its right-hand side. From this the Auxiliary files of the
// program are written (to_ax_model, then the run-files writer), the example
// data bases are made, and the formula and sequencer code is checked.
#pragma once

#include <span>
#include <string>
#include <vector>

#include "run_files/ax_model.h"

namespace models {

struct FileDesc {
  const char* name;   // logical name
  const char* type;   // "old" or "new"
  char form;          // 'h' Header Array, 't' text
  const char* label;
};

enum class SetHow {
  read,        // elements read from a file at a header
  fixed,       // elements given by the model
  complement,  // elements of set1 that are not in set2
  union_of,    // elements of set1, then those of set2 not in set1
};

struct SetDesc {
  const char* name;
  const char* label;
  SetHow how;
  int file = 0;            // read: the logical file
  const char* header = "";  // read: the header of the names
  int set1 = 0, set2 = 0;  // complement, union_of
  std::vector<std::string> elements = {};  // fixed
};

struct SubsetDesc {
  int small, big;  // set numbers
};

struct CoefDesc {
  const char* name;
  std::vector<int> sets;  // argument set numbers, in order
  const char* label;
};

enum class Kind { file, set, subset, coefficient, read, write, display, formula, zerodivide };

struct StmtDesc {
  int no = 0;  // statement number (the position, from 1)
  Kind kind = Kind::formula;
  // file: the logical file; set, subset: its number; coefficient: the one
  // declared; read, write, display: the coefficient; formula: the target.
  int obj = 0;
  // The sequencer whose span holds the statement, and its step there; step
  // 0: the statement has no step of its own (declarations, OFF settings).
  int seq = 0, step = 0;
  int routine = 0;             // formula: number of its formula routine
  std::vector<int> rhs = {};   // formula: right-hand-side coefficients, first use first
  int file = 0;                // read, write: the logical file
  const char* header = "";     // read, write
  const char* longname = "";   // write: an explicit long name
  int zd_word = 0;             // zerodivide: 3 (zero by zero) or 4 (nonzero by zero)
  double zd_value = 0;         // zerodivide with a default (step > 0): the value
  const char* text = "";       // the statement as written in the model
};

struct RangeDesc {
  int coef = 0;          // 0: none
  const char* op = "GE";
  const char* bound = "0";
};

struct ModelDesc {
  const char* name = "";  // the program
  // When this version of the model was made, as its program and Auxiliary
  // files both carry it (a run refuses files made at another time).
  const char* created = "";
  std::vector<FileDesc> files;
  std::vector<SetDesc> sets;
  std::vector<SubsetDesc> subsets;
  std::vector<CoefDesc> coefficients;
  std::vector<StmtDesc> statements;
  RangeDesc range;
};

// Kind codes as they stand in the statement table ("fl", "st", ...).
const char* kind_code(Kind k);

// Checks the description (numbers in order, every reference within its
// table, each file, set, subset and coefficient declared once and in order,
// formula routines numbered in order, READs from old files and WRITEs to
// new ones) and makes the writer's model from it. created: the creation
// time of the files (blank: the time of writing). An "E-" text in err when
// the description is not sound.
run_files::AxModel to_ax_model(const ModelDesc& d, const std::string& created, std::string& err);

// The number of a coefficient, set or file by name (0: none).
int coef_number(const ModelDesc& d, const std::string& name);
int set_number(const ModelDesc& d, const std::string& name);
int file_number(const ModelDesc& d, const std::string& name);

}  // namespace models

// The enumerators made from a program's lists of names (declared beside its
// description): name = number, and SET_element = position.
#define KR_NAME_ENUM(name, no, ...) name = no,
#define KR_ELEMENT_ENUM(set, element, no) set##_##element = no,
// The numbers of a list of names, in list order.
#define KR_NAME_NUMBER(name, no, ...) no,

namespace models {

// Whether the numbers of a list of names run 1, 2, 3, ... in the list's
// order, so that the list's length is its last number and every object from
// 1 to it has its name.
constexpr bool numbered_in_order(std::span<const int> numbers) {
  int next = 1;
  for (int no : numbers)
    if (no != next++) return false;
  return true;
}

}  // namespace models
