// Reading arrays and element names back from Header Array files in the
// model tests.
#pragma once

#include <string>
#include <vector>

#include "header_array/ha_labels.h"
#include "header_array/ha_common.h"
#include "models/description/model_desc.h"

namespace modeltest {

struct Arr {
  std::vector<double> v;
  header_array::Dims7 n{};
  header_array::LabelsIn li;
  std::string long_name;
  // 0-based, column-major
  double operator()(int a, int b = 0, int c = 0, int d = 0) const {
    return v[std::size_t(a + n[0] * (b + n[1] * (c + n[2] * d)))];
  }
};

// The real array at header of file; err holds the reader's error.
Arr read_real(const std::string& file, const std::string& header, std::string& err);
// The element names at header of file, trailing blanks removed.
std::vector<std::string> read_names(const std::string& file, const std::string& header, std::string& err);
// The headers of file in file order, trailing blanks removed.
std::vector<std::string> headers(const std::string& file, std::string& err);
// The storage of the array at header of file: "FULL" or "SPSE".
std::string storage_of(const std::string& file, const std::string& header, std::string& err);

// The elements of every set of the program, in set order, as a run on the
// data base in dir makes them: read from its sets file, fixed by the model,
// or built as a complement or union.
std::vector<std::vector<std::string>> set_elements(const models::ModelDesc& d, const std::string& dir);

}  // namespace modeltest
