// The model files of a model with equations: the Equations file (".eq4")
// and the BCV file (".bcv"), new or existing, with the model identification
// (name, version, identifier).
#pragma once

#include <string>
#include <string_view>

#include "tables/krcm.h"

namespace run_files {

struct NonDataPlan;
struct RunFiles;

// Names and opens the Equations and BCV files (cmf 1 with a Command file,
// else at the terminal); root is the Command file's name less ".cmf" or
// blank. Sets the file flags, USOEBC and the model identification in rf.
void eqbcv_files(NonDataPlan& plan, int cmf, const std::string& root, tables::krcm_t& cm, RunFiles& rf,
                 std::string& err);

// Asks at the terminal for a new Equations file (suffix appended) and the
// model's name, version and identifier.
void fbopeq(int unit, std::string_view suffix, std::string& name, int& length, std::string& model, int& version,
            std::string& identifier, std::string& err);

}  // namespace run_files
