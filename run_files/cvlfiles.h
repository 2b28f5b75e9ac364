// The coefficient-value files: the SLC file of a simulation (tables and
// pre-simulation values, completed with the updated values), the CVL file of
// a run without simulation, the UDC file (post-simulation values) and a
// temporary UDC file written during a simulation. One writer serves them
// all: the set, subset, statement and coefficient tables of the model
// (tables::pvinc1, pvinc5, pvinc3, pvinc6) and one header of values per
// coefficient, "0001", "0002" ... by coefficient number.
#pragma once

#include <functional>
#include <string>
#include <string_view>

namespace run_files {

// Writes the values of coefficient `number` at `header` of the Header Array
// file on unit with the long name (70 characters); ints_as_reals asks an
// integer coefficient to be written as reals. The run driver supplies it
// (the writer of one coefficient of the statement engine, destination
// "har", no header lines).
using CoefValueWriter = std::function<void(int number, int unit, std::string_view header,
                                           std::string_view long_name, bool ints_as_reals, std::string& err)>;

// What the driver tells the writer for one call.
struct CoefValueCall {
  std::string caller = "fx";  // "fx" or "pv"
  std::string stssact;        // "all", "notstss", "juststss" or "none"
  std::string acttp;          // "slc", "udc", "avc", "top" or "udctmp"
  int udc_unit = 0;
  std::string udc_name;
  int avc_unit = 0;
  int solution_number = 1;    // the current multi-step solution
  int last_coef = 0;          // the last coefficient number which may have values
  bool all_coefs = false;     // every coefficient may have values
  bool first_pass = false;    // first pass of the first solution of the first subinterval
  bool cvl_wanted = false;
  bool report = false;        // the report flag of the current pass
  bool no_values = false;     // /cplog1/ word 1: nothing goes on the SLC or CVL file
  bool complementarity = false;
};

// The header of a coefficient's values: its number in four digits, or when
// the SLC file is completed with updated values a letter and three digits.
// Numbers the header cannot hold are an internal error.
std::string value_header(int number, bool updated, std::string& err);

// Writes the coefficient values (CVL file) and the set and coefficient tables
// (SLC file), or the temporary updated values, as the call asks.
void fxwacv(const CoefValueCall& c, const CoefValueWriter& write_values, std::string& err);

}  // namespace run_files
