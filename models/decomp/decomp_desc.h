// The statements of the `decomp` program as data.
#pragma once

#include "models/description/model_desc.h"

namespace models {

// Tables of a welfare decomposition: the contributions of each effect by region, commodity, agent and tax instrument, with quantity changes and tax rates before and after.
const ModelDesc& decomp_desc();

}  // namespace models
