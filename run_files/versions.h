// Updated and intermediate versions of the data files: the final updated
// version (2) of each file whose data a simulation updates, and the
// intermediate versions (3 to 9) that carry updated data between steps,
// subintervals and multi-step solutions. Each is named (Command file,
// terminal or a default stem), tested by creating and deleting it (the final
// updated version of a Header Array file stays, empty), and recorded in the
// file tables. Part of the naming of the data files (datafiles.h).
#pragma once

#include <array>
#include <string>
#include <string_view>

#include "run_files/datafiles.h"

namespace run_files {

// What the naming of the original and new files hands on.
struct VersionContext {
  int case_sensitive = 1;  // actual names compared letter by letter
  int from_cmf = 0;        // input comes from a Command file
  int recovery = 0;        // a wrong answer may be typed again
  int report = 0, report_unit = 0;
  int repok = 0;                     // "<cmf>" may be replaced ...
  std::string cmroot;                // ... by the Command file's root (blank: none)
  std::array<std::string, 10> suffix;  // suffix(3) ... suffix(9): ".ud3" ... ".ud9"
  int suffix_len = 4;
  std::string underline;             // a blank and 74 "-"
};

// The name of intermediate version J (3 to 9) built from a stem.
std::string version_name(std::string_view stem, const VersionContext& c, int j);
// The default five-character stem of model row k: the first letters of
// "KRXXX" followed by the digits of k ("E-LCHINT too large" beyond 4 digits).
void row_stem(int k, std::string& stem, std::string& err);
// The default stem taken from a final updated name: the name less its last
// suffix_len characters, when it is longer than that; else blank.
std::string stem_of_final(std::string_view final_name, int suffix_len);

// Takes the next unprocessed statement beginning with key and finds its
// logical name (the word after `words` words) among the model's logical
// files: n 0 when there is none, else file and endoff (the offset after the
// name). An unknown name is refused ("E-Unknown logical file name").
void next_file_statement(std::string_view key, int words, int& n, int& file, int& endoff, std::string& err);
// Shows statement n with the mark under its second character.
void mark_statement(int n, std::string& err);
// Refuses statement n that names the `which` ("original", "updated",
// "intermediate") version of logical file lname a second time.
void refuse_repeat(int n, std::string_view which, std::string_view lname, std::string_view error, std::string& err);

// Names and tests the final updated and intermediate versions (only called
// when the model has UPDATE statements).
void name_versions(DataFilePlan& plan, const VersionContext& c, std::string& err);

}  // namespace run_files
