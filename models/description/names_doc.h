// The modeller's reference of the names a Command file may use with the
// programs: for each program its logical files, its sets (with how their
// elements come and the sets they are subsets of) and its coefficients (with
// their argument sets, their meaning and the files and headers they are read
// from or written to), as one Markdown text written from the model
// descriptions. docs/COEFFICIENTS.md is this text; a test keeps the two
// alike.
#pragma once

#include <string>
#include <vector>

#include "models/description/model_desc.h"

namespace models {

// The reference of the given programs, in the order given.
std::string names_doc(const std::vector<const ModelDesc*>& programs);

}  // namespace models
