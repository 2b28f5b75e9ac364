// Writes the example data files of a model program: for each logical file
// the program reads, the arrays of its READ statements (and the element
// names of the sets it reads from that file), with the header names, long
// names, set names and element labels of the program's description.
#pragma once

#include <cstdint>
#include <string>

#include "models/datagen/database.h"
#include "models/description/model_desc.h"

namespace models::datagen {

// The actual file name of a logical file in the examples ("" for a file
// the generator does not make).
std::string data_file_name(const std::string& logical);

// Writes into directory dir (which must exist) every data file of the
// program: sets.har, basedata.har and, for a program that reads them,
// updated.har and decomposition.har. Existing files are replaced.
void write_data_files(const ModelDesc& d, const std::string& dir, const Sizes& z, std::uint64_t seed,
                      std::string& err);

}  // namespace models::datagen
