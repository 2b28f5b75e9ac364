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

// Writes into directory dir every data file of the program: sets.har,
// basedata.har and, for a program that reads them, updated.har and
// decomposition.har. dir must exist: no directory is made, and a name that
// is no directory is refused before anything is written. Existing files are
// replaced, each whole: every file is written under a temporary name beside
// it and all are put in their places (renamed, keeping the permissions of
// the file replaced; a link leads to the new file) once every one has been
// written, so that a failure or a stop asked for from outside
// (services/stop_signals.h) leaves every file as it was and no temporary
// file. Before each array it writes, the generator meets the hold point
// "write" of the data file's name (services::fio::hold).
void write_data_files(const ModelDesc& d, const std::string& dir, const Sizes& z, std::uint64_t seed,
                      std::string& err);

}  // namespace models::datagen
